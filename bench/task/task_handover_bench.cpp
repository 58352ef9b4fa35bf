// The task hand-over against a plain condition-variable ping-pong between two threads, measured
// in the same run: one round trip (the dispatcher wakes a sleeping task and waits until it sleeps
// again) and a frame of six sleeping slots.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/resource.h>

#include "class/c_task.h"

namespace {

using Clock = std::chrono::steady_clock;

void sleeper(void*) {
  for (;;) task_sleep(1);
}

void stopper(void*) { task_exit(); }

// The reference: two threads taking turns through one mutex and one condition variable, the
// turn flag telling whose go it is.
class PingPong {
 public:
  PingPong() : partner_([this] { run(); }) {}
  ~PingPong() {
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

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Context switches of the whole process so far (every thread), the steadier figure on a shared
// machine.
double switches() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_nvcsw + u.ru_nivcsw);
}

// Runs `slots` sleeping tasks; each iteration is one frame of task_dispatch, timed beside as
// many reference round trips, so both figures come from the same stretch of a shared machine.
void handover(benchmark::State& state, int slots) {
  task_init();
  for (int s = 0; s < slots; ++s) task_start(s, sleeper);
  task_dispatch();  // the first run creates the threads
  PingPong reference;
  double ours = 0, theirs = 0, our_switches = 0, their_switches = 0;
  for (auto _ : state) {
    const double c0 = switches();
    const auto t0 = Clock::now();
    task_dispatch();
    const auto t1 = Clock::now();
    const double c1 = switches();
    for (int s = 0; s < slots; ++s) reference.round_trip();
    const auto t2 = Clock::now();
    const double c2 = switches();
    ours += seconds(t1 - t0);
    theirs += seconds(t2 - t1);
    our_switches += c1 - c0;
    their_switches += c2 - c1;
  }
  for (int s = 0; s < slots; ++s) task_start(s, stopper);
  task_dispatch();
  const double frames = double(state.iterations());
  state.counters["task_us_per_frame"] = ours / frames * 1e6;
  state.counters["cv_round_trip_us"] = theirs / frames / slots * 1e6;
  state.counters["frame_in_cv_round_trips"] = ours / (theirs / slots);
  state.counters["ratio_per_round_trip"] = ours / theirs;
  state.counters["task_switches_per_round_trip"] = our_switches / frames / slots;
  state.counters["cv_switches_per_round_trip"] = their_switches / frames / slots;
}

void BM_TaskHandOverRoundTrip(benchmark::State& state) { handover(state, 1); }
void BM_TaskFrameOfSixSlots(benchmark::State& state) { handover(state, 6); }
BENCHMARK(BM_TaskHandOverRoundTrip)->UseRealTime();
BENCHMARK(BM_TaskFrameOfSixSlots)->UseRealTime();

}  // namespace
