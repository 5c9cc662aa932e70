#include "devices/printing/print_pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "devices/printing/pdf_glyphs.h"
#include "devices/printing/print_file.h"
#include "fakes.h"
#include "model/failure/failure.h"
#include "screens/report/proposal_printout.h"
#include "temp_directory.h"

namespace {

using Pages = std::vector<std::vector<std::string>>;

void TrimPage(std::vector<std::string>& page) {
  for (auto& line : page) line.erase(line.find_last_not_of(' ') + 1);
  while (!page.empty() && page.back().empty()) page.pop_back();
}

// The complete pages of the print file as the PDF should show them: lines split at line
// ends, characters in their PDF glyphs, a page longer than the 66-line form continued on the
// next sheet, trailing blanks and empty lines dropped.
Pages PrintedPages(const std::string& bytes) {
  Pages pages(1, std::vector<std::string>(1));
  for (char c : bytes) {
    if (c == '\f') {
      pages.emplace_back(1);
    } else if (c == '\n') {
      pages.back().emplace_back();
    } else if (const auto glyph = PdfGlyph(static_cast<std::uint8_t>(c))) {
      pages.back().back() += static_cast<char>(*glyph);
    }
  }
  pages.pop_back();  // after the last form feed
  Pages sheets;
  for (auto& page : pages) {
    TrimPage(page);
    for (std::size_t first = 0; first < page.size() || first == 0; first += 66) {
      const auto begin = page.begin() + static_cast<std::ptrdiff_t>(first);
      sheets.emplace_back(begin, first + 66 < page.size() ? begin + 66 : page.end());
      TrimPage(sheets.back());
    }
  }
  return sheets;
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
// 66 lines of the form spread over the height between the margins.
constexpr double kMargin = 18;
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kPitch = (kPageHeight - 2 * kMargin - 12.66) / 65;

// Reads the PDF back word by word with its positions, checks that every word stands at least
// the margin inside the paper, and puts each word at its printer line and column.
Pages PdfPages(const std::filesystem::path& pdf) {
  const std::string command = "pdftotext -bbox -enc Latin1 '" + pdf.string() + "' -";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string html;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    html.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0);
  Pages pages;
  std::istringstream lines(html);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<page ") != std::string::npos) pages.emplace_back();
    const std::size_t open = line.find("<word ");
    if (open == std::string::npos) continue;
    const std::size_t close = line.find('>', open);
    const std::string tag = line.substr(open, close - open);
    const std::string word = Unescape(line.substr(close + 1, line.find("</word>") - close - 1));
    EXPECT_GE(Attribute(tag, "xMin"), kMargin) << word;
    EXPECT_LE(Attribute(tag, "xMax"), kPageWidth - kMargin) << word;
    EXPECT_GE(Attribute(tag, "yMin"), kMargin) << word;
    EXPECT_LE(Attribute(tag, "yMax"), kPageHeight - kMargin) << word;
    const auto row = static_cast<std::size_t>((Attribute(tag, "yMin") - kMargin) / kPitch);
    const auto column = static_cast<std::size_t>((Attribute(tag, "xMin") - kMargin) / 7.2 + 0.5);
    auto& page = pages.back();
    if (page.size() <= row) page.resize(row + 1);
    if (page[row].size() < column + word.size()) page[row].resize(column + word.size(), ' ');
    page[row].replace(column, word.size(), word);
  }
  for (auto& page : pages) TrimPage(page);
  return pages;
}

struct PdfPrintTest : ::testing::Test {
  TempDirectory dir;
  std::string text = (dir.Path() / "LPT1.TXT").string();
  std::string pdf = (dir.Path() / "LPT1.PDF").string();
  PrintFilePort port{text, PdfCopy(pdf)};
  ScriptedKeyboard keyboard;
  FakeClock clock;
  MemoryDirectory directory;
  Console console{keyboard, clock, port, directory};
  Workbench wb{console};
};

TEST_F(PdfPrintTest, EachPrintedPageBecomesAPdfPageWithTheSameLines) {
  wb.Letterhead = {"Northwind Estimating", "1200 Quarry Lane", "", "Millbrook, OR", "555-0142"};
  wb.report.CustomerName = "Ann Customer";
  wb.report.ProjectDescription = "Inventory system, caf\x82 edition";
  PrintProposal(wb);
  EXPECT_TRUE(dir.Exists("LPT1.PDF"));
  ASSERT_EQ(PdfPages(pdf).size(), 1u);

  wb.report.CustomerName = "Bob Second";
  PrintProposal(wb);
  const std::string printed = dir.Read("LPT1.TXT");
  const Pages expected = PrintedPages(printed);
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(PdfPages(pdf), expected);
  EXPECT_EQ(expected[0][11], "      Ann Customer");
  EXPECT_EQ(expected[0][24], "      Inventory system, caf\xE9 edition");
}

TEST_F(PdfPrintTest, LongPageGoesOnAtTheTopOfTheNextSheetInsideTheMargins) {
  wb.Letterhead = {std::string(2000, 'A'), std::string(2000, 'B'), std::string(2000, 'C'),
                   std::string(2000, 'D'), std::string(2000, 'E')};
  wb.report.CustomerName = "Ann Customer";
  PrintProposal(wb);
  const Pages expected = PrintedPages(dir.Read("LPT1.TXT"));
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(expected[0][0], std::string(80, 'A'));
  EXPECT_EQ(PdfPages(pdf), expected);
}

TEST_F(PdfPrintTest, IncompletePageIsNotTypeset) {
  port.Send("line one\r\n");
  port.Send("\f");
  EXPECT_FALSE(dir.Exists("LPT1.PDF"));  // waits for the form feed's line end
  port.Send("\r\n");
  EXPECT_TRUE(dir.Exists("LPT1.PDF"));
  EXPECT_EQ(dir.Read("LPT1.TXT"), "line one\r\n\f\r\n");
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

TEST_F(PdfPrintTest, RemovedPrintFileIsCreatedAnewWithItsCopy) {
  port.Send("first\r\n\f\r\n");
  std::filesystem::remove(dir.Path() / "LPT1.TXT");
  std::filesystem::remove(dir.Path() / "LPT1.PDF");
  port.Send("second\r\n\f\r\n");
  EXPECT_EQ(dir.Read("LPT1.TXT"), "second\r\n\f\r\n");
  EXPECT_EQ(PdfPages(pdf), (Pages{{"second"}}));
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

// Pages written under different locales share the print file; each is read in its own encoding.
TEST_F(PdfPrintTest, EachPageIsReadInTheEncodingItWasWrittenIn) {
  port.Send("caf\xc3\xa9 \xe2\x94\x80\r\n\f\r\n");  // UTF-8
  port.Send("caf\x82 \xc4\r\n\f\r\n");              // code page 437
  // As the PDF's Latin-1 text shows them; the second page starts with the first one's line end.
  EXPECT_EQ(PdfPages(pdf), (Pages{{"caf\xe9 -"}, {"", "caf\xe9 -"}}));
}

TEST(PdfGlyph, TypedCharactersShowAsThemselvesOthersAsStandIns) {
  for (int code = 32; code < 127; ++code) EXPECT_EQ(PdfGlyph(code), code) << code;
  const struct {
    int code;
    int glyph;
  } cases[] = {
      {0x82, 0xE9}, {0x81, 0xFC}, {0xA4, 0xF1}, {0x9C, 0xA3}, {0xE1, 0xDF}, {0xF8, 0xB0},
      {0xAB, 0xBD}, {0x9F, 0x83}, {0xFF, 0xA0}, {0xC4, '-'},  {0xB3, '|'},  {0xDA, '+'},
      {0xCD, '-'},  {0xDB, '#'},  {0xB1, '#'},  {0xE3, 'p'},  {0xF2, '>'},  {0x7F, '^'},
  };
  for (const auto& c : cases) EXPECT_EQ(PdfGlyph(c.code), c.glyph) << c.code;
  for (int code : {0, 7, 8, 9, 10, 12, 13, 27, 31}) EXPECT_EQ(PdfGlyph(code), std::nullopt);
}

}  // namespace
