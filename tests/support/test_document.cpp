/*
 * Makes what behaviour tests share: documents packed and read back in memory, texts with known
 * lines, scratch folders and a viewer fed from queued keys. In a Session, press and type only
 * queue keys for run to play, so a test queues first, then runs, then looks at the screen.
 */
#include "support/test_document.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "image_writer.h"
#include "terminal/key_decoder.h"

namespace testing_support {

// Text the converter refuses, or an image the reader refuses, throws std::invalid_argument with
// that error.
document::DocumentImage makeDocument(std::string_view text, std::string_view title) {
  const std::vector<uint8_t> input(text.begin(), text.end());
  const pack::PreparedText prepared = pack::prepareText(input);
  if (!prepared.error.empty()) throw std::invalid_argument(prepared.error);
  const std::vector<uint8_t> image = pack::buildImage(title, prepared.text);
  document::ReadResult read = document::readImage(image, "test.exe");
  if (!read.image) throw std::invalid_argument(read.error);
  return std::move(*read.image);
}

std::string numberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

std::string linesWith(int n, const std::map<int, std::string>& marked) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const auto it = marked.find(i);
    text += (it != marked.end() ? it->second : "line " + std::to_string(i)) + "\n";
  }
  return text;
}

Scratch::Scratch() {
  // The process id keeps test programs running side by side apart, the counter the folders within
  // one.
  static int made = 0;
  dir = std::filesystem::temp_directory_path() /
        ("viewer-test-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
  std::filesystem::create_directories(dir);
}

Scratch::~Scratch() { std::filesystem::remove_all(dir); }

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

console::KeyEvent keys::typed(char c) { return *terminal::decodeKey(std::string(1, c), true).key; }

Session::Session(std::string_view text, viewer::Options options, uint8_t videoMode)
    : Session(makeDocument(text), options, videoMode) {}

Session::Session(document::DocumentImage doc, viewer::Options options, uint8_t videoMode)
    : console(videoMode), viewer(console, std::move(doc), options) {
  console.setTickBudget(100000);
}

Session& Session::press(console::KeyEvent key, uint32_t tick) {
  console.pushKey(key, tick);
  return *this;
}

Session& Session::press(std::initializer_list<console::KeyEvent> keys) {
  for (const auto& k : keys) console.pushKey(k);
  return *this;
}

Session& Session::type(std::string_view text) {
  for (char c : text) console.pushKey(keys::typed(c));
  return *this;
}

// Exhausted input arrives as an exception and is an expected end here, leaving ended false; other
// exceptions reach the test.
void Session::run() {
  try {
    viewer.run();
    ended = true;
  } catch (const console::ConsoleExhausted&) {
  }
}

}  // namespace testing_support
