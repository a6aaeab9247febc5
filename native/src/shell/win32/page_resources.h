#pragma once
// The answers to a view's requests for our two origins: embedded pages, and files below the
// cache folder; anything else under those hosts is refused.
#include <objidl.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "base/windows/com_ptr.h"
#include "shell/protocol/page_responses.h"
#include "shell/shell_config.h"

namespace pictavo::shell::win32 {

struct ResourceAnswer {
  protocol::PageResponse response;
  bool cross_origin = false;
  // A local file's content, read from its checked handle as the view asks for it; the body
  // is then empty.
  windows::ComPtr<IStream> file;
};

// Nothing for a URI outside both origins (the view then goes on without us). `cache_folder`
// holds the error when the folder cannot be determined: every file is then refused.
std::optional<ResourceAnswer> answer_resource(std::string_view uri, const PageSet& pages,
                                              const Result<std::filesystem::path>& cache_folder);

// "Name: value\r\n" lines, as a WebView2 response takes its headers.
std::wstring header_lines(const protocol::PageResponse& response, bool cross_origin);

// The reason phrase of the statuses we answer with.
const wchar_t* reason_phrase(int status);

}  // namespace pictavo::shell::win32
