#pragma once
// Writes the settings file off the main thread. Each change hands over the whole file's text;
// while a write is under way only the newest text waits, so a burst of changes costs one write
// for its last state and no answer waits for the disk.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/result.h"

namespace pictavo {

class SettingsSaver {
 public:
  using Write = std::function<Status(const std::string& text)>;

  explicit SettingsSaver(Write write);
  // Writes what is still waiting, then stops.
  ~SettingsSaver();
  SettingsSaver(const SettingsSaver&) = delete;
  SettingsSaver& operator=(const SettingsSaver&) = delete;

  // Replaces any text still waiting. Callers hand over texts in the order of the changes
  // (under the settings lock), so the last one handed over is the one that stays on disk.
  void submit(std::string text);
  // Returns once every text handed over before the call has been written or has failed.
  void flush();

 private:
  void run();
  void write_now(const std::string& text);

  Write write_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::string> waiting_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;  // started with the first text
};

}  // namespace pictavo
