#pragma once
// An IStream that reads a file through a handle already opened and checked, so that what is
// served is exactly the file that passed the check, read in the pieces its reader asks for
// instead of whole into memory. Safe to read from any thread; it is never written.
#include <objidl.h>
#include <windows.h>

#include "base/windows/com_ptr.h"
#include "base/windows/unique_handle.h"

namespace pictavo::shell::win32 {

// Takes the handle; empty when its size cannot be read.
windows::ComPtr<IStream> stream_over_file(windows::UniqueKernelHandle file);

}  // namespace pictavo::shell::win32
