// SPDX-License-Identifier: MIT
#include "devices/files/letterhead_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device_node.h"
#include "devices/files/open_file.h"
#include "fakes.h"
#include "file_size_limit.h"
#include "model/failure/failure.h"
#include "model/letterhead/letterhead_form.h"
#include "temp_directory.h"

namespace {

using NameList = std::vector<std::string>;
namespace fs = std::filesystem;

// The names in a directory, sorted.
NameList Names(const fs::path& folder) {
  // Lists only the top level of the folder, without entering subfolders, so a leftover temporary
  // or backup file shows up as an extra name beside FILE.DAT.
  NameList names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Sorted so that the result can be compared with a fixed NameList whatever order the directory
  // yields its entries in.
  std::sort(names.begin(), names.end());
  return names;
}

// FILE.DAT read from and written to a directory of the file system.
void ReadFrom(const fs::path& directory, LetterheadLines& lines,
              TextEncoding locale = TextEncoding::kCp437) {
  // Each call makes a fresh port on the directory; the locale defaults to code page 437, so only
  // the encoding tests pass a UTF-8 locale.
  WorkingDirectory port(directory);
  ReadLetterheadFile(port, lines, locale);
}
void WriteTo(const fs::path& directory, const LetterheadLines& lines,
             TextEncoding locale = TextEncoding::kCp437) {
  WorkingDirectory port(directory);
  WriteLetterheadFile(port, lines, locale);
}

// A comma inside quotes stays part of its item, so "Acme, Inc." comes back as one line and not
// two.
TEST(ReadLetterheadFile, ReadsFiveItemsIntoTheLines) {
  TempDirectory dir;
  dir.Write("FILE.DAT",
            "\"Acme, Inc.\",\"12 Main St\",\"Suite 4\",\"Springfield, IL\",\"555\"\r\n");
  LetterheadLines lines;
  ReadFrom(dir.Path(), lines);
  EXPECT_EQ(lines,
            (LetterheadLines{"Acme, Inc.", "12 Main St", "Suite 4", "Springfield, IL", "555"}));
}

// Reading the sample and forming it again must give back the file's exact bytes, so every item in
// the sample is already in the form a write produces.
TEST(ReadLetterheadFile, ShippedSampleIsFiveLinesInTheWrittenForm) {
  const std::filesystem::path data = std::filesystem::path(KIT_SOURCE_DIR) / "data";
  LetterheadLines lines;
  ReadFrom(data, lines);
  for (const std::string& line : lines) EXPECT_FALSE(line.empty());
  std::ifstream in(data / "FILE.DAT", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, LetterheadWrittenForm(lines));
}

// The read does not clear the lines before it opens the file, so a missing file leaves all five
// earlier values in place.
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

// Leading and trailing spaces, an empty item and a 255-character item all survive the round trip,
// and no temporary file is left beside FILE.DAT.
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

// A double quote inside an item would end the quoted item early and shift the later ones; stored
// as an apostrophe, all five items come back in their places.
TEST(WriteLetterheadFile, DoubleQuoteIsStoredAsApostropheSoFiveItemsComeBack) {
  TempDirectory dir;
  WriteTo(dir.Path(), {"The \"Best\" Firm", "2", "\"", "4", "5"});
  LetterheadLines read;
  ReadFrom(dir.Path(), read);
  EXPECT_EQ(read, (LetterheadLines{"The 'Best' Firm", "2", "'", "4", "5"}));
}

// Users and groups that no file of the machine belongs to, for files of other users.
constexpr uid_t kOwner = 4242;
constexpr gid_t kOwnerGroup = 4343;
// The user who saves in the shared folder: the system's unprivileged "nobody", in a team's
// group.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNobodyGroup = 65534;
constexpr gid_t kTeamGroup = 4646;

// Checks with EXPECT rather than ASSERT because fatal assertions can only be used in functions
// that return void; if stat fails, the zero-filled status is returned.
struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

// An update by another user (root through sudo) leaves the file to its owner as it was.
TEST(WriteLetterheadFile, KeepsTheOwnerGroupAndPermissionsOfTheOldFile) {
  TempDirectory dir;
  const fs::path file = dir.Path() / "FILE.DAT";
  dir.Write("FILE.DAT", "old\r\n");
  // Mode 0640 differs from the usual default, so keeping it shows that the old file's permissions
  // were copied and not left to the umask.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  // Only root may give a file to another user; any other user still checks that mode and the
  // user's own ownership carry over.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), kOwner, kOwnerGroup), 0);
  }
  const struct stat before = StatusOf(file);
  WriteTo(dir.Path(), {"1", "2", "3", "4", "5"});
  const struct stat after = StatusOf(file);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file, renamed over the old one
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
  // bits that st_mode also holds.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// The failure code of an action run in a child process as another user, in a group of the
// team's too, 0 for none.
int FailureCodeAsUser(uid_t user, gid_t group, const std::function<void()>& action) {
  const pid_t child = ::fork();
  // In the child, the supplementary groups and the group must be changed before the user, because
  // an unprivileged user can change neither; if any switch fails, the child exits with 255.
  if (child == 0) {
    const gid_t team[] = {kTeamGroup};
    if (::setgroups(1, team) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) ::_exit(255);
    ::_exit(FailureCodeOf(action));
  }
  int status = 0;
  // A failed fork, a failed wait or a child killed by a signal all give -1; the exit status keeps
  // only its low 8 bits, so the codes here all fit.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A team's folder holds a colleague's letterhead, which an ordinary user saves: a new file could
// not be given the colleague as its owner, so the file is rewritten in place where the user may
// write it, and stays the colleague's; where the user may not, the update fails with 70.
TEST(WriteLetterheadFile, ColleaguesLetterheadInASharedFolderIsUpdatedInPlace) {
  // Making files owned by kOwner and switching to nobody both need root.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make the files of other users";
  const std::string old = "\"Owned\",\"by\",\"a\",\"colleague\",\"555\"\r\n";
  const LetterheadLines lines{"Team Firm", "1 Shared Street", "", "Teamtown", "555"};
  struct Case {
    const char* file;
    gid_t group;
    mode_t mode;
    int code;
  } const cases[] = {
      {"writable by the team", kTeamGroup, 0664, 0},
      {"writable by everyone", kOwnerGroup, 0666, 0},
      {"writable by its owner only", kTeamGroup, 0644, error::kPermissionDenied},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    const fs::path file = dir.Path() / "FILE.DAT";
    // The folder belongs to the colleague and the team, is writable by the group, and has its
    // setgid bit set, so nobody, who gets the team group in FailureCodeAsUser, may create files in
    // it.
    ASSERT_EQ(::chown(dir.Path().c_str(), kOwner, kTeamGroup), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 02775), 0);
    dir.Write("FILE.DAT", old);
    ASSERT_EQ(::chown(file.c_str(), kOwner, c.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    const struct stat before = StatusOf(file);

    // The cases differ only in whether nobody may write the file itself: through the team group at
    // 0664, through the others' bits at 0666, or not at all at 0644, which gives
    // kPermissionDenied.
    EXPECT_EQ(FailureCodeAsUser(kNobody, kNobodyGroup, [&] { WriteTo(dir.Path(), lines); }), c.code)
        << c.file;
    const struct stat after = StatusOf(file);
    // The inode, owner, group and mode stay the same whether the save succeeds or fails; only the
    // contents depend on the outcome, and no stray file is left.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.file;
    EXPECT_EQ(after.st_uid, kOwner) << c.file;
    EXPECT_EQ(after.st_gid, c.group) << c.file;
    EXPECT_EQ(after.st_mode & 07777, c.mode) << c.file;
    EXPECT_EQ(dir.Read("FILE.DAT"), c.code == 0 ? LetterheadWrittenForm(lines) : old) << c.file;
    EXPECT_EQ(Names(dir.Path()), (NameList{"FILE.DAT"})) << c.file;
  }
}

TEST(WriteLetterheadFile, FileWithSeveralLinksStaysOneFileWithItsLinks) {
  TempDirectory dir;
  const fs::path file = dir.Path() / "FILE.DAT";
  fs::create_directory(dir.Path() / "office");
  // The first item of 300 characters makes the old file longer than the new written form, so any
  // old bytes left past the new end would show up in what is read back.
  dir.Write("FILE.DAT", "\"" + std::string(300, 'o') + "\",\"2\",\"3\",\"4\",\"5\"\r\n");
  fs::create_hard_link(file, dir.Path() / "office" / "LETTER.DAT");
  const struct stat before = StatusOf(file);

  const LetterheadLines lines{"Linked Firm", "1 Hard Lane", "", "Linktown", "555"};
  WriteTo(dir.Path(), lines);
  const struct stat after = StatusOf(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Both names still point to the one inode, so the rewrite reached the file seen through LINK.DAT
  // as well.
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(dir.Read("FILE.DAT"), LetterheadWrittenForm(lines));
  EXPECT_EQ(dir.Read("office/LETTER.DAT"), LetterheadWrittenForm(lines));
  EXPECT_EQ(Names(dir.Path()), (NameList{"FILE.DAT", "office"}));
}

const std::string kOldLetterhead = "\"Old\",\"file\",\"stays\",\"as\",\"it was\"\r\n";
// The 60-character fifth item makes this written form longer than kOldLetterhead, so a size limit
// just above the old size lets the old contents be written but not these.
const LetterheadLines kLongerLetterhead{"1", "2", "3", "4", std::string(60, '5')};

// Long enough for a workbench that took no lock to have read or written the file meanwhile.
constexpr auto kChanceToInterfere = std::chrono::milliseconds(300);

// A workbench reads FILE.DAT (here the test, holding the reader's lock) while another saves it
// in place: the save waits until the reading is done.
TEST(WriteLetterheadFile, RewriteInPlaceWaitsForAReaderToFinish) {
  TempDirectory dir;
  dir.Write("FILE.DAT", kOldLetterhead);
  // The second link makes the save rewrite the file in place, the path on which a reader's lock
  // matters.
  fs::create_hard_link(dir.Path() / "FILE.DAT", dir.Path() / "LINK.DAT");
  const LetterheadLines lines{"New", "letterhead", "waits", "for", "the reader"};
  // A shared flock on a read-only descriptor plays a workbench in the middle of reading the file.
  OpenFile reading(::open((dir.Path() / "FILE.DAT").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(reading.Descriptor(), LOCK_SH), 0);

  const pid_t saver = ::fork();
  ASSERT_GE(saver, 0);
  // _exit leaves the child without running the parent's exit handlers or flushing its buffered
  // output a second time; the exit status is the save's failure code.
  if (saver == 0) ::_exit(FailureCodeOf([&] { WriteTo(dir.Path(), lines); }));
  std::this_thread::sleep_for(kChanceToInterfere);
  EXPECT_EQ(dir.Read("FILE.DAT"), kOldLetterhead);  // still whole, as the reader reads it
  // Closing the descriptor releases the shared lock, which lets the waiting save go on.
  reading.Close();
  int status = 0;
  ASSERT_EQ(::waitpid(saver, &status, 0), saver);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(dir.Read("FILE.DAT"), LetterheadWrittenForm(lines));
}

// A file is being rewritten in place (here by the test, holding the rewriter's lock, with half
// the new letterhead written): a workbench that reads it meanwhile waits, and reads it whole.
TEST(ReadLetterheadFile, ReaderWaitsForARewriteInPlaceToFinish) {
  TempDirectory dir;
  dir.Write("FILE.DAT", kOldLetterhead);
  const LetterheadLines lines{"New", "letterhead", "read", "only", "whole"};
  const std::string written = LetterheadWrittenForm(lines);
  // Opening read-write, taking the exclusive lock and truncating plays a rewrite in place that has
  // just begun.
  OpenFile rewriting(::open((dir.Path() / "FILE.DAT").c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_EQ(::flock(rewriting.Descriptor(), LOCK_EX), 0);
  ASSERT_EQ(::ftruncate(rewriting.Descriptor(), 0), 0);
  const std::size_t half = written.size() / 2;
  ASSERT_EQ(::write(rewriting.Descriptor(), written.data(), half), static_cast<ssize_t>(half));

  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  // The reader child exits with its failure code, with 0 when it read the new lines, and with 255
  // when it read something else, such as the half-written file.
  if (reader == 0) {
    LetterheadLines read;
    const int code = FailureCodeOf([&] { ReadFrom(dir.Path(), read); });
    ::_exit(code != 0 ? code : read == lines ? 0 : 255);
  }
  std::this_thread::sleep_for(kChanceToInterfere);
  const std::string rest = written.substr(half);
  // Only after the reader has had its chance does the rest go out; the lock is still held until
  // the close.
  ASSERT_EQ(::write(rewriting.Descriptor(), rest.data(), rest.size()),
            static_cast<ssize_t>(rest.size()));
  rewriting.Close();
  int status = 0;
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(WriteLetterheadFile, FailedWriteLeavesTheOldFileWhole) {
  // Both the save that replaces the file and the one that rewrites a linked file in place are
  // tried.
  for (const bool linked : {false, true}) {
    TempDirectory dir;
    dir.Write("FILE.DAT", kOldLetterhead);
    if (linked) fs::create_hard_link(dir.Path() / "FILE.DAT", dir.Path() / "LINK.DAT");
    int code = 0;
    {
      // Room for the old letterhead (and a copy of it), not for the new one.
      FileSizeLimit limit(kOldLetterhead.size() + 2);
      code = FailureCodeOf([&] { WriteTo(dir.Path(), kLongerLetterhead); });
    }
    // The write past the size limit must become kDiskFull, and neither FILE.DAT nor LINK.DAT may
    // be left holding part of the new letterhead.
    EXPECT_EQ(code, error::kDiskFull) << linked;
    EXPECT_EQ(dir.Read("FILE.DAT"), kOldLetterhead) << linked;
    if (linked) {
      EXPECT_EQ(dir.Read("LINK.DAT"), kOldLetterhead);
      EXPECT_EQ(Names(dir.Path()), (NameList{"FILE.DAT", "LINK.DAT"}));
    } else {
      EXPECT_EQ(Names(dir.Path()), (NameList{"FILE.DAT"}));
    }
  }
}

// The process dies part-way through rewriting a file with several links (killed by the file
// size limit as it writes): the old letterhead is left whole beside it, for the user to restore.
TEST(WriteLetterheadFile, CrashWhileRewritingALinkedFileLeavesTheOldLetterheadBesideIt) {
  TempDirectory dir;
  dir.Write("FILE.DAT", kOldLetterhead);
  fs::create_hard_link(dir.Path() / "FILE.DAT", dir.Path() / "LINK.DAT");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With no core file allowed, the killed child leaves nothing behind in the directory but the
    // letterhead files.
    const rlimit noCore{0, 0};
    const rlimit size{kOldLetterhead.size() + 2, kOldLetterhead.size() + 2};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &size);
    // The default action of SIGXFSZ ends the process, so writing past the limit kills the child
    // mid-rewrite instead of failing the write with EFBIG.
    std::signal(SIGXFSZ, SIG_DFL);
    // The result is ignored; the child reaches _exit(0) only if it was not killed, and then the
    // next check in the parent fails.
    FailureCodeOf([&] { WriteTo(dir.Path(), kLongerLetterhead); });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;

  const NameList names = Names(dir.Path());
  ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
  EXPECT_EQ(names[0], "FILE.DAT");
  // Sorting puts "FILE.DAT" before "FILE.DAT.<anything>.old", and both before "LINK.DAT", so the
  // copy of the old letterhead sits at index 1; the middle of its name is not checked.
  EXPECT_TRUE(names[1].starts_with("FILE.DAT.") && names[1].ends_with(".old")) << names[1];
  EXPECT_EQ(dir.Read(names[1]), kOldLetterhead);
  EXPECT_EQ(names[2], "LINK.DAT");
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
// The string is split after \xe1 because a hex escape takes every hex digit that follows it, and
// "e" would be read as part of it.
const std::string kCp437File =
    "\"M\x81ller & S\x94hne\",\"Stra\xe1"
    "e 1\",\"\",\"x\",\"y\"\r\n";

// Lines are held in code page 437: a valid UTF-8 file in a UTF-8 locale is converted, with any
// character code page 437 lacks becoming "?", a byte order mark is dropped, a file that is not
// UTF-8 is taken as code page 437, and in another locale the bytes are kept as they are.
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
  // kCp437File.c_str() gives both pairs the type pair<TextEncoding, const char*>, which the braced
  // list needs in order to deduce one element type.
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
  // Both links are relative and each is resolved from its own folder: work/FILE.DAT leads to
  // shared/current, which leads to shared/office/letterhead.dat.
  fs::create_symlink("office/letterhead.dat", dir.Path() / "shared" / "current");
  fs::create_directory(dir.Path() / "work");
  fs::create_symlink("../shared/current", dir.Path() / "work" / "FILE.DAT");

  const LetterheadLines lines{"Shared Firm", "1 Link Lane", "", "Linktown", "555"};
  WriteTo(dir.Path() / "work", lines);
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "work" / "FILE.DAT"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "shared" / "current"));
  // The new letterhead lands in the file at the end of the chain, no link is replaced by a plain
  // file, and neither folder holds a leftover.
  EXPECT_EQ(dir.Read("shared/office/letterhead.dat"), LetterheadWrittenForm(lines));
  EXPECT_EQ(Names(dir.Path() / "shared" / "office"), (NameList{"letterhead.dat"}));
  EXPECT_EQ(Names(dir.Path() / "work"), (NameList{"FILE.DAT"}));
  LetterheadLines read;
  ReadFrom(dir.Path() / "work", read);
  EXPECT_EQ(read, lines);
}

// The FIFO and the device are the test's own: a broken guard replaces them, never a node of the
// machine.
TEST(WriteLetterheadFile, FifoOrDeviceIsNeverReplaced) {
  TempDirectory dir;
  const fs::path file = dir.Path() / "FILE.DAT";
  ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0666), 0);
  // Making a device node can fail, for example without root; the cases on "null" are then skipped
  // and the FIFO alone is tried.
  const bool device = MakeCharacterDevice(dir.Path() / "null", kNullDevice);
  const struct {
    const char* node;
    bool link;
  } cases[] = {{"fifo", false}, {"fifo", true}, {"null", false}, {"null", true}};
  for (const auto& c : cases) {
    if (std::string_view(c.node) == "null" && !device) continue;
    const fs::path node = dir.Path() / c.node;
    // FILE.DAT is either the node itself, moved there, or a link to it, so both a direct node and
    // one reached through a link are tried.
    if (c.link) {
      fs::create_symlink(c.node, file);
    } else {
      fs::rename(node, file);
    }
    const fs::path kept = c.link ? node : file;
    const fs::file_type type = fs::status(kept).type();
    EXPECT_EQ(FailureCodeOf([&] {
                WriteTo(dir.Path(), {"1", "2", "3", "4", "5"});
              }),
              error::kPathFileAccessError)
        << c.node << (c.link ? " through a link" : "");
    // The node keeps its type and FILE.DAT stays what it was, link or node, so the failing save
    // replaced nothing.
    EXPECT_EQ(fs::status(kept).type(), type) << c.node;
    EXPECT_EQ(fs::symlink_status(file).type(), c.link ? fs::file_type::symlink : type);
    // Each case puts the node back under its own name, so the next case starts from the same
    // folder.
    if (c.link) {
      fs::remove(file);
    } else {
      fs::rename(file, node);
    }
  }
  EXPECT_EQ(Names(dir.Path()), (device ? NameList{"fifo", "null"} : NameList{"fifo"}));
  // The skip comes only after the FIFO cases have run, so their results still count.
  if (!device) GTEST_SKIP() << "no device node could be made here; the FIFO alone was tried";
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
         // resize_file pads the file with zero bytes up to 1 GiB, so the quoted item never closes
         // within anything a reader could hold in memory.
         dir.Write("FILE.DAT", "\"one endless item");
         fs::resize_file(file, std::uintmax_t{1} << 30);
       }},
      {"a 1 GB file whose fifth item runs on past what is read",
       [&] {
         // After four short items, 2 MiB of "e" and then zero bytes make a fifth item with no end.
         dir.Write("FILE.DAT", "a,b,c,d,");
         std::ofstream(file, std::ios::app) << std::string(2 << 20, 'e');
         fs::resize_file(file, std::uintmax_t{1} << 30);
       }},
  };
  for (const auto& c : cases) {
    // Removes what the previous case made, so each case can create its own FILE.DAT.
    fs::remove(file);
    c.make();
    LetterheadLines lines;
    EXPECT_EQ(FailureCodeOf([&] { ReadFrom(dir.Path(), lines); }), error::kInputPastEnd) << c.name;
  }
}

TEST(ReadLetterheadFile, LetterheadAtTheStartOfAHugeFileOrFromAFifoIsRead) {
  TempDirectory dir;
  const fs::path file = dir.Path() / "FILE.DAT";
  // The five items are followed by other bytes and padding up to 1 GiB, so the read must stop
  // after the fifth item instead of reading to the end of the file.
  dir.Write("FILE.DAT", "\"A\",\"B\",\"C\",\"D\",\"E\"\r\nrest");
  fs::resize_file(file, std::uintmax_t{1} << 30);
  LetterheadLines lines;
  ReadFrom(dir.Path(), lines);
  EXPECT_EQ(lines, (LetterheadLines{"A", "B", "C", "D", "E"}));

  // A writer that says its letterhead and then goes quiet without closing.
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
  // The reader end is opened first, without blocking, because opening a FIFO for writing blocks
  // until some reader has it open.
  const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = ::open(file.c_str(), O_WRONLY);
  // Items separated by newlines and without quotes are read as five items too.
  const std::string letterhead = "F\nG\nH\nI\nJ\n";
  ASSERT_EQ(::write(writer, letterhead.data(), letterhead.size()),
            static_cast<ssize_t>(letterhead.size()));
  // The writer stays open, so no end of file ever comes; the read must return once it has the
  // fifth item.
  ReadFrom(dir.Path(), lines);
  ::close(writer);
  ::close(reader);
  EXPECT_EQ(lines, (LetterheadLines{"F", "G", "H", "I", "J"}));
}

}  // namespace
