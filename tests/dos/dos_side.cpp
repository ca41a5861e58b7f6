// dos_side: the Linux half of the side-by-side test of the DOS and Linux builds.
//
//   dos_side prepare DIR [--random N] [--seed S] [--only TEXT]
//       writes the cases: DIR/manifest.tsv, and per case ID.TXT (the document) and ID.KEY; where
//       a case has them, ID.FIL (the names of its files in DIR/files), ID.HDR (header words),
//       ID.BEF and ID.AFT (DOS commands around the run), ID.KPT (files that must stay as they
//       were) and ID.REF (the line DOS ends with at once)
//   dos_side patch DIR      sets the header words of ID.HDR in each packed ID.EXE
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

// One row of manifest.tsv. readManifest fills it by position, so the order of the members must
// match the order of the columns that prepare writes; a new field has to be added in all three
// places.
struct Entry {
  std::string id, name, machine, title, writes;
  bool runsCommand = false;
  std::string known;
  int idleMin = -1, idleMax = -1;
  bool anyView = false;
};

// A file that is missing or cannot be opened gives an empty vector, the same as an empty file.
// compareFiles relies on this where neither side ran a command.
std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Splits each row at its tabs, so no text column may hold a tab or a line end: either would shift
// the columns after it.
std::vector<Entry> readManifest(const fs::path& dir) {
  std::vector<Entry> out;
  std::ifstream in(dir / "manifest.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
    // Pads a short row with empty strings so that f[9] can be read; an empty number column then
    // becomes 0 through atoi.
    f.resize(10);
    out.push_back({f[0], f[1], f[2], f[3], f[4], f[5] == "1", f[6], std::atoi(f[7].c_str()), std::atoi(f[8].c_str()),
                   f[9] == "1"});
  }
  return out;
}

// A missing file gives no lines, which lets callers read the optional .FIL, .HDR and .KPT files
// without first testing that they exist.
std::vector<std::string> readLines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// '@' in a case's names and commands is its id.
std::string withId(std::string s, const std::string& id) {
  // The search goes on behind the id just put in, so inserted text is never searched again. With
  // id C007, "@.EXE" becomes "C007.EXE".
  for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at + id.size())) s.replace(at, 1, id);
  return s;
}

// The temporary stream is closed at the end of the statement, so the file is complete on return.
// Binary mode keeps the line ends as given.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Table cases come before random ones, so their ids do not depend on the random count. An unknown
// key name ends the command with 2, leaving the files of earlier cases in place.
int prepare(const fs::path& dir, int randomCount, uint32_t seed, const std::string& only) {
  fs::create_directories(dir / "files");
  std::vector<Case> cases = tableCases();
  for (Case& c : randomCases(seed, randomCount)) cases.push_back(std::move(c));
  std::ofstream manifest(dir / "manifest.tsv");
  int n = 0;
  for (const Case& c : cases) {
    // Filtered cases are skipped before n is raised, so ids number only the chosen cases: the same
    // case can have another id when --only is given.
    if (!only.empty() && c.name.find(only) == std::string::npos) continue;
    char number[16];
    std::snprintf(number, sizeof number, "C%03d", ++n % 1000);
    const std::string id = number;
    // The id goes in before parsing, because a script may type a file name that contains it. A
    // non-empty error is the word that names no key.
    const ParsedScript parsed = parseScript(withId(c.keys, id));
    if (!parsed.error.empty()) {
      std::cerr << "dos_side: case \"" << c.name << "\": no key is named \"" << parsed.error << "\"\n";
      return 2;
    }
    const std::vector<uint8_t> text(c.text.begin(), c.text.end());
    writeBytes(dir / (id + ".TXT"), text);
    writeBytes(dir / (id + ".KEY"), encodeScript({c.videoMode, parsed.keys}));
    // The line end is a parameter, and both callers pass CR LF because DOS reads these command
    // files. The lists that readLines reads back end in a bare LF, since getline would leave a CR
    // on the name.
    auto lines = [&](const std::vector<std::string>& list, const char* end) {
      std::string out;
      for (const std::string& l : list) out += withId(l, id) + end;
      return out;
    };
    if (!c.files.empty()) {
      std::string names;
      // Only the names get the id; an '@' in the content is written as it is.
      for (const auto& [name, content] : c.files) {
        writeText(dir / "files" / withId(name, id), content);
        names += withId(name, id) + "\n";
      }
      writeText(dir / (id + ".FIL"), names);
    }
    if (!c.headerWords.empty()) {
      std::string words;
      // Both numbers are written in decimal, the form in which patchAll extracts them.
      for (const auto& [offset, value] : c.headerWords)
        words += std::to_string(offset) + " " + std::to_string(value) + "\n";
      writeText(dir / (id + ".HDR"), words);
    }
    if (!c.before.empty()) writeText(dir / (id + ".BEF"), lines(c.before, "\r\n"));
    if (!c.after.empty()) writeText(dir / (id + ".AFT"), lines(c.after, "\r\n"));
    if (!c.keeps.empty()) {
      std::string kept;
      // An empty source leaves a line that ends in its tab, which checkIdleAndKept takes to mean
      // that the file must not exist.
      for (const auto& [name, source] : c.keeps) kept += withId(name, id) + "\t" + withId(source, id) + "\n";
      writeText(dir / (id + ".KPT"), kept);
    }
    // Written with no id put in and no line end added: checkRefusal compares this whole file with
    // everything DOS printed.
    if (!c.dosRefuses.empty()) writeText(dir / (id + ".REF"), c.dosRefuses);
    manifest << id << '\t' << c.name << '\t' << c.machine << '\t' << c.title << '\t' << withId(c.writes, id) << '\t'
             << (c.runsCommand ? "1" : "0") << '\t' << c.known << '\t' << c.idleMin << '\t' << c.idleMax << '\t'
             << (c.anyView ? "1" : "0") << '\n';
  }
  std::cout << n << " cases\n";
  return 0;
}

// Copies the screen and the console state at this moment into a record that no longer depends on
// the console.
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
      // Each cell takes two bytes, character then attribute, row after row. With 80 columns, row 1
      // column 2 has its character at (80 + 2) * 2 = 164 and its attribute at 165.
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
  // Queues at most one key per call: the script's next key, or an Esc once the script is used up.
  // When the Escs are gone too it queues nothing, which bounds the input of a viewer that will not
  // end.
  auto schedule = [&] {
    if (next < script.keys.size()) {
      // The delay counts from the tick of this call, not from the start of the run: a key
      // scheduled at tick 100 with delay 5 is available at 105.
      con.pushKey(script.keys[next].key, con.now() + script.keys[next].delay);
      ++next;
    } else if (extra < ExtraEscapes) {
      con.pushKey({0x1B, 0x01}, con.now());
      ++extra;
    }
  };
  // The first key must be queued before run(), because the callback below only queues the ones
  // that follow a read.
  schedule();
  con.beforeKey = [&](int keysRead) {
    // The screen is recorded before the next key is queued, so the record shows what the viewer
    // had drawn when it took this key.
    file.records.push_back(snapshot(con, kind::KeyRead, keysRead));
    schedule();
  };
  Record end;
  try {
    const int code = v.run();
    end = snapshot(con, kind::End, con.keyReads());
    // An exit code set by terminating the console takes precedence over the value run() returns.
    end.exitCode = static_cast<uint8_t>(con.terminated() ? con.exitCode() : code);
  } catch (const console::ConsoleExhausted&) {
    end = snapshot(con, kind::OutOfInput, con.keyReads());
  }
  // Added on both paths, so the list is never empty and its last record tells how the run
  // finished. A list of size n therefore means n - 1 key reads.
  file.records.push_back(end);
  file.printed = con.dosOutput().substr(0, MaxPrinted);
  return file;
}

int runAll(const fs::path& dir) {
  // COMSPEC gets the resolved, absolute path of this program, so that commands the viewer starts
  // come back to the "/C" branch of main. The link itself would not do, as /proc/self means
  // another program in each process.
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
      // A case that cannot be read is counted and the others still run; the command then returns
      // 1.
      ++failed;
      continue;
    }
    // Each case needs its own directory because TAIL.OUT has the same name in all of them.
    const fs::path cwd = dir / "linux" / e.id;  // where T and X leave their files
    fs::create_directories(cwd);
    for (const std::string& name : readLines(dir / (e.id + ".FIL")))
      fs::copy_file(dir / "files" / name, cwd / name, fs::copy_options::overwrite_existing);
    // DIR may be a relative path, so the old working directory must be back before the .LRC file
    // is written or the next case is read.
    const fs::path before = fs::current_path();
    fs::current_path(cwd);
    const RecordFile records = runLinux(std::move(*read.image), *script);
    fs::current_path(before);
    writeBytes(dir / (e.id + ".LRC"), encodeRecords(records));
  }
  return failed ? 1 : 0;
}

// Rewrites only the images whose case has header words. It stops with 1 at the first word outside
// the image or failed write, leaving later images as they were.
int patchAll(const fs::path& dir) {
  for (const Entry& e : readManifest(dir)) {
    const std::vector<std::string> words = readLines(dir / (e.id + ".HDR"));
    if (words.empty()) continue;
    std::vector<uint8_t> image = readBytes(dir / (e.id + ".EXE"));
    for (const std::string& line : words) {
      std::istringstream fields(line);
      unsigned offset = 0, value = 0;
      fields >> offset >> value;
      if (offset + 1 >= image.size()) return 1;
      // Words are stored low byte first, as in DOS executable headers: 258 (0x0102) puts 02 at
      // offset and 01 at offset + 1.
      image[offset] = static_cast<uint8_t>(value);
      image[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    if (!writeBytes(dir / (e.id + ".EXE"), image)) return 1;
  }
  return 0;
}

// Makes bytes readable in messages: printable ASCII stays, the rest becomes hex, so 41 0D is shown
// as "A\x0D" within quotes. Quotes and backslashes are not escaped, so the result cannot be turned
// back into bytes.
std::string shown(const std::vector<uint8_t>& b) {
  std::string s;
  for (uint8_t c : b) {
    char h[8];
    std::snprintf(h, sizeof h, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    s += h;
  }
  return "\"" + s + "\"";
}

// A case DOS must end at once, printing its line, while Linux shows the document.
std::string checkRefusal(const fs::path& dir, const Entry& e, const RecordFile& linuxRun, const RecordFile& dosRun) {
  std::string out;
  const Record& end = dosRun.records.back();
  // A single record is the end record alone, which means DOS read no key.
  if (dosRun.records.size() != 1 || end.kind != kind::End || end.exitCode != 0)
    out += "dos did not end at once with exit code 0: " + std::to_string(dosRun.records.size() - 1) +
           " key reads, exit code " + std::to_string(end.exitCode) + "\n";
  const std::vector<uint8_t> line = readBytes(dir / (e.id + ".REF"));
  const std::vector<uint8_t> printed(dosRun.printed.begin(), dosRun.printed.end());
  if (printed != line) out += "dos printed " + shown(printed) + ", not " + shown(line) + "\n";
  // Two records are the least that prove a view: one key read and the end.
  if (linuxRun.records.size() < 2) out += "linux did not show the document\n";
  return out;
}

// The idle calls DOS counted, and the files that had to stay as they were.
std::string checkIdleAndKept(const fs::path& dir, const Entry& e, const RecordFile& dosRun) {
  std::string out;
  // A negative idleMin switches the check off. Both bounds are allowed values, so 3 to 5 accepts
  // 3, 4 and 5.
  if (e.idleMin >= 0 && (dosRun.idleCalls < e.idleMin || dosRun.idleCalls > e.idleMax))
    out += "dos gave its time slice away " + std::to_string(dosRun.idleCalls) + " times, not " +
           std::to_string(e.idleMin) + " to " + std::to_string(e.idleMax) + "\n";
  for (const std::string& line : readLines(dir / (e.id + ".KPT"))) {
    const std::string name = line.substr(0, line.find('\t')), source = line.substr(line.find('\t') + 1);
    // The expected content is the file prepared under files when there is one, otherwise the file
    // of that name in DIR itself, such as the case's own .EXE.
    const fs::path kept = dir / "kept" / name,
                   expected = fs::exists(dir / "files" / source) ? dir / "files" / source : dir / source;
    if (source.empty()) {
      if (fs::exists(kept)) out += "dos left " + name + " behind (" + std::to_string(fs::file_size(kept)) + " bytes)\n";
    } else if (!fs::exists(kept)) {
      out += "dos left no " + name + "\n";
    } else if (readBytes(kept) != readBytes(expected)) {
      out += "dos's " + name + " (" + std::to_string(fs::file_size(kept)) + " bytes) is not " + source + " (" +
             std::to_string(fs::file_size(expected)) + " bytes) as it was\n";
    }
  }
  return out;
}

// The case's T and X files on both sides; empty when they agree.
std::string compareFiles(const fs::path& dir, const Entry& e) {
  std::string out;
  if (!e.writes.empty()) {
    const auto image = document::readImage(readBytes(dir / (e.id + ".EXE")), e.id);
    const auto text = image.image->textBytes();
    const std::vector<uint8_t> block(text.begin(), text.end());
    // DOS leaves its file directly in DIR, the Linux run in its own directory for the case. Each
    // is held against the packed text block rather than against the other, so the message names
    // the side that is wrong.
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
    // Tails are compared even where no command is expected: two missing files both read as empty
    // and agree, while a command started on one side only shows up as a difference.
    const std::vector<uint8_t> dosTail = readBytes(dir / (e.id + ".TAL"));
    const std::vector<uint8_t> linuxTail = readBytes(dir / "linux" / e.id / "TAIL.OUT");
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
      // The final line end is dropped so that the note about the Linux run lands on the same line
      // as the reason.
      if (!why.empty() && why.back() == '\n') why.pop_back();
      why += linuxRun->records.back().kind == kind::End ? " (the Linux run ended)\n"
                                                        : " (the Linux run did not end either)\n";
    } else if (!dosRun) {
      why = "no DOS records\n";
    } else {
      if (fs::exists(dir / (e.id + ".REF")))
        why = checkRefusal(dir, e, *linuxRun, *dosRun);
      else if (e.anyView)
        why = dosRun->records.size() >= 2 && dosRun->records.back().kind == kind::End &&
                      dosRun->records.back().exitCode == 0
                  ? ""
                  : "dos did not read a key and end with exit code 0\n";
      else
        why = compareRecords(*linuxRun, *dosRun, *script) + compareFiles(dir, e);
      // Runs after each of the three kinds of comparison, so refusal and any-view cases can also
      // limit idle calls and name files to keep.
      why += checkIdleAndKept(dir, e, *dosRun);
    }
    if (!e.known.empty()) {  // a difference each build may make: shown, not counted as a failure
      ++known;
      std::cout << "KNOWN " << e.id << " " << e.name << ": " << e.known << "; "
                << (why.empty() ? "the builds agree now\n" : why.substr(0, why.find('\n')) + "\n");
      // Leaves before the pass and fail counts, so a known difference never changes the exit code.
      continue;
    }
    if (why.empty()) {
      ++passed;
      continue;
    }
    ++failed;
    std::cout << "FAIL " << e.id << " " << e.name << ": ";
    // The first 12 failures are printed in full, later ones with only their first line, to keep a
    // broad failure readable.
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
  // The child inherits the case directory that runAll made current, so TAIL.OUT lands there.
  // Appending keeps the tails of several commands in the order they ran.
  const std::vector<uint8_t> tail = output::buildCommandTail(command);
  std::ofstream out("TAIL.OUT", std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The form in which the viewer starts its command interpreter, reached through COMSPEC.
  if (args.size() == 2 && args[0] == "/C") return standInInterpreter(args[1]);
  if (args.size() >= 2 && args[0] == "prepare") {
    // Without options only the table cases are written; the fixed default seed makes runs with
    // --random repeatable.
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
  if (args.size() == 2 && args[0] == "patch") return patchAll(args[1]);
  if (args.size() == 2 && args[0] == "compare") return compareAll(args[1]);
  if (args.size() == 4 && args[0] == "keys") {
    // Unlike in prepare, an '@' in WORDS is not replaced, as there is no case id here.
    const ParsedScript parsed = parseScript(args[3]);
    if (!parsed.error.empty()) {
      std::cerr << "dos_side: no key is named \"" << parsed.error << "\"\n";
      return 2;
    }
    // Base 16, so "10" means mode 16 and "7" mode 7.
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
  std::cerr << "usage: dos_side prepare DIR [--random N] [--seed S] [--only TEXT] | patch DIR | linux DIR | compare "
               "DIR | show FILE | keys FILE MODE WORDS\n";
  return 2;
}
