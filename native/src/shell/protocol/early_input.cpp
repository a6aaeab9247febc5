#include "shell/protocol/early_input.h"

#include <nlohmann/json.hpp>

namespace pictavo::shell {
namespace {

template <class... F>
struct Visit : F... {
  using F::operator()...;
};
template <class... F>
Visit(F...) -> Visit<F...>;

bool valid_button(int button) { return button >= 0 && button <= 2; }

}  // namespace

bool EarlyInput::releases_kept(const EarlyEvent& event) const {
  return std::visit(Visit{[this](const EarlyPress& press) { return !press.down && buttons_.count(press.button) > 0; },
                          [this](const EarlyKey& key) { return !key.down && keys_.count(key.key) > 0; }},
                    event);
}

bool EarlyInput::keep(const EarlyEvent& event) {
  const bool kept = std::visit(Visit{[this](const EarlyPress& press) {
                                       if (!valid_button(press.button)) return false;
                                       if (press.down) return buttons_.insert(press.button), true;
                                       return buttons_.erase(press.button) > 0;
                                     },
                                     [this](const EarlyKey& key) {
                                       if (key.key.empty()) return false;
                                       if (key.down) return keys_.insert(key.key), true;
                                       return keys_.erase(key.key) > 0;
                                     }},
                               event);
  if (kept) events_.push_back(event);
  return kept;
}

std::vector<EarlyEvent> EarlyInput::take() {
  std::vector<EarlyEvent> taken;
  taken.swap(events_);
  return taken;
}

std::string early_input_script(const std::vector<EarlyEvent>& events) {
  if (events.empty()) return {};
  nlohmann::json list = nlohmann::json::array();
  for (const EarlyEvent& event : events) {
    std::visit(
        Visit{[&](const EarlyPress& press) {
                list.push_back({{"press", press.down}, {"x", press.x}, {"y", press.y}, {"button", press.button}});
              },
              [&](const EarlyKey& key) {
                list.push_back({{"key", key.key},
                                {"down", key.down},
                                {"shiftKey", key.shift},
                                {"ctrlKey", key.control},
                                {"altKey", key.alt}});
              }},
        event);
  }
  return "(() => {\n"
         "  for (const input of " +
         list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         ") {\n"
         "    const init = {bubbles: true, cancelable: true, composed: true, view: window};\n"
         "    if ('key' in input) {\n"
         "      const target = document.activeElement || document.body || document.documentElement;\n"
         "      Object.assign(init, {key: input.key, shiftKey: input.shiftKey, ctrlKey: input.ctrlKey,\n"
         "        altKey: input.altKey});\n"
         "      target.dispatchEvent(new KeyboardEvent(input.down ? 'keydown' : 'keyup', init));\n"
         "      continue;\n"
         "    }\n"
         "    const {press: down, x, y, button} = input;\n"
         "    const target = document.elementFromPoint(x, y) || document.documentElement;\n"
         "    Object.assign(init, {clientX: x, clientY: y, button, buttons: down ? [1, 4, 2][button] : 0,\n"
         "      pointerId: 1, pointerType: 'mouse', isPrimary: true});\n"
         "    target.dispatchEvent(new PointerEvent(down ? 'pointerdown' : 'pointerup', init));\n"
         "    target.dispatchEvent(new MouseEvent(down ? 'mousedown' : 'mouseup', init));\n"
         "    if (down && button === 2) target.dispatchEvent(new MouseEvent('contextmenu', init));\n"
         "    if (!down && button === 0) target.dispatchEvent(new MouseEvent('click', init));\n"
         "  }\n"
         "})();";
}

}  // namespace pictavo::shell
