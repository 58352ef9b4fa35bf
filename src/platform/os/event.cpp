#include "platform/os/event.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <thread>

namespace os {

// One wait_for_any call: every event it waits on knows it until the call returns.
struct Event::Waiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
};

namespace {

using Clock = std::chrono::steady_clock;

// The kernel sleeps on the signal word itself.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

// What it costs to sleep and be woken: from a signal to its sleeping waiter running again, as
// the waiters of this process last saw it (a moving average, in nanoseconds). Watching for a
// signal is worth a few of those at most; until one has been seen, a cross-core wake-up's usual
// cost.
std::atomic<int64_t> g_wake_ns{10'000};
// A wake-up seen to take longer than this (a sleeping core, a busy machine) counts as this.
constexpr int64_t kWakeSampleCap = 100'000;
// The watch's bounds: too short to see anything, or long enough to matter when a signal is late.
constexpr int64_t kWatchFloorNs = 2'000;
constexpr int64_t kWatchCeilingNs = 50'000;

void note_wake(Clock::duration took) {
  const int64_t ns = std::min<int64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(took).count(), kWakeSampleCap);
  if (ns < 0) return;
  // One eighth of the new sample: a single slow wake-up moves the estimate little. Racing
  // updates lose a sample, which an estimate can afford.
  const int64_t old = g_wake_ns.load(std::memory_order_relaxed);
  g_wake_ns.store(old + (ns - old) / 8, std::memory_order_relaxed);
}

// The CPUs this thread may run on, as its affinity mask says (a process pinned with taskset, a
// container's share), asked again now and then since the mask can change while we run.
int allowed_cpus(Clock::time_point now) {
  thread_local int count = 0;
  thread_local Clock::time_point next_look{};
  if (count == 0 || now >= next_look) {
    cpu_set_t set;
    CPU_ZERO(&set);
    count = sched_getaffinity(0, sizeof set, &set) == 0
                ? std::max(1, CPU_COUNT(&set))
                : std::max(1, int(std::thread::hardware_concurrency()));
    next_look = now + std::chrono::milliseconds(100);
  }
  return count;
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
    : signalled_(signalled ? 1 : 0), manual_(reset == Reset::Manual), spin_(expect == Expect::Soon) {}

bool Event::take() {
  if (signalled_.load(std::memory_order_acquire) == 0) return false;
  // Several may race for an auto-reset event's signal: it is claimed in one step.
  return manual_ || signalled_.exchange(0, std::memory_order_acquire) != 0;
}

bool Event::watch_and_take() {
  const auto start = Clock::now();
  const int cpus = allowed_cpus(start);
  // On one CPU the signalling thread cannot run while we watch; it may be waiting for this CPU,
  // woken and not yet run: it gets the CPU once, which may well bring the signal without a
  // sleep and a wake.
  if (cpus < 2) {
    sched_yield();
    return take();
  }
  // The signal we wait for is usually the answer of a thread we have just woken: it cannot come
  // before that thread's wake-up and its short turn, and sleeping instead would add our own
  // wake-up. Watching longer than a few wake-ups costs more than it saves.
  const int64_t watch = std::clamp<int64_t>(4 * g_wake_ns.load(std::memory_order_relaxed),
                                            kWatchFloorNs, kWatchCeilingNs);
  const auto deadline = start + std::chrono::nanoseconds(watch);
  // With two CPUs the thread we wait for may have been woken onto ours: it gets the CPU often.
  const int checks = cpus == 2 ? 16 : 64;
  for (;;) {
    for (int i = 0; i < checks; ++i) {
      if (signalled_.load(std::memory_order_relaxed) != 0 && take()) return true;
      cpu_relax();
    }
    if (cpus == 2) sched_yield();
    if (Clock::now() >= deadline) return false;
  }
}

bool Event::sleep_until(std::optional<Clock::time_point> deadline) {
  // Counted before the word is looked at, and set() looks at the count after it stores the word:
  // either this sees the signal or set() sees this sleeper. The kernel sleeps only while the
  // word is still 0, so a signal between the look and the sleep is not missed either.
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  bool woken = false;
  if (signalled_.load(std::memory_order_seq_cst) == 0) {
    timespec rel{};
    timespec* timeout = nullptr;
    if (deadline) {
      const auto left = std::max(*deadline - Clock::now(), Clock::duration::zero());
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      rel.tv_sec = time_t(ns / 1'000'000'000);
      rel.tv_nsec = long(ns % 1'000'000'000);
      timeout = &rel;
    }
    woken = syscall(SYS_futex, reinterpret_cast<uint32_t*>(&signalled_), FUTEX_WAIT_PRIVATE, 0u,
                    timeout, nullptr, 0) == 0;
  }
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
  return woken;
}

void Event::set() {
  signalled_.store(1, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) != 0) {
    signal_ns_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&signalled_), FUTEX_WAKE_PRIVATE,
            manual_ ? INT32_MAX : 1, nullptr, nullptr, 0);
  }
  // Each parked wait_for_any re-checks its events; the one that takes the signal wins. Parked
  // callers register before they look at the word, as sleepers count themselves.
  if (any_waiters_.load(std::memory_order_seq_cst)) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Waiter* w : waiters_) {
      std::lock_guard<std::mutex> wl(w->mutex);
      w->woken = true;
      w->cv.notify_one();
    }
  }
}

void Event::reset() { signalled_.store(0, std::memory_order_relaxed); }

void Event::wait() {
  if (spin_ && watch_and_take()) return;
  // A signal seen may still go to another waiter: only the one taken ends the wait.
  bool woken = false;
  while (!take()) woken = sleep_until(std::nullopt);
  if (woken) {
    const int64_t sent = signal_ns_.load(std::memory_order_relaxed);
    note_wake(Clock::now() - Clock::time_point(Clock::duration(sent)));
  }
}

bool Event::wait_for(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!take()) {
    if (Clock::now() >= deadline) return false;
    sleep_until(deadline);
  }
  return true;
}

int wait_for_any(std::span<Event* const> events, std::optional<std::chrono::milliseconds> timeout) {
  if (events.empty()) return -1;
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  Event::Waiter waiter;
  for (;;) {
    // Park on each event first and check it then, so a set() in between still wakes us.
    int taken = -1;
    size_t parked = 0;
    for (size_t i = 0; i < events.size(); ++i) {
      Event* e = events[i];
      std::lock_guard<std::mutex> lock(e->mutex_);
      e->waiters_.push_back(&waiter);
      e->any_waiters_.store(true, std::memory_order_seq_cst);
      ++parked;
      if (e->take()) {
        taken = int(i);
        break;
      }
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
      e->any_waiters_.store(!e->waiters_.empty(), std::memory_order_relaxed);
    }
    if (taken >= 0) return taken;
    if (timeout && Clock::now() >= deadline) {
      // One last look: a signal that raced the time-out still counts.
      for (size_t i = 0; i < events.size(); ++i)
        if (events[i]->take()) return int(i);
      return -1;
    }
  }
}

}  // namespace os
