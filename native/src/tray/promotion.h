#pragma once
// Promoting the tray icon to the always-visible part of the notification area, where the
// system keeps per-program entries for it: one attempt at start, then a short-lived thread
// that tries again while the desktop sets up its entry.
#include <chrono>
#include <functional>
#include <string_view>

#include "base/result.h"
#include "shell/app.h"

namespace pictavo {

inline constexpr int kPromotionTries = 12;
inline constexpr std::chrono::milliseconds kPromotionPause{250};
inline constexpr std::chrono::milliseconds kTrayReAddPause{80};

// Same length and equal byte for byte once A to Z count as a to z.
bool program_paths_match(std::string_view a, std::string_view b);

// Marks every entry naming this program; whether one was, or the system's error text (the
// first failed write ends the pass).
Result<bool> promote_tray_icon(shell::App& app);

using Pause = std::function<void(std::chrono::milliseconds)>;

// Up to twelve tries with a pause after each that promoted nothing; after the first that
// promoted an entry, hides the tray icon and shows it again so that it is added anew.
void retry_tray_promotion(shell::App& app, const Pause& pause);

// Runs retry_tray_promotion on a thread of its own, detached.
Status spawn_promotion_thread(shell::App& app);

}  // namespace pictavo
