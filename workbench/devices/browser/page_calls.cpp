// SPDX-License-Identifier: MIT
#include "devices/browser/page_calls.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "model/failure/failure.h"

// Each call hands over to Module.page, the page's half (web/kovadrin.js). Bytes cross as
// copies out of the WebAssembly memory; bytes the page returns are copied into a buffer
// allocated with malloc, which the workbench frees; when there is no memory left for them, the
// call throws and the page shows its fault message. The file calls sleep (Asyncify) until the
// page's store has answered.

// clang-format off
EM_JS(void, kovadrin_page_write, (const char* bytes, int length), {
  Module.page.write(HEAPU8.slice(bytes, bytes + length));
});

// The length is written first, and an empty input returns null with no allocation, so the C++ side
// sees a null buffer with length 0.
EM_JS(char*, kovadrin_page_take_input, (int* length), {
  const bytes = Module.page.takeInput();
  HEAP32[length >> 2] = bytes.length;
  if (bytes.length === 0) return 0;
  const buffer = _malloc(bytes.length);
  if (!buffer) throw new Error("the program ran out of memory for the keys typed.");
  HEAPU8.set(bytes, buffer);
  return buffer;
});

// Asynchronous, so the workbench is suspended until the page's promise settles.
EM_ASYNC_JS(void, kovadrin_page_wait_for_input, (int milliseconds), {
  await Module.page.waitForInput(milliseconds);
});

EM_JS(double, kovadrin_page_real_milliseconds, (), {
  return performance.now();
});

EM_JS(double, kovadrin_page_seconds_since_midnight, (), {
  return Module.page.secondsSinceMidnight();
});

// Fills three ints at `date`: year, month, day, as HEAP32 indices one after another.
EM_JS(void, kovadrin_page_today, (int* date), {
  const today = Module.page.today();
  HEAP32[date >> 2] = today.year;
  HEAP32[(date >> 2) + 1] = today.month;
  HEAP32[(date >> 2) + 2] = today.day;
});

EM_JS(double, kovadrin_page_clock_rate, (), {
  return Module.page.clockRate;
});

// result gets the code first; on a nonzero code nothing else is written and null is returned.
// Otherwise at most `limit` bytes are copied, and the cut flag is set when the file had more.
EM_ASYNC_JS(char*, kovadrin_page_read_file, (const char* name, int limit, int* result), {
  const file = await Module.page.readFile(UTF8ToString(name));
  HEAP32[result >> 2] = file.code;
  if (file.code !== 0) return 0;
  const length = Math.min(file.bytes.length, limit);
  HEAP32[(result >> 2) + 1] = length;
  HEAP32[(result >> 2) + 2] = file.bytes.length > limit ? 1 : 0;
  if (length === 0) return 0;
  const buffer = _malloc(length);
  if (!buffer) throw new Error("the program ran out of memory for a file read.");
  HEAPU8.set(file.bytes.subarray(0, length), buffer);
  return buffer;
});

// Returns 0 when the store took the file, or the failure code the page gives.
EM_ASYNC_JS(int, kovadrin_page_replace_file, (const char* name, const char* bytes, int length), {
  return await Module.page.replaceFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});

EM_ASYNC_JS(int, kovadrin_page_append_printout, (const char* bytes, int length), {
  return await Module.page.appendPrintout(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, kovadrin_page_begin_printout, (), {
  Module.page.beginPrintout();
});

EM_JS(void, kovadrin_page_end_printout, (), {
  Module.page.endPrintout();
});

EM_JS(void, kovadrin_page_leaving, (int losesWork), {
  Module.page.leaving(losesWork !== 0);
});

EM_JS(void, kovadrin_page_ended, (int exitCode), {
  Module.page.ended(exitCode);
});

EM_JS(void, kovadrin_page_fault, (const char* message), {
  Module.page.fault(UTF8ToString(message));
});
// clang-format on

namespace page {
namespace {

// Buffers from the page's _malloc are released with std::free.
struct FreeBuffer {
  void operator()(char* buffer) const { std::free(buffer); }
};
using PageBuffer = std::unique_ptr<char, FreeBuffer>;

// The page's calls take lengths as int.
int Length(std::string_view bytes) {
  return static_cast<int>(bytes.size());
}

}  // namespace

void Write(std::string_view bytes) {
  kovadrin_page_write(bytes.data(), Length(bytes));
}

std::string TakeInput() {
  int length = 0;
  // The buffer is owned at once, so it is freed however this function returns.
  const PageBuffer buffer(kovadrin_page_take_input(&length));
  if (!buffer || length <= 0) return {};
  return std::string(buffer.get(), static_cast<std::size_t>(length));
}

void WaitForInput(int milliseconds) {
  kovadrin_page_wait_for_input(milliseconds);
}

double RealMilliseconds() {
  return kovadrin_page_real_milliseconds();
}

double ClockSecondsSinceMidnight() {
  return kovadrin_page_seconds_since_midnight();
}

Date ClockToday() {
  // Zero-filled, so the array holds defined values before the page fills it.
  int date[3] = {};
  kovadrin_page_today(date);
  return Date{date[0], date[1], date[2]};
}

double ClockRate() {
  return kovadrin_page_clock_rate();
}

FileContents ReadFile(const char* name, std::size_t limit) {
  // result[0]: 0, or the failure code; result[1]: bytes returned; result[2]: 1 when cut.
  int result[3] = {};
  // On failure the page returns null, so nothing is left to free when Fail throws.
  const PageBuffer buffer(kovadrin_page_read_file(name, static_cast<int>(limit), result));
  if (result[0] != 0) Fail(result[0]);
  FileContents contents;
  // A missing buffer or zero length leaves bytes empty. With limit 4 and a 10-byte file, result is
  // {0, 4, 1}: four bytes, cut true.
  if (buffer && result[1] > 0)
    contents.bytes.assign(buffer.get(), static_cast<std::size_t>(result[1]));
  contents.cut = result[2] != 0;
  return contents;
}

void ReplaceFile(const char* name, std::string_view bytes) {
  // A nonzero code from the store is raised as the workbench's failure.
  if (const int code = kovadrin_page_replace_file(name, bytes.data(), Length(bytes))) Fail(code);
}

void AppendPrintout(std::string_view printed) {
  if (const int code = kovadrin_page_append_printout(printed.data(), Length(printed))) Fail(code);
}

void BeginPrintout() {
  kovadrin_page_begin_printout();
}

void EndPrintout() {
  kovadrin_page_end_printout();
}

void Leaving(bool losesWork) {
  kovadrin_page_leaving(losesWork ? 1 : 0);
}

void Ended(int exitCode) {
  kovadrin_page_ended(exitCode);
}

void Fault(const std::string& message) {
  kovadrin_page_fault(message.c_str());
}

}  // namespace page
