// SPDX-License-Identifier: MIT
// PrintUsing on any mask and items either writes its output or fails with 5 or 13, never
// crashes; and a number that fits a plain field agrees with a reference formatting that
// rounds the stored value's exact decimal digits, halves away from zero.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/failure/failure.h"
#include "model/masks/print_using.h"
#include "model/output/line_output.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class StringOutput : public LineOutput {
 public:
  int Column() const override { return static_cast<int>(line_.size()) % kWidth + 1; }
  void Put(std::uint8_t code) override { line_ += static_cast<char>(code); }
  void NewLine() override { line_ += '\n'; }
  const std::string& Text() const { return line_; }

 private:
  std::string line_;
};

// The field of i integer and d decimal positions as a plain formatting would fill it, or
// nothing when the value does not fit.
bool Reference(float value, int integers, int decimals, std::string& out) {
  const long double scaled =
      std::roundl(static_cast<long double>(value) * std::pow(10.0L, decimals));
  if (scaled == 0 && std::signbit(value)) return false;  // a negative value rounding to zero
  if (std::fabs(scaled) >= 1e18L) return false;
  std::string digits = std::to_string(static_cast<long long>(std::fabs(scaled)));
  if (static_cast<int>(digits.size()) <= decimals)
    digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - decimals);
  const std::string fraction = digits.substr(digits.size() - decimals);
  if (whole == "0") whole.clear();
  const std::string sign = value < 0 ? "-" : "";
  if (static_cast<int>(whole.size() + sign.size()) > integers) return false;
  if (whole.empty() && static_cast<int>(sign.size()) < integers) whole = "0";
  std::string field = sign + whole + (decimals > 0 ? "." + fraction : "");
  const int width = integers + (decimals > 0 ? 1 + decimals : 0);
  out = std::string(width - field.size(), ' ') + field;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  float value;
  std::memcpy(&value, data + 2, sizeof value);
  if (!std::isfinite(value)) return 0;

  // A plain number field against the reference.
  const int integers = 1 + data[0] % 10;
  const int decimals = data[1] % 7;
  const std::string mask =
      std::string(integers, '#') + (decimals > 0 ? "." + std::string(decimals, '#') : "");
  std::string expected;
  if (Reference(value, integers, decimals, expected)) {
    StringOutput out;
    PrintUsing(out, mask, {value});
    Check(out.Text() == expected);
  }

  // Any mask, with a number and a text item.
  const std::string anyMask(reinterpret_cast<const char*>(data + 6), size - 6);
  try {
    StringOutput out;
    PrintUsing(out, anyMask, {value, std::string("text"), value});
  } catch (const Failure& failure) {
    Check(failure.code == error::kIllegalFunctionCall || failure.code == error::kTypeMismatch);
  }
  return 0;
}
