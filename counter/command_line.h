// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "text/text_encoding.h"

// The file name: the first argument exactly as the shell passed it; empty when there is none.
// Further arguments are ignored, and a name starting with "-" is still a file name.
std::string FileNameFrom(int argc, const char* const* argv);

// The whole run: banner, then the help screen or the counts, written in the locale's encoding.
// Returns the exit code: 1 also when the output could not be written, after one line on
// standard error that says why.
int RunCounter(int argc, const char* const* argv, TextEncoding locale);
