#pragma once
// A private X server for the tests that open real windows: an Xvfb of their own, so that they
// run the same with or without a desktop, never draw on the user's screen and never skip. A test
// that needs one fails when it cannot start.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <optional>
#include <string>

struct _XDisplay;  // Xlib's Display, kept out of this header: its macros break GoogleTest's

namespace test {

class PrivateXvfb {
 public:
  PrivateXvfb() = default;
  PrivateXvfb(const PrivateXvfb&) = delete;
  PrivateXvfb& operator=(const PrivateXvfb&) = delete;
  ~PrivateXvfb() { stop(); }

  // Starts Xvfb on a display number no other server holds, waits until an X client has connected
  // to it and points DISPLAY at it. Returns an empty string then, else what went wrong (nothing is
  // left running and DISPLAY is untouched). A server that reports its number but takes no client
  // is stopped and another started, a few times. The server ends with the thread that started it,
  // so a test program never leaves one behind: start it from the thread that stops it.
  std::string start();

  // Stops the server and gives DISPLAY back its value from before start().
  void stop();

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }  // the server's process, 0 when not running
  const std::string& display() const { return display_; }  // ":N" while running

  // The connection start() made, for a toolkit to take over (FLTK: fl_open_display(d)) so that
  // it never connects on its own; the taker owns it. Null when not running or taken before.
  _XDisplay* take_connection();

 private:
  // One server started and connected to; what went wrong otherwise.
  std::string start_once();

  pid_t pid_ = 0;
  std::string display_;
  _XDisplay* connection_ = nullptr;
  std::string log_;                         // the server's own messages, while it runs
  std::optional<std::string> old_display_;  // nullopt: DISPLAY was not set
};

// One private X server for a whole test program, up while its tests run. It starts only when a
// test of `suite` is to run, so the program's other tests, run alone, need no Xvfb.
class XvfbEnvironment : public testing::Environment {
 public:
  explicit XvfbEnvironment(std::string suite) : suite_(std::move(suite)) {}
  void SetUp() override;
  void TearDown() override { server_.stop(); }

  // Empty once the server is up; why it is not, otherwise. The suite's tests assert on it.
  const std::string& error() const { return error_; }

  // The server's connection for the first taker (see PrivateXvfb::take_connection).
  _XDisplay* take_connection() { return server_.take_connection(); }

 private:
  std::string suite_;
  PrivateXvfb server_;
  std::string error_ = "Xvfb was not started";
};

// Registers an XvfbEnvironment for `suite`; the test program owns it. For a namespace-scope
// constant of the test source.
XvfbEnvironment* add_xvfb_environment(const char* suite);

}  // namespace test
