// The viewer and GNU less side by side in a pseudo-terminal of 80x25 (TERM=xterm-256color):
// bytes written to the terminal and processor time for the same operations, and peak memory.
// usage: terminal_compare VIEWER VIEWER-PACK [LESS]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Program {
  pid_t pid = -1;
  int master = -1;
};

Program launch(const std::vector<std::string>& args) {
  Program p;
  winsize size{25, 80, 0, 0};
  p.pid = forkpty(&p.master, nullptr, nullptr, &size);
  if (p.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LESS", "", 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return p;
}

// Reads what the program writes until it has been quiet for `quietMs`; the bytes read.
size_t drain(const Program& p, int quietMs = 150) {
  size_t total = 0;
  pollfd fd{p.master, POLLIN, 0};
  while (poll(&fd, 1, quietMs) > 0) {
    char buffer[65536];
    const ssize_t n = read(p.master, buffer, sizeof buffer);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  return total;
}

// Processor time of the process so far, in microseconds.
double cpuMicros(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  stat >> ns;
  return ns / 1000.0;
}

long peakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct Measure {
  size_t bytes = 0;
  double cpu = 0;
};

Measure operation(const Program& p, const std::vector<std::string>& keys) {
  const double before = cpuMicros(p.pid);
  size_t bytes = 0;
  for (const auto& k : keys) {
    if (write(p.master, k.data(), k.size()) < 0) break;
    bytes += drain(p);
  }
  return {bytes, cpuMicros(p.pid) - before};
}

struct Keys {
  std::string pgdn, down, up, end, home, quit;
  std::vector<std::string> search;
};

struct Row {
  std::string what;
  Measure viewer, less;
};

std::vector<Row> compare(const std::vector<std::string>& viewerCommand, const std::vector<std::string>& lessCommand) {
  const Keys vk{"\x1b[6~", "\x1b[B", "\x1b[A", "\x1b[F", "\x1b[H", "\x1b", {"f", "needle\r"}};
  const Keys lk{" ", "j", "k", "G", "g", "q", {"/needle\r"}};
  std::vector<Row> rows;
  Program v = launch(viewerCommand), l = launch(lessCommand);
  auto both = [&](const std::string& what, auto keysOf) {
    Row r{what, operation(v, keysOf(vk)), operation(l, keysOf(lk))};
    rows.push_back(r);
  };
  {
    Row r{"start-up to the first screen", {drain(v, 400), cpuMicros(v.pid)}, {drain(l, 400), cpuMicros(l.pid)}};
    rows.push_back(r);
  }
  both("PgDn x10", [](const Keys& k) { return std::vector<std::string>(10, k.pgdn); });
  both("Down x20", [](const Keys& k) { return std::vector<std::string>(20, k.down); });
  both("Up x5", [](const Keys& k) { return std::vector<std::string>(5, k.up); });
  both("search jump", [](const Keys& k) { return k.search; });
  both("End", [](const Keys& k) { return std::vector<std::string>{k.end}; });
  both("Home", [](const Keys& k) { return std::vector<std::string>{k.home}; });
  {
    const double bv = cpuMicros(v.pid), bl = cpuMicros(l.pid);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    rows.push_back({"waiting 5 s for a key", {0, cpuMicros(v.pid) - bv}, {0, cpuMicros(l.pid) - bl}});
  }
  rows.push_back(
      {"peak memory (KiB)", {0, static_cast<double>(peakKb(v.pid))}, {0, static_cast<double>(peakKb(l.pid))}});
  for (auto* p : {&v, &l}) {
    if (write(p->master, p == &v ? "\x1b" : "q", 1) < 0) break;
    drain(*p);
    waitpid(p->pid, nullptr, 0);
    close(p->master);
  }
  return rows;
}

void viewerAlone(const std::vector<std::string>& viewerCommand) {
  Program v = launch(viewerCommand);
  drain(v, 400);
  operation(v, {"\x13", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~"});  // 256 ticks a line
  double before = cpuMicros(v.pid);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  std::printf("  %-34s %10.0f us processor time (%.3f%% of one core)\n", "timed-scroll wait, 10 s",
              cpuMicros(v.pid) - before, (cpuMicros(v.pid) - before) / 1e5);
  operation(v, {" "});
  before = cpuMicros(v.pid);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  std::printf("  %-34s %10.0f us processor time (%.3f%% of one core)\n", "paused, 10 s", cpuMicros(v.pid) - before,
              (cpuMicros(v.pid) - before) / 1e5);
  if (write(v.master, "\x1b\x1b", 2) < 0) return;
  drain(v);
  waitpid(v.pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: terminal_compare VIEWER VIEWER-PACK [LESS]\n");
    return 2;
  }
  const std::string viewer = argv[1], pack = argv[2], less = argc > 3 ? argv[3] : "less";
  const std::string dir = "/tmp/viewer-compare-" + std::to_string(getpid());
  std::system(("mkdir -p " + dir).c_str());
  struct Doc {
    const char* name;
    bool colour;
  };
  for (const Doc doc : {Doc{"plain", false}, Doc{"with colour codes", true}}) {
    const std::string text = dir + "/doc.txt", image = dir + "/doc.exe";
    {
      std::ofstream out(text);
      for (int i = 1; i <= 600; ++i) {
        if (doc.colour)
          out << "~1"
              << "ABCDE"[i % 5];
        out << "Line " << i << " of the comparison document, with some words to fill it out to width.";
        if (i == 400) out << " needle";
        out << "\n";
      }
    }
    std::system((pack + " -o " + image + " " + text).c_str());
    std::printf("\nDocument %s (600 lines)\n", doc.name);
    std::printf("  %-34s %12s %12s %7s %12s %12s %7s\n", "operation", "viewer B", "less B", "ratio", "viewer us",
                "less us", "ratio");
    for (const Row& r : compare({viewer, image}, {less, text})) {
      auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
      std::printf("  %-34s %12zu %12zu %7.2f %12.0f %12.0f %7.2f\n", r.what.c_str(), r.viewer.bytes, r.less.bytes,
                  ratio(static_cast<double>(r.viewer.bytes), static_cast<double>(r.less.bytes)), r.viewer.cpu,
                  r.less.cpu, ratio(r.viewer.cpu, r.less.cpu));
    }
    if (!doc.colour) {
      std::printf("\nThe viewer alone\n");
      viewerAlone({viewer, image});
    }
  }
  std::system(("rm -rf " + dir).c_str());
  return 0;
}
