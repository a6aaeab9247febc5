#include "base/os_error_text.h"

namespace pictavo {

// The system's error codes are errno values here.
std::string system_error_text(int code) { return errno_text(code); }

}  // namespace pictavo
