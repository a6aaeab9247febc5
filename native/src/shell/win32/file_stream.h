#pragma once
// An IStream that reads a file through a handle already opened and checked, so that what is
// served is exactly the file that passed the check, read in the pieces its reader asks for
// instead of whole into memory. Safe to read from any thread; it is never written.
#include <objidl.h>
#include <windows.h>

#include "shell/win32/com_ptr.h"
#include "shell/win32/win32_handles.h"

namespace pictavo::shell::win32 {

// Takes the handle; empty when its size cannot be read.
ComPtr<IStream> stream_over_file(UniqueKernelHandle file);

}  // namespace pictavo::shell::win32
