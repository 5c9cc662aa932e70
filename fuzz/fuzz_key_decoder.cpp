// SPDX-License-Identifier: MIT
// Terminal input as it may really arrive: arbitrary bytes, cut into reads of random length with
// random quiet times between them. The decoder keeps bounded memory, hands out only well-formed
// keystrokes, and while the input never pauses long enough to end anything, the way the bytes
// are cut into reads changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/terminal/key_decoder.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckKeystroke(const Keystroke& keystroke) {
  const std::string& text = keystroke.text;
  const auto first = static_cast<unsigned char>(text[0]);
  if (keystroke.pasted) {
    Check(text.size() == 1 && first >= 32 && first != 127);
  } else {
    Check((text.size() == 1 && first != 0) || (text.size() == 2 && first == 0));
  }
}

std::vector<Keystroke> TakeAll(KeyDecoder& decoder) {
  std::vector<Keystroke> keys;
  while (decoder.HasKey()) {
    keys.push_back(decoder.TakeKey());
    CheckKeystroke(keys.back());
  }
  Check(keys.size() <= KeyDecoder::kMaxKeys);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Calm input never pauses for the Escape delay, so nothing is ended by quiet.
  const bool calm = input.ConsumeBool();
  const int longestQuiet = calm ? static_cast<int>(KeyDecoder::kEscapeDelay.count()) - 1
                                : static_cast<int>(KeyDecoder::kPasteDelay.count()) + 10;
  KeyDecoder chunked;
  std::string everything;
  while (input.remaining_bytes() > 0) {
    const auto quiet = std::chrono::milliseconds(input.ConsumeIntegralInRange(0, longestQuiet));
    const std::string read = input.ConsumeBytesAsString(input.ConsumeIntegralInRange(1, 48));
    chunked.Quiet(quiet);
    chunked.Feed(read);
    everything += read;
    Check(chunked.PendingBytes() <= KeyDecoder::kMaxSequence);
  }
  const std::vector<Keystroke> keys = TakeAll(chunked);
  if (!calm) return 0;

  KeyDecoder whole;
  whole.Feed(everything);
  const std::vector<Keystroke> expected = TakeAll(whole);
  Check(keys.size() == expected.size());
  for (std::size_t index = 0; index < keys.size(); ++index) {
    Check(keys[index].text == expected[index].text);
    Check(keys[index].pasted == expected[index].pasted);
  }
  return 0;
}
