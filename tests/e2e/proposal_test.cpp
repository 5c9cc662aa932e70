// From the letterhead screen and the report screen to a proposal page in the print file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "terminal_session.h"

namespace {

constexpr const char* kPrompt = "What's Your Pleasure!     <RET> to Exit to DOS";

// The workbench in a fresh directory holding the sample FILE.DAT, its clock ten times as fast.
class Proposal : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kovadrin-proposal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::filesystem::copy_file(std::filesystem::path(KIT_SOURCE_DIR) / "data" / "FILE.DAT",
                               directory_ / "FILE.DAT");
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  SessionOptions Options() const {
    SessionOptions options;
    options.program = KOVADRIN_PATH;
    options.workingDirectory = directory_.string();
    options.environment = {std::string("LD_PRELOAD=") + FAKETIME_LIBRARY, "FAKETIME=+0 x10",
                           "ASAN_OPTIONS=verify_asan_link_order=0"};
    return options;
  }
  std::string PrintFile() const {
    std::ifstream in(directory_ / "LPT1.TXT", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path directory_;
};

TEST_F(Proposal, LetterheadThenReportPrintsOnePage) {
  TerminalSession session(Options());
  ASSERT_TRUE(session.WaitForText(13, 20, kPrompt)) << session.Output();

  session.Type("\x13");  // Ctrl-S: the letterhead from FILE.DAT, centred
  ASSERT_TRUE(session.WaitForText(11, 5, "This is what's on File! Do you want to UpDate it?"));
  EXPECT_EQ(session.Text(5, 28, 24), "Northwind Estimating Co.");
  EXPECT_EQ(session.Text(9, 33, 14), "(503) 555-0142");
  session.Type("n");
  ASSERT_TRUE(session.WaitForText(13, 20, kPrompt));

  session.Type("r");
  ASSERT_TRUE(session.WaitForText(6, 5, "Enter Description of Software Project!"));
  session.Type("Warehouse inventory\r");
  ASSERT_TRUE(session.WaitForText(8, 5, "Enter the Dollar amount charged per Hour!"));
  session.Type("45\r");
  ASSERT_TRUE(session.WaitForText(19, 2, "What to Change?     <RET> to Menu"));
  EXPECT_EQ(session.Text(14, 5, 45), "The Estimated cost of this Project is $  45.0");
  session.Type("P");
  ASSERT_TRUE(session.WaitForText(22, 1, "Enter Customers Name!"));
  session.Type("Jane Doe\r42 Elm Street\rApt 7\rSpringfield, IL 62701\rDear Ms. Doe:\r");
  ASSERT_TRUE(session.WaitForText(13, 20, kPrompt));
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);

  const std::string page = PrintFile();
  const std::string head = std::string(27, ' ') + "Northwind Estimating Co.\r\n" +
                           std::string(31, ' ') + "1200 Quarry Lane\r\n";
  EXPECT_EQ(page.substr(0, head.size()), head);
  EXPECT_TRUE(std::regex_search(page, std::regex("\r\n {54}\\d\\d-\\d\\d-\\d{4}\r\n")));
  EXPECT_NE(page.find("\r\n      Jane Doe\r\n      42 Elm Street\r\n"), std::string::npos);
  EXPECT_NE(page.find("\r\n      Warehouse inventory\r\n"), std::string::npos);
  EXPECT_NE(page.find("\r\n      The Estimated cost of this Project is $  45.0\r\n"),
            std::string::npos);
  const std::string ending = std::string(54, ' ') + "Northwind Estimating Co.\r\n\f\r\n";
  ASSERT_GE(page.size(), ending.size());
  EXPECT_EQ(page.substr(page.size() - ending.size()), ending);
  EXPECT_EQ(page.find('\f'), page.size() - 3);  // one page
}

}  // namespace
