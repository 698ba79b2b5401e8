// The X server the window tests run in, and the X tools that drive and watch
// it. One Xvfb of 1920 x 1080 x 24 serves the whole test program: it starts
// before the first test on a display number it picks itself (-displayfd), so
// test programs running side by side never share a screen, and DISPLAY is set
// for every program the tests start. It has a black root window (-br), keeps
// its state when the last client leaves (-noreset) and ends with the test
// program.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hushmark_window/pixels.hpp"

namespace hushmark_window {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Waits for a child, retrying when a signal interrupts; its exit status, or
// -1 when it did not exit normally.
inline int wait_status(pid_t pid) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

struct ToolResult {
  int status = -1;  // exit status, -1 when it could not run or did not exit normally
  std::string out;  // its standard output (its standard error goes to ours)
};

// Runs a program found on PATH with its arguments and waits for it.
inline ToolResult run_tool(const std::vector<std::string> &args) {
  ToolResult r;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return r;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got > 0)
      r.out.append(buffer, std::size_t(got));
    else if (got == 0 || errno != EINTR)
      break;
  }
  ::close(out[0]);
  r.status = wait_status(pid);
  return r;
}

class XServer : public ::testing::Environment {
 public:
  void SetUp() override {
    log_ = ::testing::TempDir() + "xvfb-" + std::to_string(::getpid()) + ".log";
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // The server must not outlive a test program that is killed.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(1);
      const int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
      const std::string fd = std::to_string(::dup(ready[1]));  // dup drops close-on-exec
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               "-noreset", "-br", static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    ASSERT_GT(pid_, 0) << "cannot fork";
    // Xvfb writes its display number and a line feed once it accepts clients.
    std::string number;
    const auto deadline = Clock::now() + 60s;
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p{ready[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char c[16];
      const ssize_t got = ::read(ready[0], c, sizeof c);
      if (got <= 0) break;
      number.append(c, std::size_t(got));
    }
    ::close(ready[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start:\n" << server_log();
    display_ = ":" + number.substr(0, number.find('\n'));
    ::setenv("DISPLAY", display_.c_str(), 1);
  }

  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      wait_status(pid_);
    }
    std::remove(log_.c_str());
  }

 private:
  std::string server_log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  pid_t pid_ = -1;
  std::string log_, display_;
};

// Registered once for the whole program, before main runs the tests.
inline ::testing::Environment *const kXServer = ::testing::AddGlobalTestEnvironment(new XServer);

// Whether a window with exactly this name is mapped.
inline bool window_visible(const std::string &name) {
  return !run_tool({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"}).out.empty();
}

// Sends the keys, in order, as real presses and releases (XTEST) to the
// window that holds the keyboard, each press released at once (--delay 0),
// far from the program's repeat delay. One rule of SDL's input shapes it:
// it takes a release followed within 2 ms by a press of the same key for
// the keyboard's own auto-repeat and drops that release and press, so the
// same key twice in a row goes out in two xdotool calls, a few milliseconds
// apart.
inline ::testing::AssertionResult press_keys(const std::vector<std::string> &keys) {
  const std::vector<std::string> command = {"xdotool", "key", "--delay", "0"};
  std::vector<std::string> args = command;
  for (std::size_t k = 0; k <= keys.size() && !keys.empty(); ++k) {
    if (k == keys.size() || (args.size() > command.size() && args.back() == keys[k])) {
      const ToolResult r = run_tool(args);
      if (r.status != 0) return ::testing::AssertionFailure() << "xdotool key failed with status " << r.status;
      if (k == keys.size()) break;
      std::this_thread::sleep_for(5ms);
      args = command;
    }
    args.push_back(keys[k]);
  }
  return ::testing::AssertionSuccess();
}

// Presses the keys one after another as a person does: each goes down, stays
// down about 100 ms and comes up, then 150 ms pass before the next (one
// xdotool command for all, so the times do not depend on how fast a tool
// starts). Far shorter than the program's repeat delay: one step per key.
inline ::testing::AssertionResult press_as_person(const std::vector<std::string> &keys) {
  std::vector<std::string> args = {"xdotool"};
  for (const std::string &key : keys) args.insert(args.end(), {"keydown", key, "sleep", "0.1", "keyup", key, "sleep", "0.15"});
  if (keys.empty()) return ::testing::AssertionSuccess();
  const ToolResult r = run_tool(args);
  if (r.status != 0) return ::testing::AssertionFailure() << "xdotool failed with status " << r.status;
  return ::testing::AssertionSuccess();
}

// Reads a binary PPM (P6, maxval 255) into blue-green-red pixels; empty when
// the text is not one.
inline Pixels parse_ppm(const std::string &ppm) {
  std::size_t at = 0;
  auto field = [&]() {
    std::string word;
    while (at < ppm.size()) {
      if (ppm[at] == '#') {
        while (at < ppm.size() && ppm[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(ppm[at]))) {
        if (!word.empty()) break;
        ++at;
      } else {
        word += ppm[at++];
      }
    }
    return word;
  };
  if (field() != "P6") return {};
  const int w = std::atoi(field().c_str()), h = std::atoi(field().c_str());
  if (field() != "255" || w <= 0 || h <= 0) return {};
  ++at;  // the single whitespace before the samples
  if (ppm.size() - at != std::size_t(3) * w * h) return {};
  Pixels p(w, h);
  for (std::size_t i = 0; i < p.bgr.size(); i += 3) {
    p.bgr[i] = std::uint8_t(ppm[at + i + 2]);
    p.bgr[i + 1] = std::uint8_t(ppm[at + i + 1]);
    p.bgr[i + 2] = std::uint8_t(ppm[at + i]);
  }
  return p;
}

// What the screen shows: ImageMagick's `import` saves the root window as a
// PNG at `png`, `convert` turns it into a PPM that is read back. Empty when
// either tool fails.
inline Pixels grab_screen(const std::string &png) {
  if (run_tool({"import", "-window", "root", png}).status != 0) return {};
  const ToolResult ppm = run_tool({"convert", png, "-depth", "8", "ppm:-"});
  return ppm.status == 0 ? parse_ppm(ppm.out) : Pixels{};
}

}  // namespace hushmark_window
