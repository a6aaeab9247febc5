#include "observation_log.h"

namespace pictavo::webview2_standin {

ObservationLog::ObservationLog(const std::wstring& path) {
  if (path.empty()) return;
  file_ = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
}

ObservationLog::~ObservationLog() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void ObservationLog::write(const std::string& event, nlohmann::json entry) {
  if (file_ == INVALID_HANDLE_VALUE) return;
  if (!entry.is_object()) entry = nlohmann::json{{"value", std::move(entry)}};
  entry["event"] = event;
  const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  DWORD written = 0;
  WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace pictavo::webview2_standin
