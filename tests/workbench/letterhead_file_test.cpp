/*
 * Tests reading and writing FILE.DAT against real files in a fresh temporary directory, with
 * failures checked by their code through FailureCodeOf. ReadFileItems turns raw bytes into items
 * by the read rules; ReadLetterheadFile reads five of them from a directory into the caller's
 * lines; LetterheadWrittenForm gives the bytes a write produces; WriteLetterheadFile replaces the
 * file. Most write tests read the file back and expect the same lines. Beyond the parsing rules,
 * the tests cover locale-chosen encodings, a failed write leaving the old file and no stray files,
 * kept permissions, symbolic links, FIFOs and devices, and reads that must end in bounded time on
 * endless or huge input.
 */
#include "letterhead/letterhead_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "failure.h"
#include "fakes.h"
#include "temp_directory.h"

namespace {

using Items = std::vector<std::string>;
using Names_ = std::vector<std::string>;
namespace fs = std::filesystem;

// The names in a directory, sorted.
Names_ Names(const fs::path& folder) {
  // Directory order is unspecified, so the names are sorted before comparing; a leftover temporary
  // file shows up as an extra name.
  Names_ names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The cases trace the read rules: a quoted item keeps everything up to its closing quote, an
// unquoted one loses leading blanks and trailing spaces, code 0 is skipped, code 26 ends the
// input, and a trailing comma at the end starts no item.
TEST(ReadFileItems, FollowsTheReadForm) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string contents;
    Items items;
  } cases[] = {
      {"written form keeps commas, leading and trailing spaces and empty lines",
       "\"Acme, Inc.\",\"  12 Main St \",\"\",\"Springfield, IL 62701\",\"(217) 555-0100\"\r\n",
       {"Acme, Inc.", "  12 Main St ", "", "Springfield, IL 62701", "(217) 555-0100"}},
      {"hand-made lines lose leading blanks and trailing spaces",
       "Acme Inc   \r\n  12 Main St\r\n\tSuite 4 \r\nSpringfield IL\r\n(217) 555-0100",
       {"Acme Inc", "12 Main St", "Suite 4", "Springfield IL", "(217) 555-0100"}},
      {"an unquoted comma separates items on one line",
       "Acme\r\nSpringfield, IL\r\n1,2\r\n",
       {"Acme", "Springfield", "IL", "1", "2"}},
      {"empty unquoted items between commas and at a line end", ",,,,\r\n", {"", "", "", "", ""}},
      {"a quoted item runs over commas and line ends",
       "\"a,\r\nb\",c,d,e,f",
       {"a,\r\nb", "c", "d", "e", "f"}},
      {"after a closing quote spaces are skipped and other text starts the next item",
       "\"a\"  x,\"b\"\r\n\"c\"\"d\"",
       {"a", "x", "b", "c", "d"}},
      {"in a file that holds a carriage return, line feeds inside an unquoted item are dropped",
       "ab\ncd,e\n\nf,g,h,i\r\n",
       {"abcd", "ef", "g", "h", "i"}},
      {"an unterminated quote ends at the end of the file",
       "a,b,c,d,\"e,f",
       {"a", "b", "c", "d", "e,f"}},
      {"code 0 is ignored wherever it stands",
       "\0\"a\0b\",c\0d,\0e,f,g\0"s,
       {"ab", "cd", "e", "f", "g"}},
      {"code 26 ends the file", "\"a\",\"b\",\"c\"\x1a,\"d\",\"e\"\r\n", {"a", "b", "c"}},
      {"a trailing comma then the end: the fifth item never begins",
       "a,b,c,d,",
       {"a", "b", "c", "d"}},
      {"blanks alone do not begin an item", "a\r\nb,c,d,  \t\n", {"a", "b", "c", "d"}},
      {"nothing at all", "", {}},
  };
  // Every case asks for five items.
  for (const auto& c : cases) EXPECT_EQ(ReadFileItems(c.contents, 5), c.items) << c.name;
}

// A file with no carriage return at all reads as if each line feed were CR LF; contrast the case
// above, where a file holding a CR drops lone line feeds inside unquoted items.
TEST(ReadFileItems, LineFeedsAloneReadAsTheirCarriageReturnLineFeedForm) {
  const std::string files[] = {
      "\"Acme, Inc.\",\"12 Main St\",\"\",\"Springfield, IL\",\"555-0100\"\n",
      "Acme Inc  \n  12 Main St\n\tSuite 4 \nSpringfield IL\n555-0100\n",
      "Acme\nSpringfield, IL\n\n1,2\n",
      "\"a,\nb\",c\n\"d\"\ne\nf",
      "no line end at all,b,c,d,e",
  };
  for (const std::string& lf : files) {
    std::string crlf;
    // Builds the CR LF form by turning each line feed into CR LF.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadFileItems(lf, 5), ReadFileItems(crlf, 5)) << lf;
    // Also pins the count at five, so two equally empty reads cannot pass.
    EXPECT_EQ(ReadFileItems(lf, 5).size(), 5u) << lf;
  }
  EXPECT_EQ(ReadFileItems("Acme\nMain St\nSuite 4\nSpringfield\n555\n", 5),
            (Items{"Acme", "Main St", "Suite 4", "Springfield", "555"}));
}

TEST(ReadFileItems, StopsAfterTheItemsAsked) {
  // Items six and seven are left unread.
  EXPECT_EQ(ReadFileItems("a,b,c,d,e,f,g", 5), (Items{"a", "b", "c", "d", "e"}));
}

TEST(ReadLetterheadFile, ReadsFiveItemsIntoTheLines) {
  TempDirectory dir;
  dir.Write("FILE.DAT",
            "\"Acme, Inc.\",\"12 Main St\",\"Suite 4\",\"Springfield, IL\",\"555\"\r\n");
  LetterheadLines lines;
  ReadLetterheadFile(dir.Path(), lines);
  EXPECT_EQ(lines,
            (LetterheadLines{"Acme, Inc.", "12 Main St", "Suite 4", "Springfield, IL", "555"}));
}

TEST(ReadLetterheadFile, ShippedSampleIsFiveLinesInTheWrittenForm) {
  // The sample in the source tree must already be in the written form, so reading it and writing
  // the lines back gives the same bytes.
  const std::filesystem::path data = std::filesystem::path(KIT_SOURCE_DIR) / "data";
  LetterheadLines lines;
  ReadLetterheadFile(data, lines);
  // All five sample lines must hold text.
  for (const std::string& line : lines) EXPECT_FALSE(line.empty());
  std::ifstream in(data / "FILE.DAT", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, LetterheadWrittenForm(lines));
}

// 53 comes before anything is read, so the caller's lines stay as they were.
TEST(ReadLetterheadFile, MissingFileFailsWith53AndKeepsTheLines) {
  TempDirectory dir;
  LetterheadLines lines{"1", "2", "3", "4", "5"};
  EXPECT_EQ(FailureCodeOf([&] { ReadLetterheadFile(dir.Path(), lines); }), 53);
  EXPECT_EQ(lines, (LetterheadLines{"1", "2", "3", "4", "5"}));
}

// The two items read replace the first two lines and the rest keep their old values before 62 is
// raised, so lines are filled in place item by item.
TEST(ReadLetterheadFile, ShortFileFailsWith62AfterReplacingTheLinesRead) {
  TempDirectory dir;
  dir.Write("FILE.DAT", "\"new 1\",\"new 2\"\r\n");
  LetterheadLines lines{"1", "2", "3", "4", "5"};
  EXPECT_EQ(FailureCodeOf([&] { ReadLetterheadFile(dir.Path(), lines); }), 62);
  EXPECT_EQ(lines, (LetterheadLines{"new 1", "new 2", "3", "4", "5"}));
}

TEST(LetterheadWrittenForm, IsQuotedItemsJoinedByCommasEndedByCrLf) {
  // 22 bytes: ten quotes, four commas, CR LF and six content characters (x, y,z, u, v); all-empty
  // lines give 10 + 4 + 2 = 16.
  const std::string bytes = LetterheadWrittenForm({"x", "y,z", "", "u", "v"});
  EXPECT_EQ(bytes, "\"x\",\"y,z\",\"\",\"u\",\"v\"\r\n");
  EXPECT_EQ(bytes.size(), 22u);
  EXPECT_EQ(LetterheadWrittenForm({"", "", "", "", ""}).size(), 16u);
}

TEST(WriteLetterheadFile, WhatIsWrittenReadsBackAsTheSameLines) {
  TempDirectory dir;
  dir.Write("FILE.DAT", "old\r\n");
  const LetterheadLines written{"  Leading spaces", "trailing spaces   ", "", "Millbrook, OR 97000",
                                std::string(255, 'w')};
  WriteLetterheadFile(dir.Path(), written);
  EXPECT_EQ(dir.Read("FILE.DAT"), LetterheadWrittenForm(written));
  EXPECT_EQ(Names(dir.Path()), (Names_{"FILE.DAT"}));
  LetterheadLines read;
  ReadLetterheadFile(dir.Path(), read);
  EXPECT_EQ(read, written);
}

// The written form cannot hold a double quote inside an item, so it is stored as an apostrophe;
// read back, the lines still number five.
TEST(WriteLetterheadFile, DoubleQuoteIsStoredAsApostropheSoFiveItemsComeBack) {
  TempDirectory dir;
  WriteLetterheadFile(dir.Path(), {"The \"Best\" Firm", "2", "\"", "4", "5"});
  LetterheadLines read;
  ReadLetterheadFile(dir.Path(), read);
  EXPECT_EQ(read, (LetterheadLines{"The 'Best' Firm", "2", "'", "4", "5"}));
}

// Owner read and write only (0600): the new file must carry the old file's mode.
TEST(WriteLetterheadFile, KeepsThePermissionsOfTheOldFile) {
  TempDirectory dir;
  dir.Write("FILE.DAT", "old\r\n");
  std::filesystem::permissions(dir.Path() / "FILE.DAT", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
  WriteLetterheadFile(dir.Path(), {"1", "2", "3", "4", "5"});
  EXPECT_EQ(std::filesystem::status(dir.Path() / "FILE.DAT").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Limits the size of files this process may write, so a write runs out of room part-way.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered, so the destructor can raise it again; SIGXFSZ is ignored so a
  // write past the limit fails with EFBIG instead of ending the process.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  // Restored in the destructor; nothing else reads it.
  void (*previousHandler_)(int);
};

TEST(WriteLetterheadFile, FailedWriteLeavesTheOldFileWhole) {
  TempDirectory dir;
  // The new form would be 26 bytes, well past the 10-byte limit, so the write fails part-way.
  const std::string old = "\"Old\",\"file\",\"stays\",\"as\",\"it was\"\r\n";
  dir.Write("FILE.DAT", old);
  int code = 0;
  {
    // Scoped so the limit is lifted before the file is read back and the directory listed.
    FileSizeLimit limit(10);
    code = FailureCodeOf([&] { WriteLetterheadFile(dir.Path(), {"1", "2", "3", "4", "long 5"}); });
  }
  EXPECT_EQ(code, error::kDiskFull);
  // The old bytes are intact and no extra file remains, so a failed write leaves neither a changed
  // FILE.DAT nor anything beside it.
  EXPECT_EQ(dir.Read("FILE.DAT"), old);
  EXPECT_EQ(Names(dir.Path()), (Names_{"FILE.DAT"}));
}

TEST(WriteLetterheadFile, MissingDirectoryFailsWithPathNotFound) {
  TempDirectory dir;
  EXPECT_EQ(FailureCodeOf([&] {
              // The target directory does not exist.
              WriteLetterheadFile(dir.Path() / "gone", {"", "", "", "", ""});
            }),
            error::kPathNotFound);
}

// Five items with letters of code page 437 and one it lacks, as stored under each rule.
const std::string kUtf8File = "\"Müller & Söhne\",\"Straße 1\",\"日本\",\"x\",\"y\"\r\n";
// The literal is split after \xe1 because a hex escape would otherwise take the following 'e' as
// another hex digit.
const std::string kCp437File =
    "\"M\x81ller & S\x94hne\",\"Stra\xe1"
    "e 1\",\"\",\"x\",\"y\"\r\n";

TEST(ReadLetterheadFile, ReadsValidUtf8InAUtf8LocaleAndAnyOtherFileAsCodePage437) {
  const struct {
    const char* what;
    std::string contents;
    TextEncoding locale;
    LetterheadLines lines;
  } cases[] = {
      {"UTF-8 file in a UTF-8 locale",
       kUtf8File,
       TextEncoding::kUtf8,
       {"M\x81ller & S\x94hne",
        "Stra\xe1"
        "e 1",
        "??", "x", "y"}},
      {"UTF-8 file with a byte order mark",
       "\xEF\xBB\xBF" + kUtf8File,
       TextEncoding::kUtf8,
       {"M\x81ller & S\x94hne",
        "Stra\xe1"
        "e 1",
        "??", "x", "y"}},
      {"code page 437 file in a UTF-8 locale",
       kCp437File,
       TextEncoding::kUtf8,
       {"M\x81ller & S\x94hne",
        "Stra\xe1"
        "e 1",
        "", "x", "y"}},
      {"UTF-8 file in another locale",
       kUtf8File,
       TextEncoding::kCp437,
       {"M\xc3\xbcller & S\xc3\xb6hne",
        "Stra\xc3\x9f"
        "e 1",
        "\xe6\x97\xa5\xe6\x9c\xac", "x", "y"}},
  };
  for (const auto& c : cases) {
    TempDirectory dir;
    dir.Write("FILE.DAT", c.contents);
    LetterheadLines lines;
    // The third argument gives the encoding; earlier tests leave it to the default.
    ReadLetterheadFile(dir.Path(), lines, c.locale);
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST(WriteLetterheadFile, WritesUtf8InAUtf8LocaleAndCodePage437Otherwise) {
  const LetterheadLines lines{"M\x81ller & S\x94hne",
                              "Stra\xe1"
                              "e 1",
                              "", "x", "y"};
  // Each pair is an encoding with the exact bytes it must write; kCp437File lives at namespace
  // scope, so its c_str stays valid through the loop.
  for (const auto& [locale, bytes] :
       {std::pair{TextEncoding::kUtf8, "\"Müller & Söhne\",\"Straße 1\",\"\",\"x\",\"y\"\r\n"},
        std::pair{TextEncoding::kCp437, kCp437File.c_str()}}) {
    TempDirectory dir;
    WriteLetterheadFile(dir.Path(), lines, locale);
    EXPECT_EQ(dir.Read("FILE.DAT"), bytes);
    LetterheadLines read;
    ReadLetterheadFile(dir.Path(), read, locale);
    // The lines also round trip under each encoding.
    EXPECT_EQ(read, lines);
  }
}

// work/FILE.DAT links to ../shared/current, which links to office/letterhead.dat; the write must
// replace the final file's contents, keep both links as links and leave no stray file in either
// directory.
TEST(WriteLetterheadFile, LinkedFileIsReplacedWhereItLivesAndTheLinkStays) {
  TempDirectory dir;
  fs::create_directories(dir.Path() / "shared" / "office");
  dir.Write("shared/office/letterhead.dat", "old\r\n");
  // A relative link target resolves from the link's own directory.
  fs::create_symlink("office/letterhead.dat", dir.Path() / "shared" / "current");
  fs::create_directory(dir.Path() / "work");
  fs::create_symlink("../shared/current", dir.Path() / "work" / "FILE.DAT");

  const LetterheadLines lines{"Shared Firm", "1 Link Lane", "", "Linktown", "555"};
  WriteLetterheadFile(dir.Path() / "work", lines);
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "work" / "FILE.DAT"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "shared" / "current"));
  EXPECT_EQ(dir.Read("shared/office/letterhead.dat"), LetterheadWrittenForm(lines));
  EXPECT_EQ(Names(dir.Path() / "shared" / "office"), (Names_{"letterhead.dat"}));
  EXPECT_EQ(Names(dir.Path() / "work"), (Names_{"FILE.DAT"}));
  LetterheadLines read;
  ReadLetterheadFile(dir.Path() / "work", read);
  EXPECT_EQ(read, lines);
}

// A FIFO, and a link to a character device, both fail with kPathFileAccessError and stay what they
// were.
TEST(WriteLetterheadFile, FifoOrDeviceIsNeverReplaced) {
  TempDirectory dir;
  ASSERT_EQ(::mkfifo((dir.Path() / "FILE.DAT").c_str(), 0666), 0);
  EXPECT_EQ(FailureCodeOf([&] {
              WriteLetterheadFile(dir.Path(), {"1", "2", "3", "4", "5"});
            }),
            error::kPathFileAccessError);
  EXPECT_TRUE(fs::is_fifo(dir.Path() / "FILE.DAT"));

  fs::remove(dir.Path() / "FILE.DAT");
  fs::create_symlink("/dev/null", dir.Path() / "FILE.DAT");
  EXPECT_EQ(FailureCodeOf([&] {
              WriteLetterheadFile(dir.Path(), {"1", "2", "3", "4", "5"});
            }),
            error::kPathFileAccessError);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Only the link remains; no other file was created.
  EXPECT_EQ(Names(dir.Path()), (Names_{"FILE.DAT"}));
}

// Read whole, each case would never end or would fill memory; the reader must stop and fail with
// kInputPastEnd.
TEST(ReadLetterheadFile, WhatIsNoLetterheadFailsWith62InBoundedTimeAndMemory) {
  TempDirectory dir;
  const fs::path file = dir.Path() / "FILE.DAT";
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"a link to an endless device of zeros", [&] { fs::create_symlink("/dev/zero", file); }},
      {"a FIFO with no writer", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); }},
      {"a 1 GB file of one item that never ends",
       [&] {
         dir.Write("FILE.DAT", "\"one endless item");
         // Extends the file with zero bytes, which the reader skips, so the quoted item never
         // closes.
         fs::resize_file(file, std::uintmax_t{1} << 30);
       }},
      {"a 1 GB file whose fifth item runs on past what is read",
       [&] {
         dir.Write("FILE.DAT", "a,b,c,d,");
         // The fifth item runs on for 2 MiB of 'e' (2 << 20 bytes), then zeros to 1 GiB.
         std::ofstream(file, std::ios::app) << std::string(2 << 20, 'e');
         fs::resize_file(file, std::uintmax_t{1} << 30);
       }},
  };
  for (const auto& c : cases) {
    // remove ignores a missing path, so the first case starts clean and each later one clears the
    // previous kind of file.
    fs::remove(file);
    c.make();
    LetterheadLines lines;
    EXPECT_EQ(FailureCodeOf([&] { ReadLetterheadFile(dir.Path(), lines); }), error::kInputPastEnd)
        << c.name;
  }
}

// Reading stops once five items are in, so neither the rest of a 1 GiB file nor an open FIFO is
// waited on.
TEST(ReadLetterheadFile, LetterheadAtTheStartOfAHugeFileOrFromAFifoIsRead) {
  TempDirectory dir;
  const fs::path file = dir.Path() / "FILE.DAT";
  dir.Write("FILE.DAT", "\"A\",\"B\",\"C\",\"D\",\"E\"\r\nrest");
  fs::resize_file(file, std::uintmax_t{1} << 30);
  LetterheadLines lines;
  ReadLetterheadFile(dir.Path(), lines);
  EXPECT_EQ(lines, (LetterheadLines{"A", "B", "C", "D", "E"}));

  // A writer that says its letterhead and then goes quiet without closing.
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
  // Opening a FIFO for writing blocks until it has a reader, so a non-blocking reader is opened
  // first to let the writer's open return.
  const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = ::open(file.c_str(), O_WRONLY);
  // Five items on LF-only lines; the writer then stays open, so no end of file ever arrives.
  const std::string letterhead = "F\nG\nH\nI\nJ\n";
  ASSERT_EQ(::write(writer, letterhead.data(), letterhead.size()),
            static_cast<ssize_t>(letterhead.size()));
  // Must return on the fifth item; waiting for end of file would hang here while the writer is
  // still open.
  ReadLetterheadFile(dir.Path(), lines);
  ::close(writer);
  ::close(reader);
  EXPECT_EQ(lines, (LetterheadLines{"F", "G", "H", "I", "J"}));
}

}  // namespace
