#pragma once
// A plain system thread that runs on its own until the body returns or the process ends.
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "base/result.h"

namespace pictavo {

inline Status spawn_detached_thread(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
    return {};
  } catch (const std::system_error& error) {
    return make_error(std::string("a thread cannot be started: ") + error.what());
  }
}

}  // namespace pictavo
