#pragma once
// The names of the temporary files a durable replacement writes beside its target.
#include <string>
#include <string_view>

namespace pictavo {

// "<name>.tmp-" and 12 random letters and digits (is_temporary_name in durable_file.h knows them).
std::string new_temporary_name(std::string_view target_name);

}  // namespace pictavo
