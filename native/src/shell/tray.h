#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/rgba_image.h"

namespace pictavo::shell {

class App;

// One entry of a tray menu, as icon_menu_item and menu_separator make it.
struct MenuEntry {
  bool separator = false;
  std::string id;
  std::string label;  // may hold a tab before a right-hand text
  bool enabled = true;
  std::optional<RgbaImage> icon;  // 16 x 16
  std::optional<std::string> accelerator;
};

struct Menu {
  std::vector<MenuEntry> entries;
};

// What happened on the icon itself. The pointer position and the icon rectangle are left out:
// nothing uses them.
enum class TrayEventKind { click, double_click, enter, move, leave };
enum class MouseButton { left, right, middle };
enum class ButtonState { released, pressed };

struct TrayIconEvent {
  TrayEventKind kind = TrayEventKind::click;
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::released;
  std::string tray_id;
};

using TrayMenuHandler = std::function<void(App&, const std::string& item_id)>;
using TrayIconHandler = std::function<void(App&, const TrayIconEvent&)>;

struct TraySpec {
  std::string id;
  RgbaImage icon;  // 32 x 32
  std::string tooltip;
  Menu menu;
  bool menu_on_left_click = false;  // off: only a right click opens the menu
  TrayMenuHandler on_menu_event;    // called on the event-loop thread
  TrayIconHandler on_icon_event;    // called on the event-loop thread
};

// A live tray icon. Every operation may be called from any thread.
class Tray {
 public:
  virtual ~Tray() = default;
  virtual Status set_menu(Menu menu) = 0;  // keeps the handlers given at creation
  virtual Status set_icon(RgbaImage icon) = 0;
  virtual Status set_tooltip(std::string tooltip) = 0;
  virtual Status set_visible(bool visible) = 0;
  // Whether a host shows the icon now, so that a click on it can bring the program back. Some
  // desktops have no tray at all, and one may come or go while the program runs.
  virtual bool is_hosted() const = 0;
};

using TrayPtr = std::shared_ptr<Tray>;

}  // namespace pictavo::shell
