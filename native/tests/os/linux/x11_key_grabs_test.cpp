#include "os/linux/x11_key_grabs.h"

// Before Xlib, whose None macro would break it.
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>

namespace pictavo::os {
namespace {

// Xvfb's own map: Num Lock on Mod2, AltGr on Mod5, Alt and Meta on Mod1, Super and Hyper on Mod4.
ModifierKeysyms server_map() {
  ModifierKeysyms map;
  map[0] = {XK_Shift_L, XK_Shift_R};
  map[1] = {XK_Caps_Lock};
  map[2] = {XK_Control_L, XK_Control_R};
  map[3] = {XK_Alt_L, XK_Meta_L};
  map[4] = {XK_Num_Lock};
  map[6] = {XK_Super_L, XK_Hyper_L};
  map[7] = {XK_ISO_Level3_Shift, XK_Mode_switch};
  return map;
}

TEST(X11KeyGrabs, LockBitsAreTheModifiersOfLockKeys) {
  auto map = server_map();
  EXPECT_EQ(lock_modifier_mask(map), unsigned(LockMask | Mod2Mask));
  map[5].push_back(XK_Scroll_Lock);
  EXPECT_EQ(lock_modifier_mask(map), unsigned(LockMask | Mod2Mask | Mod3Mask));
  // Kana Lock on its own modifier; Num Lock moved away from Mod2.
  map[7].push_back(XK_Kana_Lock);
  map[4].clear();
  EXPECT_EQ(lock_modifier_mask(map), unsigned(LockMask | Mod3Mask | Mod5Mask));
  // A lock key put on a modifier that combinations use does not hide that modifier.
  map[6].push_back(XK_Scroll_Lock);
  map[3].push_back(XK_Num_Lock);
  EXPECT_EQ(lock_modifier_mask(map), unsigned(LockMask | Mod3Mask | Mod5Mask));
  EXPECT_EQ(lock_modifier_mask(ModifierKeysyms{}), unsigned(LockMask));
}

TEST(X11KeyGrabs, GrabsCoverEveryStateOfTheLocks) {
  const unsigned combination = ControlMask | ShiftMask;
  const unsigned locks = LockMask | Mod2Mask | Mod3Mask | Mod5Mask;
  auto variants = lock_variants(combination, locks);
  ASSERT_EQ(variants.size(), 16u);
  EXPECT_EQ(variants.front(), combination);
  for (unsigned subset = 0; subset <= locks; ++subset) {
    if ((subset & ~locks) != 0) continue;
    EXPECT_EQ(std::count(variants.begin(), variants.end(), combination | subset), 1) << subset;
  }
  EXPECT_EQ(lock_variants(Mod4Mask, LockMask), (std::vector<unsigned>{Mod4Mask, Mod4Mask | LockMask}));
  EXPECT_EQ(lock_variants(ControlMask, 0), (std::vector<unsigned>{ControlMask}));
}

TEST(X11KeyGrabs, EveryKeyOfAShortcutHasItsUnshiftedKeysym) {
  for (std::uint32_t digit = '0'; digit <= '9'; ++digit) EXPECT_EQ(x_keysym(digit), XK_0 + (digit - '0'));
  for (std::uint32_t letter = 'A'; letter <= 'Z'; ++letter) EXPECT_EQ(x_keysym(letter), XK_a + (letter - 'A'));
  for (std::uint32_t n = 0; n < 12; ++n) EXPECT_EQ(x_keysym(kKeyF1 + n), XK_F1 + n);
  for (std::uint32_t other : {0x2Fu, 0x3Au, 0x40u, 0x5Bu, 0x61u, 0x6Fu, 0x7Cu})
    EXPECT_EQ(x_keysym(other), Keysym{NoSymbol});
  EXPECT_EQ(x_modifier_mask(kModControl | kModAlt | kModShift | kModWin | kModNoRepeat),
            unsigned(ControlMask | Mod1Mask | ShiftMask | Mod4Mask));
}

}  // namespace
}  // namespace pictavo::os
