#pragma once
// What the shell's own page commands ask of a GTK window, answered from GTK.
#include <optional>
#include <string>
#include <vector>

#include "shell/protocol/shell_commands.h"

namespace pictavo::shell::gtk {

class GtkShellWindow;

class GtkShellCommandWindow final : public protocol::ShellCommandWindow {
 public:
  explicit GtkShellCommandWindow(GtkShellWindow& window) : window_(window) {}

  const std::string& label() const override;
  bool gone() const override;
  void start_dragging() override;
  bool maximizable() const override;
  void toggle_maximize() override;
  int scale() const override;
  protocol::PixelSize size() const override;
  protocol::PixelPoint frame_position() const override;
  std::optional<protocol::MonitorArea> current_monitor() const override;
  std::vector<protocol::MonitorArea> monitors() const override;
  protocol::PixelPoint cursor_position() const override;
  std::string title() const override;
  bool dark_theme() const override;
  bool maximized() const override;
  bool minimized() const override;
  bool visible() const override;
  bool focused() const override;
  bool decorated() const override;
  bool resizable() const override;

 private:
  GtkShellWindow& window_;
};

}  // namespace pictavo::shell::gtk
