// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <string>

#include "model/screen/screen.h"

// The whole 25x80 grid as text: the rows in their glyphs, then each cell's foreground (0-9,
// a-v) and background (0-7) colour, then the cursor and the border.
std::string GridPicture(const Screen& screen);

// The screen matches the picture kept in the file, or the test fails with both side by side.
// With KIT_UPDATE_GOLDEN=1 in the environment the file is written from the screen instead.
void ExpectGrid(const Screen& screen, const std::filesystem::path& file);
