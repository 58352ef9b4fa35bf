#include "platform/os/event.h"

#include <algorithm>
#include <thread>

namespace os {

// One wait_for_any call: every event it waits on knows it until the call returns.
struct Event::Waiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
};

namespace {

// Long enough to cover another core waking a thread that runs briefly and hands back, short
// enough that a waiter whose signal is late gives up little before it sleeps.
constexpr auto kSpinBudget = std::chrono::microseconds(50);

// With one core the thread that would signal cannot run while we watch. Asked on first use, as
// events may be made during static initialisation.
bool spin_worthwhile() {
  static const bool worthwhile = std::thread::hardware_concurrency() > 1;
  return worthwhile;
}

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

Event::Event(Reset reset, bool signalled, Expect expect)
    : signalled_(signalled),
      manual_(reset == Reset::Manual),
      spin_(expect == Expect::Soon && spin_worthwhile()) {}

bool Event::take_locked() {
  if (!signalled_.load(std::memory_order_relaxed)) return false;
  if (!manual_) signalled_.store(false, std::memory_order_relaxed);
  return true;
}

void Event::spin_until_signalled() const {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + kSpinBudget;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (signalled_.load(std::memory_order_relaxed)) return;
      cpu_relax();
    }
    if (Clock::now() >= deadline) return;
  }
}

void Event::set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_.store(true, std::memory_order_relaxed);
    // Each parked waiter re-checks its events; the one that takes the signal wins.
    for (Waiter* w : waiters_) {
      std::lock_guard<std::mutex> wl(w->mutex);
      w->woken = true;
      w->cv.notify_one();
    }
  }
  // Outside the lock, so the woken thread does not wake into a lock still held and sleep again.
  if (manual_)
    cv_.notify_all();
  else
    cv_.notify_one();
}

void Event::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_.store(false, std::memory_order_relaxed);
}

void Event::wait() {
  if (spin_) spin_until_signalled();
  // Taken under the lock in any case: another waiter may have consumed the signal we saw.
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return signalled_.load(std::memory_order_relaxed); });
  take_locked();
}

bool Event::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!cv_.wait_for(lock, timeout, [this] { return signalled_.load(std::memory_order_relaxed); }))
    return false;
  take_locked();
  return true;
}

int wait_for_any(std::span<Event* const> events, std::optional<std::chrono::milliseconds> timeout) {
  if (events.empty()) return -1;
  using Clock = std::chrono::steady_clock;
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  Event::Waiter waiter;
  for (;;) {
    // Check each event and park on it under its own lock, so a set() between the check and
    // the sleep below still wakes us.
    int taken = -1;
    size_t parked = 0;
    for (size_t i = 0; i < events.size(); ++i) {
      Event* e = events[i];
      std::lock_guard<std::mutex> lock(e->mutex_);
      if (e->take_locked()) {
        taken = int(i);
        break;
      }
      e->waiters_.push_back(&waiter);
      ++parked;
    }
    if (taken < 0) {
      std::unique_lock<std::mutex> wl(waiter.mutex);
      if (timeout)
        waiter.cv.wait_until(wl, deadline, [&] { return waiter.woken; });
      else
        waiter.cv.wait(wl, [&] { return waiter.woken; });
      waiter.woken = false;
    }
    for (size_t i = 0; i < parked; ++i) {
      Event* e = events[i];
      std::lock_guard<std::mutex> lock(e->mutex_);
      e->waiters_.erase(std::remove(e->waiters_.begin(), e->waiters_.end(), &waiter),
                        e->waiters_.end());
    }
    if (taken >= 0) return taken;
    if (timeout && Clock::now() >= deadline) {
      // One last look: a signal that raced the time-out still counts.
      for (size_t i = 0; i < events.size(); ++i) {
        std::lock_guard<std::mutex> lock(events[i]->mutex_);
        if (events[i]->take_locked()) return int(i);
      }
      return -1;
    }
  }
}

}  // namespace os
