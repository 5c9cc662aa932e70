// SPDX-License-Identifier: MIT
#pragma once
#include <string_view>

// The mode that makes a terminal bracket pasted text (ESC [ 200 ~ to ESC [ 201 ~), so that the
// key decoder types it into entries and it never runs commands: DEC private mode 2004 (xterm's
// ctlseqs, "Bracketed Paste Mode"), which xterm.js follows too.
namespace paste_mode {
constexpr std::string_view kOn = "\x1b[?2004h";
constexpr std::string_view kOff = "\x1b[?2004l";
}  // namespace paste_mode
