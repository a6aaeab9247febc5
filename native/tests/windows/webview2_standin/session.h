#pragma once
// One run of the stand-in: its log, the scenario, the thread its work runs on, and which pages
// have played their steps. Shared by the environment and every view made from it.
#include <memory>
#include <set>
#include <string>

#include "dispatcher.h"
#include "observation_log.h"
#include "scenario.h"

namespace pictavo::webview2_standin {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(const std::wstring& log_path, Scenario scenario, std::unique_ptr<Dispatcher> dispatcher);

  ObservationLog& log() { return log_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  int next_view_number() { return ++views_; }

  // The steps of `page` for the first view that loads it; null for the others and for pages
  // the scenario does not name.
  const PageSteps* claim_page(const std::string& page);
  // Once every page of the scenario has finished, the user quits through the tray.
  void page_finished(const std::string& page);

 private:
  ObservationLog log_;
  Scenario scenario_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::set<std::string> claimed_;
  std::set<std::string> finished_;
  int views_ = 0;
};

}  // namespace pictavo::webview2_standin
