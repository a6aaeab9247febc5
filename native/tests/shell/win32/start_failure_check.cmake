# Starts the real program as a user would on a system without the WebView2 runtime (as under
# Wine) and checks that it ends with the start failure: its line on standard error, exit 101.
# Usage: cmake -DEMULATOR=<emulator;args> -DPROGRAM=<pictavo.exe> -P start_failure_check.cmake
execute_process(COMMAND ${EMULATOR} ${PROGRAM} RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE errors
  TIMEOUT 300)
set(expected "Pictavo kon niet worden gestart: the Microsoft Edge WebView2 Runtime is not installed")
string(FIND "${errors}" "${expected}" at)
if(NOT code STREQUAL "101" OR at EQUAL -1)
  message(FATAL_ERROR "exit code ${code} (101 expected); standard error:\n${errors}\nstandard output:\n${output}")
endif()
