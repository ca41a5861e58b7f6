// Memory files stand in for the streams, so a test sees exactly what a user would.
#include "command_line.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace testing_support {

namespace {

// Leaves the file's offset at its end, so it must come after the writer has finished. A failed
// read ends the loop as the end of the file does, and the text read so far is returned.
std::string contents(int fd) {
  std::string text;
  char buffer[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Standard input holding the input given, and standard output and error to be read back.
struct MemoryStreams {
  // Writing the input leaves the offset behind it; without the seek back to 0 the reader would
  // meet the end of the file at once.
  explicit MemoryStreams(const std::string& input)
      : ok(::write(in, input.data(), input.size()) == static_cast<ssize_t>(input.size())) {
    ::lseek(in, 0, SEEK_SET);
  }
  ~MemoryStreams() {
    ::close(in);
    ::close(out);
    ::close(err);
  }
  Ran ran(int status) const { return {status, contents(out), contents(err)}; }

  // Declared before `ok` because members are initialised in that order and `ok`'s initialiser
  // writes to `in`. Close-on-exec keeps these descriptors themselves out of a spawned program.
  const int in = ::memfd_create("stdin", MFD_CLOEXEC), out = ::memfd_create("stdout", MFD_CLOEXEC),
            err = ::memfd_create("stderr", MFD_CLOEXEC);
  const bool ok;
};

}  // namespace

// `main` has returned by the time ran() reads the files, since its status is ran()'s argument. If
// the input could not be stored, `main` is not called and the status stays -1.
Ran runMain(const MainFunction& main, const std::vector<std::string>& args, const std::string& input) {
  const MemoryStreams streams(input);
  return streams.ok ? streams.ran(main(args, cli::Io{streams.in, streams.out, streams.err})) : Ran{};
}

Ran runProgram(const std::string& path, const std::vector<std::string>& args,
               const std::vector<std::string>& environment) {
  std::vector<std::string> env = environment;
  // The caller's entries are already in `env`; an inherited one is added only if none of them has
  // its name.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const std::string& mine) {
      // Compares up to and including the '=', so "PATH=/x" replaces "PATH=/bin" but leaves
      // "PATHS=1" alone.
      return entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
    });
    if (!replaced) env.push_back(entry);
  }
  std::vector<std::string> argv = {path};
  argv.insert(argv.end(), args.begin(), args.end());
  // The pointers borrow the strings' own storage, so `argv` and `env` must stay alive and
  // unchanged through the spawn. The null at the end is how exec finds the end of each list.
  const auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  const MemoryStreams streams("");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, streams.in, 0);  // dup2 leaves the copies open across exec
  posix_spawn_file_actions_adddup2(&files, streams.out, 1);
  posix_spawn_file_actions_adddup2(&files, streams.err, 2);
  int status = -1;
  pid_t child = -1;
  if (::posix_spawn(&child, path.c_str(), &files, nullptr, pointers(argv).data(), pointers(env).data()) == 0) {
    ::waitpid(child, &status, 0);
    // A normal exit gives its own code, and death by signal 11 gives 139, as a shell reports it.
    // If nothing was spawned the status stays -1.
    status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&files);
  return streams.ran(status);
}

bool noControlBytes(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    // Unsigned, or bytes from 0x80 up could turn negative and count as control bytes.
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\n') || b == 0x7F;
  });
}

bool oneCleanLine(const std::string& err) {
  // One LF in all, and it is the last byte: so no second line and no unfinished one.
  return !err.empty() && err.back() == '\n' && std::count(err.begin(), err.end(), '\n') == 1 && noControlBytes(err);
}

void expectOutcome(const Ran& ran, const std::vector<std::string>& args, int status, const std::string& message) {
  std::string shown;
  for (const auto& a : args) shown += "'" + a + "' ";
  EXPECT_EQ(ran.status, status) << shown << ran.err;
  if (message.empty()) {
    EXPECT_EQ(ran.err, "") << shown;
  } else {
    EXPECT_TRUE(oneCleanLine(ran.err)) << shown << ran.err;
    EXPECT_NE(ran.err.find(message), std::string::npos) << shown << ran.err;
  }
}

}  // namespace testing_support
