// Started programs: job control passed through, signals passed on, and no viewer descriptors.
#include "output/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/test_document.h"

namespace {

namespace fs = std::filesystem;
using output::Streams;
using testing_support::readAll;
using testing_support::Scratch;

int run(const std::string& script, Streams streams) {
  return output::runProgram({"/bin/sh", "-c", script}, streams, "spooled text\n");
}

// The viewer's stop, counted instead of done: a real one would stop the test.
int viewerStops = 0;
void countStop() { ++viewerStops; }

struct StopCounted {
  StopCounted() {
    viewerStops = 0;
    saved = output::stopViewer;
    output::stopViewer = countStop;
    alarm(30);  // a wait that never sees the stop would otherwise hang the test
  }
  ~StopCounted() {
    alarm(0);
    output::stopViewer = saved;
  }
  void (*saved)();
};

TEST(Process, AProgramThatStopsStopsTheViewerAndGoesOnWhenContinued) {
  for (Streams streams : {Streams::terminal, Streams::piped}) {
    Scratch scratch;
    StopCounted counted;
    EXPECT_EQ(run("kill -STOP $$; echo go > " + scratch.path("after"), streams), 0);
    EXPECT_EQ(viewerStops, 1);
    EXPECT_EQ(readAll(scratch.path("after")), "go\n");  // continued once the viewer was
  }
}

volatile sig_atomic_t received = 0;
void record(int sig) { received = sig; }

TEST(Process, TermAndHupGoToTheProgramAndThenToTheViewersOwnHandler) {
  for (int sig : {SIGTERM, SIGHUP}) {
    for (Streams streams : {Streams::terminal, Streams::piped}) {
      Scratch scratch;
      struct sigaction recorder {
      }, saved{}, after{};
      recorder.sa_handler = record;
      sigemptyset(&recorder.sa_mask);
      sigaction(sig, &recorder, &saved);
      received = 0;
      // The shell ends on the signal passed on to it, before it could leave its mark.
      const std::string name = sig == SIGTERM ? "TERM" : "HUP";
      EXPECT_EQ(run("kill -" + name + " $PPID; sleep 2; touch " + scratch.path("mark"), streams), -1) << name;
      EXPECT_FALSE(fs::exists(scratch.path("mark"))) << name;
      EXPECT_EQ(received, sig) << name;  // and the viewer's handler ran too
      sigaction(sig, &saved, &after);
      EXPECT_EQ(after.sa_handler, record) << name;  // the viewer's disposition is back
    }
  }
}

// Whether `path` comes to exist within 20 s.
bool within20s(const std::string& path) {
  for (int k = 0; k < 400; ++k) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

TEST(Process, TermReachesWhatTheCommandStarted) {
  // The viewer as a shell's job, leading its process group; and as a script's child, sharing the
  // group with the script, which must not be signalled.
  for (bool leader : {true, false}) {
    Scratch scratch;
    const std::string pidFile = scratch.path("pid");
    const pid_t viewer = ::fork();
    if (viewer == 0) {
      if (leader) ::setpgid(0, 0);
      output::runProgram({"/bin/sh", "-c", "sleep 1000 & echo $! > " + pidFile + "; kill -TERM $PPID; wait"},
                         Streams::terminal);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(viewer, &status, 0), viewer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << leader;  // and this process lives on
    ASSERT_TRUE(within20s(pidFile)) << leader;
    const std::string sleeper = "/proc/" + firstLine(pidFile) + "/stat";
    bool ended = false;  // gone, or ended and not yet reaped by its new parent
    for (int k = 0; k < 400 && !ended; ++k) {
      ended = !fs::exists(sleeper) || firstLine(sleeper).find(") Z") != std::string::npos;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(ended) << "the command's child still runs; leader " << leader;
    if (!ended) ::kill(std::stoi(firstLine(pidFile)), SIGKILL);
  }
}

TEST(Process, TheSpoolersWaitEndsWhenAskedAndTheJobGoesOn) {
  Scratch scratch;
  const std::string gate = scratch.path("gate");
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  alarm(30);  // a viewer that waits for the spooler would otherwise hang the test
  // More than a pipe holds, to a spooler that reads it only once the gate opens.
  const std::string text(300000, 'p');
  int looks = 0;
  const int status = output::runProgram(
      {"/bin/sh", "-c", "read go < " + gate + "; cat > " + scratch.path("job") + "; touch " + scratch.path("done")},
      Streams::piped, text, [&] { return ++looks == 3; });
  alarm(0);
  EXPECT_EQ(status, output::StillRunning);
  EXPECT_EQ(looks, 3);
  EXPECT_FALSE(fs::exists(scratch.path("done")));
  std::ofstream(gate) << "go\n";  // the job goes on, and gets every byte
  ASSERT_TRUE(within20s(scratch.path("done")));
  EXPECT_EQ(readAll(scratch.path("job")), text);
  // Without a way to stop, the wait lasts until the spooler ends.
  EXPECT_EQ(output::runProgram({"/bin/sh", "-c", "sleep 0.2; exit 3"}, Streams::piped, "", {}), 3);
}

TEST(Process, AProgramSeesNoneOfTheViewersDescriptors) {
  // Descriptors the viewer holds without close-on-exec, as a library might leave them; at fixed
  // numbers, clear of the ones the shell uses for itself.
  const int file = ::open("/dev/null", O_RDONLY);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_EQ(::dup2(file, 40), 40);
  ASSERT_EQ(::dup2(pipeFds[0], 41), 41);
  ASSERT_EQ(::dup2(pipeFds[1], 42), 42);
  for (Streams streams : {Streams::terminal, Streams::piped}) {
    Scratch scratch;
    const std::string script =
        "for n in 0 1 2 40 41 42; do [ -e /proc/$$/fd/$n ] && echo $n; done > " + scratch.path("fds") + "; true";
    EXPECT_EQ(run(script, streams), 0);
    EXPECT_EQ(readAll(scratch.path("fds")), "0\n1\n2\n");
  }
  for (int fd : {file, pipeFds[0], pipeFds[1], 40, 41, 42}) ::close(fd);
}

}  // namespace
