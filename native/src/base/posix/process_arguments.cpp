#include "base/process_arguments.h"

namespace pictavo {

std::vector<std::string> process_arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace pictavo
