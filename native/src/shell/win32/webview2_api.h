/*
 * Declares, as abstract structs over IUnknown, the WebView2 COM interfaces the shell calls or
 * implements, so that a call through a pointer to one lands on the runtime's method purely by its
 * position in the vtable. The environment-creation function from the loader gives an Environment
 * through EnvironmentCompletedHandler. The Environment makes a Controller through
 * ControllerCompletedHandler. The Controller yields its WebView. The WebView takes handler objects
 * for its events and completions and reports each call's outcome as an HRESULT. Each kIid names
 * its interface when an object is asked for it, as with Controller2 from a Controller.
 */
#pragma once
// The few WebView2 interfaces this shell calls, declared from the public reference: each
// vtable in its published order, with the methods we never call as placeholders that keep the
// slots of those we do. Release-SDK interface ids.
#include <eventtoken.h>
#include <unknwn.h>
#include <windows.h>

namespace pictavo::shell::win32::webview2 {

// Keeps one vtable slot of a method this shell never calls.
#define PICTAVO_WEBVIEW2_SLOT(n) virtual HRESULT STDMETHODCALLTYPE unused_##n() = 0

// Passed as AddWebResourceRequestedFilter's resource_context. It is declared as a plain int
// because the runtime's enum type is not declared in this header.
inline constexpr int kWebResourceContextAll = 0;
// The reason handed to Controller::MoveFocus.
inline constexpr int kMoveFocusProgrammatic = 0;
// The kinds of process failure a page's view reports (COREWEBVIEW2_PROCESS_FAILED_KIND).
inline constexpr int kBrowserProcessExited = 0;
inline constexpr int kRenderProcessExited = 1;
inline constexpr int kRenderProcessUnresponsive = 2;

// Passed by value to Controller2::put_DefaultBackgroundColor, so the order of these four bytes is
// the layout the runtime reads and must not change.
struct Colour {
  BYTE alpha;
  BYTE red;
  BYTE green;
  BYTE blue;
};

// Only four setters are called, at positions 7, 9, 11 and 15 after IUnknown's three methods. The
// numbered placeholders keep each of them at that position.
struct Settings : IUnknown {
  // A wrong value here makes the object refuse the request for this interface, even though every
  // method would still line up.
  static constexpr GUID kIid{0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
  PICTAVO_WEBVIEW2_SLOT(0);
  PICTAVO_WEBVIEW2_SLOT(1);
  PICTAVO_WEBVIEW2_SLOT(2);
  PICTAVO_WEBVIEW2_SLOT(3);
  PICTAVO_WEBVIEW2_SLOT(4);
  PICTAVO_WEBVIEW2_SLOT(5);
  PICTAVO_WEBVIEW2_SLOT(6);
  // Like the other setters here, it takes a Win32 BOOL rather than bool, to match the runtime's
  // signature.
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;  // 7
  PICTAVO_WEBVIEW2_SLOT(8);
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;  // 9
  PICTAVO_WEBVIEW2_SLOT(10);
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;  // 11
  PICTAVO_WEBVIEW2_SLOT(12);
  PICTAVO_WEBVIEW2_SLOT(13);
  PICTAVO_WEBVIEW2_SLOT(14);
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;  // 15
};

// Read only for the address a request asks for.
struct WebResourceRequest : IUnknown {
  static constexpr GUID kIid{0x97055cd4, 0x512c, 0x4264, {0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5}};
  // The returned string is allocated by the callee, and by COM's rule for returned strings the
  // caller frees it with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;  // 0
};

// Only passed around: made by Environment::CreateWebResourceResponse and given to put_Response, so
// nothing beyond IUnknown is declared.
struct WebResourceResponse : IUnknown {
  static constexpr GUID kIid{0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
};

struct WebResourceRequestedEventArgs : IUnknown {
  static constexpr GUID kIid{0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
  // Position 1 is kept as a placeholder, so put_Response stays at position 2.
  virtual HRESULT STDMETHODCALLTYPE get_Request(WebResourceRequest** request) = 0;    // 0
  PICTAVO_WEBVIEW2_SLOT(1);                                                           // get_Response
  virtual HRESULT STDMETHODCALLTYPE put_Response(WebResourceResponse* response) = 0;  // 2
};

// The page's posted message arrives as JSON text together with the address of the document that
// sent it.
struct WebMessageReceivedEventArgs : IUnknown {
  static constexpr GUID kIid{0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;             // 0
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* message) = 0;  // 1
};

// Setting Cancel to TRUE from the handler stops the navigation whose address get_Uri gives.
// Positions 1 to 4 are placeholders.
struct NavigationStartingEventArgs : IUnknown {
  static constexpr GUID kIid{0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;  // 0
  PICTAVO_WEBVIEW2_SLOT(1);
  PICTAVO_WEBVIEW2_SLOT(2);
  PICTAVO_WEBVIEW2_SLOT(3);
  PICTAVO_WEBVIEW2_SLOT(4);
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;  // 5
};

// Setting Handled to TRUE from the handler declines the page's request for a new window. Only
// position 3 is reachable.
struct NewWindowRequestedEventArgs : IUnknown {
  static constexpr GUID kIid{0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
  PICTAVO_WEBVIEW2_SLOT(0);
  PICTAVO_WEBVIEW2_SLOT(1);
  PICTAVO_WEBVIEW2_SLOT(2);
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;  // 3
};

struct ProcessFailedEventArgs : IUnknown {
  static constexpr GUID kIid{0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
  // Writes one of kBrowserProcessExited, kRenderProcessExited or kRenderProcessUnresponsive,
  // declared here as int.
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(int* kind) = 0;  // 0
};

// Nothing of it is read: that the navigation has ended is all the host needs.
struct NavigationCompletedEventArgs : IUnknown {
  static constexpr GUID kIid{0x30d68b7d, 0x20d9, 0x4752, {0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1}};
};

// Declared ahead so that the handlers' Invoke methods below can name the sender before WebView is
// defined.
struct WebView;

// This and the other handler interfaces are implemented by the shell and called by the runtime.
// Each adds only Invoke to IUnknown.
struct NavigationCompletedHandler : IUnknown {
  static constexpr GUID kIid{0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, NavigationCompletedEventArgs* args) = 0;
};

struct ProcessFailedHandler : IUnknown {
  static constexpr GUID kIid{0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, ProcessFailedEventArgs* args) = 0;
};

struct WebMessageReceivedHandler : IUnknown {
  static constexpr GUID kIid{0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, WebMessageReceivedEventArgs* args) = 0;
};

struct WebResourceRequestedHandler : IUnknown {
  static constexpr GUID kIid{0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, WebResourceRequestedEventArgs* args) = 0;
};

struct NavigationStartingHandler : IUnknown {
  static constexpr GUID kIid{0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, NavigationStartingEventArgs* args) = 0;
};

struct NewWindowRequestedHandler : IUnknown {
  static constexpr GUID kIid{0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(WebView* sender, NewWindowRequestedEventArgs* args) = 0;
};

struct ExecuteScriptCompletedHandler : IUnknown {
  static constexpr GUID kIid{0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
  // Gets the HRESULT of running a script and, when it succeeded, the script's result as JSON text.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR result_json) = 0;
};

struct AddScriptCompletedHandler : IUnknown {
  static constexpr GUID kIid{0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
  // Gets whether adding a first-document script succeeded, and an id for the added script.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR id) = 0;
};

// The page's core view, obtained from Controller::get_CoreWebView2. Its 55 positions run from 0 to
// 54, and positions not listed keep their place through placeholders.
struct WebView : IUnknown {
  static constexpr GUID kIid{0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
  virtual HRESULT STDMETHODCALLTYPE get_Settings(Settings** settings) = 0;  // 0
  PICTAVO_WEBVIEW2_SLOT(1);
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;  // 2
  PICTAVO_WEBVIEW2_SLOT(3);
  // Each add_ method keeps the handler and writes a token identifying that registration.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(NavigationStartingHandler* handler,
                                                           EventRegistrationToken* token) = 0;  // 4
  PICTAVO_WEBVIEW2_SLOT(5);
  PICTAVO_WEBVIEW2_SLOT(6);
  PICTAVO_WEBVIEW2_SLOT(7);
  PICTAVO_WEBVIEW2_SLOT(8);
  PICTAVO_WEBVIEW2_SLOT(9);
  PICTAVO_WEBVIEW2_SLOT(10);
  PICTAVO_WEBVIEW2_SLOT(11);
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(NavigationCompletedHandler* handler,
                                                            EventRegistrationToken* token) = 0;  // 12
  PICTAVO_WEBVIEW2_SLOT(13);
  PICTAVO_WEBVIEW2_SLOT(14);
  PICTAVO_WEBVIEW2_SLOT(15);
  PICTAVO_WEBVIEW2_SLOT(16);
  PICTAVO_WEBVIEW2_SLOT(17);
  PICTAVO_WEBVIEW2_SLOT(18);
  PICTAVO_WEBVIEW2_SLOT(19);
  PICTAVO_WEBVIEW2_SLOT(20);
  PICTAVO_WEBVIEW2_SLOT(21);
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ProcessFailedHandler* handler,
                                                      EventRegistrationToken* token) = 0;  // 22
  PICTAVO_WEBVIEW2_SLOT(23);
  // The script runs in every document created after it is added. The outcome comes later through
  // the handler, not through the return value.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR script,
                                                                        AddScriptCompletedHandler* handler) = 0;  // 24
  PICTAVO_WEBVIEW2_SLOT(25);
  // Runs the script in the current document. The HRESULT returned only reports whether the run was
  // started; its result comes through the handler.
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ExecuteScriptCompletedHandler* handler) = 0;  // 26
  PICTAVO_WEBVIEW2_SLOT(27);
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;                            // 28
  // Delivers the JSON text to the page as a message event.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;  // 29
  PICTAVO_WEBVIEW2_SLOT(30);
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(WebMessageReceivedHandler* handler,
                                                           EventRegistrationToken* token) = 0;  // 31
  PICTAVO_WEBVIEW2_SLOT(32);
  PICTAVO_WEBVIEW2_SLOT(33);
  PICTAVO_WEBVIEW2_SLOT(34);
  PICTAVO_WEBVIEW2_SLOT(35);
  PICTAVO_WEBVIEW2_SLOT(36);
  PICTAVO_WEBVIEW2_SLOT(37);
  PICTAVO_WEBVIEW2_SLOT(38);
  PICTAVO_WEBVIEW2_SLOT(39);
  PICTAVO_WEBVIEW2_SLOT(40);
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(NewWindowRequestedHandler* handler,
                                                           EventRegistrationToken* token) = 0;  // 41
  PICTAVO_WEBVIEW2_SLOT(42);
  PICTAVO_WEBVIEW2_SLOT(43);
  PICTAVO_WEBVIEW2_SLOT(44);
  PICTAVO_WEBVIEW2_SLOT(45);
  PICTAVO_WEBVIEW2_SLOT(46);
  PICTAVO_WEBVIEW2_SLOT(47);
  PICTAVO_WEBVIEW2_SLOT(48);
  PICTAVO_WEBVIEW2_SLOT(49);
  PICTAVO_WEBVIEW2_SLOT(50);
  PICTAVO_WEBVIEW2_SLOT(51);
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(WebResourceRequestedHandler* handler,
                                                             EventRegistrationToken* token) = 0;  // 52
  PICTAVO_WEBVIEW2_SLOT(53);
  // Requests from the page reach the WebResourceRequested handler only when their address matches
  // a filter added here.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int resource_context) = 0;  // 54
};

// Hosts the view inside a parent window. Bounds and visibility are set here, and the WebView
// itself comes from get_CoreWebView2 at position 22.
struct Controller : IUnknown {
  static constexpr GUID kIid{0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
  PICTAVO_WEBVIEW2_SLOT(0);
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;  // 1
  PICTAVO_WEBVIEW2_SLOT(2);
  // The rectangle is in the parent window's client coordinates and is passed by value.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;  // 3
  PICTAVO_WEBVIEW2_SLOT(4);
  PICTAVO_WEBVIEW2_SLOT(5);
  PICTAVO_WEBVIEW2_SLOT(6);
  PICTAVO_WEBVIEW2_SLOT(7);
  PICTAVO_WEBVIEW2_SLOT(8);
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(int reason) = 0;  // 9
  PICTAVO_WEBVIEW2_SLOT(10);
  PICTAVO_WEBVIEW2_SLOT(11);
  PICTAVO_WEBVIEW2_SLOT(12);
  PICTAVO_WEBVIEW2_SLOT(13);
  PICTAVO_WEBVIEW2_SLOT(14);
  PICTAVO_WEBVIEW2_SLOT(15);
  PICTAVO_WEBVIEW2_SLOT(16);
  PICTAVO_WEBVIEW2_SLOT(17);
  PICTAVO_WEBVIEW2_SLOT(18);
  PICTAVO_WEBVIEW2_SLOT(19);
  // Lets the view place its content correctly after its parent window has moved.
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;  // 20
  // Ends the controller and its view. Nothing further is called on either after it.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                              // 21
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(WebView** view) = 0;     // 22
};

// The controller's second version: only its page background colour is used.
struct Controller2 : Controller {
  // Because Controller2 derives from Controller, its own methods continue the vtable after
  // Controller's last position, 22.
  static constexpr GUID kIid{0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
  PICTAVO_WEBVIEW2_SLOT(23);
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Colour colour) = 0;  // 24
};

struct ControllerCompletedHandler : IUnknown {
  static constexpr GUID kIid{0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
  // Reports whether making the controller succeeded; the controller pointer is only usable when
  // the error is a success code.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, Controller* controller) = 0;
};

// Its first two positions are the only ones declared: making a controller for a parent window, and
// building a response to answer a resource request.
struct Environment : IUnknown {
  static constexpr GUID kIid{0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parent,
                                                                 ControllerCompletedHandler* handler) = 0;  // 0
  // Builds a response from a body stream, an HTTP status code and reason phrase, and header text,
  // and returns it through the last argument.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                              LPCWSTR headers,
                                                              WebResourceResponse** response) = 0;  // 1
};

struct EnvironmentCompletedHandler : IUnknown {
  static constexpr GUID kIid{0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, Environment* environment) = 0;
};

// WebView2Loader.dll's export CreateCoreWebView2EnvironmentWithOptions; the options may be null.
using CreateEnvironmentFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                           IUnknown* options, EnvironmentCompletedHandler* handler);

#undef PICTAVO_WEBVIEW2_SLOT

}  // namespace pictavo::shell::win32::webview2
