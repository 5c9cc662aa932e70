// SPDX-License-Identifier: MIT
// The proposal page on a print file that is a FIFO or no file at all, and in each charset.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "workbench_fixture.h"

namespace {

// The workbench in a fresh directory holding the sample FILE.DAT.
class Proposal : public WorkbenchDirectory {
 protected:
  void SetUp() override {
    WorkbenchDirectory::SetUp();
    CopySampleLetterhead();
  }
  std::string PrintFile() const { return ReadFile("LPT1.TXT"); }

  // From the main menu, the report screen through to the printout.
  static void PrintFromTheReportScreen(TerminalSession& session) {
    session.Type("r");
    ASSERT_TRUE(session.WaitForText(6, 5, "Enter Description of Software Project!"));
    session.Type("Warehouse inventory\r45\rP");
    ASSERT_TRUE(session.WaitForText(22, 1, "Enter Customers Name!"));
    session.Type("Jane Doe\r42 Elm Street\rApt 7\rSpringfield, IL 62701\rDear Ms. Doe:\r");
  }
};

TEST_F(Proposal, PrinterFailureShowsItsCodeUntilAKeyIsStruck) {
  const struct {
    const char* name;
    int code;
    void (*make)(const std::filesystem::path&);
  } cases[] = {
      {"a FIFO with no reader", 24,
       [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); }},
      {"a directory", 75,
       [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(directory_ / "LPT1.TXT");
    c.make(directory_ / "LPT1.TXT");
    TerminalSession session(Options());
    ASSERT_TRUE(WaitForMainMenu(session)) << c.name;
    PrintFromTheReportScreen(session);
    const std::string message = "ERR is  " + std::to_string(c.code) + "  at Line  42";
    ASSERT_TRUE(session.WaitForText(20, 28, message)) << c.name << "\n" << session.Output();
    EXPECT_EQ(session.Text(21, 27, 26), "Hit SPACE Bar to Continue!") << c.name;
    session.Type(" ");
    ASSERT_TRUE(WaitForMainMenu(session)) << c.name;
    session.Type("\r");
    EXPECT_EQ(session.WaitForExit(), 0) << c.name;
    EXPECT_FALSE(std::filesystem::exists(directory_ / "LPT1.PDF")) << c.name;
  }
}

TEST_F(Proposal, FifoReaderGetsThePage) {
  const std::filesystem::path fifo = directory_ / "LPT1.TXT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session));
  PrintFromTheReportScreen(session);
  ASSERT_TRUE(WaitForMainMenu(session));
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
  std::string page;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
    page.append(buffer, static_cast<std::size_t>(n));
  ::close(reader);
  EXPECT_NE(page.find("\r\n      Jane Doe\r\n"), std::string::npos);
  EXPECT_EQ(page.find('\f'), page.size() - 3);
  EXPECT_EQ(ReadFile("LPT1.PDF").substr(0, 5), "%PDF-");  // the copy of the printout
}

// A reader that takes its time: a line at the foot of the screen says the page is printing
// while it waits, and goes when the page is out; keys typed meanwhile are kept.
TEST_F(Proposal, SlowPageSaysItIsPrintingUntilItIsOut) {
  const std::filesystem::path fifo = directory_ / "LPT1.TXT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  {
    // A full pipe: the page waits for the reader.
    const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string block(4096, 'x');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    ::close(filler);
  }
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session));
  PrintFromTheReportScreen(session);
  ASSERT_TRUE(session.WaitForText(25, 25, "Printing to LPT1.TXT, please wait..."))
      << session.Output();
  session.Type("h");  // the help menu, once the printout is over
  std::string page;
  char buffer[4096];
  while (page.find('\f') == std::string::npos) {
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    if (got > 0) page.append(buffer, static_cast<std::size_t>(got));
    session.Pump(std::chrono::milliseconds(got > 0 ? 0 : 20));
  }
  ::close(reader);
  ASSERT_TRUE(session.WaitUntil([&] { return session.Text(25, 1, 80) == std::string(80, ' '); }));
  ASSERT_TRUE(session.WaitForText(5, 35, "Help Menu"));
  EXPECT_NE(page.find("\r\n      Jane Doe\r\n"), std::string::npos);
}

// The page written over the screen when the printer is the workbench's own terminal is gone
// once the printout is over: the whole screen is drawn again.
TEST_F(Proposal, PrintoutOnTheTerminalLeavesNoTraceOnTheScreen) {
  std::filesystem::create_symlink("/dev/tty", directory_ / "LPT1.TXT");
  TerminalSession session(Options());
  ASSERT_TRUE(WaitForMainMenu(session));
  PrintFromTheReportScreen(session);
  ASSERT_TRUE(
      session.WaitUntil([&] { return session.Output().find("Sincerely") != std::string::npos; }));
  ASSERT_TRUE(WaitForMainMenu(session));
  for (int row = 1; row <= 25; ++row) {
    const std::string text = session.Text(row, 1, 80);
    EXPECT_EQ(text.find("Sincerely"), std::string::npos) << row << ": " << text;
    EXPECT_EQ(text.find("Jane Doe"), std::string::npos) << row << ": " << text;
  }
  EXPECT_EQ(session.Text(1, 36, 8), "KOVADRIN");
  EXPECT_EQ(session.Text(24, 9, 8), "KOVADRIN");
  session.Type("\r");
  EXPECT_EQ(session.WaitForExit(), 0);
}

// The screen shows the same letters in every locale; FILE.DAT and the print file carry them in
// the locale's charset: UTF-8 in a UTF-8 locale, code page 437 in the C locale.
TEST_F(Proposal, LetterheadAndPrintFileFollowTheLocalesCharset) {
  const struct {
    const char* locale;
    std::string name;
    std::string customer;
  } cases[] = {
      {"C.UTF-8", "Müller & Söhne", "Jürgen Weiß"},
      {"C", "M\x81ller & S\x94hne", "J\x81rgen Wei\xe1"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(directory_ / "LPT1.TXT");
    SessionOptions options = Options();
    options.environment.push_back(std::string("LC_ALL=") + c.locale);
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForText(13, 20, kPrompt)) << c.locale;
    session.Type("\x13");
    ASSERT_TRUE(session.WaitForText(11, 5, "This is what's on File!"));
    session.Type("y");
    ASSERT_TRUE(session.WaitForText(12, 1, "Enter 1st Line"));
    session.Type("Müller & Söhne\r1\r2\r3\r4\r");  // the terminal types UTF-8
    // The question stays on its row while the lines are typed: the file read back is what
    // tells the update is done.
    EXPECT_TRUE(session.WaitForText(5, 33, "Müller & Söhne")) << c.locale;
    ASSERT_TRUE(session.WaitForText(11, 5, "This is what's on File!"));
    session.Type("n");
    ASSERT_TRUE(session.WaitForText(13, 20, kPrompt));
    session.Type("r");
    ASSERT_TRUE(session.WaitForText(6, 5, "Enter Description of Software Project!"));
    session.Type("x\r1\r");
    ASSERT_TRUE(session.WaitForText(19, 2, "What to Change?"));
    session.Type("P");
    ASSERT_TRUE(session.WaitForText(22, 1, "Enter Customers Name!"));
    session.Type("Jürgen Weiß\r\r\r\r\r");
    ASSERT_TRUE(session.WaitForText(13, 20, kPrompt));
    session.Type("\r");
    EXPECT_EQ(session.WaitForExit(), 0);

    EXPECT_EQ(ReadFile("FILE.DAT"), "\"" + c.name + "\",\"1\",\"2\",\"3\",\"4\"\r\n") << c.locale;
    const std::string page = PrintFile();
    EXPECT_EQ(page.substr(0, 32 + c.name.size() + 2), std::string(32, ' ') + c.name + "\r\n")
        << c.locale;
    EXPECT_NE(page.find("\r\n      " + c.customer + "\r\n"), std::string::npos) << c.locale;
  }
}

}  // namespace
