#include "view.h"

#include <chrono>

#include "base/windows/wide_text.h"
#include "page_text.h"
#include "support/sha256.h"
#include "view_settings.h"

namespace pictavo::webview2_standin {
namespace {

using windows::utf8_from_wide;
using windows::wide_from_utf8;
using namespace std::chrono_literals;

constexpr auto kReplyLimit = 30s;

std::string text_of(LPCWSTR text) { return text ? utf8_from_wide(text) : std::string(); }

// The whole stream from where it stands, as a browser reads a response body.
std::optional<std::string> read_stream(IStream* stream) {
  if (!stream) return std::nullopt;
  std::string body;
  char chunk[64 * 1024];
  for (;;) {
    ULONG got = 0;
    HRESULT result = stream->Read(chunk, sizeof chunk, &got);
    if (FAILED(result)) return std::nullopt;
    body.append(chunk, got);
    if (got == 0 || result == S_FALSE) return body;
  }
}

nlohmann::json header_list(const std::wstring& lines) {
  nlohmann::json headers = nlohmann::json::array();
  const std::string text = utf8_from_wide(lines);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty()) {
      std::size_t colon = line.find(": ");
      headers.push_back(colon == std::string::npos ? nlohmann::json{line, nullptr}
                                                   : nlohmann::json{line.substr(0, colon), line.substr(colon + 2)});
    }
    start = end + 2;
  }
  return headers;
}

std::string hex_head(const std::string& body) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Enough for a PNG's signature and the size in its header chunk.
  for (std::size_t i = 0; i < body.size() && i < 24; ++i) {
    auto c = static_cast<unsigned char>(body[i]);
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

std::string expanded(const std::string& path) {
  const std::wstring wide = wide_from_utf8(path);
  DWORD size = ExpandEnvironmentStringsW(wide.c_str(), nullptr, 0);
  if (size == 0) return path;
  std::wstring out(size, L'\0');
  size = ExpandEnvironmentStringsW(wide.c_str(), out.data(), size);
  out.resize(size > 0 ? size - 1 : 0);
  return utf8_from_wide(out);
}

template <class Handler>
HRESULT add_handler(std::vector<ComPtr<Handler>>& handlers, Handler* handler, EventRegistrationToken* token,
                    std::int64_t& next_token) {
  if (!handler) return E_INVALIDARG;
  handlers.emplace_back(handler);
  if (token) token->value = next_token++;
  return S_OK;
}

}  // namespace

View::View(std::shared_ptr<Session> session, int number) : session_(std::move(session)), number_(number) {
  settings_ = ComPtr<api::Settings>::adopt(new ViewSettings(session_, number_));
}

nlohmann::json View::entry(nlohmann::json fields) const {
  fields["view"] = number_;
  return fields;
}

std::optional<HRESULT> View::refused(const char* method) {
  if (!session_->dispatcher().on_own_thread()) {
    session_->log().write("wrong_thread", entry({{"method", method}}));
    return RPC_E_WRONG_THREAD;
  }
  if (closed_) {
    session_->log().write("after_close", entry({{"method", method}}));
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  return std::nullopt;
}

void View::close() {
  closed_ = true;
  if (reply_timer_) session_->dispatcher().cancel(reply_timer_);
  reply_timer_ = 0;
  navigation_handlers_.clear();
  completed_handlers_.clear();
  message_handlers_.clear();
  resource_handlers_.clear();
  new_window_handlers_.clear();
  process_failed_handlers_.clear();
}

HRESULT View::get_Settings(api::Settings** settings) {
  if (auto error = refused("get_Settings")) return *error;
  if (!settings) return E_POINTER;
  settings_->AddRef();
  *settings = settings_.get();
  return S_OK;
}

HRESULT View::Navigate(LPCWSTR uri) {
  if (auto error = refused("Navigate")) return *error;
  const std::string address = text_of(uri);
  session_->log().write("navigate", entry({{"uri", address}, {"document_scripts", document_scripts_.size()}}));
  ComPtr<View> self(this);
  session_->dispatcher().post([self, address] { self->load(address, false); });
  return S_OK;
}

HRESULT View::add_NavigationStarting(api::NavigationStartingHandler* handler, EventRegistrationToken* token) {
  if (auto error = refused("add_NavigationStarting")) return *error;
  return add_handler(navigation_handlers_, handler, token, next_token_);
}

HRESULT View::add_NavigationCompleted(api::NavigationCompletedHandler* handler, EventRegistrationToken* token) {
  if (auto error = refused("add_NavigationCompleted")) return *error;
  return add_handler(completed_handlers_, handler, token, next_token_);
}

HRESULT View::add_ProcessFailed(api::ProcessFailedHandler* handler, EventRegistrationToken* token) {
  if (auto error = refused("add_ProcessFailed")) return *error;
  return add_handler(process_failed_handlers_, handler, token, next_token_);
}

HRESULT View::AddScriptToExecuteOnDocumentCreated(LPCWSTR script, api::AddScriptCompletedHandler* handler) {
  if (auto error = refused("AddScriptToExecuteOnDocumentCreated")) return *error;
  document_scripts_.push_back(text_of(script));
  session_->log().write("document_script", entry({{"size", document_scripts_.back().size()}}));
  if (handler) {
    ComPtr<api::AddScriptCompletedHandler> done(handler);
    const std::wstring id = std::to_wstring(document_scripts_.size());
    ComPtr<View> self(this);
    session_->dispatcher().post([done, id] { done->Invoke(S_OK, id.c_str()); });
  }
  return S_OK;
}

HRESULT View::ExecuteScript(LPCWSTR script, api::ExecuteScriptCompletedHandler* handler) {
  if (auto error = refused("ExecuteScript")) return *error;
  const std::string text = text_of(script);
  session_->log().write("execute_script", entry({{"size", text.size()}, {"head", text.substr(0, 80)}}));
  if (handler) {
    ComPtr<api::ExecuteScriptCompletedHandler> done(handler);
    session_->dispatcher().post([done] { done->Invoke(S_OK, L"null"); });
  }
  return S_OK;
}

HRESULT View::Reload() {
  if (auto error = refused("Reload")) return *error;
  session_->log().write("reload", entry({{"uri", address_}}));
  ComPtr<View> self(this);
  session_->dispatcher().post([self, address = address_] { self->load(address, false); });
  return S_OK;
}

HRESULT View::PostWebMessageAsJson(LPCWSTR json) {
  if (auto error = refused("PostWebMessageAsJson")) return *error;
  auto reply = nlohmann::json::parse(text_of(json), nullptr, false);
  nlohmann::json logged = entry({{"json_valid", !reply.is_discarded()}});
  long long id = 0;
  if (reply.is_object() && reply.contains("id") && reply["id"].is_number_integer()) id = reply["id"].get<long long>();
  logged["id"] = id;
  if (id != 0 && id == awaited_call_) logged["name"] = awaited_name_;
  nlohmann::json value;
  if (reply.is_object() && reply.contains("envelope") && reply["envelope"].is_string()) {
    auto envelope = nlohmann::json::parse(reply["envelope"].get<std::string>(), nullptr, false);
    logged["envelope"] = envelope.is_discarded() ? nlohmann::json("unreadable") : envelope;
    if (envelope.is_object() && envelope.value("ok", false) && envelope.contains("json") &&
        envelope["json"].is_string()) {
      value = nlohmann::json::parse(envelope["json"].get<std::string>(), nullptr, false);
      logged["value"] = value.is_discarded() ? nlohmann::json("unreadable") : value;
    }
  }
  session_->log().write("reply", logged);
  if (id == 0 || id != awaited_call_) return S_OK;
  awaited_call_ = 0;
  last_value_ = value;
  if (reply_timer_) session_->dispatcher().cancel(reply_timer_);
  reply_timer_ = 0;
  continue_steps();
  return S_OK;
}

HRESULT View::add_WebMessageReceived(api::WebMessageReceivedHandler* handler, EventRegistrationToken* token) {
  if (auto error = refused("add_WebMessageReceived")) return *error;
  return add_handler(message_handlers_, handler, token, next_token_);
}

HRESULT View::add_NewWindowRequested(api::NewWindowRequestedHandler* handler, EventRegistrationToken* token) {
  if (auto error = refused("add_NewWindowRequested")) return *error;
  return add_handler(new_window_handlers_, handler, token, next_token_);
}

HRESULT View::add_WebResourceRequested(api::WebResourceRequestedHandler* handler, EventRegistrationToken* token) {
  if (auto error = refused("add_WebResourceRequested")) return *error;
  return add_handler(resource_handlers_, handler, token, next_token_);
}

HRESULT View::AddWebResourceRequestedFilter(LPCWSTR uri, int resource_context) {
  if (auto error = refused("AddWebResourceRequestedFilter")) return *error;
  filters_.push_back({text_of(uri), resource_context});
  session_->log().write("filter", entry({{"pattern", filters_.back().pattern}, {"context", resource_context}}));
  return S_OK;
}

void View::load(const std::string& uri, bool by_page) {
  if (closed_) return;
  auto args = ComPtr<NavigationArgs>::adopt(new NavigationArgs(wide_from_utf8(uri)));
  for (auto handlers = navigation_handlers_; auto& handler : handlers) handler->Invoke(this, args.get());
  session_->log().write("navigation_starting",
                        entry({{"uri", uri}, {"by_page", by_page}, {"cancelled", args->cancelled()}}));
  if (args->cancelled() || closed_) return;
  address_ = uri;
  key_.reset();
  file_base_.reset();
  auto document = fetch(uri, kContextDocument);
  if (!document || document->status != 200) {
    session_->log().write("page_failed", entry({{"uri", uri}}));
    return;
  }
  read_document_scripts();
  for (const auto& file : find_subresources(document->body, uri)) {
    if (closed_) return;
    fetch(file.uri, file.context);
  }
  const std::string page = page_of(uri);
  session_->log().write("page_loaded", entry({{"page", page}, {"uri", uri}}));
  complete_navigation();
  if (by_page) return;  // a page that led the view away plays nothing
  if (const PageSteps* steps = session_->claim_page(page)) {
    steps_ = steps;
    next_step_ = 0;
    continue_steps();
  }
}

std::optional<View::Fetched> View::fetch(const std::string& uri, int context) {
  nlohmann::json logged = entry({{"uri", uri}, {"context", context}});
  bool filtered = false;
  for (const auto& filter : filters_) {
    filtered = filtered ||
               ((filter.context == kContextAll || filter.context == context) && matches_pattern(filter.pattern, uri));
  }
  logged["filtered"] = filtered;
  if (!filtered) {  // a real browser would go to the network for it
    session_->log().write("request", logged);
    return std::nullopt;
  }
  auto args = ComPtr<ResourceRequestedArgs>::adopt(new ResourceRequestedArgs(wide_from_utf8(uri)));
  for (auto handlers = resource_handlers_; auto& handler : handlers) handler->Invoke(this, args.get());
  auto response = Response::from(args->response());
  logged["answered"] = static_cast<bool>(response);
  if (!response) {
    session_->log().write("request", logged);
    return std::nullopt;
  }
  auto body = read_stream(response->content());
  logged["status"] = response->status();
  logged["reason"] = utf8_from_wide(response->reason());
  logged["headers"] = header_list(response->headers());
  logged["body_readable"] = body.has_value();
  logged["body_size"] = body ? body->size() : 0;
  logged["body_head"] = body ? hex_head(*body) : std::string();
  logged["body_sha256"] = body ? testing::sha256_hex(body->data(), body->size()) : std::string();
  session_->log().write("request", logged);
  return Fetched{response->status(), body.value_or(std::string())};
}

void View::complete_navigation() {
  auto args = ComPtr<CompletedArgs>::adopt(new CompletedArgs());
  for (auto handlers = completed_handlers_; auto& handler : handlers) handler->Invoke(this, args.get());
}

void View::read_document_scripts() {
  for (const auto& script : document_scripts_) {
    if (!key_) key_ = string_after(script, "const key = ");
    if (!file_base_) file_base_ = string_after(script, "file_url: (path) => ");
  }
  session_->log().write("document_created", entry({{"scripts", document_scripts_.size()},
                                                   {"key_length", key_ ? key_->size() : 0},
                                                   {"file_base", file_base_.value_or("")}}));
}

void View::continue_steps() {
  ComPtr<View> self(this);
  session_->dispatcher().post([self] { self->run_next_step(); });
}

void View::run_next_step() {
  if (closed_ || !steps_ || awaited_call_ != 0) return;
  if (next_step_ >= steps_->steps.size()) {
    const std::string page = steps_->page;
    steps_ = nullptr;
    session_->page_finished(page);
    return;
  }
  const Step& step = steps_->steps[next_step_++];
  switch (step.kind) {
    case Step::Kind::call: return send_call(step);
    case Step::Kind::navigate: {
      const std::string before = address_;
      load(step.name, true);
      if (address_ == before) return continue_steps();
      // The page has gone: nothing more of it plays.
      const std::string page = steps_->page;
      steps_ = nullptr;
      return session_->page_finished(page);
    }
    case Step::Kind::new_window: request_new_window(step.name); return continue_steps();
    case Step::Kind::file: fetch_file(expanded(step.name)); return continue_steps();
    case Step::Kind::file_from_reply: {
      if (last_value_.is_object() && last_value_.contains(step.name) && last_value_[step.name].is_string()) {
        fetch_file(last_value_[step.name].get<std::string>());
      } else {
        session_->log().write("step_failed", entry({{"line", step.line}, {"reason", "no such member"}}));
      }
      return continue_steps();
    }
  }
}

void View::send_call(const Step& step) {
  const long long id = ++last_call_;
  nlohmann::json message{{"key", step.key.value_or(key_.value_or(""))},
                         {"kind", "command"},
                         {"name", step.name},
                         {"args", step.args},
                         {"id", id}};
  const std::string source = step.origin.value_or(address_);
  session_->log().write(
      "message",
      entry({{"id", id}, {"name", step.name}, {"source", source}, {"own_key", !step.key}, {"args", step.args}}));
  awaited_call_ = id;
  awaited_name_ = step.name;
  ComPtr<View> self(this);
  reply_timer_ = session_->dispatcher().after(kReplyLimit, [self, id] {
    if (self->awaited_call_ != id) return;
    self->reply_timer_ = 0;
    self->awaited_call_ = 0;
    self->last_value_ = nullptr;
    self->session_->log().write("no_reply", self->entry({{"id", id}, {"name", self->awaited_name_}}));
    self->continue_steps();
  });
  auto args = ComPtr<MessageArgs>::adopt(new MessageArgs(wide_from_utf8(source), wide_from_utf8(message.dump())));
  for (auto handlers = message_handlers_; auto& handler : handlers) handler->Invoke(this, args.get());
}

void View::request_new_window(const std::string& uri) {
  auto args = ComPtr<NewWindowArgs>::adopt(new NewWindowArgs());
  for (auto handlers = new_window_handlers_; auto& handler : handlers) handler->Invoke(this, args.get());
  session_->log().write("new_window", entry({{"uri", uri}, {"handled", args->handled()}}));
}

void View::fetch_file(const std::string& path) {
  if (!file_base_) {
    session_->log().write("step_failed", entry({{"path", path}, {"reason", "the page has no file_url"}}));
    return;
  }
  session_->log().write("file_url", entry({{"path", path}}));
  fetch(*file_base_ + encode_path(path), kContextImage);
}

}  // namespace pictavo::webview2_standin
