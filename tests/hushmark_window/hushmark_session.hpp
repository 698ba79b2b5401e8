// One run of the hushmark program: a scratch folder holding the introduction,
// the closing screen and the pictures rose.bmp and sky.bmp, the playlist the test writes,
// the program started there in the test's X server with its console going to
// stdout.txt and stderr.txt, the keys, the wait for its exit, and what it
// leaves behind.
//
// Keys pressed before the program holds the keyboard would be lost, so a test
// first waits for the introduction to be on the screen; from then on the
// program queues every key in order, and the keys of several screens can be
// sent at once.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hushmark_window/pictures.hpp"
#include "hushmark_window/pixels.hpp"
#include "hushmark_window/x_server.hpp"
#include "io/scratch_files.hpp"

namespace hushmark_window {

// Generous bounds for a loaded machine and the sanitizer build; a run that
// works never comes near them.
constexpr auto kStartTimeout = 90s;
constexpr auto kExitTimeout = 180s;
constexpr auto kPollInterval = 50ms;

// Where the program puts a w x h picture: centred with integer halves.
struct Place {
  int x, y;
};
inline Place centred(int w, int h) { return {kScreenWidth / 2 - w / 2, kScreenHeight / 2 - h / 2}; }

inline std::string sample_path(const std::string &name) {
  return std::string(ZU_SOURCE_DIR) + "/data/hushmark/" + name;
}

inline std::string text_of(const std::string &path) {
  const scratch::Bytes b = scratch::read_bytes(path);
  return std::string(b.begin(), b.end());
}

class Session {
 public:
  Session() {
    for (const char *name : {"intro.bmp", "thanks.bmp", "rose.bmp", "sky.bmp"})
      std::filesystem::copy_file(sample_path(name), dir_.path(name));
  }
  ~Session() { kill(); }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  std::string path(const std::string &file) const { return dir_.path(file); }

  void write_playlist(const std::string &text, const std::string &name = "playlist.txt") const {
    scratch::write_text(path(name), text);
  }

  // Starts hushmark in the folder with these arguments. LeakSanitizer (in the
  // sanitizer build) is told to pass over what SDL and the X libraries keep
  // until the process ends.
  void start(const std::vector<std::string> &args) {
    ASSERT_LT(pid_, 0) << "the program is already running";
    const std::string program = HUSHMARK_PROGRAM, folder = dir_.dir().string();
    const std::string lsan =
        "suppressions=" + std::string(ZU_SOURCE_DIR) + "/tests/hushmark_window/lsan_suppressions.txt:print_suppressions=0";
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent || ::chdir(folder.c_str()) != 0) ::_exit(126);
      const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      ::setenv("LSAN_OPTIONS", lsan.c_str(), 1);
      std::vector<char *> argv = {const_cast<char *>("hushmark")};
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ASSERT_GT(pid_, 0) << "cannot fork";
  }

  bool running() {
    if (pid_ <= 0) return false;
    int raw = 0;
    const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == 0) return true;
    status_ = done == pid_ && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    pid_ = -1;
    return false;
  }

  // Watches for the program's window until the program ends; true as soon as
  // a window shows (a program that went on would open it and wait for keys).
  // A program that neither ends nor opens a window (blocked on its input)
  // gives false after kExitTimeout; wait_for_exit then reports it.
  bool window_before_exit() {
    const auto deadline = Clock::now() + kExitTimeout;
    while (running() && Clock::now() < deadline) {
      if (window_visible("hushmark")) return true;
      std::this_thread::sleep_for(kPollInterval);
    }
    return false;
  }

  // Polls the screen until `shown` holds for it, and keeps the last
  // screenshot. Fails when the program ends first or the time runs out.
  ::testing::AssertionResult wait_for_screen(const std::function<bool(const Pixels &)> &shown,
                                             Pixels *last = nullptr) {
    const auto deadline = Clock::now() + kStartTimeout;
    while (!window_visible("hushmark")) {
      if (!running()) return ended_early("before its window appeared");
      if (Clock::now() > deadline) return timed_out("its window to appear");
      std::this_thread::sleep_for(kPollInterval);
    }
    for (;;) {
      Pixels screen = grab_screen(path("shot.png"));
      if (screen.width != kScreenWidth || screen.height != kScreenHeight)
        return ::testing::AssertionFailure() << "no screenshot of 1920 x 1080 (got " << screen.width << " x "
                                             << screen.height << ")";
      const bool ok = shown(screen);
      if (last) *last = std::move(screen);
      if (ok) return ::testing::AssertionSuccess();
      if (!running()) return ended_early("before the expected screen appeared");
      if (Clock::now() > deadline) return timed_out("the expected screen");
      std::this_thread::sleep_for(kPollInterval);
    }
  }

  // Waits until `picture` (a file of the folder) shows as it first does, at
  // its centred place.
  ::testing::AssertionResult wait_for_picture(const std::string &picture, Pixels *last = nullptr) {
    const Pixels expected = first_display(load_bmp(path(picture)));
    if (expected.empty()) return ::testing::AssertionFailure() << "cannot read " << picture;
    const Place at = centred(expected.width, expected.height);
    return wait_for_screen(
        [&](const Pixels &screen) {
          return same_pixels(crop(screen, at.x, at.y, expected.width, expected.height), expected);
        },
        last);
  }

  ::testing::AssertionResult wait_for_introduction() { return wait_for_picture("intro.bmp"); }

  ::testing::AssertionResult press(const std::vector<std::string> &keys) { return press_keys(keys); }

  // Waits for the program to end; kills it when it does not.
  ::testing::AssertionResult wait_for_exit(int &status) {
    const auto deadline = Clock::now() + kExitTimeout;
    while (running()) {
      if (Clock::now() > deadline) {
        kill();
        return timed_out("the program to exit (killed)");
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    status = status_;
    return ::testing::AssertionSuccess();
  }

  // Ends the program the hard way, as a crash or a power cut would.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait_status(pid_);
    pid_ = -1;
  }

  std::string out() const { return text_of(path("stdout.txt")); }
  std::string err() const { return text_of(path("stderr.txt")); }

  // The files of a folder the program writes into, by name; none when it
  // does not exist.
  std::vector<std::string> files_in(const std::string &folder) const {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto &e : std::filesystem::directory_iterator(path(folder), missing))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  ::testing::AssertionResult ended_early(const std::string &when) const {
    return ::testing::AssertionFailure() << "hushmark ended with status " << status_ << " " << when
                                         << "\nstdout:\n" << out() << "\nstderr:\n" << err();
  }
  ::testing::AssertionResult timed_out(const std::string &what) const {
    return ::testing::AssertionFailure() << "gave up waiting for " << what << "\nstdout:\n" << out()
                                         << "\nstderr:\n" << err();
  }

  scratch::Folder dir_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace hushmark_window
