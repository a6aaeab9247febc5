#include "session.h"

#include "tray_user.h"

namespace pictavo::webview2_standin {

Session::Session(const std::wstring& log_path, Scenario scenario, std::unique_ptr<Dispatcher> dispatcher)
    : log_(log_path), scenario_(std::move(scenario)), dispatcher_(std::move(dispatcher)) {
  for (const auto& error : scenario_.errors) log_.write("scenario_error", {{"line", error}});
}

const PageSteps* Session::claim_page(const std::string& page) {
  for (const auto& section : scenario_.pages) {
    if (section.page != page) continue;
    if (!claimed_.insert(page).second) return nullptr;
    return &section;
  }
  return nullptr;
}

void Session::page_finished(const std::string& page) {
  finished_.insert(page);
  log_.write("page_finished", {{"page", page}});
  for (const auto& section : scenario_.pages) {
    if (!finished_.count(section.page)) return;
  }
  log_.write("scenario_done");
  if (scenario_.quit_label) quit_through_tray(shared_from_this(), *scenario_.quit_label);
}

}  // namespace pictavo::webview2_standin
