/*
 * Checks that text written from the viewer reaches a file or the print spooler byte for byte, and
 * that a refused or failed write leaves the disk as it was. Most cases queue keys in a Session,
 * run it, and then look at the bells, the view and the files; a few call output::writeText
 * directly. Failures that a real disk rarely gives come from small subclasses of
 * output::PosixFiles, each overriding one call and handed over through viewer.files or as an
 * argument. That layer must be in place before run(), since queued keys do nothing until then.
 * Counting a folder's entries afterwards shows whether anything was left behind.
 */
#include "output/write_document.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/test_document.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readAll;
using testing_support::Scratch;
using testing_support::Session;
namespace keys = testing_support::keys;

// One sample of many kinds of markup, plus bytes outside ASCII and an empty line. A written file
// must hold it uninterpreted, so the test that uses it compares with the text block and not with
// what the screen shows.
const std::string markup =
    "~4Ecolour ~~ tilde ~#1 anchor ~/H{head} ~/Fx ~/u ~{ brace\n"
    "\x01\xB0\xDB\xFF bytes\n"
    "\n"
    "~/X{echo never}\n";

// The span points into the string and copies nothing, so the string must outlive it. A temporary
// passed within the same call expression lasts just long enough.
std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// stat follows symbolic links, so a link gives the identity of its target, and two hard links to
// one file compare equal. A path that cannot be read fails the test but still returns, with a
// zeroed identity.
vocab::FileId idOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_dev, st.st_ino};
}

// A copy of the document's bytes as the viewer holds them, where lines end in CR LF although the
// tests supply LF alone.
std::string textBlock(const Session& s) {
  return std::string(s.viewer.doc.textBytes().begin(), s.viewer.doc.textBytes().end());
}

// T, the name typed, and the ending key.
Session& writeAs(Session& s, const std::string& name, console::KeyEvent ending = keys::Enter) {
  // Only queues the keys; the write happens in run(). The session is returned so that a caller can
  // queue what follows the ending key.
  s.press(keys::typed('t')).type(name).press(ending);
  return s;
}

TEST(WriteDocument, TheFileIsTheTextBlockWhateverTheView) {
  Scratch scratch;
  Session s(markup + testing_support::numberedLines(40), {.commandsAllowed = false});
  s.press({keys::PgDn, keys::Right});
  writeAs(s, scratch.path("out.txt"));
  s.run();
  EXPECT_EQ(readAll(scratch.path("out.txt")), textBlock(s));
  EXPECT_EQ(fs::file_size(scratch.path("out.txt")), s.viewer.doc.textLength);
  // The 4 lines of markup and 40 numbered ones make 44; with a page of 23 lines PgDn stops at 44 -
  // 23 = 21.
  EXPECT_EQ(s.viewer.view.topLine, 21);  // the page comes back from the same view
  EXPECT_EQ(s.viewer.view.columnOffset, 20);
  EXPECT_EQ(s.console.bells(), 0);
}

TEST(WriteDocument, ThePrompt) {
  Session s(testing_support::makeDocument("~2Ftext\n"));
  s.press(keys::typed('t'));
  std::vector<std::string> rows;
  // Read 0 delivers the T, so read 1 is the first one made by the prompt itself, and the rows are
  // taken while it is on the screen.
  s.console.beforeKey = [&](int read) {
    if (read == 1)
      for (int r = 1; r <= 5; ++r) rows.push_back(s.row(r));
  };
  s.press(keys::Esc);
  s.run();
  // Stops here if the hook never ran, as the lines below would index an empty vector.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], std::string(80, ' '));
  EXPECT_EQ(rows[1].substr(0, 55), "  If you want to write to a file enter the file name.  ");
  EXPECT_EQ(rows[2].substr(0, 52), "  If you want to print the file enter LPT1 or LPT2  ");
  EXPECT_EQ(rows[3], std::string(80, ' '));
  EXPECT_EQ(rows[4].substr(0, 9), "  ENTER: ");
  EXPECT_TRUE(s.viewer.fields.outputNameField.empty());
}

TEST(WriteDocument, ReplacesAnExistingFileAndReusesTheLastName) {
  Scratch scratch;
  const std::string out = scratch.path("existing.txt");
  // Far longer than the new text, so bytes surviving from the old file would show in the
  // comparison.
  std::ofstream(out) << std::string(5000, 'z');
  Session s("short\n");
  writeAs(s, out);
  s.run();
  EXPECT_EQ(readAll(out), "short\r\n");

  fs::remove(out);
  Session again("again\n");
  writeAs(again, out).press({keys::typed('t'), keys::Enter});
  // Reads count from 0: for a name of 20 characters, T is read 0, the name 1 to 20, Enter 21 and
  // the second T 22, which is size + 2. The first write is over by then, so a file found at the
  // end can only come from the second.
  again.console.beforeKey = [&](int read) {
    if (read == static_cast<int>(out.size()) + 2) fs::remove(out);  // between the two writes
  };
  again.run();
  EXPECT_EQ(readAll(out), "again\r\n");  // T, then Enter at once, wrote to the same name
}

TEST(WriteDocument, EscWritesNothingAndEmptiesTheField) {
  Scratch scratch;
  Session s("text\n");
  writeAs(s, scratch.path("never.txt"), keys::Esc);
  s.run();
  EXPECT_FALSE(fs::exists(scratch.path("never.txt")));
  EXPECT_TRUE(s.viewer.fields.outputNameField.empty());
}

TEST(WriteDocument, RefusedNamesAndFailedWritesRing) {
  Scratch scratch;
  // In turn: no name at all, a folder, a device whose writes fail with ENOSPC, and a path through
  // folders that do not exist.
  for (const std::string& name :
       {std::string(""), scratch.dir.string(), std::string("/dev/full"), scratch.path("no/such/dir/file")}) {
    Session s("text\n");
    writeAs(s, name);
    s.run();
    EXPECT_EQ(s.console.bells(), 1) << name;
    EXPECT_EQ(s.viewer.view.topLine, 0) << name;
  }
  // A refusal must not leave a partial or temporary file either.
  EXPECT_TRUE(fs::is_empty(scratch.dir));
}

// T with `name` through `files`: the bells it rang.
int bellsWriting(const std::string& text, const std::string& name, output::Files& files) {
  // The session keeps a pointer to `files`, which therefore has to live until run() returns.
  Session s(text);
  s.viewer.files = &files;
  writeAs(s, name);
  s.run();
  return s.console.bells();
}

// The system's files, with this program's own file somewhere else: a real one must never be
// put at risk by a test.
struct OwnProgramAt : output::PosixFiles {
  // The identity is taken once, here, so the file must already exist when the object is made.
  explicit OwnProgramAt(const std::string& path) : own(idOf(path)) {}
  std::optional<vocab::FileId> ownProgram() override { return own; }
  vocab::FileId own;
};

// Device and inode decide, not the spelling of the name: a comparison of paths, even resolved
// ones, would miss the hard link.
TEST(WriteDocument, TheShownFileAndTheProgramItselfAreRefusedUnderAnyName) {
  Scratch scratch;
  const std::string shown = scratch.path("victim.exe"), program = scratch.path("prog");
  std::ofstream(shown) << "the document image";
  std::ofstream(program) << "the program";
  // The folder has to exist for "sub/../victim.exe" to resolve at all.
  fs::create_directories(scratch.path("sub"));
  fs::create_symlink(shown, scratch.path("link.exe"));
  fs::create_hard_link(shown, scratch.path("hard.exe"));
  fs::create_symlink(program, scratch.path("prog-link"));
  OwnProgramAt files(program);
  for (const std::string& name : {shown, scratch.path("sub/../victim.exe"), scratch.path("link.exe"),
                                  scratch.path("hard.exe"), program, scratch.path("prog-link")}) {
    Session s("text\n", {.shownFile = idOf(shown)});
    s.viewer.files = &files;
    writeAs(s, name);
    s.run();
    EXPECT_EQ(s.console.bells(), 1) << name;
  }
  EXPECT_EQ(readAll(shown), "the document image");
  EXPECT_EQ(readAll(program), "the program");
  // The link was not replaced by a regular file on the way to the refusal.
  EXPECT_TRUE(fs::is_symlink(scratch.path("link.exe")));
  // Any other file is written as before.
  Session s("text\n", {.shownFile = idOf(shown)});
  s.viewer.files = &files;
  writeAs(s, scratch.path("other.txt"));
  s.run();
  EXPECT_EQ(s.console.bells(), 0);
  EXPECT_EQ(readAll(scratch.path("other.txt")), "text\r\n");
  // The system's answer for the program's own file is the file this test runs from.
  EXPECT_EQ(output::systemFiles().ownProgram(), idOf(fs::canonical("/proc/self/exe").string()));
}

// Runs `write` in a child process as an ordinary user (nobody, when the tests run as root, for
// whom the system waives permissions); whether it succeeded.
bool asOrdinaryUser(const std::function<bool()>& write) {
  // The privileges are dropped in a child because they could not be regained afterwards, and the
  // later tests need them. The child leaves by _exit, so it runs none of the test program's exit
  // handlers and flushes no copied output buffers.
  const pid_t child = ::fork();
  if (child == 0) {
    // Groups go first and the user last: once the user id has changed, the process may no longer
    // change its groups. Exit code 2 keeps a failed switch apart from a failed write, which gives
    // 1.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(write() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become an ordinary user";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Permission on the file itself decides, whichever way the folder is set: a read-only file is not
// replaced merely because its folder would allow it, and a writable file is written although
// nothing can be created beside it.
TEST(WriteDocument, WritesExactlyTheFilesTheUserMayWrite) {
  Scratch scratch;
  // Lets the unprivileged child pass through the scratch folder to the files below it.
  fs::permissions(scratch.dir, fs::perms::all);
  struct Case {
    const char* name;
    fs::perms file, folder;
    bool written;
  };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                       fs::perms::others_read | fs::perms::others_write;
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // Taking the three write bits from 0777 leaves 0555: the folder can be entered and listed, but
  // no entry can be added, renamed or removed.
  const fs::perms openFolder = fs::perms::all, closedFolder = fs::perms::all & ~fs::perms::others_write &
                                                              ~fs::perms::group_write & ~fs::perms::owner_write;
  const Case cases[] = {
      {"read-only file, folder open to all", readOnly, openFolder, false},  // `echo x > f` is refused too
      {"writable file, folder closed", rw, closedFolder, true},             // `echo x > f` writes it
      {"writable file, folder open to all", rw, openFolder, true},
  };
  for (const Case& c : cases) {
    const std::string folder = scratch.path(c.name), file = folder + "/f.txt";
    fs::create_directories(folder);
    std::ofstream(file) << "the old contents";
    // The modes are set only after the file is created and filled, which a closed folder or a
    // read-only file would prevent for a user other than root.
    fs::permissions(file, c.file);
    fs::permissions(folder, c.folder);
    if (::geteuid() == 0) {  // the user's own file and folder, as in a home directory
      ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    const vocab::FileId before = idOf(file);
    const bool ok = asOrdinaryUser([&] { return output::writeText(bytesOf("new\r\n"), file, output::systemFiles()); });
    EXPECT_EQ(ok, c.written) << c.name;
    EXPECT_EQ(readAll(file), c.written ? "new\r\n" : "the old contents") << c.name;
    // The identity is compared only here, where a new file could not have been put in the old
    // one's place.
    if (c.folder == closedFolder) {
      EXPECT_EQ(idOf(file), before) << c.name;  // rewritten where it stands
    }
    EXPECT_EQ(fs::status(file).permissions(), c.file) << c.name;
    // Opened again, since a file in a closed folder could not be deleted by an ordinary user.
    fs::permissions(folder, fs::perms::all);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << c.name;  // no leftovers
  }
}

// The system's files with the user's permission taken away, for the check itself, which root passes.
struct NotPermitted : output::PosixFiles {
  // Answers for every path, so the refusal can be tested under any user.
  bool mayWrite(const std::string&) override { return false; }
};

// The file's real mode would allow the write, which leaves mayWrite's answer as the only ground
// for the refusal.
TEST(WriteDocument, AFileTheUserMayNotWriteIsRefused) {
  Scratch scratch;
  const std::string file = scratch.path("ro.txt");
  std::ofstream(file) << "the old contents";
  NotPermitted files;
  EXPECT_EQ(bellsWriting("text\n", file, files), 1);
  EXPECT_EQ(readAll(file), "the old contents");
}

// Each file carries something that a fresh file renamed over it would lose: `file` a second hard
// link, `tagged` an extended attribute, and `owned` its mode and, when the tests run as root,
// another user's ownership.
TEST(WriteDocument, ARewriteKeepsTheOwnerGroupModeLinksAndAttributes) {
  Scratch scratch;
  const std::string file = scratch.path("file.txt"), other = scratch.path("other-name.txt");
  const std::string tagged = scratch.path("tagged.txt"), owned = scratch.path("owned.txt");
  for (const std::string& f : {file, tagged, owned}) std::ofstream(f) << "old";
  fs::create_hard_link(file, other);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);  // someone else's file, which root may write
  }
  // Differs from 0644, which a new file gets under the common umask of 022.
  ASSERT_EQ(::chmod(owned.c_str(), 0640), 0);
  // Some file systems have no user attributes; the result is kept so that the check below is
  // skipped there and not failed.
  const bool attributes = ::setxattr(tagged.c_str(), "user.origin", "kept", 4, 0) == 0;
  struct stat before {};
  ASSERT_EQ(::stat(owned.c_str(), &before), 0);

  for (const std::string& name : {file, tagged, owned}) {
    Session s("new text\n");
    writeAs(s, name);
    s.run();
    EXPECT_EQ(s.console.bells(), 0) << name;
    EXPECT_EQ(readAll(name), "new text\r\n") << name;
  }
  EXPECT_EQ(readAll(other), "new text\r\n");  // the other name of the same file
  EXPECT_EQ(idOf(other), idOf(file));
  EXPECT_EQ(fs::hard_link_count(file), 2u);
  if (attributes) {
    // The attribute is stored as 4 bytes without a terminator, so the zeroed buffer supplies the
    // one that the string comparison needs.
    char value[8] = {};
    EXPECT_EQ(::getxattr(tagged.c_str(), "user.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
  }
  struct stat after {};
  ASSERT_EQ(::stat(owned.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // The three files and the second name of the first.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir), fs::directory_iterator()), 4);  // no leftovers
}

// The system's files on a disk without the room to reserve.
struct NoRoom : output::PosixFiles {
  // Failing here comes before any write, which is what lets an in-place rewrite give up with the
  // old contents still whole.
  bool reserve(int, off_t, off_t) override { return false; }
};

TEST(WriteDocument, ARewriteInPlaceWithoutTheRoomLeavesTheFileAsItWas) {
  Scratch scratch;
  const std::string file = scratch.path("file.txt");
  std::ofstream(file) << "old";
  // A second name rules out replacement by a new file, which would separate the two names, so the
  // rewrite has to ask for room first.
  fs::create_hard_link(file, scratch.path("other-name.txt"));  // kept only where it stands
  NoRoom files;
  EXPECT_EQ(bellsWriting(testing_support::numberedLines(50), file, files), 1);
  EXPECT_EQ(readAll(file), "old");
}

// The link's target is relative to the folder of the link, not to the working directory, and does
// not exist yet. The write must follow the link and create the file there, leaving the link itself
// alone.
TEST(WriteDocument, ALinkToNothingYetCreatesItsTarget) {
  Scratch scratch;
  fs::create_directories(scratch.path("sub"));
  fs::create_symlink("sub/target.txt", scratch.path("link.txt"));
  Session s("text\n");
  writeAs(s, scratch.path("link.txt"));
  s.run();
  EXPECT_EQ(s.console.bells(), 0);
  EXPECT_TRUE(fs::is_symlink(scratch.path("link.txt")));
  EXPECT_EQ(readAll(scratch.path("sub/target.txt")), "text\r\n");
}

// A file layer whose create always fails, as DOS's did for some files that its open then took.
struct CreateFails : output::PosixFiles {
  // Forces the path that opens an existing file instead of creating it.
  int create(const std::string&) override { return -1; }
};

TEST(WriteDocument, TheFallbackOpenLeavesNoStaleBytes) {
  Scratch scratch;
  const std::string out = scratch.path("longer.txt");
  // 100 bytes against the 5 written: without a cut to the new length, 95 of the old ones would
  // follow the text.
  std::ofstream(out) << std::string(100, 'z');
  CreateFails files;
  const std::string text = "abc\r\n";
  EXPECT_TRUE(output::writeText(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), out, files));
  EXPECT_EQ(readAll(out), text);
}

// A write that stores a few bytes at a time and is interrupted now and then.
struct Trickle : output::PosixFiles {
  // Calls 3, 6, 9 and so on store nothing and report EINTR; the others store at most 7 bytes. The
  // 1000 bytes thus need at least 143 storing calls, and a writer that took a short count for the
  // whole, or an interruption for a failure, would lose text.
  ssize_t write(int fd, const void* bytes, size_t count) override {
    if (++calls % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return PosixFiles::write(fd, bytes, std::min<size_t>(count, 7));
  }
  int calls = 0;
};

TEST(WriteDocument, ShortAndInterruptedWritesCarryOn) {
  Scratch scratch;
  Trickle files;
  const std::string text(1000, 'q');
  EXPECT_TRUE(output::writeText(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                scratch.path("t"), files));
  EXPECT_EQ(readAll(scratch.path("t")), text);
}

// The system's files, with a disk that is full after `room` bytes.
struct FullAfter : output::PosixFiles {
  // `room` shrinks by what was really stored and is never refilled, so each case needs an object
  // of its own. With room for 3, a write of 10 bytes stores 3 and returns 3; the next one fails
  // with ENOSPC.
  explicit FullAfter(size_t bytes) : room(bytes) {}
  ssize_t write(int fd, const void* bytes, size_t count) override {
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t n = PosixFiles::write(fd, bytes, std::min(count, room));
    if (n > 0) room -= static_cast<size_t>(n);
    return n;
  }
  size_t room;
};

TEST(WriteDocument, AFailedWriteLeavesTheOldFileAsItWas) {
  Scratch scratch;
  const std::string important = scratch.path("important.txt");
  std::ofstream(important) << "the old contents\n";
  // The disk fills before the first byte, after a few, and after a good part of the 300 lines.
  for (size_t room : {size_t{0}, size_t{3}, size_t{2000}}) {
    FullAfter files(room);
    Session s(testing_support::numberedLines(300));
    s.viewer.files = &files;
    writeAs(s, important);
    s.run();
    EXPECT_EQ(s.console.bells(), 1) << room;
    EXPECT_EQ(readAll(important), "the old contents\n") << room;
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir), fs::directory_iterator()), 1) << room;  // no leftovers
  }
  // The same layer with 1 MiB to spare, showing that the failures above came from the lack of room
  // and that the file can still be written after them.
  FullAfter roomEnough(1 << 20);
  Session s("new\n");
  s.viewer.files = &roomEnough;
  writeAs(s, important);
  s.run();
  EXPECT_EQ(s.console.bells(), 0);
  EXPECT_EQ(readAll(important), "new\r\n");
}

// There are no old contents to keep here, so the undoing means removing the name, whether no byte
// or a few were stored.
TEST(WriteDocument, ANewNameWhoseWriteFailsLeavesNoFile) {
  Scratch scratch;
  for (size_t room : {size_t{0}, size_t{3}}) {
    FullAfter files(room);
    EXPECT_EQ(bellsWriting(testing_support::numberedLines(30), scratch.path("new.txt"), files), 1) << room;
    EXPECT_TRUE(fs::is_empty(scratch.dir)) << room;
  }
}

TEST(WriteDocument, AReplacedFileKeepsItsModeAndALinkKeepsPointingAtIt) {
  Scratch scratch;
  const std::string target = scratch.path("target.txt"), link = scratch.path("link.txt");
  std::ofstream(target) << "old";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("target.txt", link);
  Session s("text\n");
  writeAs(s, link);
  s.run();
  EXPECT_EQ(s.console.bells(), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readAll(target), "text\r\n");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The target and the link, with no temporary file beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir), fs::directory_iterator()), 2);
}

// Opening a FIFO for writing normally blocks until someone reads it, so the kind of file has to be
// found out without such an open.
TEST(WriteDocument, AFifoOrASocketIsRefusedWithoutWaiting) {
  Scratch scratch;
  const std::string fifo = scratch.path("fifo"), socket = scratch.path("socket");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
  // bind alone creates the socket's entry in the folder; nothing needs to listen on it.
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  alarm(20);  // an open that waits for a reader would otherwise hang the test
  for (const std::string& name : {fifo, socket}) {
    Session s("text\n");
    writeAs(s, name);
    s.run();
    EXPECT_EQ(s.console.bells(), 1) << name;
  }
  alarm(0);
  ::close(listening);
}

TEST(WriteDocument, PrinterNamesGoToTheSpoolerInUtf8) {
  Scratch scratch;
  const std::string bin = scratch.path("bin");
  fs::create_directories(bin);
  {
    // Puts a script in the spooler's place that stores each job under a number, the count of .args
    // files already there: 0 for the first. The enclosing block closes the script before it is
    // run, as a file still open for writing cannot be executed.
    std::ofstream lp(bin + "/lp");
    lp << "#!/bin/sh\nn=$(ls " << scratch.path("jobs") << " | grep -c args)\n"
       << "echo \"$*\" > " << scratch.path("jobs") << "/$n.args\n"
       << "cat > " << scratch.path("jobs") << "/$n.text\n";
  }
  fs::permissions(bin + "/lp", fs::perms::owner_all);
  fs::create_directories(scratch.path("jobs"));
  const std::string oldPath = std::getenv("PATH");
  // In front, so that this lp is found before an installed one; the old path stays because the
  // script itself needs ls, grep and cat.
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  // The destination for LPT2 is read from the variable of that name and becomes the "-d second"
  // expected below.
  setenv("LPT2", "second", 1);

  for (const char* name : {"LPT1", "lpt2:", "PRN", "NUL"}) {
    // In code page 437 the bytes C9 CD BB are ╔═╗ and 82 is é; the markup after them must reach
    // the printer as typed.
    Session s("\xC9\xCD\xBB caf\x82 ~1E\n");
    writeAs(s, name);
    s.run();
    EXPECT_EQ(s.console.bells(), 0) << name;
    // A printer name must not end up as an ordinary file in the working directory.
    EXPECT_FALSE(fs::exists(name)) << name;
  }
  setenv("PATH", oldPath.c_str(), 1);
  unsetenv("LPT2");

  EXPECT_EQ(readAll(scratch.path("jobs/0.text")), "╔═╗ café ~1E\r\n");
  EXPECT_EQ(readAll(scratch.path("jobs/0.args")), "\n");  // LPT1: the default destination
  EXPECT_EQ(readAll(scratch.path("jobs/1.args")), "-d second\n");
  EXPECT_EQ(readAll(scratch.path("jobs/2.args")), "\n");
  // NUL comes fourth, so a job for it would have been number 3.
  EXPECT_FALSE(fs::exists(scratch.path("jobs/3.text")));  // NUL discards
}

// The script blocks on opening the gate until something writes to it, so the job cannot finish
// while the viewer waits, and only a key can end that wait.
TEST(WriteDocument, AKeyEndsTheWaitForASlowSpooler) {
  Scratch scratch;
  const std::string bin = scratch.path("bin"), gate = scratch.path("gate");
  fs::create_directories(bin);
  std::ofstream(bin + "/lp") << "#!/bin/sh\nread go < " << gate << "\ncat > " << scratch.path("job") << "\ntouch "
                             << scratch.path("done") << "\n";
  fs::permissions(bin + "/lp", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH");
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  alarm(30);  // a viewer that waits for the spooler would otherwise hang the test
  // Esc (also Ctrl+C's key) and q are taken by the wait; any other key is carried out.
  for (const console::KeyEvent key : {keys::Esc, keys::typed('q'), keys::PgDn}) {
    fs::remove(scratch.path("done"));
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    Session s(testing_support::numberedLines(60) + "caf\x82\n");
    writeAs(s, "LPT1").press(key);
    if (key != keys::PgDn) s.press(keys::PgDn);
    s.run();
    EXPECT_EQ(s.console.bells(), 0);
    EXPECT_EQ(s.viewer.view.topLine, 23) << int(key.character);  // the viewer goes on at once
    EXPECT_FALSE(fs::exists(scratch.path("done")));
    std::ofstream(gate) << "go\n";  // the job, still waiting, goes on
    // Up to 400 waits of 50 ms, 20 s in all. The script makes this file after its cat has ended,
    // so the job is complete once it appears.
    for (int k = 0; k < 400 && !fs::exists(scratch.path("done")); ++k) usleep(50000);
    // The last 6 bytes of the block are "caf", 82, CR and LF; only they change in UTF-8, where é
    // takes two bytes, as the numbered lines are plain ASCII.
    EXPECT_EQ(readAll(scratch.path("job")), textBlock(s).substr(0, textBlock(s).size() - 6) + "café\r\n");
    fs::remove(gate);
  }
  alarm(0);
  setenv("PATH", oldPath.c_str(), 1);
}

TEST(WriteDocument, NoSpoolerRings) {
  const std::string oldPath = std::getenv("PATH");
  setenv("PATH", "/nonexistent", 1);
  Session s("text\n");
  writeAs(s, "LPT1");
  s.run();
  // Put back before the check, so that later tests find their programs whatever the outcome.
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(s.console.bells(), 1);
}

}  // namespace
