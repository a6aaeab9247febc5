#include "shell/win32/local_file_scope.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <psapi.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/utf8_path.h"
#include "shell/win32/local_file_stream.h"
#include "shell/win32/page_resources.h"

namespace pictavo::shell::win32 {
namespace {

namespace fs = std::filesystem;

// The URL path the page script's file_url gives for a path: "/" and each character outside
// encodeURIComponent's unreserved set as %XX of its UTF-8 bytes ('/' kept as it is).
std::string url_path_of(const std::string& utf8_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "/";
  for (unsigned char c : utf8_path) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()/").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

std::string url_path_of(const fs::path& path) { return url_path_of(utf8_from_path(path)); }

// Everything the stream over the opened handle gives, read in small pieces.
std::string read_stream(IStream* stream) {
  std::string out;
  char piece[3];
  for (;;) {
    ULONG got = 0;
    HRESULT result = stream->Read(piece, sizeof piece, &got);
    out.append(piece, got);
    if (FAILED(result) || got < sizeof piece) return out;
  }
}

std::string read_opened(LocalFile& file) {
  auto stream = stream_over_file(std::move(file.file));
  return stream ? read_stream(stream.get()) : std::string("(no stream)");
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class LocalFileScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / path_from_utf8("pictavo-scope-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(base_);
    root_ = base_ / path_from_utf8("cach\xc3\xa9");  // a name outside the ANSI code page's ASCII
    fs::create_directories(root_ / "frames");
    write_file(root_ / "frames" / "capture-1.bmp", "BM-frame");
    write_file(base_ / "settings.json", "{\"secret\":1}");
  }
  void TearDown() override { fs::remove_all(base_); }

  fs::path base_, root_;
};

TEST_F(LocalFileScopeTest, AFileBelowTheCacheFolderIsReadFromItsOpenedHandle) {
  const fs::path frame = root_ / "frames" / "capture-1.bmp";
  // As the core hands it over (backslashes) and in the generic form (slashes).
  const std::u8string generic = frame.generic_u8string();
  for (const std::string& url : {url_path_of(frame), url_path_of(std::string(generic.begin(), generic.end()))}) {
    SCOPED_TRACE(url);
    LocalFile file = open_local_file(url, root_);
    ASSERT_TRUE(file.allowed);
    EXPECT_EQ(read_opened(file), "BM-frame");
    EXPECT_EQ(file.name, "capture-1.bmp");
  }
  // Windows compares names without regard to case.
  std::string upper = utf8_from_path(frame);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(open_local_file(url_path_of(upper), root_).allowed);
}

TEST_F(LocalFileScopeTest, RefusalsTellAMissingFileFromOneOutsideTheScope) {
  struct Case {
    const char* name;
    std::string url;
    LocalFileRefusal refusal;
  };
  const std::string frames = url_path_of(root_ / "frames");
  const Case cases[] = {
      {"missing file inside", url_path_of(root_ / "frames" / "gone.bmp"), LocalFileRefusal::not_found},
      {"a folder", frames, LocalFileRefusal::not_found},
      {"the settings file beside the cache folder", url_path_of(base_ / "settings.json"),
       LocalFileRefusal::outside_scope},
      {"the cache folder itself", url_path_of(root_), LocalFileRefusal::outside_scope},
      {"encoded backslashes climbing out", frames + "%5C..%5C..%5Csettings.json", LocalFileRefusal::outside_scope},
      {"slashes climbing out", frames + "/../../settings.json", LocalFileRefusal::outside_scope},
      {"an alternate data stream", url_path_of(root_ / "frames" / "capture-1.bmp") + "%3Ahidden",
       LocalFileRefusal::outside_scope},
      {"a trailing dot", url_path_of(root_ / "frames" / "capture-1.bmp") + ".", LocalFileRefusal::outside_scope},
      {"a sibling that shares the folder's prefix", url_path_of(base_ / path_from_utf8("cach\xc3\xa9-other") / "a"),
       LocalFileRefusal::outside_scope},
      {"a relative path", "frames/capture-1.bmp", LocalFileRefusal::outside_scope},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalFile file = open_local_file(c.url, root_);
    EXPECT_FALSE(file.allowed);
    EXPECT_EQ(file.refusal, c.refusal);
    EXPECT_FALSE(file.file.valid());
  }
}

TEST_F(LocalFileScopeTest, ALinkBelowTheCacheFolderThatLeadsOutIsRefused) {
  const fs::path link = root_ / "frames" / "leak.bmp";
  const fs::path target = base_ / "settings.json";
  // Wine 8 answers success and makes nothing; Windows needs developer mode or the privilege.
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
      GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no working symbolic link can be made here";
  }
  // The name is inside; the file it opens is not.
  LocalFile file = open_local_file(url_path_of(link), root_);
  EXPECT_FALSE(file.allowed);
  EXPECT_EQ(file.refusal, LocalFileRefusal::outside_scope);
  EXPECT_FALSE(file.file.valid());
}

std::uint64_t private_bytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  return counters.PrivateUsage;
}

TEST_F(LocalFileScopeTest, AFrameIsServedFromItsOpenedHandleAsTheViewReadsIt) {
  // Larger than a 4K frame: read whole it would show in the process's memory at once.
  constexpr std::int64_t kSize = 64ll << 20;
  const fs::path frame = root_ / "frames" / "capture-2.bmp";
  {
    HANDLE file = CreateFileW(frame.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at{};
    at.QuadPart = kSize - 3;
    DWORD written = 0;
    EXPECT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
    EXPECT_TRUE(WriteFile(file, "END", 3, &written, nullptr));
    CloseHandle(file);
  }
  const std::uint64_t before = private_bytes();
  auto answer = answer_resource("https://pictavo-file.localhost" + url_path_of(frame), PageSet{}, root_);
  const std::uint64_t after = private_bytes();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->response.status, 200);
  EXPECT_EQ(answer->response.content_type, "image/bmp");
  EXPECT_TRUE(answer->response.body.empty());
  EXPECT_LT(after, before + (16u << 20)) << "the answer holds the file in memory";
  ASSERT_TRUE(answer->file);

  STATSTG stat{};
  ASSERT_EQ(answer->file->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, static_cast<ULONGLONG>(kSize));
  LARGE_INTEGER back{};
  back.QuadPart = -4;
  ULARGE_INTEGER now{};
  ASSERT_EQ(answer->file->Seek(back, STREAM_SEEK_END, &now), S_OK);
  EXPECT_EQ(now.QuadPart, static_cast<ULONGLONG>(kSize - 4));
  char tail[8] = {};
  ULONG got = 0;
  EXPECT_EQ(answer->file->Read(tail, sizeof tail, &got), S_FALSE);  // fewer than asked: the end
  EXPECT_EQ(std::string(tail, got), std::string("\0END", 4));
  EXPECT_EQ(answer->file->Read(tail, sizeof tail, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(answer->file->Write("x", 1, nullptr), STG_E_ACCESSDENIED);

  // The stream reads the file that passed the check: a file put in its place later is not read.
  answer = answer_resource("https://pictavo-file.localhost" + url_path_of(root_ / "frames" / "capture-1.bmp"),
                           PageSet{}, root_);
  ASSERT_TRUE(answer && answer->file);
  const fs::path moved = root_ / "frames" / "moved.bmp";
  ASSERT_TRUE(MoveFileExW((root_ / "frames" / "capture-1.bmp").c_str(), moved.c_str(), 0));
  write_file(root_ / "frames" / "capture-1.bmp", "other");
  EXPECT_EQ(read_stream(answer->file.get()), "BM-frame");
}

}  // namespace
}  // namespace pictavo::shell::win32
