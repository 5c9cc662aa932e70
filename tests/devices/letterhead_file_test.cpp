#include "devices/files/letterhead_file.h"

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

#include "fakes.h"
#include "model/failure/failure.h"
#include "model/letterhead/letterhead_form.h"
#include "temp_directory.h"

namespace {

using NameList = std::vector<std::string>;
namespace fs = std::filesystem;

// The names in a directory, sorted.
NameList Names(const fs::path& folder) {
  NameList names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// FILE.DAT read from and written to a directory of the file system.
void ReadFrom(const fs::path& directory, LetterheadLines& lines,
              TextEncoding locale = TextEncoding::kCp437) {
  WorkingDirectory port(directory);
  ReadLetterheadFile(port, lines, locale);
}
void WriteTo(const fs::path& directory, const LetterheadLines& lines,
             TextEncoding locale = TextEncoding::kCp437) {
  WorkingDirectory port(directory);
  WriteLetterheadFile(port, lines, locale);
}

TEST(ReadLetterheadFile, ReadsFiveItemsIntoTheLines) {
  TempDirectory dir;
  dir.Write("FILE.DAT",
            "\"Acme, Inc.\",\"12 Main St\",\"Suite 4\",\"Springfield, IL\",\"555\"\r\n");
  LetterheadLines lines;
  ReadFrom(dir.Path(), lines);
  EXPECT_EQ(lines,
            (LetterheadLines{"Acme, Inc.", "12 Main St", "Suite 4", "Springfield, IL", "555"}));
}

TEST(ReadLetterheadFile, ShippedSampleIsFiveLinesInTheWrittenForm) {
  const std::filesystem::path data = std::filesystem::path(KIT_SOURCE_DIR) / "data";
  LetterheadLines lines;
  ReadFrom(data, lines);
  for (const std::string& line : lines) EXPECT_FALSE(line.empty());
  std::ifstream in(data / "FILE.DAT", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, LetterheadWrittenForm(lines));
}

TEST(ReadLetterheadFile, MissingFileFailsWith53AndKeepsTheLines) {
  TempDirectory dir;
  LetterheadLines lines{"1", "2", "3", "4", "5"};
  EXPECT_EQ(FailureCodeOf([&] { ReadFrom(dir.Path(), lines); }), 53);
  EXPECT_EQ(lines, (LetterheadLines{"1", "2", "3", "4", "5"}));
}

TEST(ReadLetterheadFile, ShortFileFailsWith62AfterReplacingTheLinesRead) {
  TempDirectory dir;
  dir.Write("FILE.DAT", "\"new 1\",\"new 2\"\r\n");
  LetterheadLines lines{"1", "2", "3", "4", "5"};
  EXPECT_EQ(FailureCodeOf([&] { ReadFrom(dir.Path(), lines); }), 62);
  EXPECT_EQ(lines, (LetterheadLines{"new 1", "new 2", "3", "4", "5"}));
}

TEST(WriteLetterheadFile, WhatIsWrittenReadsBackAsTheSameLines) {
  TempDirectory dir;
  dir.Write("FILE.DAT", "old\r\n");
  const LetterheadLines written{"  Leading spaces", "trailing spaces   ", "", "Millbrook, OR 97000",
                                std::string(255, 'w')};
  WriteTo(dir.Path(), written);
  EXPECT_EQ(dir.Read("FILE.DAT"), LetterheadWrittenForm(written));
  EXPECT_EQ(Names(dir.Path()), (NameList{"FILE.DAT"}));
  LetterheadLines read;
  ReadFrom(dir.Path(), read);
  EXPECT_EQ(read, written);
}

TEST(WriteLetterheadFile, DoubleQuoteIsStoredAsApostropheSoFiveItemsComeBack) {
  TempDirectory dir;
  WriteTo(dir.Path(), {"The \"Best\" Firm", "2", "\"", "4", "5"});
  LetterheadLines read;
  ReadFrom(dir.Path(), read);
  EXPECT_EQ(read, (LetterheadLines{"The 'Best' Firm", "2", "'", "4", "5"}));
}

TEST(WriteLetterheadFile, KeepsThePermissionsOfTheOldFile) {
  TempDirectory dir;
  dir.Write("FILE.DAT", "old\r\n");
  std::filesystem::permissions(dir.Path() / "FILE.DAT", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
  WriteTo(dir.Path(), {"1", "2", "3", "4", "5"});
  EXPECT_EQ(std::filesystem::status(dir.Path() / "FILE.DAT").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Limits the size of files this process may write, so a write runs out of room part-way.
class FileSizeLimit {
 public:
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
  void (*previousHandler_)(int);
};

TEST(WriteLetterheadFile, FailedWriteLeavesTheOldFileWhole) {
  TempDirectory dir;
  const std::string old = "\"Old\",\"file\",\"stays\",\"as\",\"it was\"\r\n";
  dir.Write("FILE.DAT", old);
  int code = 0;
  {
    FileSizeLimit limit(10);
    code = FailureCodeOf([&] { WriteTo(dir.Path(), {"1", "2", "3", "4", "long 5"}); });
  }
  EXPECT_EQ(code, error::kDiskFull);
  EXPECT_EQ(dir.Read("FILE.DAT"), old);
  EXPECT_EQ(Names(dir.Path()), (NameList{"FILE.DAT"}));
}

TEST(WriteLetterheadFile, MissingDirectoryFailsWithPathNotFound) {
  TempDirectory dir;
  EXPECT_EQ(FailureCodeOf([&] {
              WriteTo(dir.Path() / "gone", {"", "", "", "", ""});
            }),
            error::kPathNotFound);
}

// Five items with letters of code page 437 and one it lacks, as stored under each rule.
const std::string kUtf8File = "\"Müller & Söhne\",\"Straße 1\",\"日本\",\"x\",\"y\"\r\n";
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
    ReadFrom(dir.Path(), lines, c.locale);
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST(WriteLetterheadFile, WritesUtf8InAUtf8LocaleAndCodePage437Otherwise) {
  const LetterheadLines lines{"M\x81ller & S\x94hne",
                              "Stra\xe1"
                              "e 1",
                              "", "x", "y"};
  for (const auto& [locale, bytes] :
       {std::pair{TextEncoding::kUtf8, "\"Müller & Söhne\",\"Straße 1\",\"\",\"x\",\"y\"\r\n"},
        std::pair{TextEncoding::kCp437, kCp437File.c_str()}}) {
    TempDirectory dir;
    WriteTo(dir.Path(), lines, locale);
    EXPECT_EQ(dir.Read("FILE.DAT"), bytes);
    LetterheadLines read;
    ReadFrom(dir.Path(), read, locale);
    EXPECT_EQ(read, lines);
  }
}

TEST(WriteLetterheadFile, LinkedFileIsReplacedWhereItLivesAndTheLinkStays) {
  TempDirectory dir;
  fs::create_directories(dir.Path() / "shared" / "office");
  dir.Write("shared/office/letterhead.dat", "old\r\n");
  fs::create_symlink("office/letterhead.dat", dir.Path() / "shared" / "current");
  fs::create_directory(dir.Path() / "work");
  fs::create_symlink("../shared/current", dir.Path() / "work" / "FILE.DAT");

  const LetterheadLines lines{"Shared Firm", "1 Link Lane", "", "Linktown", "555"};
  WriteTo(dir.Path() / "work", lines);
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "work" / "FILE.DAT"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "shared" / "current"));
  EXPECT_EQ(dir.Read("shared/office/letterhead.dat"), LetterheadWrittenForm(lines));
  EXPECT_EQ(Names(dir.Path() / "shared" / "office"), (NameList{"letterhead.dat"}));
  EXPECT_EQ(Names(dir.Path() / "work"), (NameList{"FILE.DAT"}));
  LetterheadLines read;
  ReadFrom(dir.Path() / "work", read);
  EXPECT_EQ(read, lines);
}

TEST(WriteLetterheadFile, FifoOrDeviceIsNeverReplaced) {
  TempDirectory dir;
  ASSERT_EQ(::mkfifo((dir.Path() / "FILE.DAT").c_str(), 0666), 0);
  EXPECT_EQ(FailureCodeOf([&] {
              WriteTo(dir.Path(), {"1", "2", "3", "4", "5"});
            }),
            error::kPathFileAccessError);
  EXPECT_TRUE(fs::is_fifo(dir.Path() / "FILE.DAT"));

  fs::remove(dir.Path() / "FILE.DAT");
  fs::create_symlink("/dev/null", dir.Path() / "FILE.DAT");
  EXPECT_EQ(FailureCodeOf([&] {
              WriteTo(dir.Path(), {"1", "2", "3", "4", "5"});
            }),
            error::kPathFileAccessError);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(Names(dir.Path()), (NameList{"FILE.DAT"}));
}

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
         fs::resize_file(file, std::uintmax_t{1} << 30);
       }},
      {"a 1 GB file whose fifth item runs on past what is read",
       [&] {
         dir.Write("FILE.DAT", "a,b,c,d,");
         std::ofstream(file, std::ios::app) << std::string(2 << 20, 'e');
         fs::resize_file(file, std::uintmax_t{1} << 30);
       }},
  };
  for (const auto& c : cases) {
    fs::remove(file);
    c.make();
    LetterheadLines lines;
    EXPECT_EQ(FailureCodeOf([&] { ReadFrom(dir.Path(), lines); }), error::kInputPastEnd) << c.name;
  }
}

TEST(ReadLetterheadFile, LetterheadAtTheStartOfAHugeFileOrFromAFifoIsRead) {
  TempDirectory dir;
  const fs::path file = dir.Path() / "FILE.DAT";
  dir.Write("FILE.DAT", "\"A\",\"B\",\"C\",\"D\",\"E\"\r\nrest");
  fs::resize_file(file, std::uintmax_t{1} << 30);
  LetterheadLines lines;
  ReadFrom(dir.Path(), lines);
  EXPECT_EQ(lines, (LetterheadLines{"A", "B", "C", "D", "E"}));

  // A writer that says its letterhead and then goes quiet without closing.
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
  const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = ::open(file.c_str(), O_WRONLY);
  const std::string letterhead = "F\nG\nH\nI\nJ\n";
  ASSERT_EQ(::write(writer, letterhead.data(), letterhead.size()),
            static_cast<ssize_t>(letterhead.size()));
  ReadFrom(dir.Path(), lines);
  ::close(writer);
  ::close(reader);
  EXPECT_EQ(lines, (LetterheadLines{"F", "G", "H", "I", "J"}));
}

}  // namespace
