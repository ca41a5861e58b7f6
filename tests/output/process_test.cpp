// Started programs: job control passed through, signals passed on, and no viewer descriptors.
#include "output/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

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
