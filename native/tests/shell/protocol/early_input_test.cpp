#include "shell/protocol/early_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pictavo::shell {
namespace {

EarlyEvent press(bool down, int button, double x = 1, double y = 2) { return EarlyPress{down, x, y, button}; }
EarlyEvent key(bool down, const char* name) { return EarlyKey{down, name}; }

TEST(EarlyInput, KeepsWhatWentDownHereAndItsReleasesInOrder) {
  EarlyInput input;
  // Releases of presses made before this window was there belong to no one here.
  EXPECT_FALSE(input.keep(press(false, 0)));
  EXPECT_FALSE(input.keep(key(false, "Escape")));
  EXPECT_FALSE(input.keep(press(true, 3)));  // not a button the page knows
  EXPECT_TRUE(input.keep(press(true, 2, 30.5, 40)));
  EXPECT_TRUE(input.keep(key(true, "Escape")));
  EXPECT_TRUE(input.keep(press(false, 2)));
  EXPECT_TRUE(input.keep(press(true, 0)));
  EXPECT_TRUE(input.holds_button());

  const std::vector<EarlyEvent> kept = input.take();
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(std::get<EarlyPress>(kept[0]).x, 30.5);
  EXPECT_EQ(std::get<EarlyKey>(kept[1]).key, "Escape");
  EXPECT_FALSE(std::get<EarlyPress>(kept[2]).down);
  EXPECT_TRUE(input.take().empty());

  // What is still held is known after the hand-over: its release is this page's too.
  EXPECT_TRUE(input.releases_kept(press(false, 0)));
  EXPECT_TRUE(input.releases_kept(key(false, "Escape")));
  EXPECT_FALSE(input.releases_kept(press(false, 1)));
  EXPECT_TRUE(input.keep(press(false, 0)));
  EXPECT_FALSE(input.holds_button());
}

TEST(EarlyInput, TheScriptDispatchesEachEventAsTheBrowserWouldHave) {
  EXPECT_EQ(early_input_script({}), "");
  const std::string script = early_input_script({press(true, 2, 3.5, 4), key(true, "\"\\</script>")});
  EXPECT_NE(script.find(R"([{"button":2,"press":true,"x":3.5,"y":4.0},{"altKey":false,"ctrlKey":false,)"
                        R"("down":true,"key":"\"\\</script>","shiftKey":false}])"),
            std::string::npos)
      << script;
  for (const char* part : {"elementFromPoint(x, y)", "'pointerdown' : 'pointerup'", "'mousedown' : 'mouseup'",
                           "'contextmenu'", "'click'", "new KeyboardEvent", "[1, 4, 2][button]"}) {
    EXPECT_NE(script.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace pictavo::shell
