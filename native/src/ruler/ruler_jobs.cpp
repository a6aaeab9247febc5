#include "ruler/ruler_jobs.h"

#include <cstdio>

#include "core/settings_access.h"
#include "ruler/ruler_windows.h"

namespace pictavo {

namespace {

bool is_ruler_unit(const std::string& unit) { return unit == "px" || unit == "cm"; }

void report(const char* prefix, const Status& status) {
  if (status) return;
  std::fprintf(stderr, "%s%s\n", prefix, status.error().c_str());
  std::fflush(stderr);
}

}  // namespace

void show_ruler(shell::App& app) {
  app.run_blocking_job([&app] { open_ruler_job(app); });
}

void show_ruler_settings(shell::App& app, double x, double y) {
  app.run_blocking_job([&app, x, y] { open_ruler_settings_job(app, x, y); });
}

Result<Settings> resize_ruler(shell::App& app, bool horizontal, std::uint32_t length, std::uint32_t thickness,
                              double ppi, const std::string& top_unit, const std::string& bottom_unit) {
  if (!is_ruler_unit(top_unit) || !is_ruler_unit(bottom_unit)) {
    return make_error("Choose pixels or centimeters for each ruler edge");
  }
  auto changed = change_settings(app, [&](Settings& s) {
    s.ruler_horizontal = horizontal;
    s.ruler_length = within_bounds<&Settings::ruler_length>(length);
    s.ruler_thickness = within_bounds<&Settings::ruler_thickness>(thickness);
    s.ruler_ppi = within_bounds<&Settings::ruler_ppi>(ppi);
    s.ruler_top_unit = top_unit;
    s.ruler_bottom_unit = bottom_unit;
  });
  if (!changed) return changed;
  app.run_blocking_job([&app, length = changed->ruler_length, thickness = changed->ruler_thickness, horizontal] {
    resize_ruler_job(app, length, thickness, horizontal);
  });
  return changed;
}

void open_ruler_job(shell::App& app) { report("Pictavo Pixel Ruler: ", open_ruler_window(app)); }

void open_ruler_settings_job(shell::App& app, double x, double y) {
  report("Pictavo Pixel Ruler settings: ", open_ruler_settings_window(app, x, y));
}

void resize_ruler_job(shell::App& app, std::uint32_t length, std::uint32_t thickness, bool horizontal) {
  auto ruler = app.find_window(kRulerLabel);
  if (!ruler) return;
  // The smallest size follows the orientation, or a ruler turned upright could not get narrow.
  (void)ruler->set_min_inner_size(ruler_min_inner_size(horizontal));
  (void)ruler->resize(ruler_inner_size(horizontal, length, thickness));
  (void)ruler->eval_page_script("location.reload()");
}

}  // namespace pictavo
