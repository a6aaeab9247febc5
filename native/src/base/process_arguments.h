#pragma once
// The process's command line as UTF-8 arguments, the program first. The backend folder
// supplies it: POSIX hands the arguments over as they are; Windows splits the wide command
// line, since its narrow one holds only what the ANSI code page can show.
#include <string>
#include <vector>

namespace pictavo {

std::vector<std::string> process_arguments(int argc, char** argv);

}  // namespace pictavo
