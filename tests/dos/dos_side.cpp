// dos_side: the Linux half of the side-by-side test of the DOS and Linux builds.
//
//   dos_side prepare DIR [--random N] [--seed S] [--only TEXT]
//       writes the cases: DIR/manifest.tsv, and per case ID.TXT (the document) and ID.KEY
//   dos_side linux DIR      runs the Linux viewer on each ID.EXE with ID.KEY into ID.LRC
//   dos_side compare DIR    compares each ID.LRC with the DOS driver's ID.REC, and the files
//                           that the T and X cases leave on both sides
//   dos_side show FILE      prints the records of an .LRC or .REC file
//   dos_side keys FILE MODE WORDS   writes a key script: WORDS in video mode MODE (hex)
//   dos_side /C COMMAND     the stand-in command interpreter of the Linux runs: appends the
//                           DOS form of its command tail to TAIL.OUT, as TAIL.COM does on DOS
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cases.h"
#include "console/virtual_console.h"
#include "document/image.h"
#include "output/run_command.h"
#include "records.h"
#include "viewer/viewer.h"

namespace fs = std::filesystem;
using namespace dostest;

namespace {

struct Entry {
  std::string id, name, machine, title, writes;
  bool runsCommand = false;
  std::string known;
};

std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<Entry> readManifest(const fs::path& dir) {
  std::vector<Entry> out;
  std::ifstream in(dir / "manifest.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
    f.resize(7);
    out.push_back({f[0], f[1], f[2], f[3], f[4], f[5] == "1", f[6]});
  }
  return out;
}

int prepare(const fs::path& dir, int randomCount, uint32_t seed, const std::string& only) {
  fs::create_directories(dir);
  std::vector<Case> cases = tableCases();
  for (Case& c : randomCases(seed, randomCount)) cases.push_back(std::move(c));
  std::ofstream manifest(dir / "manifest.tsv");
  int n = 0;
  for (const Case& c : cases) {
    if (!only.empty() && c.name.find(only) == std::string::npos) continue;
    const ParsedScript parsed = parseScript(c.keys);
    if (!parsed.error.empty()) {
      std::cerr << "dos_side: case \"" << c.name << "\": no key is named \"" << parsed.error << "\"\n";
      return 2;
    }
    char id[16];
    std::snprintf(id, sizeof id, "C%03d", ++n % 1000);
    const std::vector<uint8_t> text(c.text.begin(), c.text.end());
    writeBytes(dir / (std::string(id) + ".TXT"), text);
    writeBytes(dir / (std::string(id) + ".KEY"), encodeScript({c.videoMode, parsed.keys}));
    manifest << id << '\t' << c.name << '\t' << c.machine << '\t' << c.title << '\t' << c.writes << '\t'
             << (c.runsCommand ? "1" : "0") << '\t' << c.known << '\n';
  }
  std::cout << n << " cases\n";
  return 0;
}

Record snapshot(console::VirtualConsole& con, uint8_t kind, int keysRead) {
  Record r;
  r.kind = kind;
  r.videoMode = con.getVideoMode();
  r.cursor = con.model().cursor;
  r.keysRead = static_cast<uint16_t>(keysRead);
  r.tick = con.now();
  for (int row = 0; row < vocab::Rows; ++row)
    for (int c = 0; c < vocab::Columns; ++c) {
      const console::Cell cell = con.cell(row, c);
      r.cells[static_cast<size_t>(row * vocab::Columns + c) * 2] = cell.character;
      r.cells[static_cast<size_t>(row * vocab::Columns + c) * 2 + 1] = cell.attribute;
    }
  return r;
}

// The viewer on the virtual console, fed as the DOS driver feeds its program: each key becomes
// available its delay after the previous one is taken; after the script, a few Escs.
RecordFile runLinux(document::DocumentImage doc, const KeyScript& script) {
  console::VirtualConsole con(script.videoMode);
  con.setTickBudget(1'000'000);
  viewer::Viewer v(con, std::move(doc), viewer::Options{.commandsAllowed = true, .linuxKeys = false});  // as on DOS
  RecordFile file;
  size_t next = 0;
  int extra = 0;
  auto schedule = [&] {
    if (next < script.keys.size()) {
      con.pushKey(script.keys[next].key, con.now() + script.keys[next].delay);
      ++next;
    } else if (extra < ExtraEscapes) {
      con.pushKey({0x1B, 0x01}, con.now());
      ++extra;
    }
  };
  schedule();
  con.beforeKey = [&](int keysRead) {
    file.records.push_back(snapshot(con, kind::KeyRead, keysRead));
    schedule();
  };
  Record end;
  try {
    const int code = v.run();
    end = snapshot(con, kind::End, con.keyReads());
    end.exitCode = static_cast<uint8_t>(con.terminated() ? con.exitCode() : code);
  } catch (const console::ConsoleExhausted&) {
    end = snapshot(con, kind::OutOfInput, con.keyReads());
  }
  file.records.push_back(end);
  file.printed = con.dosOutput().substr(0, MaxPrinted);
  return file;
}

int runAll(const fs::path& dir) {
  const fs::path self = fs::canonical("/proc/self/exe");
  ::setenv("COMSPEC", self.c_str(), 1);
  int failed = 0;
  for (const Entry& e : readManifest(dir)) {
    const std::vector<uint8_t> image = readBytes(dir / (e.id + ".EXE"));
    document::ReadResult read = document::readImage(image, e.id + ".EXE");
    const auto script = decodeScript(readBytes(dir / (e.id + ".KEY")));
    if (!read.image || !script) {
      std::cerr << "dos_side: " << e.id << " (" << e.name << "): " << (read.image ? "bad key script" : read.error)
                << "\n";
      ++failed;
      continue;
    }
    const fs::path cwd = dir / "linux" / e.id;  // where T and X leave their files
    fs::create_directories(cwd);
    const fs::path before = fs::current_path();
    fs::current_path(cwd);
    const RecordFile records = runLinux(std::move(*read.image), *script);
    fs::current_path(before);
    writeBytes(dir / (e.id + ".LRC"), encodeRecords(records));
  }
  return failed ? 1 : 0;
}

// The case's T and X files on both sides; empty when they agree.
std::string compareFiles(const fs::path& dir, const Entry& e) {
  std::string out;
  if (!e.writes.empty()) {
    const auto image = document::readImage(readBytes(dir / (e.id + ".EXE")), e.id);
    const auto text = image.image->textBytes();
    const std::vector<uint8_t> block(text.begin(), text.end());
    for (const auto& [side, path] :
         {std::pair{"dos", dir / e.writes}, std::pair{"linux", dir / "linux" / e.id / e.writes}}) {
      if (!fs::exists(path))
        out += std::string(side) + " wrote no " + e.writes + "\n";
      else if (readBytes(path) != block)
        out += std::string(side) + "'s " + e.writes + " (" + std::to_string(fs::file_size(path)) +
               " bytes) is not the text block (" + std::to_string(block.size()) + " bytes)\n";
    }
  }
  {
    const std::vector<uint8_t> dosTail = readBytes(dir / (e.id + ".TAL"));
    const std::vector<uint8_t> linuxTail = readBytes(dir / "linux" / e.id / "TAIL.OUT");
    auto shown = [](const std::vector<uint8_t>& b) {
      std::string s;
      for (uint8_t c : b) {
        char h[8];
        std::snprintf(h, sizeof h, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
        s += h;
      }
      return "\"" + s + "\"";
    };
    if (e.runsCommand && dosTail.empty()) out += "the DOS command interpreter was not started\n";
    if (dosTail != linuxTail) out += "command tails: linux " + shown(linuxTail) + ", dos " + shown(dosTail) + "\n";
  }
  return out;
}

int compareAll(const fs::path& dir) {
  int passed = 0, failed = 0, known = 0, shown = 0;
  for (const Entry& e : readManifest(dir)) {
    const auto script = decodeScript(readBytes(dir / (e.id + ".KEY")));
    const auto linuxRun = decodeRecords(readBytes(dir / (e.id + ".LRC")));
    const auto dosRun = decodeRecords(readBytes(dir / (e.id + ".REC")));
    std::string why;
    if (!linuxRun)
      why = "no Linux records\n";
    else if (fs::exists(dir / (e.id + ".HUNG"))) {
      const std::vector<uint8_t> reason = readBytes(dir / (e.id + ".HUNG"));
      why = std::string(reason.begin(), reason.end());
      if (!why.empty() && why.back() == '\n') why.pop_back();
      why += linuxRun->records.back().kind == kind::End ? " (the Linux run ended)\n"
                                                        : " (the Linux run did not end either)\n";
    } else if (!dosRun)
      why = "no DOS records\n";
    else
      why = compareRecords(*linuxRun, *dosRun, *script) + compareFiles(dir, e);
    if (!e.known.empty()) {  // a difference each build may make: shown, not counted as a failure
      ++known;
      std::cout << "KNOWN " << e.id << " " << e.name << ": " << e.known << "; "
                << (why.empty() ? "the builds agree now\n" : why.substr(0, why.find('\n')) + "\n");
      continue;
    }
    if (why.empty()) {
      ++passed;
      continue;
    }
    ++failed;
    std::cout << "FAIL " << e.id << " " << e.name << ": ";
    if (shown++ < 12)
      std::cout << why << "\n";
    else
      std::cout << why.substr(0, why.find('\n')) << "\n";
  }
  std::cout << "dos side by side: " << passed << " passed, " << failed << " failed, " << known
            << " known differences\n";
  return failed ? 1 : 0;
}

// What TAIL.COM keeps on DOS, from the arguments the Linux viewer starts its interpreter with.
int standInInterpreter(const std::string& command) {
  const std::vector<uint8_t> tail = output::buildCommandTail(command);
  std::ofstream out("TAIL.OUT", std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "/C") return standInInterpreter(args[1]);
  if (args.size() >= 2 && args[0] == "prepare") {
    int randomCount = 0;
    uint32_t seed = 1;
    std::string only;
    for (size_t i = 2; i + 1 < args.size(); i += 2) {
      if (args[i] == "--random") randomCount = std::atoi(args[i + 1].c_str());
      if (args[i] == "--seed") seed = static_cast<uint32_t>(std::strtoul(args[i + 1].c_str(), nullptr, 10));
      if (args[i] == "--only") only = args[i + 1];
    }
    return prepare(args[1], randomCount, seed, only);
  }
  if (args.size() == 2 && args[0] == "linux") return runAll(args[1]);
  if (args.size() == 2 && args[0] == "compare") return compareAll(args[1]);
  if (args.size() == 4 && args[0] == "keys") {
    const ParsedScript parsed = parseScript(args[3]);
    if (!parsed.error.empty()) {
      std::cerr << "dos_side: no key is named \"" << parsed.error << "\"\n";
      return 2;
    }
    const auto mode = static_cast<uint8_t>(std::strtoul(args[2].c_str(), nullptr, 16));
    return writeBytes(args[1], encodeScript({mode, parsed.keys})) ? 0 : 1;
  }
  if (args.size() == 2 && args[0] == "show") {
    const auto records = decodeRecords(readBytes(args[1]));
    if (!records) {
      std::cerr << "dos_side: " << args[1] << " holds no records\n";
      return 1;
    }
    std::cout << showRecords(*records);
    return 0;
  }
  std::cerr << "usage: dos_side prepare DIR [--random N] [--seed S] [--only TEXT] | linux DIR | compare DIR | show "
               "FILE | keys FILE MODE WORDS\n";
  return 2;
}
