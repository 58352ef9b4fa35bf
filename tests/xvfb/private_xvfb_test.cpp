// The private X server of the display tests goes with the test program that started it.
#include "private_xvfb.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// A test program that ends mid-run, without its destructors (a crash, an _exit, a kill), takes
// its server with it. This process adopts the orphaned server, so it can tell whether the
// server ended and reap it either way.
TEST(PrivateXvfb, EndsWithAProgramThatEndsMidRun) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    close(fds[0]);
    test::PrivateXvfb server;
    const pid_t started = server.start().empty() ? server.pid() : 0;
    ssize_t written = write(fds[1], &started, sizeof started);
    (void)written;
    _exit(0);
  }
  close(fds[1]);
  pid_t server = 0;
  const ssize_t got = read(fds[0], &server, sizeof server);
  close(fds[0]);
  waitpid(program, nullptr, 0);
  ASSERT_EQ(got, ssize_t(sizeof server));
  ASSERT_GT(server, 0) << "the server did not start";

  bool ended = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(ended = waitpid(server, nullptr, WNOHANG) == server) &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!ended) {
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(ended) << "the server outlived the program that started it";
}

}  // namespace
