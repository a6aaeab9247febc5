# Fails when a Windows program imports a DLL that a stock Windows 10 or 11 (x64) does not have,
# as Wine would never show: it ships DLLs of its own (zlib1.dll among them).
# Usage: cmake -DOBJDUMP=<objdump> -DPROGRAM=<program.exe> -P stock_imports_check.cmake
cmake_policy(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} RESULT_VARIABLE code OUTPUT_VARIABLE dump ERROR_VARIABLE errors)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${errors}")
endif()

# The system DLLs of every Windows 10 and 11 installation that a program of this kind may
# need, and WebView2's loader, which is documented to sit beside the program.
set(stock
  advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll dwmapi.dll gdi32.dll kernel32.dll msvcrt.dll
  ole32.dll oleaut32.dll shcore.dll shell32.dll shlwapi.dll ucrtbase.dll user32.dll uxtheme.dll
  version.dll winmm.dll ws2_32.dll webview2loader.dll)

string(REGEX MATCHALL "DLL Name: [^\r\n]+" named "${dump}")
set(imported "")
set(missing "")
foreach(line IN LISTS named)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  list(APPEND imported ${dll})
  # The C runtime's API sets are part of Windows 10 and later.
  if(NOT dll IN_LIST stock AND NOT dll MATCHES "^api-ms-win-crt-[a-z0-9-]+\\.dll$")
    list(APPEND missing ${dll})
  endif()
endforeach()
if(NOT imported)
  message(FATAL_ERROR "no import table found in ${PROGRAM}")
endif()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${PROGRAM} imports DLLs that Windows lacks: ${missing}")
endif()
list(JOIN imported ", " imported)
message(STATUS "${PROGRAM} imports only stock DLLs: ${imported}")
