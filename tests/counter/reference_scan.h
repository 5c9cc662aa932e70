// SPDX-License-Identifier: MIT
#pragma once
#include <string_view>

#include "counter/scanner.h"

// The counting rules read one byte and one character at a time, as plainly as they can be
// written: the yardstick for the block scanner. Counts in 64 bits like the real one.
SourceCounts ReferenceScan(std::string_view file);
