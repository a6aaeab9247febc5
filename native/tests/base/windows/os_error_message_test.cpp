/*
 * Checks system_error_text on Windows against the system's own FormatMessageW wording. For three
 * common codes the text must be that whole message, with its trailing line break and spaces
 * dropped, followed by " (os error N)". A code with no message must still carry its number. It
 * also round-trips UTF-8 through the wide-text helpers, including the empty string.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/os_error_text.h"
#include "base/windows/wide_text.h"

namespace pictavo {
namespace {

// The system's own wording, whatever it is on this system (Wine's differs from Windows').
std::wstring raw_message(DWORD code) {
  wchar_t buffer[1024] = {};
  // FORMAT_MESSAGE_IGNORE_INSERTS keeps any placeholders in the wording as they are. The returned
  // length counts the characters written and is zero on failure, so a failed lookup gives an empty
  // string.
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                  1024, nullptr);
  return std::wstring(buffer, length);
}

TEST(SystemErrorText, IsTheSystemMessageWithoutItsLineBreakAndTheCode) {
  for (DWORD code : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_SHARING_VIOLATION}}) {
    const std::wstring raw = raw_message(code);
    ASSERT_FALSE(raw.empty()) << code;
    const std::string text = system_error_text(static_cast<int>(code));
    const std::string suffix = " (os error " + std::to_string(code) + ")";
    ASSERT_GT(text.size(), suffix.size());
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
    const std::string message = text.substr(0, text.size() - suffix.size());
    EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << text;
    // The whole message, only its trailing line break (and spaces) gone.
    const std::wstring kept = windows::wide_from_utf8(message);
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(raw.substr(0, kept.size()), kept) << text;
    // Past the kept prefix only CR, LF and spaces may remain in the raw message, so nothing but
    // trailing whitespace was cut.
    EXPECT_EQ(raw.find_first_not_of(L"\r\n ", kept.size()), std::wstring::npos) << text;
  }
}

TEST(SystemErrorText, ACodeWithoutMessageStillShowsItsNumber) {
  const std::string text = system_error_text(0x3FFF0000);
  EXPECT_FALSE(text.empty());
  // The number is expected in decimal: 0x3FFF0000 is 1073676288.
  EXPECT_NE(text.find(" (os error 1073676288)"), std::string::npos) << text;
}

TEST(WideText, Utf8CrossesToUtf16AndBack) {
  const std::string text = "Ünïcødé 写真 😀";
  const std::wstring wide = windows::wide_from_utf8(text);
  EXPECT_EQ(wide, L"\u00dcn\u00efc\u00f8d\u00e9 \u5199\u771f \U0001F600");
  EXPECT_EQ(windows::utf8_from_wide(wide), text);
  EXPECT_EQ(windows::wide_from_utf8(""), L"");
}

}  // namespace
}  // namespace pictavo
