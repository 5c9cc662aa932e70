// SPDX-License-Identifier: MIT
#include "devices/printing/print_pdf.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "devices/printing/print_file.h"
#include "fakes.h"
#include "model/failure/failure.h"
#include "model/output/encoded_printer.h"
#include "screens/report/proposal_printout.h"
#include "temp_directory.h"
#include "text/cp437.h"

namespace {

using Line = std::u32string;
using Pages = std::vector<std::vector<Line>>;

void TrimPage(std::vector<Line>& page) {
  for (auto& line : page) line.erase(line.find_last_not_of(U' ') + 1);
  while (!page.empty() && page.back().empty()) page.pop_back();
}

// The sheets the PDF should show for the last complete page of printed code page 437 text:
// lines split at line ends, each character as the screen shows it, a page longer than the
// 66-line form continued on the next sheet, trailing blanks and empty lines dropped.
Pages ExpectedSheets(const std::string& cp437Text) {
  std::vector<Line> page(1);
  const std::size_t end = cp437Text.rfind('\f');
  const std::size_t before = end == 0 ? std::string::npos : cp437Text.rfind('\f', end - 1);
  const std::size_t start = before == std::string::npos ? 0 : before + 3;  // after "\f\r\n"
  for (const char c : cp437Text.substr(start, end - start)) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == '\n') {
      page.emplace_back();
    } else if (code >= 32) {
      // A no-break space is a blank glyph, which text readers give as a space.
      page.back() += kCp437Unicode[code] == U'\u00A0' ? U' ' : kCp437Unicode[code];
    }
  }
  TrimPage(page);
  Pages sheets;
  for (std::size_t first = 0; first < page.size() || first == 0; first += 66) {
    const auto begin = page.begin() + static_cast<std::ptrdiff_t>(first);
    sheets.emplace_back(begin, first + 66 < page.size() ? begin + 66 : page.end());
    TrimPage(sheets.back());
  }
  return sheets;
}

Line FromUtf8(const std::string& text) {
  Line line;
  for (std::string_view rest = text; !rest.empty();) {
    const Utf8Start start = FirstUtf8Character(rest);
    line += start.kind == Utf8Start::Kind::kCharacter ? start.codePoint : U'\uFFFD';
    rest.remove_prefix(std::max<std::size_t>(start.length, 1));
  }
  return line;
}

std::string Unescape(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities)
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, std::string(entity).size(), plain);
  return text;
}

double Attribute(const std::string& tag, const std::string& name) {
  const std::size_t at = tag.find(name + "=\"");
  return std::stod(tag.substr(at + name.size() + 2));
}

// The PDF's geometry: a quarter-inch margin on US Letter, 7.2 points a column, and the
// 66 lines of the form spread over the height between the margins, less the font's height.
constexpr double kMargin = 18;
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kFontHeight = (1028 + 374) / 1000.0 * 12;  // DejaVu Sans Mono's box at 12 pt
constexpr double kPitch = (kPageHeight - 2 * kMargin - kFontHeight) / 65;

std::string ReadAll(std::FILE* stream) {
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
    text.append(buffer, got);
  return text;
}

// Reads the PDF's text back word by word with its positions, checks that every word stands at
// least the margin inside the paper and that the reader finds nothing amiss, and puts each word
// at its printer line and column.
Pages PdfPages(const std::filesystem::path& pdf) {
  const std::string complaints = pdf.string() + ".stderr";
  const std::string command =
      "pdftotext -bbox -enc UTF-8 '" + pdf.string() + "' - 2>'" + complaints + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  const std::string html = ReadAll(pipe);
  EXPECT_EQ(pclose(pipe), 0);
  std::ifstream complained(complaints);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(complained), {}), "");
  Pages pages;
  std::istringstream lines(html);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<page ") != std::string::npos) pages.emplace_back();
    const std::size_t open = line.find("<word ");
    if (open == std::string::npos) continue;
    const std::size_t close = line.find('>', open);
    const std::string tag = line.substr(open, close - open);
    const Line word = FromUtf8(Unescape(line.substr(close + 1, line.find("</word>") - close - 1)));
    EXPECT_GE(Attribute(tag, "xMin"), kMargin) << tag;
    EXPECT_LE(Attribute(tag, "xMax"), kPageWidth - kMargin) << tag;
    EXPECT_GE(Attribute(tag, "yMin"), kMargin) << tag;
    EXPECT_LE(Attribute(tag, "yMax"), kPageHeight - kMargin) << tag;
    const auto row = static_cast<std::size_t>((Attribute(tag, "yMin") - kMargin) / kPitch);
    const auto column = static_cast<std::size_t>((Attribute(tag, "xMin") - kMargin) / 7.2 + 0.5);
    auto& page = pages.back();
    if (page.size() <= row) page.resize(row + 1);
    if (page[row].size() < column + word.size()) page[row].resize(column + word.size(), U' ');
    page[row].replace(column, word.size(), word);
  }
  for (auto& page : pages) TrimPage(page);
  return pages;
}

// A workbench whose printer is the print file with its PDF copy, in a charset.
struct PrintingBench {
  PrintingBench(const TempDirectory& dir, TextEncoding charset)
      : encoding(charset),
        port((dir.Path() / "LPT1.TXT").string(),
             PdfCopy((dir.Path() / "LPT1.PDF").string(), charset)) {}

  TextEncoding encoding;
  PrintFilePort port;
  EncodedPrinterPort printer{port, encoding};
  ScriptedKeyboard keyboard;
  FakeClock clock;
  MemoryDirectory directory;
  Console console{keyboard, clock, printer, directory};
  Workbench wb{console};
};

struct PdfPrintTest : ::testing::Test {
  TempDirectory dir;
  std::filesystem::path pdf = dir.Path() / "LPT1.PDF";
  PrintingBench bench{dir, TextEncoding::kUtf8};
  PrintFilePort& port = bench.port;
  Workbench& wb = bench.wb;

  // The print file as code page 437 text.
  std::string Printed() const { return DecodeText(dir.Read("LPT1.TXT"), bench.encoding); }
};

TEST_F(PdfPrintTest, PdfIsTheLatestPrintoutWithItsLinesInPlace) {
  wb.Letterhead = {"Northwind Estimating", "1200 Quarry Lane", "", "Millbrook, OR", "555-0142"};
  wb.report.CustomerName = "Ann Customer";
  PrintProposal(wb);
  ASSERT_EQ(PdfPages(pdf), ExpectedSheets(Printed()));

  wb.report.CustomerName = "Bob Second";
  wb.report.ProjectDescription = "Inventory system, caf\x82 edition";
  PrintProposal(wb);
  const Pages expected = ExpectedSheets(Printed());
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(PdfPages(pdf), expected);
  EXPECT_EQ(expected[0][11], U"      Bob Second");
  EXPECT_EQ(expected[0][24], U"      Inventory system, café edition");
}

// Whether a sheet has a line that holds the text.
bool Shows(const std::vector<Line>& sheet, const Line& text) {
  return std::any_of(sheet.begin(), sheet.end(),
                     [&](const Line& line) { return line.find(text) != Line::npos; });
}

// A form feed in a letterhead item ends a page within the printout: the PDF shows the whole
// printout, on the sheets its form feeds make, and the next printout on its own again.
TEST_F(PdfPrintTest, FormFeedInALetterheadItemGivesTheWholePrintoutOnMoreSheets) {
  const struct {
    LetterheadLines letterhead;
    std::size_t sheets;  // the firm's name stands at the top and under the signature
    Line firstSheetEnd;
  } cases[] = {
      {{"Northwind\fEstimating", "1200 Quarry Lane", "", "Millbrook, OR", "555-0142"},
       3,
       U"Northwind"},
      {{"Northwind Estimating", "1200 Quarry Lane\f", "", "Millbrook, OR", "555-0142"},
       2,
       U"1200 Quarry Lane"},
  };
  for (const auto& c : cases) {
    wb.Letterhead = c.letterhead;
    wb.report.CustomerName = "Ann Customer";
    PrintProposal(wb);
    const Pages sheets = PdfPages(pdf);
    ASSERT_EQ(sheets.size(), c.sheets) << c.letterhead[0];
    EXPECT_TRUE(Shows(sheets[0], c.firstSheetEnd)) << c.letterhead[0];
    EXPECT_FALSE(Shows(sheets[0], U"Ann Customer")) << c.letterhead[0];
    EXPECT_TRUE(Shows(sheets[1], U"Ann Customer")) << c.letterhead[0];
    EXPECT_TRUE(Shows(sheets[1], U"Sincerely")) << c.letterhead[0];

    wb.Letterhead = {"Northwind Estimating", "1200 Quarry Lane", "", "Millbrook, OR", "555-0142"};
    PrintProposal(wb);
    EXPECT_EQ(PdfPages(pdf), ExpectedSheets(Printed())) << c.letterhead[0];
  }
}

TEST_F(PdfPrintTest, LongPageGoesOnAtTheTopOfTheNextSheetInsideTheMargins) {
  wb.Letterhead = {std::string(2000, 'A'), std::string(2000, 'B'), std::string(2000, '\xdb'),
                   std::string(2000, 'D'), std::string(2000, 'E')};
  wb.report.CustomerName = "Ann Customer";
  PrintProposal(wb);
  const Pages expected = ExpectedSheets(Printed());
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(expected[0][0], Line(80, U'A'));
  EXPECT_EQ(PdfPages(pdf), expected);
}

// Every character of code page 437 above 127 in the letterhead comes back from the PDF as the
// print file holds it, whether that is UTF-8 or code page 437.
TEST(PdfGlyphs, EveryCharacterOfTheCodePageComesBackAsItself) {
  for (const TextEncoding encoding : {TextEncoding::kUtf8, TextEncoding::kCp437}) {
    TempDirectory dir;
    PrintingBench bench(dir, encoding);
    for (int line = 0; line < 4; ++line)
      for (int code = 128 + line * 32; code < 160 + line * 32; ++code)
        bench.wb.Letterhead[static_cast<std::size_t>(line)] += static_cast<char>(code);
    bench.wb.Letterhead[4] = "\x7f";  // the house
    PrintProposal(bench.wb);
    const Pages expected = ExpectedSheets(DecodeText(dir.Read("LPT1.TXT"), encoding));
    EXPECT_EQ(expected[0][0].size(), 23 + 32u);  // centred
    EXPECT_EQ(PdfPages(dir.Path() / "LPT1.PDF"), expected);
    // The font is embedded with the glyphs the page uses, not whole.
    EXPECT_LT(std::filesystem::file_size(dir.Path() / "LPT1.PDF"), 64u * 1024);
  }
}

TEST_F(PdfPrintTest, IncompletePageIsNotTypeset) {
  port.Send("line one\r\n");
  port.Send("\f");
  EXPECT_FALSE(dir.Exists("LPT1.PDF"));  // waits for the form feed's line end
  port.Send("\r\n");
  EXPECT_EQ(PdfPages(pdf), (Pages{{U"line one"}}));
  port.Send("unfinished");
  port.Close();
  EXPECT_EQ(dir.Read("LPT1.TXT"), "line one\r\n\f\r\nunfinished");
  EXPECT_EQ(PdfPages(pdf), (Pages{{U"line one"}}));
}

// The names in the directory, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(PdfPrintTest, PlantedLinkIsNeverFollowed) {
  dir.Write("victim", "precious");
  std::filesystem::create_symlink(dir.Path() / "victim", dir.Path() / "LPT1.PDF.new");
  port.Send("page\r\n\f\r\n");
  EXPECT_EQ(dir.Read("victim"), "precious");
  EXPECT_EQ(dir.Read("LPT1.PDF").substr(0, 5), "%PDF-");
  EXPECT_EQ(Names(dir.Path()),
            (std::vector<std::string>{"LPT1.PDF", "LPT1.PDF.new", "LPT1.TXT", "victim"}));
}

// LPT1.PDF is a symbolic link, to a file with a second hard link: the link is replaced by the
// new copy, and the file it led to is left as it was.
TEST_F(PdfPrintTest, LinkAtThePdfIsReplacedEvenWhenItsFileHasSeveralLinks) {
  std::filesystem::create_directory(dir.Path() / "shared");
  dir.Write("shared/latest.pdf", "an earlier copy");
  std::filesystem::create_hard_link(dir.Path() / "shared" / "latest.pdf",
                                    dir.Path() / "shared" / "kept.pdf");
  std::filesystem::create_symlink("shared/latest.pdf", pdf);
  const auto failure = FailureOf([&] { port.Send("page\r\n\f\r\n"); });
  EXPECT_FALSE(failure) << failure->code;
  EXPECT_FALSE(std::filesystem::is_symlink(pdf));
  EXPECT_EQ(dir.Read("shared/latest.pdf"), "an earlier copy");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"LPT1.PDF", "LPT1.TXT", "shared"}));
  EXPECT_EQ(PdfPages(pdf), (Pages{{U"page"}}));
}

TEST_F(PdfPrintTest, FailedCopyKeepsThePageAndSaysItIsTheCopy) {
  std::filesystem::create_directories(dir.Path() / "LPT1.PDF" / "in the way");
  const auto failure = FailureOf([&] { port.Send("page\r\n\f\r\n"); });
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->printCopy);
  EXPECT_EQ(failure->code, error::kPathFileAccessError);  // LPT1.PDF is a directory
  EXPECT_EQ(dir.Read("LPT1.TXT"), "page\r\n\f\r\n");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"LPT1.PDF", "LPT1.TXT"}));
}

TEST_F(PdfPrintTest, MissingFontIsNamedAndThePageStaysPrinted) {
  for (const char* font : {"gone.ttf", "LPT1.TXT"}) {  // missing, or no font at all
    PrintFilePort noFont((dir.Path() / "LPT1.TXT").string(),
                         PdfCopy(pdf.string(), TextEncoding::kUtf8, (dir.Path() / font).string()));
    const auto failure = FailureOf([&] { noFont.Send("page\r\n\f\r\n"); });
    ASSERT_TRUE(failure) << font;
    EXPECT_TRUE(failure->printCopy) << font;
    EXPECT_EQ(failure->code, error::kFileNotFound) << font;
    EXPECT_EQ(failure->about, font);
  }
  EXPECT_EQ(dir.Read("LPT1.TXT"), "page\r\n\f\r\npage\r\n\f\r\n");
  EXPECT_FALSE(dir.Exists("LPT1.PDF"));
}

// A print file that has grown as a line printer's does costs a printout nothing: in a process
// whose address space could not hold the print file, the page and its copy are made.
TEST(PdfOfALargePrintFile, PrintoutNeverReadsWhatThePrintFileHeld) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
  TempDirectory dir;
  constexpr off_t kHeld = off_t{1} << 30;
  {
    std::ofstream text(dir.Path() / "LPT1.TXT", std::ios::binary);
    text << "an old page\r\n\f\r\n";
  }
  ASSERT_EQ(::truncate((dir.Path() / "LPT1.TXT").c_str(), kHeld), 0);  // sparse: quick
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::ifstream status("/proc/self/statm");
    std::size_t pages = 0;
    status >> pages;
    const rlimit limit{pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (kHeld / 4),
                       RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    try {
      PrintingBench bench(dir, TextEncoding::kUtf8);
      bench.wb.report.CustomerName = "Ann Customer";
      PrintProposal(bench.wb);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream text(dir.Path() / "LPT1.TXT", std::ios::binary);
  text.seekg(kHeld);
  const std::string page(std::istreambuf_iterator<char>(text), {});
  EXPECT_NE(page.find("      Ann Customer\r\n"), std::string::npos);
  const Pages sheets = PdfPages(dir.Path() / "LPT1.PDF");
  EXPECT_EQ(sheets, ExpectedSheets(page));
}

}  // namespace
