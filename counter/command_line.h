#pragma once
#include <string>

// The file name: the first argument exactly as the shell passed it; empty when there is none.
// Further arguments are ignored, and a name starting with "-" is still a file name.
std::string FileNameFrom(int argc, const char* const* argv);

// The whole run: banner, then the help screen or the counts. Returns the exit code.
int RunCounter(int argc, const char* const* argv);
