#include "tray/hotkey_bindings.h"

namespace pictavo {

const HotkeyBinding* binding_for_id(int id) {
  for (const auto& binding : kHotkeyBindings) {
    if (binding.id == id) return &binding;
  }
  return nullptr;
}

const HotkeyBinding* binding_for_action(std::string_view action) {
  for (const auto& binding : kHotkeyBindings) {
    if (binding.action == action) return &binding;
  }
  return nullptr;
}

}  // namespace pictavo
