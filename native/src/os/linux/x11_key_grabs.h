#pragma once
// How a portable hotkey combination becomes passive key grabs on an X server: the keysym of its
// key, its modifier bits, and the lock-key states a grab has to cover.
// Free of Xlib's headers, whose macros (None, Bool) break code that includes this one.
#include <array>
#include <cstdint>
#include <vector>

#include "os/hotkeys.h"

namespace pictavo::os {

using Keysym = unsigned long;  // Xlib's KeySym

// The unshifted keysym of a portable key code, or 0 (NoSymbol).
Keysym x_keysym(std::uint32_t key);

// The X modifier bits of the kMod* flags (Alt is Mod1, Win is Mod4).
unsigned x_modifier_mask(std::uint32_t flags);

// The keysyms on each of the eight modifiers (Shift, Lock, Control, Mod1 to Mod5), as the
// server's modifier map holds them.
using ModifierKeysyms = std::array<std::vector<Keysym>, 8>;

// The modifier bits that lock keys switch on and off: Lock itself, and each of Mod1 to Mod5 that
// holds Num Lock, Caps Lock, Shift Lock, Scroll Lock or Kana Lock. A bit that a combination can
// use (Shift, Control, Mod1, Mod4) never counts, so that Win+K stays apart from K.
unsigned lock_modifier_mask(const ModifierKeysyms& keysyms);

// `modifiers` with every combination of the lock bits, `modifiers` alone first.
std::vector<unsigned> lock_variants(unsigned modifiers, unsigned locks);

}  // namespace pictavo::os
