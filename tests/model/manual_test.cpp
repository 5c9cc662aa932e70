// The manual page lists every failure the workbench can show, under its number and text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "model/failure/failure.h"

namespace {

TEST(Manual, DiagnosticsListEveryFailureCode) {
  std::ifstream in(std::string(KIT_SOURCE_DIR) + "/man/KOVADRIN.1");
  const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t diagnostics = page.find(".SH DIAGNOSTICS");
  ASSERT_NE(diagnostics, std::string::npos);
  const std::string section = page.substr(diagnostics, page.find(".SH", diagnostics + 1));
  int listed = 0;
  for (int code = 1; code < 256; ++code) {
    const std::string_view text = FailureText(code);
    if (text == FailureText(0)) continue;  // no failure has this code
    ++listed;
    EXPECT_NE(section.find(".B " + std::to_string(code) + " " + std::string(text) + "\n"),
              std::string::npos)
        << code << " " << text;
  }
  EXPECT_GT(listed, 10);
}

}  // namespace
