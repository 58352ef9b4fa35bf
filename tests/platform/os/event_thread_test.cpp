#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/os/event.h"
#include "platform/os/thread.h"

using namespace std::chrono_literals;
using os::Event;

TEST(Event, AutoResetReleasesOneWaitAndSignalsDoNotAccumulate) {
  Event e(Event::Reset::Auto);
  e.set();
  e.set();
  EXPECT_TRUE(e.wait_for(0ms));
  EXPECT_FALSE(e.wait_for(0ms));
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
  Event e(Event::Reset::Manual);
  e.set();
  EXPECT_TRUE(e.wait_for(0ms));
  EXPECT_TRUE(e.wait_for(0ms));
  e.reset();
  EXPECT_FALSE(e.wait_for(0ms));
}

TEST(Event, WaitTimesOutWhenNothingSignals) {
  Event e;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(e.wait_for(20ms));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 20ms);
}

TEST(Event, WaitIsReleasedBySetFromAnotherThread) {
  Event e;
  std::thread t([&] { e.set(); });
  e.wait();
  t.join();
  EXPECT_FALSE(e.wait_for(0ms));
}

// A waiter that expects its signal soon watches for it before sleeping; it must still take the
// signal as any waiter does, and still sleep when the signal is late.
TEST(Event, EachSignalReleasesOneWaiterWhetherExpectedSoonOrLater) {
  for (Event::Expect expect : {Event::Expect::Later, Event::Expect::Soon}) {
    SCOPED_TRACE(expect == Event::Expect::Soon ? "soon" : "later");
    Event e(Event::Reset::Auto, false, expect);
    std::atomic<int> released{0};
    std::thread a([&] { e.wait(), ++released; });
    std::thread b([&] { e.wait(), ++released; });
    std::this_thread::sleep_for(5ms);  // both waiting, a Soon one past its watch
    e.set();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(released.load(), 1);
    e.set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
    EXPECT_FALSE(e.wait_for(0ms));
  }
}

TEST(Event, ASignalExpectedSoonThatComesWhileTwoWaitersWatchReleasesOne) {
  Event e(Event::Reset::Auto, false, Event::Expect::Soon);
  e.set();
  e.wait();  // seen at once by the watch, and still taken
  EXPECT_FALSE(e.wait_for(0ms));

  for (int round = 0; round < 100; ++round) {
    Event go(Event::Reset::Manual);
    std::atomic<int> released{0};
    std::thread a([&] { go.wait(), e.wait(), ++released; });
    std::thread b([&] { go.wait(), e.wait(), ++released; });
    go.set();
    std::this_thread::sleep_for(20us);  // mostly while one or both still watch
    e.set();
    while (released.load() == 0) std::this_thread::yield();
    std::this_thread::sleep_for(1ms);
    ASSERT_EQ(released.load(), 1) << "round " << round;
    e.set();
    a.join();
    b.join();
  }
}

// Two threads handing a turn back and forth as the task slots do, each sleeping right after it
// signals: a signal that comes while its waiter is on the way to sleep must still wake it, or the
// turn is lost (seen here as a wait that times out).
TEST(Event, AHandOverPingPongNeverLosesAWakeUp) {
  constexpr int kTrips = 20000;
  Event resume(Event::Reset::Auto);
  Event yielded(Event::Reset::Auto);
  std::atomic<bool> lost{false};
  int turns = 0;  // written by each side in its turn only
  std::thread task([&] {
    for (int i = 0; i < kTrips && !lost; ++i) {
      if (!resume.wait_for(5000ms)) lost = true;
      ++turns;
      yielded.set();
    }
  });
  for (int i = 0; i < kTrips && !lost; ++i) {
    resume.set();
    if (!yielded.wait_for(5000ms)) lost = true;
  }
  task.join();
  ASSERT_FALSE(lost.load());
  EXPECT_EQ(turns, kTrips);
  EXPECT_FALSE(resume.wait_for(0ms));
  EXPECT_FALSE(yielded.wait_for(0ms));
}

TEST(WaitForAny, ReturnsTheSignalledEventAndConsumesAnAutoReset) {
  Event a, b(Event::Reset::Auto), c(Event::Reset::Manual);
  std::array<Event*, 3> all{&a, &b, &c};
  b.set();
  EXPECT_EQ(os::wait_for_any(all, 0ms), 1);
  EXPECT_EQ(os::wait_for_any(all, 0ms), -1);
  c.set();
  EXPECT_EQ(os::wait_for_any(all, 0ms), 2);
  EXPECT_EQ(os::wait_for_any(all, 0ms), 2);  // manual: still set
}

TEST(WaitForAny, WakesWhenALaterEventIsSetMeanwhile) {
  Event a, b;
  std::array<Event*, 2> all{&a, &b};
  std::thread t([&] {
    std::this_thread::sleep_for(10ms);
    b.set();
  });
  EXPECT_EQ(os::wait_for_any(all), 1);
  t.join();
  EXPECT_EQ(os::wait_for_any(all, 10ms), -1);
}

namespace {
std::atomic<int> g_depth_reached{0};
std::atomic<bool> g_after_exit{false};

void dive(int depth) {
  g_depth_reached = depth;
  if (depth < 0) return;
  if (depth == 40) os::exit_current_thread();
  dive(depth + 1);
  g_after_exit = true;
}

void deep_entry(void*) {
  dive(1);
  g_after_exit = true;
}

void flag_entry(void* arg) { static_cast<std::atomic<bool>*>(arg)->store(true); }
}  // namespace

TEST(Thread, EndsItselfFromDeepInsideItsEntry) {
  auto t = os::Thread::create(deep_entry, nullptr);
  ASSERT_TRUE(t);
  t->join();
  EXPECT_TRUE(t->ended());
  EXPECT_EQ(g_depth_reached, 40);
  EXPECT_FALSE(g_after_exit);
}

TEST(Thread, CreatedSuspendedNeverRunsWhenReleased) {
  std::atomic<bool> ran{false};
  {
    auto t = os::Thread::create(flag_entry, &ran, os::Thread::Start::Suspended);
    ASSERT_TRUE(t);
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(t->started());
  }
  EXPECT_FALSE(ran);
}

TEST(Thread, SuspendedThreadRunsOnResume) {
  std::atomic<bool> ran{false};
  auto t = os::Thread::create(flag_entry, &ran, os::Thread::Start::Suspended);
  t->resume();
  t->join();
  EXPECT_TRUE(ran);
}

TEST(RecursiveLock, SameThreadTakesItTwiceOthersWait) {
  os::RecursiveLock lock;
  std::lock_guard<os::RecursiveLock> a(lock);
  std::lock_guard<os::RecursiveLock> b(lock);
  bool other_got_it = true;
  std::thread t([&] { other_got_it = lock.try_lock(); });
  t.join();
  EXPECT_FALSE(other_got_it);
}
