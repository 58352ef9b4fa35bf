// The task hand-over beside two ping-pongs between plain threads, measured in the same run: one
// through a mutex and a condition variable, one through a bare futex (each side sleeps until
// woken, the least a hand-over that sleeps can cost). One round trip (the dispatcher wakes
// a sleeping task and waits until it sleeps again) and a frame of six sleeping slots, each with
// the process free to use the machine's CPUs and pinned to one of them.
#include <benchmark/benchmark.h>

#include <linux/futex.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "class/c_task.h"

namespace {

using Clock = std::chrono::steady_clock;

void sleeper(void*) {
  for (;;) task_sleep(1);
}

void stopper(void*) { task_exit(); }

// Two threads taking turns through one mutex and one condition variable, the turn flag telling
// whose go it is.
class CvPingPong {
 public:
  CvPingPong() : partner_([this] { run(); }) {}
  ~CvPingPong() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      partner_turn_ = true;
    }
    cv_.notify_all();
    partner_.join();
  }
  void round_trip() {
    std::unique_lock<std::mutex> lock(mutex_);
    partner_turn_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return !partner_turn_; });
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      cv_.wait(lock, [this] { return partner_turn_; });
      if (stop_) return;
      partner_turn_ = false;
      cv_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  bool partner_turn_ = false, stop_ = false;
  std::thread partner_;
};

long futex(std::atomic<uint32_t>* word, int op, uint32_t value) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op | FUTEX_PRIVATE_FLAG, value,
                 nullptr, nullptr, 0);
}

// The same shape on one futex word: the turn is handed over with a wake and awaited asleep.
class FutexPingPong {
 public:
  FutexPingPong() : partner_([this] { run(); }) {}
  ~FutexPingPong() {
    stop_.store(true);
    hand(kPartner);
    partner_.join();
  }
  void round_trip() {
    hand(kPartner);
    await(kMine);
  }

 private:
  static constexpr uint32_t kMine = 0, kPartner = 1;
  void hand(uint32_t to) {
    turn_.store(to, std::memory_order_release);
    futex(&turn_, FUTEX_WAKE, 1);
  }
  void await(uint32_t mine) {
    for (;;) {
      const uint32_t t = turn_.load(std::memory_order_acquire);
      if (t == mine) return;
      futex(&turn_, FUTEX_WAIT, t);
    }
  }
  void run() {
    for (;;) {
      await(kPartner);
      if (stop_.load()) return;
      hand(kMine);
    }
  }
  std::atomic<uint32_t> turn_{kMine};
  std::atomic<bool> stop_{false};
  std::thread partner_;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU time of every thread of the process so far.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times the threads of the process (who = RUSAGE_SELF) or the calling thread (RUSAGE_THREAD)
// went to sleep so far: a hand-over that watches instead of sleeping shows here. Switches forced
// by other programs on a shared machine are left out.
double switches(int who = RUSAGE_SELF) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_nvcsw);
}

// Pins the calling thread, and so every thread it makes while pinned, to the first CPU it may
// use, and lets it go again at the end. The hand-over looks at its mask now and then; the wait
// covers that.
class PinnedToOneCpu {
 public:
  explicit PinnedToOneCpu(bool pin) : pinned_(pin) {
    if (!pin) return;
    sched_getaffinity(0, sizeof kept_, &kept_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &kept_)) {
        CPU_SET(c, &one);
        break;
      }
    sched_setaffinity(0, sizeof one, &one);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  ~PinnedToOneCpu() {
    if (pinned_) sched_setaffinity(0, sizeof kept_, &kept_);
  }

 private:
  bool pinned_;
  cpu_set_t kept_{};
};

// Runs `slots` sleeping tasks; each iteration is one frame of task_dispatch, timed beside as
// many round trips of each reference, so all figures come from the same stretch of a shared
// machine.
void handover(benchmark::State& state, int slots, bool pinned) {
  PinnedToOneCpu pin(pinned);
  task_init();
  for (int s = 0; s < slots; ++s) task_start(s, sleeper);
  task_dispatch();  // the first run creates the threads
  // One partner a slot, woken in slot order as the tasks are: a thread woken once a frame wakes
  // slower than one woken again at once, for the reference as for the tasks.
  std::vector<std::unique_ptr<CvPingPong>> cv;
  std::vector<std::unique_ptr<FutexPingPong>> fx;
  for (int s = 0; s < slots; ++s) {
    cv.push_back(std::make_unique<CvPingPong>());
    fx.push_back(std::make_unique<FutexPingPong>());
  }
  double ours = 0, ours_cpu = 0, cv_wall = 0, fx_wall = 0, fx_cpu = 0;
  double our_switches = 0, fx_switches = 0, dispatcher_switches = 0;
  for (auto _ : state) {
    const double c0 = switches(), d0 = switches(RUSAGE_THREAD), p0 = process_cpu_seconds();
    const auto t0 = Clock::now();
    task_dispatch();
    const auto t1 = Clock::now();
    const double c1 = switches(), d1 = switches(RUSAGE_THREAD), p1 = process_cpu_seconds();
    dispatcher_switches += d1 - d0;
    for (int s = 0; s < slots; ++s) cv[s]->round_trip();
    const auto t2 = Clock::now();
    const double c2 = switches(), p2 = process_cpu_seconds();
    for (int s = 0; s < slots; ++s) fx[s]->round_trip();
    const auto t3 = Clock::now();
    const double c3 = switches(), p3 = process_cpu_seconds();
    ours += seconds(t1 - t0);
    ours_cpu += p1 - p0;
    cv_wall += seconds(t2 - t1);
    fx_wall += seconds(t3 - t2);
    fx_cpu += p3 - p2;
    our_switches += c1 - c0;
    fx_switches += c3 - c2;
    (void)c2;
  }
  for (int s = 0; s < slots; ++s) task_start(s, stopper);
  task_dispatch();
  const double frames = double(state.iterations());
  const double trips = frames * slots;
  state.counters["task_us_per_frame"] = ours / frames * 1e6;
  state.counters["futex_round_trip_us"] = fx_wall / trips * 1e6;
  state.counters["cv_round_trip_us"] = cv_wall / trips * 1e6;
  state.counters["frame_in_futex_round_trips"] = ours / (fx_wall / slots);
  state.counters["ratio_to_futex"] = ours / fx_wall;
  state.counters["ratio_to_cv"] = ours / cv_wall;
  state.counters["task_cpu_over_wall"] = ours_cpu / ours;
  state.counters["futex_cpu_over_wall"] = fx_cpu / fx_wall;
  state.counters["task_sleeps_per_round_trip"] = our_switches / trips;
  state.counters["futex_sleeps_per_round_trip"] = fx_switches / trips;
  // The dispatcher's own: it sleeps in these, where its watch did not see the task hand back.
  state.counters["dispatcher_sleeps_per_round_trip"] = dispatcher_switches / trips;
}

void BM_TaskHandOverRoundTrip(benchmark::State& state) { handover(state, 1, false); }
void BM_TaskFrameOfSixSlots(benchmark::State& state) { handover(state, 6, false); }
void BM_TaskHandOverRoundTripOneCpu(benchmark::State& state) { handover(state, 1, true); }
void BM_TaskFrameOfSixSlotsOneCpu(benchmark::State& state) { handover(state, 6, true); }
BENCHMARK(BM_TaskHandOverRoundTrip)->UseRealTime();
BENCHMARK(BM_TaskFrameOfSixSlots)->UseRealTime();
BENCHMARK(BM_TaskHandOverRoundTripOneCpu)->UseRealTime();
BENCHMARK(BM_TaskFrameOfSixSlotsOneCpu)->UseRealTime();

}  // namespace
