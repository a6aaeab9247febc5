#pragma once
// COM on the calling thread for one scope, in the single-threaded apartment the shell's
// dialogs need. A thread already in another apartment keeps it; its calls may then fail.
#include <objbase.h>

namespace pictavo::os::windows {

class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

}  // namespace pictavo::os::windows
