#include "os/linux/x11_key_grabs.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>

namespace pictavo::os {

namespace {

constexpr unsigned kCombinationBits = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

bool is_lock_keysym(Keysym keysym) {
  switch (keysym) {
    case XK_Num_Lock:
    case XK_Caps_Lock:
    case XK_Shift_Lock:
    case XK_Scroll_Lock:
    case XK_Kana_Lock: return true;
    default: return false;
  }
}

}  // namespace

Keysym x_keysym(std::uint32_t key) {
  if (key >= '0' && key <= '9') return XK_0 + (key - '0');
  if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');  // the unshifted level
  if (key >= kKeyF1 && key < kKeyF1 + 12) return XK_F1 + (key - kKeyF1);
  return NoSymbol;
}

unsigned x_modifier_mask(std::uint32_t flags) {
  unsigned mask = 0;
  if (flags & kModControl) mask |= ControlMask;
  if (flags & kModAlt) mask |= Mod1Mask;
  if (flags & kModShift) mask |= ShiftMask;
  if (flags & kModWin) mask |= Mod4Mask;
  return mask;
}

unsigned lock_modifier_mask(const ModifierKeysyms& keysyms) {
  unsigned mask = LockMask;
  for (std::size_t modifier = 0; modifier < keysyms.size(); ++modifier) {
    const auto& keys = keysyms[modifier];
    if (std::any_of(keys.begin(), keys.end(), is_lock_keysym)) mask |= 1u << modifier;
  }
  return mask & ~kCombinationBits;
}

std::vector<unsigned> lock_variants(unsigned modifiers, unsigned locks) {
  locks &= ~modifiers;
  // Every subset of the lock bits, counted up through the bits of `locks` alone.
  std::vector<unsigned> variants;
  unsigned subset = 0;
  do {
    variants.push_back(modifiers | subset);
    subset = (subset - locks) & locks;
  } while (subset != 0);
  return variants;
}

}  // namespace pictavo::os
