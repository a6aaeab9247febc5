#pragma once
// The page view (ICoreWebView2) and the browser behind it: after Navigate it raises
// NavigationStarting, asks the host for the document and for each of its scripts and
// stylesheets through WebResourceRequested, reads each answered stream, runs the
// document-created scripts far enough to learn the page script's key and file address, and then
// plays the page's steps of the scenario, logging what the host answers.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "com_object.h"
#include "event_args.h"
#include "session.h"

namespace pictavo::webview2_standin {

class View final : public ComObject<api::WebView> {
 public:
  View(std::shared_ptr<Session> session, int number);

  int number() const { return number_; }
  // The controller was closed: the view lets go of the host's handlers and plays no more.
  void close();

  HRESULT STDMETHODCALLTYPE get_Settings(api::Settings** settings) override;
  STANDIN_UNUSED(1)
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  STANDIN_UNUSED(3)
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(api::NavigationStartingHandler* handler,
                                                   EventRegistrationToken* token) override;
  STANDIN_UNUSED(5)
  STANDIN_UNUSED(6)
  STANDIN_UNUSED(7)
  STANDIN_UNUSED(8)
  STANDIN_UNUSED(9)
  STANDIN_UNUSED(10)
  STANDIN_UNUSED(11)
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(api::NavigationCompletedHandler* handler,
                                                    EventRegistrationToken* token) override;
  STANDIN_UNUSED(13)
  STANDIN_UNUSED(14)
  STANDIN_UNUSED(15)
  STANDIN_UNUSED(16)
  STANDIN_UNUSED(17)
  STANDIN_UNUSED(18)
  STANDIN_UNUSED(19)
  STANDIN_UNUSED(20)
  STANDIN_UNUSED(21)
  // Kept, never called: the stand-in's processes do not fail.
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(api::ProcessFailedHandler* handler,
                                              EventRegistrationToken* token) override;
  STANDIN_UNUSED(23)
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR script,
                                                                api::AddScriptCompletedHandler* handler) override;
  STANDIN_UNUSED(25)
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, api::ExecuteScriptCompletedHandler* handler) override;
  STANDIN_UNUSED(27)
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
  STANDIN_UNUSED(30)
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(api::WebMessageReceivedHandler* handler,
                                                   EventRegistrationToken* token) override;
  STANDIN_UNUSED(32)
  STANDIN_UNUSED(33)
  STANDIN_UNUSED(34)
  STANDIN_UNUSED(35)
  STANDIN_UNUSED(36)
  STANDIN_UNUSED(37)
  STANDIN_UNUSED(38)
  STANDIN_UNUSED(39)
  STANDIN_UNUSED(40)
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(api::NewWindowRequestedHandler* handler,
                                                   EventRegistrationToken* token) override;
  STANDIN_UNUSED(42)
  STANDIN_UNUSED(43)
  STANDIN_UNUSED(44)
  STANDIN_UNUSED(45)
  STANDIN_UNUSED(46)
  STANDIN_UNUSED(47)
  STANDIN_UNUSED(48)
  STANDIN_UNUSED(49)
  STANDIN_UNUSED(50)
  STANDIN_UNUSED(51)
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(api::WebResourceRequestedHandler* handler,
                                                     EventRegistrationToken* token) override;
  STANDIN_UNUSED(53)
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int resource_context) override;

 private:
  struct Filter {
    std::string pattern;
    int context;
  };
  struct Fetched {
    int status;
    std::string body;
  };

  // An error result, logged, for a call on the wrong thread or after Close.
  std::optional<HRESULT> refused(const char* method);
  nlohmann::json entry(nlohmann::json fields = nlohmann::json::object()) const;

  void load(const std::string& uri, bool by_page);
  std::optional<Fetched> fetch(const std::string& uri, int context);
  void read_document_scripts();
  void complete_navigation();
  void run_next_step();
  void send_call(const Step& step);
  void request_new_window(const std::string& uri);
  void fetch_file(const std::string& path);
  void continue_steps();

  std::shared_ptr<Session> session_;
  int number_;
  ComPtr<api::Settings> settings_;
  bool closed_ = false;
  std::int64_t next_token_ = 1;

  std::vector<ComPtr<api::NavigationStartingHandler>> navigation_handlers_;
  std::vector<ComPtr<api::NavigationCompletedHandler>> completed_handlers_;
  std::vector<ComPtr<api::WebMessageReceivedHandler>> message_handlers_;
  std::vector<ComPtr<api::WebResourceRequestedHandler>> resource_handlers_;
  std::vector<ComPtr<api::NewWindowRequestedHandler>> new_window_handlers_;
  std::vector<ComPtr<api::ProcessFailedHandler>> process_failed_handlers_;
  std::vector<Filter> filters_;
  std::vector<std::string> document_scripts_;

  std::string address_;  // the document the view shows
  std::optional<std::string> key_;
  std::optional<std::string> file_base_;

  const PageSteps* steps_ = nullptr;
  std::size_t next_step_ = 0;
  long long last_call_ = 0;
  long long awaited_call_ = 0;
  std::string awaited_name_;
  UINT_PTR reply_timer_ = 0;
  nlohmann::json last_value_;
};

}  // namespace pictavo::webview2_standin
