#include "shell/win32/single_instance.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/windows/unique_handle.h"
#include "base/windows/wide_text.h"
#include "import_hook.h"

namespace pictavo::shell::win32 {
using pictavo::windows::UniqueKernelHandle;

namespace {

using namespace std::chrono_literals;

std::filesystem::path child_program() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).replace_filename(L"single_instance_child.exe");
}

std::string fresh_identifier(const char* test) {
  return std::string("pictavo.test.") + test + "." + std::to_string(GetCurrentProcessId());
}

// A started copy of the stand-in, its standard output read line by line.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    EXPECT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
    output_.reset(read_end);
    UniqueKernelHandle child_end(write_end);
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = L"\"" + child_program().wstring() + L"\"";
    for (const auto& arg : args) command += L" \"" + windows::wide_from_utf8(arg) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = child_end.get();
    startup.hStdError = child_end.get();
    PROCESS_INFORMATION info{};
    EXPECT_TRUE(
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &info))
        << GetLastError();
    process_.reset(info.hProcess);
    CloseHandle(info.hThread);
  }

  ~Child() {
    if (process_.valid() && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) kill();
  }

  // The next line it printed, or "" when none came in time.
  std::string next_line(std::chrono::seconds limit = 60s) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (auto end = buffered_.find('\n'); end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      DWORD available = 0;
      if (!PeekNamedPipe(output_.get(), nullptr, 0, nullptr, &available, nullptr)) return "";
      if (available == 0) {
        if (std::chrono::steady_clock::now() > give_up) return "";
        std::this_thread::sleep_for(20ms);
        continue;
      }
      std::string chunk(available, '\0');
      DWORD got = 0;
      if (!ReadFile(output_.get(), chunk.data(), available, &got, nullptr)) return "";
      buffered_.append(chunk, 0, got);
    }
  }

  // Its exit code, or -1 when it has not ended in time.
  long exit_code(std::chrono::seconds limit = 60s) {
    if (WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count() * 1000)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return static_cast<long>(code);
  }

  void kill() {
    TerminateProcess(process_.get(), 9);
    WaitForSingleObject(process_.get(), INFINITE);
  }

 private:
  UniqueKernelHandle process_;
  UniqueKernelHandle output_;
  std::string buffered_;
};

std::filesystem::path test_folder(const wchar_t* name) {
  auto folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(SingleInstance, ALaterStartHandsItsArgumentsAndFolderToTheFirstCopyAndEnds) {
  const auto id = fresh_identifier("handover");
  Child first({id}, test_folder(L"pictavo-first"));
  ASSERT_EQ(first.next_line(), "listening");

  const auto folder = test_folder(L"pictavo later \u00e9");
  Child later({id, "--minimized", "two words", "\xC3\xBC"}, folder);
  EXPECT_EQ(later.exit_code(), 0);
  EXPECT_EQ(later.next_line(), "handed over");
  EXPECT_EQ(first.next_line(),
            "start " + windows::utf8_from_wide(folder.wstring()) + "|--minimized|two words|\xC3\xBC");

  // The first copy goes on listening.
  Child again({id, "again"}, folder);
  EXPECT_EQ(again.exit_code(), 0);
  EXPECT_EQ(first.next_line(), "start " + windows::utf8_from_wide(folder.wstring()) + "|again");
}

TEST(SingleInstance, AStartAfterTheFirstCopyWasKilledClaimsTheGuardAndHearsLaterStarts) {
  const auto id = fresh_identifier("killed");
  const auto folder = test_folder(L"pictavo-killed");
  {
    Child first({id}, folder);
    ASSERT_EQ(first.next_line(), "listening");
    first.kill();  // the mutex is left abandoned
  }
  auto claimed = claim_single_instance(id, SecondStart{{"pictavo.exe"}, "C:\\"});
  ASSERT_TRUE(claimed) << claimed.error();
  EXPECT_FALSE(claimed->handed_over);
  ASSERT_TRUE(claimed->guard);

  std::mutex lock;
  std::condition_variable heard;
  std::vector<SecondStart> starts;
  claimed->guard->listen([&](SecondStart start) {
    std::lock_guard hold(lock);
    starts.push_back(std::move(start));
    heard.notify_all();
  });
  Child later({id, "--minimized"}, folder);
  EXPECT_EQ(later.exit_code(), 0);
  EXPECT_EQ(later.next_line(), "handed over");
  std::unique_lock hold(lock);
  ASSERT_TRUE(heard.wait_for(hold, 60s, [&] { return !starts.empty(); }));
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"--minimized"});
  EXPECT_EQ(starts[0].working_folder, windows::utf8_from_wide(folder.wstring()));
}

TEST(SingleInstance, ARunningCopyThatNeverAnswersIsAnErrorNotAHang) {
  const auto id = fresh_identifier("silent");
  auto first = claim_single_instance(id, SecondStart{});
  ASSERT_TRUE(first) << first.error();
  ASSERT_FALSE(first->handed_over);  // holds the guard but never listens

  // Another thread is another owner as far as the mutex goes, as another process would be.
  std::optional<Result<GuardOutcome>> second;
  std::thread([&] { second.emplace(claim_single_instance(id, SecondStart{{"x"}, "C:\\"})); }).join();
  ASSERT_TRUE(second.has_value());
  ASSERT_FALSE(*second);
  EXPECT_EQ(second->error(), "the running copy of Pictavo does not answer");
}

// The first copy, claimed and listening in this process; the starts it hears, in order.
class ListeningCopy {
 public:
  explicit ListeningCopy(const std::string& id) {
    auto claimed = claim_single_instance(id, SecondStart{{"pictavo.exe"}, "C:\\"});
    EXPECT_TRUE(claimed) << claimed.error();
    if (claimed) guard_ = std::move(claimed->guard);
  }

  bool claimed() const { return guard_ != nullptr; }

  void listen(std::function<void()> on_each = {}) {
    guard_->listen([this, on_each = std::move(on_each)](SecondStart start) {
      if (on_each) on_each();
      std::lock_guard hold(lock_);
      starts_.push_back(std::move(start));
      heard_.notify_all();
    });
  }

  bool heard(std::size_t count) {
    std::unique_lock hold(lock_);
    return heard_.wait_for(hold, 60s, [&] { return starts_.size() >= count; });
  }

 private:
  std::unique_ptr<InstanceGuard> guard_;
  std::mutex lock_;
  std::condition_variable heard_;
  std::vector<SecondStart> starts_;
};

// A later start from another thread, which the mutex treats as another owner.
Result<GuardOutcome> later_start(const std::string& id) {
  std::optional<Result<GuardOutcome>> outcome;
  std::thread([&] { outcome.emplace(claim_single_instance(id, SecondStart{{"later"}, "C:\\"})); }).join();
  return std::move(*outcome);
}

TEST(SingleInstance, ClientsThatLeaveBeforeTheyAreServedDoNotEndTheListening) {
  const auto id = fresh_identifier("early");
  ListeningCopy first(id);
  ASSERT_TRUE(first.claimed());
  auto name = instance_pipe_name(id);
  ASSERT_TRUE(name) << name.error();
  const auto connect_and_leave = [&] {
    HANDLE client = CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(client);
  };
  // Gone before the listener first waits for a client, then gone while it waits.
  connect_and_leave();
  first.listen();
  std::this_thread::sleep_for(200ms);
  connect_and_leave();

  for (std::size_t n = 1; n <= 2; ++n) {
    auto later = later_start(id);
    ASSERT_TRUE(later) << later.error();
    EXPECT_TRUE(later->handed_over);
    EXPECT_TRUE(first.heard(n));
  }
}

// The process the later start lets take the foreground, and whether that came before the
// running copy heard of the start (which is when it brings its window forward).
std::vector<DWORD> g_allowed;
BOOL WINAPI record_allowed(DWORD process) {
  g_allowed.push_back(process);
  return TRUE;
}

TEST(SingleInstance, ALaterStartLetsTheRunningCopyTakeTheForegroundBeforeHandingOver) {
  const auto id = fresh_identifier("foreground");
  ListeningCopy first(id);
  ASSERT_TRUE(first.claimed());
  std::vector<DWORD> allowed_when_heard;
  first.listen([&] { allowed_when_heard = g_allowed; });

  g_allowed.clear();
  ImportHook hook("user32.dll", "AllowSetForegroundWindow", reinterpret_cast<void*>(&record_allowed));
  ASSERT_TRUE(hook.installed());
  auto later = later_start(id);
  ASSERT_TRUE(later) << later.error();
  ASSERT_TRUE(first.heard(1));
  // The running copy is this process.
  EXPECT_EQ(allowed_when_heard, std::vector<DWORD>{GetCurrentProcessId()});
}

}  // namespace
}  // namespace pictavo::shell::win32
