// SPDX-License-Identifier: MIT
#include "model/output/printer.h"

#include <gtest/gtest.h>

#include <functional>

#include "fakes.h"
#include "model/failure/failure.h"
#include "model/output/encoded_printer.h"

namespace {

struct PrinterCase {
  const char* what;
  std::function<void(PrinterLine&)> send;
  std::string bytes;
  int column;
};

// Each case sends to a new PrinterLine over an in-memory port and checks both the bytes sent and
// the column the line reports.
void ExpectPrinted(const std::vector<PrinterCase>& cases) {
  for (const PrinterCase& c : cases) {
    MemoryPrinter port;
    PrinterLine printer(port);
    c.send(printer);
    EXPECT_EQ(port.bytes, c.bytes) << c.what;
    EXPECT_EQ(printer.Column(), c.column) << c.what;
  }
}

const std::string k79(79, 'x');
const std::string k80(80, 'x');

// Columns start at 1 and the 80th printable character ends the line with CR LF at once; in the
// backspace case 79 characters reach column 80, the backspace returns to 79, "y" brings it back to
// 80 and "z" as the 80th ends the line.
TEST(PrinterLine, ByteStreamAndColumn) {
  ExpectPrinted({
      {"text", [](PrinterLine& p) { WriteRaw(p, "AB"); }, "AB", 3},
      {"new line is CR LF",
       [](PrinterLine& p) {
         WriteRaw(p, "AB");
         p.NewLine();
       },
       "AB\r\n", 1},
      {"79 characters stay on the line", [](PrinterLine& p) { WriteRaw(p, k79); }, k79, 80},
      {"the 80th character ends the line", [](PrinterLine& p) { WriteRaw(p, k80); }, k80 + "\r\n",
       1},
      {"a new line after the 80th gives an empty line",
       [](PrinterLine& p) {
         WriteRaw(p, k80);
         p.NewLine();
       },
       k80 + "\r\n\r\n", 1},
      {"81 characters", [](PrinterLine& p) { WriteRaw(p, k80 + "y"); }, k80 + "\r\ny", 2},
      {"carriage return in the data gets a line feed", [](PrinterLine& p) { WriteRaw(p, "ab\rc"); },
       "ab\r\nc", 2},
      {"line feed alone keeps the column", [](PrinterLine& p) { WriteRaw(p, "ab\n"); }, "ab\n", 3},
      {"form feed is sent unchanged", [](PrinterLine& p) { WriteRaw(p, "ab\f"); }, "ab\f", 3},
      {"other control codes do not advance",
       [](PrinterLine& p) { WriteRaw(p, std::string("a\0\t\x1b\x1f", 5)); },
       std::string("a\0\t\x1b\x1f", 5), 2},
      {"backspace moves back one", [](PrinterLine& p) { WriteRaw(p, "abc\b"); }, "abc\b", 3},
      {"backspace in column 1 stays", [](PrinterLine& p) { WriteRaw(p, "\b"); }, "\b", 1},
      {"backspace gives room on a full line",
       [](PrinterLine& p) { WriteRaw(p, k79 + "\b" + "yz"); }, k79 + "\byz\r\n", 1},
      {"codes 127 to 255 are printable", [](PrinterLine& p) { WriteRaw(p, "\x7f\xc4\xff"); },
       "\x7f\xc4\xff", 4},
  });
}

// TabTo 55 from column 2 writes 55 - 2 = 53 spaces; TabTo 87 wraps to 87 - 80 = 7; a TabTo at or
// behind the column writes nothing or starts a new line, as the cases show.
TEST(PrinterOutput, LineCheckTabsAndNumbersAgainstThePrinterColumn) {
  ExpectPrinted({
      {"an item that would pass column 80 starts a new line",
       [](PrinterLine& p) {
         PrinterOutput(p, {std::string(75, '-'), "abcdef"});
       },
       std::string(75, '-') + "\r\nabcdef", 7},
      {"an item that ends in column 80 ends the line",
       [](PrinterLine& p) {
         // 75 dashes plus "abcde" make 80 characters, which end the line themselves, so kNewLine
         // adds a second, empty line.
         PrinterOutput(p, {std::string(75, '-'), "abcde"}, LineEnd::kNewLine);
       },
       std::string(80, '-').replace(75, 5, "abcde") + "\r\n\r\n", 1},
      {"free-form numbers",
       [](PrinterLine& p) {
         // Free-form numbers carry a sign position and a trailing space, giving " 8.1 " and " 25 "
         // after "Rate".
         PrinterOutput(p, {"Rate", 8.1f, 25}, LineEnd::kNewLine);
       },
       "Rate 8.1  25 \r\n", 1},
      {"TabTo 7 from column 1",
       [](PrinterLine& p) {
         PrinterOutput(p, {TabTo{7}, "x"});
       },
       "      x", 8},
      {"TabTo 7 in column 7 writes nothing",
       [](PrinterLine& p) {
         PrinterOutput(p, {"123456", TabTo{7}, "x"});
       },
       "123456x", 8},
      {"TabTo 7 past it starts a new line",
       [](PrinterLine& p) {
         PrinterOutput(p, {"123456789", TabTo{7}, "x"});
       },
       "123456789\r\n      x", 8},
      {"TabTo 55",
       [](PrinterLine& p) {
         PrinterOutput(p, {"a", TabTo{55}, "b"});
       },
       "a" + std::string(53, ' ') + "b", 56},
      {"TabTo 0 and 1 in column 1 write nothing",
       [](PrinterLine& p) {
         PrinterOutput(p, {TabTo{0}, TabTo{1}, "x"});
       },
       "x", 2},
      {"TabTo 87 wraps to column 7",
       [](PrinterLine& p) {
         PrinterOutput(p, {TabTo{87}, "x"});
       },
       "      x", 8},
      {"page break",
       [](PrinterLine& p) {
         PrinterOutput(p, {"end", "\f"});
       },
       "end\f", 4},
  });
}

TEST(PrinterOutput, FailureInterruptsTheStatementAndKeepsWhatWasSent) {
  MemoryPrinter port;
  PrinterLine printer(port);
  // The port accepts five bytes and then fails with the out-of-paper code.
  port.failAfter = 5;
  port.failureCode = error::kOutOfPaper;
  try {
    PrinterOutput(printer, {"abc", "defgh"}, LineEnd::kNewLine);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, error::kOutOfPaper);
  }
  // The failure leaves "abcde" sent: all of "abc" and the first two of "defgh", with no line end.
  EXPECT_EQ(port.bytes, "abcde");
}

// The line keeps counting characters; each reaches the print file in the locale's encoding.
TEST(EncodedPrinterPort, SendsUtf8InAUtf8LocaleAndCodePage437Otherwise) {
  const std::string umlauts(80, '\x81');  // 80 of code page 437's u with diaeresis
  std::string utf8Umlauts;
  // Built one character at a time: 80 umlauts encoded as UTF-8 for the expected output.
  for (int i = 0; i < 80; ++i) utf8Umlauts += "ü";
  const struct {
    TextEncoding encoding;
    std::string bytes;
  } cases[] = {
      {TextEncoding::kUtf8, utf8Umlauts + "\r\n┌─┐\r\n\f"},
      {TextEncoding::kCp437, umlauts + "\r\n\xda\xc4\xbf\r\n\f"},
  };
  for (const auto& c : cases) {
    MemoryPrinter sink;
    EncodedPrinterPort port(sink, c.encoding);
    PrinterLine printer(port);
    // The 80 umlauts fill the line, so CR LF follows them in both encodings even though UTF-8
    // sends two bytes for each; the line counts characters, not bytes.
    WriteRaw(printer, umlauts + "\xda\xc4\xbf");
    printer.NewLine();
    WriteRaw(printer, "\f");
    EXPECT_EQ(sink.bytes, c.bytes);
    EXPECT_EQ(printer.Column(), 1);
    // Closing the encoding port closes the sink beneath it.
    port.Close();
    EXPECT_TRUE(sink.closed);
  }
}

}  // namespace
