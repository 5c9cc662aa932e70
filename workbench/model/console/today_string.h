// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "model/console/console.h"

// Today's date by the clock as MM-DD-YYYY, e.g. 03-07-1988.
std::string TodayString(Console& console);
