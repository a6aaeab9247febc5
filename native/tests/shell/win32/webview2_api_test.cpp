// The WebView2 declarations against the values of Microsoft's public WebView2 reference: each
// interface id, and the vtable slot each call the host makes lands in. Wine has no runtime to
// catch a wrong one, and a wrong id only shows on Windows, where the runtime asks a handler for
// its id and gets a refusal.
#include "shell/win32/webview2_api.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace pictavo::shell::win32::webview2 {
namespace {

std::string text_of(const GUID& id) {
  char text[40];
  std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", id.Data1, id.Data2, id.Data3,
                id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

TEST(WebView2Api, EveryInterfaceIdIsThePublishedOne) {
  const std::pair<GUID, const char*> ids[] = {
      {WebView::kIid, "76eceacb-0462-4d94-ac83-423a6793775e"},
      {Controller::kIid, "4d00c0d1-9434-4eb6-8078-8697a560334f"},
      {Controller2::kIid, "c979903e-d4ca-4228-92eb-47ee3fa96eab"},
      {Environment::kIid, "b96d755e-0319-4e92-a296-23436f46a1fc"},
      {Settings::kIid, "e562e4f0-d7fa-43ac-8d71-c05150499f00"},
      {WebMessageReceivedEventArgs::kIid, "0f99a40c-e962-4207-9e92-e3d542eff849"},
      {WebResourceRequestedEventArgs::kIid, "453e667f-12c7-49d4-be6d-ddbe7956f57a"},
      {WebResourceRequest::kIid, "97055cd4-512c-4264-8b5f-e3f446cea6a5"},
      {WebResourceResponse::kIid, "aafcc94f-fa27-48fd-97df-830ef75aaec9"},
      {NavigationStartingEventArgs::kIid, "5b495469-e119-438a-9b18-7604f25f2e49"},
      {NewWindowRequestedEventArgs::kIid, "34acb11c-fc37-4418-9132-f9c21d1eafb9"},
      {EnvironmentCompletedHandler::kIid, "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d"},
      {ControllerCompletedHandler::kIid, "6c4819f3-c9b7-4260-8127-c9f5bde7f68c"},
      {ExecuteScriptCompletedHandler::kIid, "49511172-cc67-4bca-9923-137112f4c4cc"},
      {AddScriptCompletedHandler::kIid, "b99369f3-9b11-47b5-bc6f-8e7895fcea17"},
      {WebMessageReceivedHandler::kIid, "57213f19-00e6-49fa-8e07-898ea01ecbd2"},
      {WebResourceRequestedHandler::kIid, "ab00b74c-15f1-4646-80e8-e76341d25d71"},
      {NavigationStartingHandler::kIid, "9adbe429-f36d-432b-9ddc-f8881fbd76e3"},
      {NewWindowRequestedHandler::kIid, "d4c185fe-c81c-4989-97af-2d3fa7ab5651"},
      {ProcessFailedEventArgs::kIid, "8155a9a4-1474-4a86-8cae-151b0fa6b8ca"},
      {ProcessFailedHandler::kIid, "79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1"},
  };
  for (const auto& [declared, published] : ids) EXPECT_EQ(text_of(declared), published);
}

// A stand-in object whose vtable slot n, when called, records n: casting it to an interface and
// calling a method shows the slot the compiled call uses. On x64 the callee may ignore the
// arguments it is passed.
constexpr std::size_t kSlots = 64;
int g_called_slot = -1;

template <std::size_t N>
HRESULT STDMETHODCALLTYPE record_slot(void* /*self*/) {
  g_called_slot = static_cast<int>(N);
  return S_OK;
}

template <std::size_t... N>
std::array<void*, kSlots> slot_table(std::index_sequence<N...> /*slots*/) {
  return {reinterpret_cast<void*>(&record_slot<N>)...};
}

struct SlotProbe {
  const void* const* vtable;
};

template <class Interface, class Call>
int slot_of(Call call) {
  static const auto table = slot_table(std::make_index_sequence<kSlots>());
  SlotProbe probe{table.data()};
  g_called_slot = -1;
  call(reinterpret_cast<Interface*>(&probe));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  return g_called_slot;
}

// Slot = the three of IUnknown + the method's index in the published interface.
constexpr int slot(int index) { return 3 + index; }

TEST(WebView2Api, EachCallTheHostMakesUsesThePublishedVtableSlot) {
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->get_Settings(nullptr); }), slot(0));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->Navigate(nullptr); }), slot(2));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->add_NavigationStarting(nullptr, nullptr); }), slot(4));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->add_ProcessFailed(nullptr, nullptr); }), slot(22));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->AddScriptToExecuteOnDocumentCreated(nullptr, nullptr); }), slot(24));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->ExecuteScript(nullptr, nullptr); }), slot(26));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->Reload(); }), slot(28));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->PostWebMessageAsJson(nullptr); }), slot(29));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->add_WebMessageReceived(nullptr, nullptr); }), slot(31));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->add_NewWindowRequested(nullptr, nullptr); }), slot(41));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->add_WebResourceRequested(nullptr, nullptr); }), slot(52));
  EXPECT_EQ(slot_of<WebView>([](WebView* v) { v->AddWebResourceRequestedFilter(nullptr, 0); }), slot(54));

  EXPECT_EQ(slot_of<Controller>([](Controller* c) { c->put_IsVisible(TRUE); }), slot(1));
  EXPECT_EQ(slot_of<ProcessFailedEventArgs>([](ProcessFailedEventArgs* a) { a->get_ProcessFailedKind(nullptr); }),
            slot(0));
  EXPECT_EQ(slot_of<Controller>([](Controller* c) { c->put_Bounds(RECT{}); }), slot(3));
  EXPECT_EQ(slot_of<Controller>([](Controller* c) { c->MoveFocus(kMoveFocusProgrammatic); }), slot(9));
  EXPECT_EQ(slot_of<Controller>([](Controller* c) { c->NotifyParentWindowPositionChanged(); }), slot(20));
  EXPECT_EQ(slot_of<Controller>([](Controller* c) { c->Close(); }), slot(21));
  EXPECT_EQ(slot_of<Controller>([](Controller* c) { c->get_CoreWebView2(nullptr); }), slot(22));
  EXPECT_EQ(slot_of<Controller2>([](Controller2* c) { c->put_DefaultBackgroundColor(Colour{}); }), slot(24));

  EXPECT_EQ(slot_of<Environment>([](Environment* e) { e->CreateCoreWebView2Controller(nullptr, nullptr); }), slot(0));
  EXPECT_EQ(
      slot_of<Environment>([](Environment* e) { e->CreateWebResourceResponse(nullptr, 0, nullptr, nullptr, nullptr); }),
      slot(1));

  EXPECT_EQ(slot_of<Settings>([](Settings* s) { s->put_IsStatusBarEnabled(FALSE); }), slot(7));
  EXPECT_EQ(slot_of<Settings>([](Settings* s) { s->put_AreDevToolsEnabled(FALSE); }), slot(9));
  EXPECT_EQ(slot_of<Settings>([](Settings* s) { s->put_AreDefaultContextMenusEnabled(FALSE); }), slot(11));
  EXPECT_EQ(slot_of<Settings>([](Settings* s) { s->put_IsZoomControlEnabled(FALSE); }), slot(15));

  using RequestedArgs = WebResourceRequestedEventArgs;
  EXPECT_EQ(slot_of<RequestedArgs>([](RequestedArgs* a) { a->get_Request(nullptr); }), slot(0));
  EXPECT_EQ(slot_of<RequestedArgs>([](RequestedArgs* a) { a->put_Response(nullptr); }), slot(2));
  EXPECT_EQ(slot_of<WebResourceRequest>([](WebResourceRequest* r) { r->get_Uri(nullptr); }), slot(0));
  using MessageArgs = WebMessageReceivedEventArgs;
  EXPECT_EQ(slot_of<MessageArgs>([](MessageArgs* a) { a->get_Source(nullptr); }), slot(0));
  EXPECT_EQ(slot_of<MessageArgs>([](MessageArgs* a) { a->get_WebMessageAsJson(nullptr); }), slot(1));
  using NavigationArgs = NavigationStartingEventArgs;
  EXPECT_EQ(slot_of<NavigationArgs>([](NavigationArgs* a) { a->get_Uri(nullptr); }), slot(0));
  EXPECT_EQ(slot_of<NavigationArgs>([](NavigationArgs* a) { a->put_Cancel(TRUE); }), slot(5));
  using NewWindowArgs = NewWindowRequestedEventArgs;
  EXPECT_EQ(slot_of<NewWindowArgs>([](NewWindowArgs* a) { a->put_Handled(TRUE); }), slot(3));
}

}  // namespace
}  // namespace pictavo::shell::win32::webview2
