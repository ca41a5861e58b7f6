// This program's own file: /proc/self/exe, AT_EXECFN, argv[0] along PATH; the first that is it.
#include "own_file.h"

#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/files.h"
#include "document/appended.h"
#include "document/layout.h"

namespace viewer_main {

extern const char viewerProgramMark[] = "VIEWER-PROGRAM-MARK-1";

namespace {

// Where this program's file holds the mark: the PT_LOAD segment of the running program that maps
// it gives its offset in the file. A file that holds the mark at that offset is this program.
std::optional<uint64_t> markOffset() {
  struct Search {
    uintptr_t address;
    std::optional<uint64_t> offset;
  } search{reinterpret_cast<uintptr_t>(viewerProgramMark), std::nullopt};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& s = *static_cast<Search*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          if (segment.p_type == PT_LOAD && s.address >= start && s.address - start < segment.p_filesz) {
            s.offset = segment.p_offset + (s.address - start);
            return 1;
          }
        }
        return 0;
      },
      &search);
  return search.offset;
}

// argv[0] as the shell found it: a name with a slash as it stands, a bare name along PATH.
std::string alongPath(const std::string& argv0, const std::string& path) {
  if (argv0.empty() || argv0.find('/') != std::string::npos) return argv0;
  for (size_t start = 0;;) {
    const size_t end = std::min(path.find(':', start), path.size());
    const std::string dir = end == start ? "." : path.substr(start, end - start);  // an empty entry is "."
    const std::string candidate = dir + "/" + argv0;
    std::error_code error;
    if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, error)) return candidate;
    if (end == path.size()) return {};
    start = end + 1;
  }
}

}  // namespace

SelfNames selfNames() {
  SelfNames names;
  if (const auto execFn = reinterpret_cast<const char*>(::getauxval(AT_EXECFN))) names.execFn = execFn;
  names.argv0 = program_invocation_name;  // glibc's copy of argv[0]
  if (const char* path = std::getenv("PATH")) names.path = path;
  return names;
}

OwnFile findOwnFile(const SelfNames& names) {
  const std::optional<uint64_t> offset = markOffset();
  const size_t markSize = std::strlen(viewerProgramMark);
  std::string tried;
  for (const std::string& name : {names.procSelfExe, names.execFn, alongPath(names.argv0, names.path)}) {
    if (name.empty()) continue;
    tried += (tried.empty() ? "" : ", ") + name;
    cli::InputFile file = cli::InputFile::open(name, -1);
    std::vector<uint8_t> mark, last;
    if (!offset || !file.ok() || !file.regular() || !file.readAt(*offset, markSize, mark) ||
        !std::equal(mark.begin(), mark.end(), viewerProgramMark, viewerProgramMark + markSize))
      continue;
    OwnFile own;
    std::error_code error;
    const auto link = std::filesystem::read_symlink(name, error);  // /proc/self/exe names the real file
    own.name = error ? name : link.string();
    const uint64_t size = static_cast<uint64_t>(file.status.st_size);
    if (size < document::TrailerSize || !file.readAt(size - document::TrailerSize, document::TrailerSize, last) ||
        !document::hasTrailerMagic(last))
      return own;  // the viewer alone
    const auto found = document::parseTrailer(last, size);
    std::vector<uint8_t> bytes;
    if (!found || found->length > document::MaxImageFileSize) {
      own.error = document::trailerMismatch(own.name);
    } else if (!file.readAt(found->offset, static_cast<size_t>(found->length), bytes)) {
      own.error = file.error;
    } else {
      own.image = std::move(bytes);
    }
    return own;
  }
  return {{}, std::nullopt, "cannot find this program's own file to read its document (tried " + tried + ")"};
}

}  // namespace viewer_main
