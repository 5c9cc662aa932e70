// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "model/ports/ports.h"

// The calls between the workbench compiled to WebAssembly and the page around it. The page
// keeps the terminal emulator, the typed bytes, the clock and the browser's storage; the
// workbench reaches them only through these.
namespace page {

// Shows terminal output (UTF-8 bytes with escape sequences) in the page's terminal.
void Write(std::string_view bytes);
// The bytes typed or pasted since the last call, as the terminal sends them.
std::string TakeInput();
// Sleeps until input waits or this many milliseconds of real time have passed (never, when
// negative). Nothing runs meanwhile: the page wakes the workbench on a key event or a timer.
void WaitForInput(int milliseconds);
// A monotonic clock in real milliseconds (the key decoder's pauses).
double RealMilliseconds();
// The workbench's clock: local wall-clock time, running faster when the page asks for it.
double ClockSecondsSinceMidnight();
Date ClockToday();
// How many times faster than real time the workbench's clock runs.
double ClockRate();

// A stored file of the page: its bytes, at most `limit` of them (cut tells whether it went
// on). A missing file fails with 53; storage that cannot be read fails with its disk code.
FileContents ReadFile(const char* name, std::size_t limit);
// Replaces a stored file whole, or fails with a disk code and leaves the old one as it was.
void ReplaceFile(const char* name, std::string_view bytes);
// Appends a printed page to the stored print file, or fails with a printer code.
void AppendPrintout(std::string_view page);
// The workbench begins and ends a printout: the page keeps where the latest one stands in the
// print file, for its typeset copy.
void BeginPrintout();
void EndPrintout();

// Whether leaving the page now would lose work: the page asks first while it would.
void Leaving(bool losesWork);
// The workbench has ended with this exit code; the page offers to start again.
void Ended(int exitCode);
// The workbench cannot go on: the page shows the message.
void Fault(const std::string& message);

}  // namespace page
