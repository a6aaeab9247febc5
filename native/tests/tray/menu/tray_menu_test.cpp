/*
 * Checks the tray icon, whose menu has twelve fixed entries. Labels are Dutch only when the stored
 * language is exactly "nl", and each label carries the stored shortcut text after a tab. Other
 * tests follow the order of shell calls in a first build and in an update, and how the first
 * refused call ends a build. Menu ids are routed to the follow-up hooks. Quit sets Quitting before
 * it asks for the exit, and ends the process when the request cannot be posted. The Tray fixture
 * wires the real build_tray into FollowUps and records the other hooks and shell calls in the app
 * log.
 */
#include "tray/menu/tray_menu.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/followups.h"
#include "core/settings_commands.h"
#include "core/test_support.h"
#include "core/window_management.h"
#include "icons/painted_icons.h"

namespace pictavo {
namespace {

using testing::AppFixture;

// What the twelve entries read, in order; "-" is a separator.
struct Expected {
  // "-" marks a separator, and its label is not checked.
  const char* id;
  const char* label;
};

// The "variable" entry shows the region shortcut and the "region" entry shows the fixed_region
// one, with the action name and the text split by a tab.
const std::vector<Expected> kEnglishDefaults = {
    {"open", "Open Pictavo"},
    {"-", ""},
    {"variable", "Region (2 clicks)\tCtrl+Shift+1"},
    {"region", "Fixed region\tCtrl+Shift+2"},
    {"window", "Window\tCtrl+Shift+3"},
    {"full", "Fullscreen\tCtrl+Shift+4"},
    {"-", ""},
    {"color", "Color Picker\tCtrl+Shift+C"},
    {"magnifier", "Magnifier\tCtrl+Shift+M"},
    {"ruler", "Pixel Ruler\tCtrl+Shift+R"},
    {"-", ""},
    {"quit", "Quit"},
};

// Only the action names change. "Fullscreen", "Pixel Ruler" and every shortcut text read as in
// English.
const std::vector<Expected> kDutchDefaults = {
    {"open", "Pictavo openen"},
    {"-", ""},
    {"variable", "Regio (2 klikken)\tCtrl+Shift+1"},
    {"region", "Vaste regio\tCtrl+Shift+2"},
    {"window", "Venster\tCtrl+Shift+3"},
    {"full", "Fullscreen\tCtrl+Shift+4"},
    {"-", ""},
    {"color", "Kleurkiezer\tCtrl+Shift+C"},
    {"magnifier", "Vergrootglas\tCtrl+Shift+M"},
    {"ruler", "Pixel Ruler\tCtrl+Shift+R"},
    {"-", ""},
    {"quit", "Afsluiten"},
};

// Both sizes and every pixel byte must agree.
bool same_picture(const RgbaImage& a, const RgbaImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

void expect_menu(const shell::Menu& menu, const std::vector<Expected>& expected) {
  // The size is asserted first, so indexing menu.entries inside the loop stays in range.
  ASSERT_EQ(menu.entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Adds the failing index to any message from the checks below.
    SCOPED_TRACE(i);
    const auto& entry = menu.entries[i];
    if (std::string(expected[i].id) == "-") {
      EXPECT_TRUE(entry.separator);
      continue;
    }
    EXPECT_FALSE(entry.separator);
    EXPECT_EQ(entry.id, expected[i].id);
    EXPECT_EQ(entry.label, expected[i].label);
    // Each real entry is enabled and has no accelerator; the shortcut appears only as label text.
    EXPECT_TRUE(entry.enabled);
    EXPECT_FALSE(entry.accelerator);
    // A failed ASSERT here returns from this helper only, so the calling test keeps running its
    // later checks.
    ASSERT_TRUE(entry.icon);
    EXPECT_TRUE(same_picture(*entry.icon, paint_menu_icon(entry.id)));
  }
}

Settings with_language(const std::string& language) {
  Settings settings = default_settings();
  settings.language = language;
  return settings;
}

// The build_tray hook points at the real build_tray, so a command that rebuilds the tray goes
// through the code under test. launch_tool and show_ruler only write to the app log.
struct Tray : AppFixture {
  explicit Tray(Settings settings = default_settings()) : AppFixture(std::move(settings)) {
    app.register_state<Quitting>();
    app.register_state<FollowUps>(FollowUps{
        .build_tray = build_tray,
        .launch_tool = [this](shell::App&, const std::string& tool) { app.record("launch_tool " + tool); },
        .show_ruler = [this](shell::App&) { app.record("show_ruler"); },
    });
    // The main window starts hidden, so a later show is visible in its record.
    main_window = app.add_window(shell::WindowSpec{.label = "main", .page = "index.html", .visible = false});
  }
  // This dereferences the found tray and is valid only after a build has created kTrayId.
  shell::memory::MemoryTray& tray() { return *app.tray(kTrayId); }
  std::shared_ptr<shell::memory::MemoryWindow> main_window;
};

TEST(TrayMenu, DutchOnlyForExactlyNl) {
  // The match is byte for byte. Upper case, spaces on either side, a region suffix and the empty
  // string all give English.
  const std::pair<const char*, bool> cases[] = {{"nl", true},     {"NL", false}, {" nl", false}, {"nl ", false},
                                                {"nl-NL", false}, {"en", false}, {"de", false},  {"", false}};
  for (const auto& [language, dutch] : cases) {
    SCOPED_TRACE(language);
    // A fresh fixture per case keeps one case's tray out of the next.
    Tray t(with_language(language));
    ASSERT_TRUE(build_tray(t.app).ok());
    expect_menu(t.tray().spec.menu, dutch ? kDutchDefaults : kEnglishDefaults);
  }
}

TEST(TrayMenu, BrokenSettingsLockGivesTheEnglishDefaults) {
  Settings settings = with_language("nl");
  settings.shortcuts.region = "Alt+Q";
  Tray t(settings);
  // With the lock broken, the build uses default settings. Both "nl" and Alt+Q are ignored.
  t.break_settings_lock();
  ASSERT_TRUE(build_tray(t.app).ok());
  expect_menu(t.tray().spec.menu, kEnglishDefaults);
}

TEST(TrayMenu, ShortcutTextsAreShownAsStored) {
  Settings settings = default_settings();
  // Stored texts are shown even when parsing would refuse them. Empty text leaves the label ending
  // in a bare tab.
  settings.shortcuts.region = "";
  settings.shortcuts.fixed_region = "Hyper+Ctrl+K";
  settings.shortcuts.ruler = "Win+F12";
  Tray t(settings);
  ASSERT_TRUE(build_tray(t.app).ok());
  const auto& entries = t.tray().spec.menu.entries;
  // Entries 2, 3 and 9 are the variable, fixed-region and ruler items, after the "open" entry and
  // a separator.
  EXPECT_EQ(entries[2].label, "Region (2 clicks)\t");
  EXPECT_EQ(entries[3].label, "Fixed region\tHyper+Ctrl+K");
  EXPECT_EQ(entries[9].label, "Pixel Ruler\tWin+F12");
}

TEST(TrayMenu, FirstBuildCreatesTheIconAndLaterBuildsUpdateIt) {
  Tray t;
  ASSERT_TRUE(build_tray(t.app).ok());
  // A first build creates the tray and then makes it visible, with no separate menu, icon or
  // tooltip calls.
  EXPECT_EQ(t.app.log, (std::vector<std::string>{"create_tray pictavo-tray", "tray: set_visible on"}));
  const auto& spec = t.tray().spec;
  EXPECT_EQ(spec.tooltip, "Pictavo");
  EXPECT_TRUE(same_picture(spec.icon, paint_tray_icon()));
  EXPECT_FALSE(spec.menu_on_left_click);
  EXPECT_TRUE(t.tray().visible);

  // A language change through the command rebuilds the same icon in Dutch, with its handlers.
  (void)t.tray().set_visible(false);
  t.app.log.clear();
  // set_language goes through the FollowUps hook into build_tray. The existing tray is updated in
  // place, with no create_tray line.
  ASSERT_TRUE(set_language(t.app, "nl").ok());
  EXPECT_EQ(t.app.log, (std::vector<std::string>{"tray: set_menu", "tray: set_icon", "tray: set_tooltip Pictavo",
                                                 "tray: set_visible on"}));
  expect_menu(t.tray().spec.menu, kDutchDefaults);
  EXPECT_TRUE(t.tray().visible);
  t.app.log.clear();
  // The menu handler survives the rebuild and still routes ids to launch_tool.
  t.tray().spec.on_menu_event(t.app, "region");
  EXPECT_EQ(t.app.log, std::vector<std::string>{"launch_tool region"});
}

TEST(TrayMenu, FirstFailingStepEndsTheBuild) {
  struct Case {
    const char* failing;
    bool tray_exists;
    std::vector<std::string> log;  // what changed before the failure
  };
  // With no tray yet, a failing item, separator, menu or tray creation leaves no tray and nothing
  // logged. With a tray, the update calls stop at the failing one, and the calls before it stay
  // logged.
  const Case cases[] = {
      {"icon_menu_item quit", false, {}},
      {"menu_separator", false, {}},
      {"create_menu", false, {}},
      {"create_tray", false, {}},
      {"icon_menu_item open", true, {}},
      {"tray: set_menu", true, {}},
      {"tray: set_icon", true, {"tray: set_menu"}},
      {"tray: set_tooltip", true, {"tray: set_menu", "tray: set_icon"}},
      {"tray: set_visible", true, {"tray: set_menu", "tray: set_icon", "tray: set_tooltip Pictavo"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    Tray t;
    if (c.tray_exists) {
      // A first build makes the second one take the update path.
      ASSERT_TRUE(build_tray(t.app).ok());
    }
    t.app.log.clear();
    // Names the one shell operation the in-memory app refuses. Every refusal surfaces as the same
    // generic error.
    t.app.failing = {c.failing};
    auto built = build_tray(t.app);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error(), "shell operation failed");
    EXPECT_EQ(t.app.log, c.log);
    // A failed first build leaves no tray registered, and a failed update does not remove the
    // existing one.
    EXPECT_EQ(static_cast<bool>(t.app.find_tray(kTrayId)), c.tray_exists);
  }
}

TEST(TrayMenu, MenuEntriesReachTheirActions) {
  // Ids must match exactly. "Open", the settings field name "fixed_region" and the empty id do
  // nothing. "open" unhides the main window from the taskbar, then shows, restores and focuses it
  // in that order.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"variable", {"launch_tool variable"}},
      {"region", {"launch_tool region"}},
      {"window", {"launch_tool window"}},
      {"full", {"launch_tool full"}},
      {"color", {"launch_tool color"}},
      {"magnifier", {"launch_tool magnifier"}},
      {"ruler", {"show_ruler"}},
      {"open", {"main: set_taskbar_hidden off", "main: show", "main: restore", "main: focus"}},
      {"Open", {}},
      {"fixed_region", {}},
      {"", {}},
  };
  for (const auto& [id, log] : cases) {
    SCOPED_TRACE(id);
    Tray t;
    on_tray_menu_event(t.app, id);
    EXPECT_EQ(t.app.log, log);
    // None of these ids may start quitting.
    EXPECT_FALSE(t.app.get_state<Quitting>().value.load());
  }
}

TEST(TrayMenu, RulerWithoutTheRulerDoesNothing) {
  Tray t;
  // With the hook cleared, the ruler id must not call an empty function.
  t.app.get_state<FollowUps>().show_ruler = nullptr;
  on_tray_menu_event(t.app, "ruler");
  EXPECT_TRUE(t.app.log.empty());
}

// Records whether Quitting was set when the exit was asked for.
struct QuitWatch : shell::memory::MemoryApp {
  bool post_fails = false;
  std::optional<bool> quitting_at_request;
  // Notes whether Quitting was already set when the exit is asked for. When post_fails is set, it
  // reports that the request could not be posted.
  bool end_loop() override {
    quitting_at_request = get_state<Quitting>().value.load();
    if (post_fails) return false;
    return MemoryApp::end_loop();
  }
};

TEST(TrayMenu, QuitSetsQuittingBeforeAskingForTheExit) {
  QuitWatch app;
  app.register_state<SettingsState>(default_settings());
  app.register_state<Quitting>();
  auto main = app.add_window(shell::WindowSpec{.label = "main"});
  // The close guard shows that Quitting, once set, lets the main window close.
  main->listen_window_events(guard_main_window_close(app));
  on_tray_menu_event(app, "quit");
  EXPECT_EQ(app.quitting_at_request, true);
  EXPECT_EQ(app.exit_requested, 0);
  EXPECT_EQ(app.log, std::vector<std::string>{"request_exit 0"});
  // The close guard lets the main window go now.
  (void)main->close();
  // Processes the pending close so the window is really gone.
  app.settle();
  EXPECT_FALSE(app.window("main"));
}

TEST(TrayMenu, QuitWhoseRequestCannotBePostedEndsTheProcess) {
  QuitWatch app;
  app.post_fails = true;
  app.register_state<Quitting>();
  try {
    // When posting fails, shell resources are released and exit_process is called. The in-memory
    // app throws it as a runtime_error carrying "exit_process 0".
    on_tray_menu_event(app, "quit");
    FAIL() << "the process was not ended";
  } catch (const std::runtime_error& ended) {
    EXPECT_STREQ(ended.what(), "exit_process 0");
  }
  EXPECT_EQ(app.quitting_at_request, true);
  EXPECT_EQ(app.log, std::vector<std::string>{"release_shell_resources"});
}

TEST(TrayMenu, OnlyAReleasedLeftClickShowsTheMainWindow) {
  using shell::ButtonState;
  using shell::MouseButton;
  using shell::TrayEventKind;
  struct Case {
    TrayEventKind kind;
    MouseButton button;
    ButtonState state;
    bool shows;
  };
  // Only a left click that is released shows the window. A press, other buttons, a double click
  // and hover events do nothing.
  const Case cases[] = {
      {TrayEventKind::click, MouseButton::left, ButtonState::released, true},
      {TrayEventKind::click, MouseButton::left, ButtonState::pressed, false},
      {TrayEventKind::click, MouseButton::right, ButtonState::released, false},
      {TrayEventKind::click, MouseButton::middle, ButtonState::released, false},
      {TrayEventKind::double_click, MouseButton::left, ButtonState::released, false},
      {TrayEventKind::enter, MouseButton::left, ButtonState::released, false},
      {TrayEventKind::move, MouseButton::left, ButtonState::released, false},
      {TrayEventKind::leave, MouseButton::left, ButtonState::released, false},
  };
  for (const auto& c : cases) {
    Tray t;
    on_tray_icon_event(t.app, shell::TrayIconEvent{c.kind, c.button, c.state, kTrayId});
    EXPECT_EQ(t.main_window->record.visible, c.shows);
    // Showing always logs shell calls, and every other case logs none.
    EXPECT_EQ(t.app.log.empty(), !c.shows);
  }
}

TEST(TrayMenu, HidingToTheTrayBuildsAMissingIcon) {
  Tray t;
  // With no tray yet, hiding builds one: visible, with the English default menu.
  hide_main_to_tray(t.app);
  ASSERT_TRUE(t.app.find_tray(kTrayId));
  EXPECT_TRUE(t.tray().visible);
  expect_menu(t.tray().spec.menu, kEnglishDefaults);
}

}  // namespace
}  // namespace pictavo
