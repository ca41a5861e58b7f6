// A trace of what passes between the viewer and its terminal, for bug reports from terminals not
// at hand: the bytes each frame writes and each key decoded from what the terminal sent, with
// the time, one line each (VIEWER_TRACE=FILE, as tmux's -v log).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "terminal/key_decoder.h"
#include "terminal/system.h"

namespace terminal {

class Trace {
 public:
  // Appends to `path`, created with mode 0600 when it is not there, and only to a regular file:
  // never through a symbolic link, never to a device or a pipe. False, with the reason in
  // `problem`, when it cannot.
  bool open(const char* path, std::string& problem);
  explicit operator bool() const { return static_cast<bool>(fd_); }

  // Bytes written to the terminal: `what` says which (a frame, the leaving sequence...).
  void written(std::string_view what, std::string_view bytes);
  // Bytes read from the terminal and what the decoder made of them.
  void decoded(std::string_view bytes, const DecodedKey& key);
  void note(std::string_view text);

 private:
  void line(std::string_view what, std::string_view text);
  UniqueFd fd_;
  std::chrono::steady_clock::time_point start_{};
};

// `bytes` with printable ASCII as it is and every other byte, and the backslash, as \xHH.
std::string escapedBytes(std::string_view bytes);

}  // namespace terminal
