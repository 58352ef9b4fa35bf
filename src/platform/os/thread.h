#pragma once
// Host threads for the emulated console threads: a thread may be created suspended (its entry
// does not start until resumed, and never starts when it is released first), and a thread can
// end itself from anywhere inside its entry.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace os {

[[noreturn]] void exit_current_thread();

class Thread {
 public:
  using Entry = void (*)(void*);
  enum class Start : uint8_t { Running, Suspended };

  // Null when the host cannot make another thread.
  static std::unique_ptr<Thread> create(Entry entry, void* arg, Start start = Start::Running);

  // A thread whose entry never started is released without running it; otherwise the thread
  // must be ending, and this waits for it.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Lets a suspended thread start its entry.
  void resume();
  // Keeps the entry from starting until resume(). A thread already inside its entry cannot be
  // stopped on this host: false then, and it runs on.
  bool suspend();
  // Waits until the thread has ended.
  void join();

  bool started() const;
  bool ended() const;

  // Asks the thread to end the next time it checks (see exit_requested()).
  void request_exit() { exit_requested_.store(true); }
  // True when the calling thread is a Thread that was asked to end.
  static bool exit_requested();
  // True when the calling Thread ended itself with exit_current_thread() and yet runs on outside
  // the unwinding: a handler caught the end and did not rethrow it.
  static bool exit_swallowed();

 private:
  friend void exit_current_thread();
  Thread(Entry entry, void* arg, bool suspended);
  void run();

  Entry entry_;
  void* arg_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool suspended_;
  bool started_ = false;
  bool ended_ = false;
  bool released_ = false;
  std::atomic<bool> exit_requested_{false};
  bool exiting_ = false;  // only the thread itself touches it
  std::thread thread_;
};

// Ends the calling Thread at once, from any depth of its entry: the stack unwinds to the
// thread's start, so a noexcept frame in between terminates the program and a catch (...) in
// between must rethrow. A catch that swallows the end does not revive the thread for good:
// exit_swallowed() tells, and the thread start reports an entry that returns after it. Outside a
// Thread it ends nothing and aborts.
[[noreturn]] void exit_current_thread();

// A lock the same thread may take again (a critical section).
class RecursiveLock {
 public:
  void lock() { mutex_.lock(); }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

}  // namespace os
