#include "private_xvfb.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace test {
namespace {

constexpr int kStartTimeoutMs = 20000;
constexpr int kStartAttempts = 3;

// The end of the server's log, for a failure's message.
std::string log_tail(const std::string& path) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  constexpr size_t kShown = 600;
  if (text.size() > kShown) text = "..." + text.substr(text.size() - kShown);
  return text.empty() ? std::string() : "; the server said:\n" + text;
}

// Starts the server with `display_fd` as its descriptor 9 and `log_fd` as its output. The server
// gets SIGTERM when the thread that started it ends, so a test program that ends mid-run (a
// crash, an _exit, a kill past its time limit) leaves no server behind: one left running held the
// output pipe that ctest reads to its end, and ctest waited for ever. The process id, or -1 with
// errno set when the program cannot be run.
pid_t spawn_server(const char* const argv[], int display_fd, int log_fd) {
  const pid_t parent = getpid();
  // Told whether the exec worked: closed by it (nothing to read), or given the exec's errno.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) {
    const int e = errno;
    close(report[0]);
    close(report[1]);
    errno = e;
    return -1;
  }
  if (pid == 0) {
    // Only async-signal-safe calls until the exec: the parent may have other threads.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that ended before the prctl sends no signal any more.
    if (getppid() != parent) _exit(127);
    dup2(log_fd, 1);
    dup2(log_fd, 2);
    if (display_fd == 9) {
      fcntl(9, F_SETFD, 0);
    } else {
      dup2(display_fd, 9);
    }
    execvp(argv[0], const_cast<char* const*>(argv));
    const int e = errno;
    ssize_t written = write(report[1], &e, sizeof e);
    (void)written;
    _exit(127);
  }
  close(report[1]);
  int e = 0;
  ssize_t n;
  while ((n = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == ssize_t(sizeof e)) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    errno = e;
    return -1;
  }
  return pid;
}

}  // namespace

std::string PrivateXvfb::start() {
  if (running()) return {};
  std::string error;
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    error = start_once();
    if (error.empty()) return {};
  }
  return error;
}

std::string PrivateXvfb::start_once() {
  char log_path[] = "/tmp/vdr3-xvfb-XXXXXX";
  int log_fd = mkstemp(log_path);
  if (log_fd < 0) return std::string("server log: ") + std::strerror(errno);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    close(log_fd);
    unlink(log_path);
    return std::string("pipe: ") + std::strerror(errno);
  }
  // -displayfd has Xvfb take the first display number that no server holds and write it once it
  // listens, so two test programs at once do not collide. -noreset: the server would otherwise
  // start over whenever its last client leaves, and a client connecting meanwhile is refused.
  const char* argv[] = {"Xvfb",       "-displayfd", "9",   "-screen",  "0",
                        "800x600x24", "-nolisten",  "tcp", "-noreset", nullptr};
  const pid_t pid = spawn_server(argv, fds[1], log_fd);
  const int spawn_errno = errno;
  close(fds[1]);
  close(log_fd);
  if (pid < 0) {
    close(fds[0]);
    unlink(log_path);
    return std::string("cannot run Xvfb: ") + std::strerror(spawn_errno);
  }

  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  auto left_ms = [&] {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    return int(std::max<long long>(0, left.count()));
  };
  std::string number;
  std::string error;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    int ready = poll(&p, 1, left_ms());
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      error = "Xvfb did not report a display in time";
      break;
    }
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "Xvfb ended before it reported a display";
      break;
    }
    if (c == '\n') break;
    if (c < '0' || c > '9') {
      error = "Xvfb reported no display number";
      break;
    }
    number += c;
  }
  close(fds[0]);
  if (error.empty() && number.empty()) error = "Xvfb reported no display number";
  // The number comes once the server listens; a whole X connection is made too, so that a test
  // never races the server's start and the server is known to take clients.
  const std::string display = ":" + number;
  Display* connection = nullptr;
  bool ended = false;
  while (error.empty() && !(connection = XOpenDisplay(display.c_str()))) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      ended = true;
      error = "Xvfb on " + display + " ended before it took a client";
    } else if (left_ms() == 0) {
      error = "Xvfb on " + display + " does not take clients";
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (!error.empty()) {
    if (!ended) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    error += log_tail(log_path);
    unlink(log_path);
    return error;
  }

  pid_ = pid;
  display_ = display;
  connection_ = connection;
  log_ = log_path;
  const char* old = std::getenv("DISPLAY");
  old_display_ = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("DISPLAY", display_.c_str(), 1);
  return {};
}

_XDisplay* PrivateXvfb::take_connection() {
  _XDisplay* taken = connection_;
  connection_ = nullptr;
  return taken;
}

void PrivateXvfb::stop() {
  if (!running()) return;
  // A connection nobody took is closed while the server still answers (Xlib ends the program on
  // a connection whose server is gone); a taken one is its taker's.
  if (connection_) XCloseDisplay(connection_);
  connection_ = nullptr;
  kill(pid_, SIGTERM);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = 0;
  display_.clear();
  unlink(log_.c_str());
  log_.clear();
  if (old_display_) {
    setenv("DISPLAY", old_display_->c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  old_display_.reset();
}

void XvfbEnvironment::SetUp() {
  const testing::UnitTest& all = *testing::UnitTest::GetInstance();
  bool needed = false;
  for (int i = 0; i < all.total_test_suite_count(); ++i) {
    const testing::TestSuite& s = *all.GetTestSuite(i);
    if (s.test_to_run_count() > 0 && suite_ == s.name()) needed = true;
  }
  error_ = needed ? server_.start() : "Xvfb was not started: no test of " + suite_ + " to run";
}

XvfbEnvironment* add_xvfb_environment(const char* suite) {
  auto* env = new XvfbEnvironment(suite);
  testing::AddGlobalTestEnvironment(env);
  return env;
}

}  // namespace test
