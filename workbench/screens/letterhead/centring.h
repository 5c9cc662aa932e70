// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>

// The column at which a text of the given length stands centred on an 80-column line:
// (80 - length) / 2 rounded to the nearest whole number, a half to the even neighbour, and
// never left of column 1. Used for the letterhead on the screen and on paper.
int CentringColumn(std::size_t length);
