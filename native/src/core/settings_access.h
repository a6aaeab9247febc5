#pragma once
// The one way in to the live settings record of SettingsState: a read hands out a copy, a change
// stores, queues the file's write and hands out a copy, all under one lock.
#include <functional>

#include "base/result.h"
#include "core/settings.h"
#include "shell/app.h"

namespace pictavo {

// A copy taken under the lock; a broken lock answers "Settings are locked".
Result<Settings> read_settings(shell::App& app);

// Takes the lock, lets `store` change the live record, queues the write and answers a copy. A
// broken lock answers "Settings are temporarily locked" and stores nothing; a refused write
// answers its error and the new values stay in the live record for the next write.
Result<Settings> change_settings(shell::App& app, const std::function<void(Settings&)>& store);

}  // namespace pictavo
