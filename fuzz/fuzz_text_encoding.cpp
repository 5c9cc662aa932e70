// SPDX-License-Identifier: MIT
// Any bytes read as code page 437 text by either rule without a crash, never longer than they
// were and one code for each UTF-8 character; and any code page 437 text comes back unchanged
// from what the UTF-8 rule writes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/text_encoding.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::size_t Utf8Characters(const std::string& bytes) {
  std::size_t count = 0;
  for (const char c : bytes) count += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  Check(ReadText(bytes, TextEncoding::kCp437) == bytes);
  const std::string read = ReadText(bytes, TextEncoding::kUtf8);
  if (EncodingOfBytes(bytes, TextEncoding::kUtf8) == TextEncoding::kUtf8) {
    // One code per character: a letter and its marks are one.
    Check(read.size() <= Utf8Characters(bytes) && read.empty() == bytes.empty());
  } else {
    Check(read == bytes);
  }
  Check(DecodeText(bytes, TextEncoding::kUtf8).size() <= bytes.size());

  const std::string written = EncodeText(bytes, TextEncoding::kUtf8);
  Check(EncodingOfBytes(written, TextEncoding::kUtf8) == TextEncoding::kUtf8);
  Check(ReadText(written, TextEncoding::kUtf8) == bytes);
  Check(EncodeText(bytes, TextEncoding::kCp437) == bytes);
  return 0;
}
