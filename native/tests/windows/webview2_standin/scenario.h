#pragma once
// What the test asks the stand-in to play, read from a small text file, one step a line:
//
//   page index.html                      the steps below run once a view has loaded this page
//   call NAME [ARGS]                     a page call from the page, ARGS a JSON object ("{}")
//   call-from ORIGIN NAME [ARGS]         the same call, sent by a document of another origin
//   call-with-key KEY NAME [ARGS]        the same call with another key
//   navigate URI                         the page navigates its view to URI
//   new-window URI                       the page asks for a new window showing URI
//   file PATH                            the page loads PATH (with %VARIABLES%) through file_url
//   file-from-reply MEMBER               the same, for the text member MEMBER of the last answer
//   quit LABEL                           once every page has run its steps, the user picks
//                                        the tray menu entry whose label starts with LABEL
//
// "#" starts a comment line. Each call waits for its answer before the next step runs.
#include <optional>
#include <string>
#include <vector>

namespace pictavo::webview2_standin {

struct Step {
  enum class Kind { call, navigate, new_window, file, file_from_reply };
  Kind kind = Kind::call;
  std::string name;  // the command's, or the URI, path or member of the other kinds
  std::string args = "{}";
  std::optional<std::string> origin;  // in place of the page's own address
  std::optional<std::string> key;     // in place of the key the page script holds
  int line = 0;
};

struct PageSteps {
  std::string page;
  std::vector<Step> steps;
};

struct Scenario {
  std::vector<PageSteps> pages;
  std::optional<std::string> quit_label;
  std::vector<std::string> errors;  // "line N: ..." for lines that could not be read
};

Scenario read_scenario(const std::string& text);

}  // namespace pictavo::webview2_standin
