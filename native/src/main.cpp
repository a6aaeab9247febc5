#include "lib/run_app.h"

int main(int argc, char** argv) { return pictavo::program_entry(argc, argv); }
