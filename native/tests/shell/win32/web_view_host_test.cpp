#include "shell/win32/web_view_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fake_webview2.h"
#include "shell/win32/com_callback.h"
#include "shell/win32/win32_shell_app.h"
#include "shell/win32/win32_shell_window.h"
#include "ui_wait.h"

namespace pictavo::shell::win32 {
using pictavo::windows::ComPtr;

namespace {

using testing::FakeEnvironment;
using testing::FakeLog;
using testing::FakeProcessFailure;
using testing::pump_until;

constexpr const char* kMainAddress = "Navigate https://pictavo.localhost/index.html";

AppConfig page_config() {
  AppConfig config;
  config.page_global_object = true;
  return config;
}

// An application whose web views come from the fake runtime.
class WebViewHostTest : public ::testing::Test {
 protected:
  WebViewHostTest()
      : log_(std::make_shared<FakeLog>()),
        environment_(ComPtr<FakeEnvironment>::adopt(new FakeEnvironment(log_))),
        app_(ShellBuilder{}, page_config()) {
    app_.set_environment(WebViewEnvironment(ComPtr<webview2::Environment>(environment_.get())));
  }

  static WindowSpec spec_named(const std::string& label) {
    WindowSpec spec;
    spec.label = label;
    spec.page = "index.html";
    spec.title = "Pictavo";
    spec.inner_size = LogicalSize{300, 200};
    spec.visible = false;
    return spec;
  }

  // An overlay: its page over the frozen screen, on the whole client area.
  static WindowSpec overlay_spec() {
    WindowSpec spec = spec_named("capture");
    spec.page = "overlay.html?mode=region";
    spec.decorations = false;
    spec.resizable = false;
    spec.shadow = false;
    auto image = std::make_shared<RgbaImage>();
    image->width = 4;
    image->height = 2;
    image->pixels.assign(4 * 2 * 4, 200);
    spec.backdrop = image;
    return spec;
  }

  std::shared_ptr<Win32ShellWindow> make(const WindowSpec& spec) {
    auto made = app_.create_window(spec);
    EXPECT_TRUE(made) << (made ? "" : made.error());
    return made ? std::static_pointer_cast<Win32ShellWindow>(*made) : nullptr;
  }

  // The window with its view made and its page opened.
  std::shared_ptr<Win32ShellWindow> open(const WindowSpec& spec) {
    auto window = make(spec);
    environment_->make_controllers();
    log_->answer_scripts();
    EXPECT_EQ(log_->count("Navigate"), 1);
    return window;
  }

  std::vector<std::string> calls_named(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& call : log_->calls) {
      if (call.rfind(prefix, 0) == 0) out.push_back(call);
    }
    return out;
  }

  void fail_process(int kind) {
    auto failure = ComPtr<webview2::ProcessFailedEventArgs>::adopt(new FakeProcessFailure(kind));
    ASSERT_TRUE(log_->process_failed);
    log_->process_failed->Invoke(nullptr, failure.get());
  }

  std::shared_ptr<FakeLog> log_;
  ComPtr<FakeEnvironment> environment_;
  Win32ShellApp app_;
};

TEST_F(WebViewHostTest, ScriptsAskedForBeforeTheFirstNavigationRunInThePageNotInTheBlankDocument) {
  auto window = make(spec_named("ruler"));
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->eval_page_script("location.reload()"));  // before the controller is there
  environment_->make_controllers();
  ASSERT_TRUE(window->eval_page_script("document.title = 'x'"));  // while the scripts are being added

  auto added = calls_named("AddScriptToExecuteOnDocumentCreated");
  ASSERT_EQ(added.size(), 3u);  // the page script, then the two in their order
  EXPECT_NE(added[0].find("call_command"), std::string::npos);
  EXPECT_NE(added[1].find("\"location.reload()\""), std::string::npos);
  EXPECT_NE(added[2].find("\"document.title = 'x'\""), std::string::npos);
  // Each runs once, in our page: a reload must not repeat in every document it makes.
  for (const auto* script : {&added[1], &added[2]}) {
    EXPECT_NE(script->find("sessionStorage"), std::string::npos);
    EXPECT_NE(script->find("https://pictavo.localhost"), std::string::npos);
  }
  EXPECT_NE(added[1], added[2].substr(0, added[1].size()));

  // Nothing is opened until the view has taken every one of them.
  EXPECT_EQ(log_->count("Navigate"), 0);
  log_->script_answers.front()->Invoke(S_OK, L"1");
  log_->script_answers.erase(log_->script_answers.begin());
  EXPECT_EQ(log_->count("Navigate"), 0);
  log_->answer_scripts();
  EXPECT_EQ(calls_named("Navigate"), std::vector<std::string>{kMainAddress});
  EXPECT_EQ(log_->count("ExecuteScript"), 0);

  // Once the page is on its way, a script runs in it directly.
  ASSERT_TRUE(window->eval_page_script("location.reload()"));
  EXPECT_EQ(calls_named("ExecuteScript"), std::vector<std::string>{"ExecuteScript location.reload()"});
}

TEST_F(WebViewHostTest, AFailedStepOfTheViewsSetUpIsReportedAndEndsTheWindow) {
  struct Case {
    const char* call;
    const char* what;
  };
  const Case cases[] = {
      {"put_Bounds", "its bounds cannot be set"},
      {"put_IsVisible", "it cannot be shown"},
      {"add_WebMessageReceived", "its page messages cannot be received"},
      {"AddWebResourceRequestedFilter", "the requests for https://pictavo.localhost cannot be served"},
      {"add_WebResourceRequested", "its pages cannot be served"},
      {"add_NavigationStarting", "its navigations cannot be watched"},
      {"add_NewWindowRequested", "its new windows cannot be refused"},
      {"add_NavigationCompleted", "its page loads cannot be watched"},
      {"add_ProcessFailed", "its process failures cannot be watched"},
      {"AddScriptToExecuteOnDocumentCreated", "a script of its page cannot be added"},
      {"Navigate", "its page cannot be opened"},
  };
  int window_number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    log_->calls.clear();
    log_->failing = {{c.call, E_ACCESSDENIED}};
    const std::string label = "window-" + std::to_string(++window_number);
    ::testing::internal::CaptureStderr();
    auto window = make(spec_named(label));
    ASSERT_TRUE(window);
    environment_->make_controllers();
    log_->answer_scripts();
    const bool gone = pump_until([&] { return window->gone(); });
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gone);
    EXPECT_NE(errors.find("Pictavo: the web view of the window \"" + label + "\" cannot be set up: " + c.what + ": "),
              std::string::npos)
        << errors;
    EXPECT_EQ(app_.find_window(label), nullptr);
    if (std::string(c.call) != "Navigate") {
      EXPECT_EQ(log_->count("Navigate"), 0);
    }
  }
  // A script the view refuses in its answer, not in its call, ends the window the same way.
  log_->calls.clear();
  log_->failing.clear();
  ::testing::internal::CaptureStderr();
  auto window = make(spec_named("late"));
  environment_->make_controllers();
  log_->answer_scripts(E_FAIL);
  EXPECT_TRUE(pump_until([&] { return window->gone(); }));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("\"late\" cannot be set up: a script of its page"),
            std::string::npos);
  EXPECT_EQ(log_->count("Navigate"), 0);
}

TEST_F(WebViewHostTest, AControllerTheRuntimeCannotMakeFailsTheWindow) {
  // Refused at once: the window's creation fails with the runtime's reason.
  log_->failing = {{"CreateCoreWebView2Controller", E_OUTOFMEMORY}};
  auto refused = app_.create_window(spec_named("main"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("The web view cannot be created: ", 0), 0u) << refused.error();
  EXPECT_EQ(app_.find_window("main"), nullptr);

  // Refused in its answer: reported, and the window goes.
  log_->failing.clear();
  auto window = make(spec_named("main"));
  ASSERT_TRUE(window);
  ::testing::internal::CaptureStderr();
  environment_->make_controllers(E_FAIL);
  EXPECT_TRUE(pump_until([&] { return window->gone(); }));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "Pictavo: the web view of the window \"main\" cannot be set up: the web view cannot be created: "),
            std::string::npos);
}

TEST_F(WebViewHostTest, TheViewStopsRenderingWhileItsWindowIsHiddenOrMinimised) {
  auto window = open(spec_named("main"));
  ASSERT_TRUE(window);
  EXPECT_EQ(calls_named("put_IsVisible"), std::vector<std::string>{"put_IsVisible 0"});  // made hidden
  log_->calls.clear();
  ASSERT_TRUE(window->show());
  ASSERT_TRUE(window->minimize());
  ASSERT_TRUE(window->restore());
  ASSERT_TRUE(window->set_taskbar_hidden(true));
  ASSERT_TRUE(window->minimize());
  ASSERT_TRUE(window->hide());  // in the tray
  ASSERT_TRUE(window->show());
  ASSERT_TRUE(window->restore());
  EXPECT_FALSE(IsIconic(window->handle()));
  const std::vector<std::string> expected{"put_IsVisible 1", "put_IsVisible 0", "put_IsVisible 1", "put_IsVisible 0",
                                          "put_IsVisible 1"};
  EXPECT_EQ(calls_named("put_IsVisible"), expected);
}

TEST_F(WebViewHostTest, TheViewGetsTheWholeInnerSizeOfAResizableFramelessWindow) {
  struct Case {
    const char* label;
    bool transparent, shadow;
    bool below_top_band;  // where the window manager draws the frame, the top band is ours
  };
  const Case cases[] = {
      {"ruler", true, false, false}, {"main", false, true, true}, {"ruler-settings", true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    log_->calls.clear();
    WindowSpec spec = spec_named(c.label);
    spec.transparent = c.transparent;
    spec.shadow = c.shadow;
    auto window = make(spec);
    ASSERT_TRUE(window);
    environment_->make_controllers();
    const UINT dpi = window->dpi();
    const std::string top = c.below_top_band ? std::to_string(MulDiv(kResizeBand, static_cast<int>(dpi), 96)) : "0";
    const auto bounds = [&](double width, double height) {
      return "put_Bounds " + std::to_string(physical_of(width, dpi)) + "x" + std::to_string(physical_of(height, dpi)) +
             " at 0," + top;
    };
    EXPECT_EQ(calls_named("put_Bounds"), std::vector<std::string>{bounds(300, 200)});
    ASSERT_TRUE(window->resize(LogicalSize{400, 120}));
    EXPECT_EQ(calls_named("put_Bounds").back(), bounds(400, 120));
  }
}

TEST_F(WebViewHostTest, AViewOverABackdropIsClearAndItsPageIsToldSo) {
  WindowSpec spec = overlay_spec();
  spec.background = RgbColour{17, 18, 20};
  auto window = open(spec);
  ASSERT_TRUE(window);
  EXPECT_EQ(calls_named("put_DefaultBackgroundColor"), std::vector<std::string>{"put_DefaultBackgroundColor 0"});
  auto added = calls_named("AddScriptToExecuteOnDocumentCreated");
  ASSERT_EQ(added.size(), 2u);
  EXPECT_NE(added[1].find("setAttribute('data-backdrop', '')"), std::string::npos);

  // Without one the view keeps the page's own colour until the page paints.
  log_->calls.clear();
  spec.label = "preview";
  spec.backdrop = nullptr;
  open(spec);
  EXPECT_EQ(calls_named("put_DefaultBackgroundColor"), std::vector<std::string>{"put_DefaultBackgroundColor 255"});
  EXPECT_EQ(log_->count("AddScriptToExecuteOnDocumentCreated"), 1);
}

// Until its page has loaded, a view over a backdrop is hidden, so that the input falls to its
// window; what the window kept then reaches the page, in its order, once it has loaded.
TEST_F(WebViewHostTest, InputOnAnOverlayBeforeItsPageHasLoadedReachesThePageInOrder) {
  WindowSpec spec = overlay_spec();
  spec.visible = true;
  auto window = open(spec);
  ASSERT_TRUE(window);
  HWND handle = window->handle();
  EXPECT_EQ(calls_named("put_IsVisible"), std::vector<std::string>{"put_IsVisible 0"});
  EXPECT_EQ(log_->count("MoveFocus"), 0);

  // The release of a press made on an earlier window is none of this page's.
  SendMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageW(handle, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 40));
  SendMessageW(handle, WM_RBUTTONUP, 0, MAKELPARAM(31, 41));
  SendMessageW(handle, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessageW(handle, WM_KEYUP, VK_ESCAPE, 0);
  SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 60));
  EXPECT_EQ(GetCapture(), handle);  // its release comes here, wherever it is made
  EXPECT_EQ(log_->count("ExecuteScript"), 0);

  ASSERT_TRUE(log_->navigation_completed);
  log_->navigation_completed->Invoke(nullptr, nullptr);
  auto handed = calls_named("ExecuteScript");
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_NE(handed[0].find(R"([{"button":2,"press":true,"x":30.0,"y":40.0},{"button":2,"press":false,"x":31.0,)"
                           R"("y":41.0},{"altKey":false,"ctrlKey":false,"down":true,"key":"Escape","shiftKey":false},)"
                           R"({"altKey":false,"ctrlKey":false,"down":false,"key":"Escape","shiftKey":false},)"
                           R"({"button":0,"press":true,"x":100.0,"y":60.0}])"),
            std::string::npos)
      << handed[0];
  EXPECT_NE(handed[0].find("elementFromPoint"), std::string::npos);
  EXPECT_EQ(calls_named("put_IsVisible"), (std::vector<std::string>{"put_IsVisible 0", "put_IsVisible 1"}));

  // The button held across the load is let go of through the window; after that the view
  // takes the input itself.
  log_->calls.clear();
  SendMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(120, 70));
  EXPECT_NE(GetCapture(), handle);
  SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(handle, WM_KEYDOWN, VK_ESCAPE, 0);
  handed = calls_named("ExecuteScript");
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_NE(handed[0].find(R"([{"button":0,"press":false,"x":120.0,"y":70.0}])"), std::string::npos) << handed[0];
  ReleaseCapture();

  // A later load (a page loaded again) changes nothing more.
  log_->navigation_completed->Invoke(nullptr, nullptr);
  EXPECT_EQ(log_->count("ExecuteScript"), 1);
}

TEST_F(WebViewHostTest, APageWhoseWebProcessWentIsLoadedAgainAFewTimes) {
  auto window = open(spec_named("main"));
  ASSERT_TRUE(window);
  ::testing::internal::CaptureStderr();
  fail_process(webview2::kRenderProcessExited);
  fail_process(webview2::kRenderProcessUnresponsive);
  fail_process(6);  // the GPU process, which the runtime starts again itself
  fail_process(webview2::kRenderProcessExited);
  fail_process(webview2::kRenderProcessExited);  // one time too many
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls_named("Navigate"), std::vector<std::string>(4, kMainAddress));
  EXPECT_NE(errors.find("Pictavo: the web view of https://pictavo.localhost/index.html lost its web process; loading "
                        "the page again\n"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("stopped answering; loading the page again\n"), std::string::npos);
  EXPECT_NE(errors.find("failed again"), std::string::npos);
  EXPECT_FALSE(window->gone());
}

TEST_F(WebViewHostTest, AViewWhoseBrowserProcessWentIsMadeAgainForTheSameWindow) {
  auto window = open(spec_named("main"));
  ASSERT_TRUE(window);
  ::testing::internal::CaptureStderr();
  fail_process(webview2::kBrowserProcessExited);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("lost its browser process; making its view again"),
            std::string::npos);
  EXPECT_EQ(log_->count("CreateCoreWebView2Controller"), 2);
  log_->calls.clear();
  environment_->make_controllers();
  log_->answer_scripts();
  EXPECT_EQ(log_->count("AddScriptToExecuteOnDocumentCreated"), 1);
  EXPECT_EQ(calls_named("Navigate"), std::vector<std::string>{kMainAddress});
  EXPECT_FALSE(window->gone());
}

// A window the program was started with cannot be done without: its failed view ends the start.
[[noreturn]] void start_with_a_main_window_whose_view_fails() {
  auto log = std::make_shared<FakeLog>();
  auto environment = ComPtr<FakeEnvironment>::adopt(new FakeEnvironment(log));
  AppConfig config = page_config();
  WindowSpec main;
  main.label = "main";
  main.page = "index.html";
  main.visible = false;
  config.windows.push_back(main);
  Win32ShellApp app(ShellBuilder{}, config);
  app.set_environment(WebViewEnvironment(ComPtr<webview2::Environment>(environment.get())));
  auto created = app.create_window(main);
  log->failing = {{"add_WebResourceRequested", E_ACCESSDENIED}};
  environment->make_controllers();
  pump_until([] { return false; }, std::chrono::milliseconds(5000));
  std::exit(created ? 3 : 4);  // not reached when the start is ended
}

TEST(WebViewHostStartTest, AConfiguredWindowWhoseViewFailsEndsTheProgramAsAFailedStart) {
  EXPECT_EXIT(start_with_a_main_window_whose_view_fails(), ::testing::ExitedWithCode(101),
              "the web view of the window \"main\" cannot be set up: its pages cannot be served");
}

TEST(ComCallbackTest, AnExceptionStopsAtTheCallbackAndIsReported) {
  using Callback = ComCallback<webview2::ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
  auto throwing = Callback::make([](HRESULT, LPCWSTR) -> HRESULT { throw std::runtime_error("no page"); });
  auto odd = Callback::make([](HRESULT, LPCWSTR) -> HRESULT { throw 7; });
  ::testing::internal::CaptureStderr();
  HRESULT first = S_OK, second = S_OK;
  EXPECT_NO_THROW(first = throwing->Invoke(S_OK, L"null"));
  EXPECT_NO_THROW(second = odd->Invoke(S_OK, L"null"));
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, E_UNEXPECTED);
  EXPECT_EQ(second, E_UNEXPECTED);
  EXPECT_NE(errors.find("Pictavo: a web view callback failed: no page\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Pictavo: a web view callback failed: an unknown exception\n"), std::string::npos);
}

}  // namespace
}  // namespace pictavo::shell::win32
