#include "core/settings_saver.h"

#include <cstdio>
#include <system_error>
#include <utility>

namespace pictavo {

SettingsSaver::SettingsSaver(Write write) : write_(std::move(write)) {}

SettingsSaver::~SettingsSaver() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void SettingsSaver::write_now(const std::string& text) {
  // Nobody waits for this write's answer any more: a failure can only be told here.
  if (Status written = write_(text); !written) {
    std::fprintf(stderr, "Pictavo: the settings could not be saved: %s\n", written.error().c_str());
    std::fflush(stderr);
  }
}

void SettingsSaver::submit(std::string text) {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // Without a thread of its own, the change is written here and now.
      lock.unlock();
      write_now(text);
      return;
    }
  }
  waiting_ = std::move(text);
  lock.unlock();
  wake_.notify_one();
}

void SettingsSaver::flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !waiting_ && !writing_; });
}

void SettingsSaver::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return waiting_ || stopping_; });
    if (!waiting_) return;  // stopping with nothing left to write
    std::string text = std::move(*waiting_);
    waiting_.reset();
    writing_ = true;
    lock.unlock();
    write_now(text);
    lock.lock();
    writing_ = false;
    if (!waiting_) idle_.notify_all();
  }
}

}  // namespace pictavo
