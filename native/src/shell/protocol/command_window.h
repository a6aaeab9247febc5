#pragma once
// A backend window as the shell's own page commands see it. What the window answers itself is
// here; the backend defines the rest from its toolkit beside its window type, and instantiates
// this template there for that type. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "shell/protocol/shell_commands.h"

namespace pictavo::shell::protocol {

template <class BackendWindow>
class CommandWindow final : public ShellCommandWindow {
 public:
  explicit CommandWindow(BackendWindow& window) : window_(window) {}

  const std::string& label() const override { return window_.label(); }
  bool gone() const override { return window_.gone(); }
  void start_dragging() override { window_.start_dragging(); }
  bool maximizable() const override { return window_.maximizable(); }
  void toggle_maximize() override { window_.toggle_maximize(); }

  int scale() const override;
  PixelSize size() const override;
  PixelPoint frame_position() const override;
  std::optional<MonitorArea> current_monitor() const override;
  std::vector<MonitorArea> monitors() const override;
  PixelPoint cursor_position() const override;
  std::string title() const override;
  bool dark_theme() const override;
  bool maximized() const override;
  bool minimized() const override;
  bool visible() const override;
  bool focused() const override;
  bool decorated() const override;
  bool resizable() const override;

 private:
  BackendWindow& window_;
};

}  // namespace pictavo::shell::protocol
