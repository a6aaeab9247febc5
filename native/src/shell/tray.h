#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rgba_image.h"
#include "core/result.h"

namespace pictavo::shell {

class App;

struct MenuEntry {
  bool separator = false;
  std::string id;
  std::string label;
  bool enabled = true;
  std::optional<RgbaImage> icon;  // 16 x 16
  std::optional<std::string> accelerator;
};

struct Menu {
  std::vector<MenuEntry> entries;
};

enum class TrayClick { left, right, double_left };

struct TraySpec {
  std::string id;
  RgbaImage icon;  // 32 x 32
  std::string tooltip;
  Menu menu;
  std::function<void(App&, const std::string& item_id)> on_menu_item;
  std::function<void(App&, TrayClick)> on_click;
};

class Tray {
 public:
  virtual ~Tray() = default;
  virtual Status set_menu(Menu menu) = 0;  // keeps the handlers given at creation
  virtual Status set_icon(RgbaImage icon) = 0;
  virtual Status set_tooltip(std::string tooltip) = 0;
  virtual Status set_visible(bool visible) = 0;
};

using TrayPtr = std::shared_ptr<Tray>;

}  // namespace pictavo::shell
