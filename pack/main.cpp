// viewer-pack: turns a text file into a document image, or into a self-displaying program.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "document/appended.h"
#include "image_writer.h"

namespace {

constexpr const char* usage =
    "usage: viewer-pack [--title TEXT] [--native] [--viewer PATH] [-o OUT] INPUT\n"
    "Packs the text file INPUT into a document image that `viewer OUT` shows.\n"
    "  --title TEXT   the title on the header row (default: INPUT's file name), at most 80 bytes\n"
    "  --native       write a self-displaying program instead: the viewer with the document appended\n"
    "  --viewer PATH  the viewer program to copy for --native (default: the viewer beside viewer-pack)\n"
    "  -o OUT         the file to write (default: INPUT with .exe, or without an extension for --native)\n";

int fail(const std::string& message, int status) {
  std::cerr << "viewer-pack: " << message << "\n";
  return status;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out.good() && ::chmod(path.c_str(), mode) == 0;
}

std::string besideMe(const char* name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(name) : (self.parent_path() / name).string();
}

}  // namespace

int main(int argc, char** argv) {
  std::string title, out, input, viewerPath;
  bool haveTitle = false, native = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      std::cout << usage;
      return 0;
    } else if (arg == "--version") {
      std::cout << "viewer-pack " VIEWER_VERSION "\n";
      return 0;
    } else if (arg == "--title" || arg == "-o" || arg == "--viewer") {
      const char* v = value();
      if (!v) return fail("option " + arg + " needs a value", 2);
      (arg == "--title" ? (haveTitle = true, title) : arg == "-o" ? out : viewerPath) = v;
    } else if (arg == "--native") {
      native = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return fail("unknown option " + arg + " (see --help)", 2);
    } else if (input.empty()) {
      input = arg;
    } else {
      return fail("more than one input file: " + input + " and " + arg, 2);
    }
  }
  if (input.empty()) return fail("no input file (see --help)", 2);
  if (!haveTitle) title = std::filesystem::path(input).filename().string();
  if (title.size() > document::HeaderShownBytes)
    return fail("title of " + std::to_string(title.size()) + " bytes is longer than the 80 the header row shows", 2);
  if (out.empty()) out = std::filesystem::path(input).replace_extension(native ? "" : ".exe").string();

  std::vector<uint8_t> source;
  if (!readFile(input, source)) return fail(input + ": cannot read: " + std::strerror(errno), 1);
  const pack::PreparedText prepared = pack::prepareText(source);
  if (!prepared.error.empty()) return fail(input + ": " + prepared.error, 1);
  if (const std::string tooBig = pack::checkSize(prepared.text); !tooBig.empty()) return fail(input + ": " + tooBig, 1);
  std::vector<uint8_t> image = pack::buildImage(title, prepared.text);

  if (!native) {
    if (!writeFile(out, image, 0644)) return fail(out + ": cannot write: " + std::strerror(errno), 1);
    return 0;
  }
  if (viewerPath.empty()) viewerPath = besideMe("viewer");
  std::vector<uint8_t> program;
  if (!readFile(viewerPath, program)) return fail(viewerPath + ": cannot read the viewer: " + std::strerror(errno), 1);
  // A self-displaying program given as the viewer keeps its code and loses its own document.
  if (auto old = document::findAppendedImage(program)) program.resize(static_cast<size_t>(old->data() - program.data()));
  const uint64_t offset = program.size();
  program.insert(program.end(), image.begin(), image.end());
  const auto trailer = document::makeTrailer(offset, image.size());
  program.insert(program.end(), trailer.begin(), trailer.end());
  if (!writeFile(out, program, 0755)) return fail(out + ": cannot write: " + std::strerror(errno), 1);
  return 0;
}
