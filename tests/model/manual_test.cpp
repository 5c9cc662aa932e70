// SPDX-License-Identifier: MIT
// The manual pages list every failure the workbench can show, under its number and text, and
// every environment variable each program reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "model/failure/failure.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The section of a manual page under a heading, up to the next heading ("" when it has none).
std::string Section(const std::string& page, const std::string& heading) {
  const std::size_t start = page.find(".SH " + heading + "\n");
  if (start == std::string::npos) return "";
  return page.substr(start, page.find("\n.SH ", start + 1) - start);
}

TEST(Manual, DiagnosticsListEveryFailureCode) {
  const std::string section =
      Section(Contents(fs::path(KIT_SOURCE_DIR) / "man" / "KOVADRIN.1"), "DIAGNOSTICS");
  ASSERT_FALSE(section.empty());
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

// The variables named in getenv calls of the sources under the folders.
std::set<std::string> VariablesReadBySources(const std::vector<std::string>& folders) {
  const std::regex call(R"re(getenv\("([A-Za-z_0-9]+)"\))re");
  std::set<std::string> names;
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KIT_SOURCE_DIR) / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string source = Contents(entry.path());
      for (auto match = std::sregex_iterator(source.begin(), source.end(), call);
           match != std::sregex_iterator(); ++match)
        names.insert((*match)[1]);
    }
  }
  return names;
}

// Each page's ENVIRONMENT section names every variable its program reads: those its sources
// read themselves, and those the C library reads for it (the locale's, and the time zone for
// the workbench's date).
TEST(Manual, EnvironmentNamesEveryVariableTheProgramReads) {
  const struct {
    const char* page;
    std::vector<std::string> sources;
    std::set<std::string> readByTheLibrary;
  } programs[] = {
      {"KOVADRIN.1", {"workbench", "text"}, {"LC_ALL", "LC_CTYPE", "LANG", "TZ"}},
      {"VENTRIK.1", {"counter", "text"}, {"LC_ALL", "LC_CTYPE", "LANG"}},
  };
  for (const auto& program : programs) {
    const std::string section =
        Section(Contents(fs::path(KIT_SOURCE_DIR) / "man" / program.page), "ENVIRONMENT");
    std::set<std::string> variables = VariablesReadBySources(program.sources);
    variables.insert(program.readByTheLibrary.begin(), program.readByTheLibrary.end());
    for (const std::string& variable : variables)
      EXPECT_TRUE(std::regex_search(section, std::regex("\\b" + variable + "\\b")))
          << program.page << " does not name " << variable;
  }
}

}  // namespace
