#pragma once
// What the ruler's page commands do: the window work goes to jobs, and each returns at once.
#include <cstdint>
#include <string>

#include "base/result.h"
#include "core/settings.h"
#include "shell/app.h"

namespace pictavo {

// Starts the job that opens or raises the ruler and returns at once; safe from any thread.
void show_ruler(shell::App& app);
// Starts the job that opens the settings panel at the click and returns at once.
void show_ruler_settings(shell::App& app, double x, double y);
// Stores the six ruler values, writes the file, then resizes and reloads the ruler on a job.
Result<Settings> resize_ruler(shell::App& app, bool horizontal, std::uint32_t length, std::uint32_t thickness,
                              double ppi, const std::string& top_unit, const std::string& bottom_unit);

void open_ruler_job(shell::App& app);
void open_ruler_settings_job(shell::App& app, double x, double y);
void resize_ruler_job(shell::App& app, std::uint32_t length, std::uint32_t thickness, bool horizontal);

}  // namespace pictavo
