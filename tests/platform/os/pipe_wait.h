#pragma once
// Runs a call that must not wait on a named pipe. The call runs on a thread of its own; when it
// is still waiting after two seconds the other end of the pipe is opened, which lets an open
// waiting for a writer or a reader return, and the answer is false.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace test {

inline bool returns_without_waiting(const std::filesystem::path& pipe,
                                    const std::function<void()>& call) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    call();
    done = true;
  });
  for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool waited = !done;
  if (waited) {
    const int other = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    t.join();
    ::close(other);
  } else {
    t.join();
  }
  return !waited;
}

}  // namespace test
