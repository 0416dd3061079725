#pragma once
// The informational command lines, answered on standard output before any window opens.
#include <cstdio>

// Prints the help for "--help" or the version for "--version" as the first argument into `out`;
// true when it did (the program then exits with 0), false for every other command line.
bool usage_answer(int argc, char** argv, std::FILE* out);
