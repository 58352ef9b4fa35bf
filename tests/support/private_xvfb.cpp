#include "private_xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace test {
namespace {

constexpr int kStartTimeoutMs = 20000;

// True once a client can connect to display `number` through its local socket.
bool accepts_connections(const std::string& number) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    close(fd);
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::string PrivateXvfb::start() {
  if (running()) return {};
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  // -displayfd has Xvfb take the first display number that no server holds (it checks the lock
  // files itself, so two test programs at once do not collide) and write it once it listens.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 9);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"Xvfb",       "-displayfd", "9",   "-screen", "0",
                        "800x600x24", "-nolisten",  "tcp", nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::string("cannot run Xvfb: ") + std::strerror(rc);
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
  // The number comes once the server listens; the socket is checked too, so that a test never
  // races the server's start.
  while (error.empty() && !accepts_connections(number)) {
    if (left_ms() == 0) {
      error = "Xvfb on :" + number + " does not accept connections";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!error.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return error;
  }

  pid_ = pid;
  display_ = ":" + number;
  const char* old = std::getenv("DISPLAY");
  old_display_ = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("DISPLAY", display_.c_str(), 1);
  return {};
}

void PrivateXvfb::stop() {
  if (!running()) return;
  kill(pid_, SIGTERM);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = 0;
  display_.clear();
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
