#include "ruler/ruler_windows.h"

#include "core/settings_access.h"
#include "core/window_management.h"
#include "os/services.h"
#include "ruler/panel_position.h"

namespace pictavo {

namespace {

Error shell_error(Status status) { return make_error(shell_error_text(std::move(status).take_error())); }

// Runs the requests in order; the first failure ends the run with its text.
template <class... Request>
Status in_order(Request... requests) {
  Status status;
  (void)((status = requests(), status.ok()) && ...);
  if (!status) return shell_error(std::move(status));
  return {};
}

}  // namespace

shell::LogicalSize ruler_inner_size(bool horizontal, std::uint32_t length, std::uint32_t thickness) {
  if (horizontal) return {static_cast<double>(length), static_cast<double>(thickness)};
  return {static_cast<double>(thickness), static_cast<double>(length)};
}

shell::LogicalSize ruler_min_inner_size(bool horizontal) {
  return ruler_inner_size(horizontal, kLowest<&Settings::ruler_length>, kLowest<&Settings::ruler_thickness>);
}

shell::WindowSpec ruler_window_spec(const Settings& settings) {
  shell::WindowSpec spec;
  spec.label = kRulerLabel;
  spec.page = "ruler.html";
  spec.title = "Pictavo Pixel Ruler";
  // A file edited by hand may hold any size; the window gets one the commands could have stored.
  spec.inner_size =
      ruler_inner_size(settings.ruler_horizontal, within_bounds<&Settings::ruler_length>(settings.ruler_length),
                       within_bounds<&Settings::ruler_thickness>(settings.ruler_thickness));
  spec.min_inner_size = ruler_min_inner_size(settings.ruler_horizontal);
  spec.centered = true;
  spec.visible = false;
  spec.decorations = false;
  spec.transparent = true;
  spec.shadow = false;
  spec.topmost = true;
  spec.taskbar_hidden = true;
  spec.resizable = true;
  spec.maximizable = true;
  spec.lasting = true;
  return spec;
}

shell::WindowSpec ruler_settings_window_spec() {
  shell::WindowSpec spec;
  spec.label = kRulerSettingsLabel;
  spec.page = "ruler-settings.html";
  spec.title = "Pictavo Pixel Ruler Settings";
  spec.inner_size = shell::LogicalSize{kPanelWidth, kPanelHeight};
  spec.min_inner_size = std::nullopt;
  spec.centered = false;
  spec.visible = false;
  spec.decorations = false;
  spec.transparent = true;
  spec.shadow = true;
  spec.topmost = true;
  spec.taskbar_hidden = true;
  spec.resizable = true;
  spec.maximizable = true;
  spec.lasting = true;
  return spec;
}

Status open_ruler_window(shell::App& app) {
  if (auto ruler = app.find_window(kRulerLabel)) {
    return in_order([&] { return ruler->set_taskbar_hidden(true); }, [&] { return ruler->set_topmost(true); },
                    [&] { return ruler->restore(); }, [&] { return ruler->show(); }, [&] { return ruler->focus(); });
  }
  auto settings = read_settings(app);
  if (!settings) return std::move(settings).take_error();
  auto created = app.create_window(ruler_window_spec(*settings));
  if (!created) return make_error(shell_error_text(std::move(created).take_error()));
  shell::Window& ruler = **created;
  set_window_corners(app.get_state<os::Services>().window_effects(), ruler, false);
  return in_order([&] { return ruler.show(); }, [&] { return ruler.focus(); });
}

Status open_ruler_settings_window(shell::App& app, double x, double y) {
  auto ruler = app.find_window(kRulerLabel);
  if (!ruler) return make_error("Ruler is missing");
  auto scale = ruler->query_scale_factor();
  auto corner = ruler->query_outer_position();
  auto monitor = ruler->query_monitor();
  auto place = [&](shell::Window& panel) {
    auto outer = panel.query_outer_size();
    return panel_position(x, y, corner ? *corner : shell::PhysicalPosition{0, 0}, scale ? *scale : 1.0,
                          monitor ? *monitor : std::nullopt,
                          outer ? std::optional<shell::PhysicalSize>(*outer) : std::nullopt);
  };

  if (auto panel = app.find_window(kRulerSettingsLabel)) {
    const shell::PhysicalPosition at = place(*panel);
    return in_order([&] { return panel->move_to(at); }, [&] { return panel->show(); }, [&] { return panel->restore(); },
                    [&] { return panel->focus(); });
  }
  auto created = app.create_window(ruler_settings_window_spec());
  if (!created) return make_error(shell_error_text(std::move(created).take_error()));
  shell::Window& panel = **created;
  set_window_corners(app.get_state<os::Services>().window_effects(), panel, true);
  const shell::PhysicalPosition at = place(panel);
  return in_order([&] { return panel.move_to(at); }, [&] { return panel.show(); }, [&] { return panel.focus(); });
}

}  // namespace pictavo
