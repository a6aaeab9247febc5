#pragma once
// What the stand-in saw, one JSON object a line, each written through at once: the test reads
// the file after the program has ended, however it ended.
#include <windows.h>

#include <string>

#include <nlohmann/json.hpp>

namespace pictavo::webview2_standin {

class ObservationLog {
 public:
  // Appends to `path`; an empty path or one that cannot be opened logs nowhere.
  explicit ObservationLog(const std::wstring& path);
  ObservationLog(const ObservationLog&) = delete;
  ObservationLog& operator=(const ObservationLog&) = delete;
  ~ObservationLog();

  // `entry` gets its "event" member here.
  void write(const std::string& event, nlohmann::json entry = nlohmann::json::object());

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace pictavo::webview2_standin
