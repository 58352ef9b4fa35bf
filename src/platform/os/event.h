#pragma once
// Events in the Win32 sense: an auto-reset event releases one wait and turns unsignalled again;
// a manual-reset event stays signalled until reset. Signals do not accumulate.
#include <atomic>
#include <chrono>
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
  // wait() watches for it a moment before it sleeps, sparing both threads a sleep and a wake:
  // only while another of the CPUs this thread may use can run the signaller (on one CPU it
  // lets the signaller have the CPU once instead), and for no longer than a few wake-ups are
  // seen to cost.
  enum class Expect : uint8_t { Later, Soon };

  explicit Event(Reset reset = Reset::Auto, bool signalled = false, Expect expect = Expect::Later);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Releases a waiter: one asleep is woken with one call, one watching takes the signal itself.
  // The event must outlive the call even when the wait it releases returns first (the kernel
  // holds its events shared).
  void set();
  void reset();
  // Waits until signalled; an auto-reset event is reset by the wait it releases.
  void wait();
  // As wait(), giving up after timeout; false when it timed out.
  bool wait_for(std::chrono::milliseconds timeout);

 private:
  friend int wait_for_any(std::span<Event* const>, std::optional<std::chrono::milliseconds>);
  struct Waiter;

  // Consumes the signal when there is one.
  bool take();
  // Watches for the signal a short while without sleeping and takes it when it comes: false when
  // the while is over first, or watching cannot help.
  bool watch_and_take();
  // Sleeps until the signal may have come or the deadline passed (none: no deadline); true when
  // a set() woke it.
  bool sleep_until(std::optional<std::chrono::steady_clock::time_point> deadline);

  // The signal: 1 when signalled. A 32-bit word so that a waiter sleeps on it itself (a futex):
  // a set() finds a waiter asleep and wakes it with one call, and takes no lock otherwise.
  std::atomic<uint32_t> signalled_;
  const bool manual_;
  const bool spin_;
  std::atomic<uint32_t> sleepers_{0};  // waiters asleep on the word, or about to be
  // When the last signal that found a sleeper came (steady-clock nanoseconds), so that the
  // sleeper learns what its wake-up cost.
  std::atomic<int64_t> signal_ns_{0};
  // wait_for_any callers parked on this event, under mutex_; any_waiters_ tells set() whether
  // there are any without the lock.
  std::mutex mutex_;
  std::vector<Waiter*> waiters_;
  std::atomic<bool> any_waiters_{false};
};

// Waits until any of the events is signalled. Returns the index of the event that ended the
// wait (the lowest when several are), which an auto-reset event is reset by; -1 when the
// time-out passed first or the list is empty.
int wait_for_any(std::span<Event* const> events,
                 std::optional<std::chrono::milliseconds> timeout = std::nullopt);

}  // namespace os
