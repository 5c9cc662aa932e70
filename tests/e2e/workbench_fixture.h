// SPDX-License-Identifier: MIT
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_directory.h"
#include "terminal_session.h"

// The workbench in a fresh directory, optionally holding the sample FILE.DAT, with its clock
// running ten times as fast through Debian's libfaketime (which also shortens its waits), so
// the 20-second splash takes two seconds. It runs in the C locale unless a test asks for
// another.
class WorkbenchDirectory : public ::testing::Test {
 public:
  static constexpr const char* kPrompt = "What's Your Pleasure!     <RET> to Exit to DOS";

 protected:
  void CopySampleLetterhead() const {
    std::filesystem::copy_file(std::filesystem::path(KIT_SOURCE_DIR) / "data" / "FILE.DAT",
                               directory_ / "FILE.DAT");
  }

  SessionOptions Options(int rows = 25, int columns = 80) const {
    SessionOptions options;
    options.program = KOVADRIN_PATH;
    options.rows = rows;
    options.columns = columns;
    options.workingDirectory = directory_.string();
    options.environment = {std::string("LD_PRELOAD=") + FAKETIME_LIBRARY, "FAKETIME=+0 x10",
                           "ASAN_OPTIONS=verify_asan_link_order=0", "LC_ALL=C"};
    return options;
  }

  static bool WaitForMainMenu(TerminalSession& session) {
    return session.WaitForText(13, 20, kPrompt) &&
           session.WaitUntil([&] { return session.Screen().CursorState().visible; });
  }

  std::string ReadFile(const std::string& name) const { return temp_.Read(name); }

  TempDirectory temp_;
  const std::filesystem::path& directory_ = temp_.Path();
};
