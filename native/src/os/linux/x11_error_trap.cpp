#include "os/linux/x11_error_trap.h"

#include <X11/Xlib.h>
// For XESetWireToError, the display's own error hook; its min and max macros would shadow std's.
#include <X11/Xlibint.h>
#undef min
#undef max

#include <cstdlib>

namespace pictavo::os {

// Xlib first asks the display's conversion hook of each error code, and a hook that answers
// False drops the error before any process-wide handler sees it. The hook records the first
// code in a record that the display itself owns, found on the display's extension-data list.
struct ErrorRecord {
  int first_code = 0;
};

namespace {

int free_error_record(XExtData* data) {
  delete reinterpret_cast<ErrorRecord*>(data->private_data);
  return 0;
}

ErrorRecord* error_record(Display* display) {
  XEDataObject object;
  object.display = display;
  for (XExtData* data = *XEHeadOfExtensionList(object); data != nullptr; data = data->next) {
    if (data->free_private == free_error_record) return reinterpret_cast<ErrorRecord*>(data->private_data);
  }
  return nullptr;
}

// Runs inside Xlib with the display locked: it records and calls nothing.
Bool keep_error(Display* display, XErrorEvent* event, xError*) {
  if (ErrorRecord* record = error_record(display); record != nullptr && record->first_code == 0) {
    record->first_code = event->error_code;
  }
  return False;
}

}  // namespace

bool keep_own_errors(Display* display) {
  XExtCodes* codes = XAddExtension(display);
  // Xlib frees the entry with free() when the display closes, after free_private.
  auto* data = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));
  if (codes == nullptr || data == nullptr) {
    std::free(data);
    return false;
  }
  data->number = codes->extension;
  data->private_data = reinterpret_cast<XPointer>(new ErrorRecord);
  data->free_private = free_error_record;
  XEDataObject object;
  object.display = display;
  XAddToExtensionList(XEHeadOfExtensionList(object), data);
  for (int code = 1; code <= 255; ++code) XESetWireToError(display, code, keep_error);
  return true;
}

ScopedTrap::ScopedTrap(Display* display) : display_(display), record_(error_record(display)) {
  XSync(display_, False);  // earlier requests' errors are not ours
  if (record_ != nullptr) record_->first_code = 0;
}

ScopedTrap::~ScopedTrap() { XSync(display_, False); }

int ScopedTrap::error() {
  XSync(display_, False);
  return record_ != nullptr ? record_->first_code : 0;
}

std::string x_error_text(Display* display, int code) {
  char buffer[256] = {};
  XGetErrorText(display, code, buffer, sizeof buffer);
  return std::string(buffer) + " (X error " + std::to_string(code) + ")";
}

}  // namespace pictavo::os
