// SPDX-License-Identifier: MIT
// Measures the key decoder on hostile and bulky terminal input, fed in 256-byte reads as the
// terminal delivers it: an unterminated escape sequence, a long paste and plain typing. Each
// line gives the time for one mebibyte and the bytes left waiting in the decoder.
#include <stdio.h>

#include <chrono>
#include <string>

#include "devices/terminal/key_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMebibyte = 1 << 20;
constexpr std::size_t kRead = 256;

void Measure(const char* name, const std::string& start, char filler, const std::string& end) {
  KeyDecoder decoder;
  const std::string read(kRead, filler);
  std::size_t keys = 0;
  const auto began = Clock::now();
  decoder.Feed(start);
  for (std::size_t fed = 0; fed < kMebibyte; fed += kRead) {
    decoder.Feed(read);
    while (decoder.HasKey()) {  // the workbench takes the keys as they come
      decoder.TakeKey();
      ++keys;
    }
  }
  decoder.Feed(end);
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  printf("%-28s %8.2f ms per MiB   %7zu keys   %3zu bytes pending\n", name, seconds * 1000, keys,
         decoder.PendingBytes());
}

}  // namespace

int main() {
  Measure("unterminated sequence", "\x1b[", ';', "~");
  Measure("paste", "\x1b[200~", 'p', "\x1b[201~");
  Measure("typing", "", 't', "");
  return 0;
}
