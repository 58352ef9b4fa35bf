#pragma once
// Events in the Win32 sense: an auto-reset event releases one wait and turns unsignalled again;
// a manual-reset event stays signalled until reset. Signals do not accumulate.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace os {

class Event {
 public:
  enum class Reset : uint8_t { Auto, Manual };
  // Soon: the signal usually follows within microseconds (a thread handing control back), so
  // wait() watches for it a moment before it sleeps, sparing both threads a sleep and a wake.
  enum class Expect : uint8_t { Later, Soon };

  explicit Event(Reset reset = Reset::Auto, bool signalled = false, Expect expect = Expect::Later);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Wakes a waiter after letting go of the lock; the event must outlive the call even when the
  // wait it releases returns first (the kernel holds its events shared).
  void set();
  void reset();
  // Waits until signalled; an auto-reset event is reset by the wait it releases.
  void wait();
  // As wait(), giving up after timeout; false when it timed out.
  bool wait_for(std::chrono::milliseconds timeout);

 private:
  friend int wait_for_any(std::span<Event* const>, std::optional<std::chrono::milliseconds>);
  struct Waiter;

  // Under mutex_: consumes the signal when there is one.
  bool take_locked();
  // Watches the signal for a short while without sleeping; it returns when the signal came (not
  // yet taken) or the while is over.
  void spin_until_signalled() const;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<bool> signalled_;  // written under mutex_; read without it only to spin on
  const bool manual_;
  const bool spin_;
  std::vector<Waiter*> waiters_;  // wait_for_any callers parked on this event
};

// Waits until any of the events is signalled. Returns the index of the event that ended the
// wait (the lowest when several are), which an auto-reset event is reset by; -1 when the
// time-out passed first or the list is empty.
int wait_for_any(std::span<Event* const> events,
                 std::optional<std::chrono::milliseconds> timeout = std::nullopt);

}  // namespace os
