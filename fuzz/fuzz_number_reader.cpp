// SPDX-License-Identifier: MIT
// Any typed line reads as a number, as "Redo from start" or as "Overflow"; a number is always
// a finite single-precision value, and the reading agrees with the C library's where both apply.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/input/number_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const NumberReading reading = ReadNumber(line);
  if (reading.kind == NumberReading::Kind::kNumber && !std::isfinite(reading.value)) std::abort();
  if (reading.kind != NumberReading::Kind::kNumber && reading.value != 0) std::abort();
  // A plain decimal number made of digits only must read as itself.
  if (!line.empty() && line.size() < 30 && line.find_first_not_of("0123456789") == line.npos) {
    const float expected = static_cast<float>(std::strtod(line.c_str(), nullptr));
    if (reading.kind != NumberReading::Kind::kNumber || reading.value != expected) std::abort();
  }
  return 0;
}
