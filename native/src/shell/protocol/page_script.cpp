#include "shell/protocol/page_script.h"

#include <nlohmann/json.hpp>

namespace pictavo::shell::protocol {
namespace {

constexpr const char* kScript = R"JS((function () {
  'use strict';
  const key = @KEY@;
  const postMessage = @POST@;
  const reasonOf = (error) => (error && typeof error === 'object' && 'message' in error) ? String(error.message) : String(error);

  function send(kind, name, args) {
    return new Promise((resolve, reject) => {
      if (!postMessage) { reject('The shell is not available'); return; }
      let text;
      try { text = JSON.stringify(args === undefined || args === null ? {} : args); } catch (error) { reject(reasonOf(error)); return; }
      if (typeof text !== 'string') text = '{}';
      let reply;
      try { reply = postMessage({ key: key, kind: kind, name: String(name), args: text }); } catch (error) { reject(reasonOf(error)); return; }
      Promise.resolve(reply).then((envelope) => {
        let answer;
        try { answer = JSON.parse(envelope); } catch (error) { reject('The shell gave an unreadable answer'); return; }
        if (answer && answer.ok === true) {
          try { resolve(JSON.parse(answer.json)); } catch (error) { reject('The shell gave an unreadable answer'); }
        } else {
          reject(answer && typeof answer.error === 'string' ? answer.error : 'The call failed');
        }
      }, (error) => reject(reasonOf(error)));
    });
  }

  const encodePath = (path) => String(path).split('/').map(encodeURIComponent).join('/');
  const core = Object.freeze({
    call_command: (name, args) => send('command', name, args),
    file_url: (path) => @FILE_BASE@ + encodePath(path),
  });
  const shell = Object.freeze({ invoke: (name, args) => send('shell', name, args) });
  Object.defineProperty(window, '__PICTAVO__', {
    value: Object.freeze({ core: core, shell: shell }),
    writable: false, configurable: false, enumerable: false,
  });

  // Pressing a drag region moves the frameless window; a double press toggles maximise.
  // Controls inside a region keep their own clicks.
  const interactive = 'button, a, input, select, textarea, label, [contenteditable], [data-no-drag]';
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    const region = event.target.closest('[data-drag-region]');
    if (!region) return;
    const control = event.target.closest(interactive);
    if (control && region.contains(control)) return;
    event.preventDefault();
    const command = event.detail === 2 ? 'window.toggle_maximize' : 'window.start_dragging';
    send('shell', command, {}).catch(() => {});
  });
})();
)JS";

void replace(std::string& text, const std::string& marker, const std::string& value) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
}

}  // namespace

std::string shell_page_script(std::string_view page_call_key, const PageScriptTransport& transport) {
  std::string script = kScript;
  replace(script, "@KEY@", nlohmann::json(std::string(page_call_key)).dump());
  replace(script, "@FILE_BASE@", nlohmann::json(transport.file_url_base).dump());
  // Last: the backend's own text is not searched for markers.
  replace(script, "@POST@", transport.post_expression);
  return script;
}

}  // namespace pictavo::shell::protocol
