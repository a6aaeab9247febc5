#pragma once
// The presses and keys a window takes before its page has loaded: kept in their order and
// handed to the page, once it has loaded, as the DOM events they would have been.
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace pictavo::shell {

// A mouse button going down or up at a point of the page, in CSS pixels; buttons are numbered
// as the page numbers them: 0 left, 1 middle, 2 right.
struct EarlyPress {
  bool down = true;
  double x = 0;
  double y = 0;
  int button = 0;
};

// A key going down or up; `key` is the page's name for it ("Escape", "a").
struct EarlyKey {
  bool down = true;
  std::string key;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

using EarlyEvent = std::variant<EarlyPress, EarlyKey>;

// One window's kept input.
class EarlyInput {
 public:
  // Keeps a press, or a release whose press this window kept; false for a release that belongs
  // to a press made elsewhere (on the window before this one), which is no input of this page.
  bool keep(const EarlyEvent& event);
  // Whether the event releases a button or key this window kept going down.
  bool releases_kept(const EarlyEvent& event) const;
  bool holds_button() const { return !buttons_.empty(); }
  // The kept events, in their order; the held buttons and keys stay known.
  std::vector<EarlyEvent> take();

 private:
  std::vector<EarlyEvent> events_;
  std::set<int> buttons_;
  std::set<std::string> keys_;
};

// The page script that dispatches the events in their order: a press as pointer and mouse
// events (with contextmenu and click where a browser gives them) at the element under it, a
// key as keyboard events at the focused element. Empty for no events.
std::string early_input_script(const std::vector<EarlyEvent>& events);

}  // namespace pictavo::shell
