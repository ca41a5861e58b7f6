// What the system hands out, each owned by one object that gives it back: a descriptor, a
// signal's disposition, a terminal's modes.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

namespace terminal {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A signal handled here until this object ends; then it is handled as it was before.
class SignalDisposition {
 public:
  SignalDisposition(int sig, void (*handler)(int), int flags) : sig_(sig) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    armed_ = sigaction(sig, &action, &previous_) == 0;
  }
  ~SignalDisposition() {
    if (armed_) sigaction(sig_, &previous_, nullptr);
  }
  SignalDisposition(const SignalDisposition&) = delete;
  SignalDisposition& operator=(const SignalDisposition&) = delete;

 private:
  int sig_;
  bool armed_ = false;
  struct sigaction previous_ {};
};

// The terminal's modes as they were when this object began, put back when it ends.
class SavedModes {
 public:
  explicit SavedModes(int fd) : fd_(fd) { saved_ = tcgetattr(fd, &modes_) == 0; }
  ~SavedModes() { restore(); }
  SavedModes(const SavedModes&) = delete;
  SavedModes& operator=(const SavedModes&) = delete;
  void restore() const {
    if (saved_) tcsetattr(fd_, TCSADRAIN, &modes_);
  }
  const termios& modes() const { return modes_; }
  bool saved() const { return saved_; }

 private:
  int fd_;
  bool saved_ = false;
  termios modes_{};
};

}  // namespace terminal
