// The program as the end-to-end tests run it when they need to drive a page: the fixture page
// set in place of the embedded pages, a page script from PICTAVO_TEST_SCRIPT, and a channel on
// which pages write "E2E <text>" lines to standard output; PICTAVO_E2E_LOAD_DEADLINE (seconds)
// shortens the page load deadline, PICTAVO_E2E_SLOW_PAGE ("<path> <seconds>") answers one
// page late, and PICTAVO_E2E_BACKDROP_KEEP_MS shortens how long the overlay's spare segment is
// kept. The program itself has none of this.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "lib/run_app.h"

namespace pictavo::config {
shell::PageSet fixture_pages();
}

int main(int argc, char** argv) {
  pictavo::RunOptions options;
  if (std::getenv("PICTAVO_E2E_REAL_PAGES") == nullptr) options.pages = pictavo::config::fixture_pages();
  options.test_hooks.report_channel = true;
  if (const char* path = std::getenv("PICTAVO_TEST_SCRIPT")) {
    std::ifstream in(path, std::ios::binary);
    options.test_hooks.page_script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (const char* seconds = std::getenv("PICTAVO_E2E_LOAD_DEADLINE")) {
    options.test_hooks.load_deadline_seconds = static_cast<unsigned>(std::strtoul(seconds, nullptr, 10));
  }
  if (const char* slow = std::getenv("PICTAVO_E2E_SLOW_PAGE")) {
    std::istringstream(slow) >> options.test_hooks.slow_page >> options.test_hooks.slow_page_seconds;
  }
  if (const char* ms = std::getenv("PICTAVO_E2E_BACKDROP_KEEP_MS")) {
    options.test_hooks.backdrop_keep_ms = static_cast<unsigned>(std::strtoul(ms, nullptr, 10));
  }
  return pictavo::run_app(std::vector<std::string>(argv, argv + argc), std::move(options));
}
