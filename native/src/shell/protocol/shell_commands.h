#pragma once
// The shell's own page commands (drag start, maximise toggle, window and app queries), each
// allowed only where the configuration's permission set allows it. The backend answers what
// they ask of the window; every value is in physical pixels.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/shell_config.h"

namespace pictavo::shell::protocol {

struct PixelPoint {
  int x = 0;
  int y = 0;
};
struct PixelSize {
  int width = 0;
  int height = 0;
};
struct MonitorArea {
  PixelPoint position;
  PixelSize size;
  int scale = 1;
};

// The window a page runs in, as the shell's own commands see it. Main thread only.
class ShellCommandWindow {
 public:
  virtual ~ShellCommandWindow() = default;
  virtual const std::string& label() const = 0;
  virtual bool gone() const = 0;
  virtual void start_dragging() = 0;
  virtual bool maximizable() const = 0;
  virtual void toggle_maximize() = 0;
  virtual int scale() const = 0;
  virtual PixelSize size() const = 0;
  virtual PixelPoint frame_position() const = 0;
  virtual std::optional<MonitorArea> current_monitor() const = 0;
  virtual std::vector<MonitorArea> monitors() const = 0;
  virtual PixelPoint cursor_position() const = 0;
  virtual std::string title() const = 0;
  virtual bool dark_theme() const = 0;
  virtual bool maximized() const = 0;
  virtual bool minimized() const = 0;
  virtual bool visible() const = 0;
  virtual bool focused() const = 0;
  virtual bool decorated() const = 0;
  virtual bool resizable() const = 0;
};

// The answer as JSON text, or the refusal.
Result<std::string> run_shell_command(const AppConfig& config, ShellCommandWindow& window, std::string_view command);

}  // namespace pictavo::shell::protocol
