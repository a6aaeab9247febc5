#include "tray/promotion.h"

#include <string>
#include <thread>

#include "base/utf8_path.h"
#include "core/detached_thread.h"
#include "core/window_management.h"
#include "os/process_info.h"
#include "os/services.h"
#include "os/tray_icon_settings.h"

namespace pictavo {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool program_paths_match(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

Result<bool> promote_tray_icon(shell::App& app) {
  if (!app.has_state<os::Services>()) return make_error("Tray promotion is not available on this system");
  auto& services = app.get_state<os::Services>();
  if (!services.process || !services.tray_icon_settings) return make_error("Tray promotion is not available on this system");
  auto program = services.process->program_path();
  if (!program) return std::move(program).take_error();
  const std::string path = utf8_from_path(*program);

  auto entries = services.tray_icon_settings->open_entries();
  if (!entries) return std::move(entries).take_error();
  bool found = false;
  for (std::size_t index = 0;; ++index) {
    auto at = (*entries)->entry_at(index);
    if (at.past_end) break;
    if (!at.entry) continue;
    auto named = at.entry->executable_path();
    if (!named || !program_paths_match(*named, path)) continue;
    if (auto written = at.entry->set_promoted(); !written) return std::move(written).take_error();
    found = true;
  }
  return found;
}

void retry_tray_promotion(shell::App& app, const Pause& pause) {
  for (int attempt = 1; attempt <= kPromotionTries; ++attempt) {
    auto promoted = promote_tray_icon(app);
    if (promoted && *promoted) {
      if (auto tray = app.find_tray(kTrayId)) {
        (void)tray->set_visible(false);
        pause(kTrayReAddPause);
        (void)tray->set_visible(true);
      }
      return;
    }
    pause(kPromotionPause);
  }
}

Status spawn_promotion_thread(shell::App& app) {
  return spawn_detached_thread([&app] {
    retry_tray_promotion(app, [](std::chrono::milliseconds span) { std::this_thread::sleep_for(span); });
  });
}

}  // namespace pictavo
