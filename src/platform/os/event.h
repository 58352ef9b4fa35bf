#pragma once
// Events in the Win32 sense: an auto-reset event releases one wait and turns unsignalled again;
// a manual-reset event stays signalled until reset. Signals do not accumulate.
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

  explicit Event(Reset reset = Reset::Auto, bool signalled = false);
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

  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_;
  const bool manual_;
  std::vector<Waiter*> waiters_;  // wait_for_any callers parked on this event
};

// Waits until any of the events is signalled. Returns the index of the event that ended the
// wait (the lowest when several are), which an auto-reset event is reset by; -1 when the
// time-out passed first or the list is empty.
int wait_for_any(std::span<Event* const> events,
                 std::optional<std::chrono::milliseconds> timeout = std::nullopt);

}  // namespace os
