// The manifest built into the program: what it asks of Windows, and that the system's own
// loader accepts it (Wine reads manifests as Windows does, down to the Common Controls
// assembly it names).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The program's path as Wine sees the build folder: the whole host file system is drive Z.
std::wstring program_path() {
  const std::string host = PICTAVO_PROGRAM;
  return L"Z:" + std::wstring(host.begin(), host.end());
}

std::string embedded_manifest() {
  HMODULE program = LoadLibraryExW(program_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!program) return "";
  std::string text;
  if (HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const DWORD size = SizeofResource(program, found);
    if (HGLOBAL loaded = LoadResource(program, found))
      text.assign(static_cast<const char*>(LockResource(loaded)), size);
  }
  FreeLibrary(program);
  return text;
}

TEST(ProgramManifest, AsksForPerMonitorV2AndCommonControls6AndNamesWindows10And11) {
  const std::string manifest = embedded_manifest();
  ASSERT_FALSE(manifest.empty()) << "no manifest resource 1 in the program";
  for (const char* part : {
           ">PerMonitorV2, PerMonitor</dpiAwareness>",
           ">true/pm</dpiAware>",
           "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
           "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
       }) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
}

TEST(ProgramManifest, TheSystemBuildsAnActivationContextFromIt) {
  const std::wstring program = program_path();
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = program.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
  ReleaseActCtx(context);
}

}  // namespace
