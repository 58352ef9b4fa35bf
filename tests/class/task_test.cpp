/*
 * Runs small task entries through the task manager and checks which slot runs in which frame. The
 * entries append (frame, slot) pairs to a shared log, and run_frames dispatches once per frame and
 * advances the frame number, so a test can compare the log with the exact expected order. The
 * later tests cover restarts over live tasks, a counter shared without locks, and console records
 * on a slot's own stack. The fixture ends all leftover threads after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "box_recorder.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "emu/kernel/console_local.h"
#include "emu/memory/console_memory.h"

namespace {

// Only one of the main thread and the tasks runs at a time, so the log needs no lock.
std::vector<std::pair<int, int>> g_log;  // (frame, slot)
int g_frame = 0;

// The slot number is the distance of the current slot from the start of the array, so this is
// meant to be called from inside a task.
int current_slot() { return int(g_TaskManager.current - g_TaskManager.slots); }
void note() { g_log.push_back({g_frame, current_slot()}); }

void sleeper_entry(void*) {
  for (;;) {
    note();
    task_sleep(1);
  }
}

// The number goes up after the dispatch, so all tasks of one dispatch log the same frame. It
// carries on over several calls: after run_frames(3) the next frame is 3.
void run_frames(int n) {
  for (int i = 0; i < n; ++i) {
    task_dispatch();
    ++g_frame;
  }
}

void exit_entry(void*) { task_exit(); }

class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    task_init();
    g_log.clear();
    g_frame = 0;
  }
  // Starting a slot does not run it, so a dispatch has to follow before the exits take place and
  // the manager can be set up anew.
  void TearDown() override {
    // Restarting every slot ends whatever thread it still holds.
    for (int s = 0; s < kTaskSlots; ++s) task_start(s, exit_entry);
    task_dispatch();
    task_init();
  }
};

// The slots are started as 2, 0, 4 but must run as 0, 2, 4: the slot number decides, not the order
// of the starts.
TEST_F(TaskTest, SleepersRunOncePerFrameInSlotOrder) {
  task_start(2, sleeper_entry);
  task_start(0, sleeper_entry);
  task_start(4, sleeper_entry);
  run_frames(5);
  std::vector<std::pair<int, int>> want;
  for (int f = 0; f < 5; ++f)
    for (int s : {0, 2, 4}) want.push_back({f, s});
  EXPECT_EQ(g_log, want);
}

void counted_sleep_entry(void*) {
  for (;;) {
    note();
    task_sleep(3);
  }
}

// Sleeping 3 frames from frame 0 wakes in frame 3, then in 6. The eight frames end with 7, before
// the next wake in 9.
TEST_F(TaskTest, SleepOfNFramesResumesInTheNthFollowingFrame) {
  task_start(0, counted_sleep_entry);
  run_frames(8);
  EXPECT_EQ(g_log, (std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {6, 0}}));
}

void second_entry(void*) {
  for (;;) {
    // 100 is no slot number; it tells the new entry from the old one, which logs slot 0.
    g_log.push_back({g_frame, 100});
    task_sleep(1);
  }
}

void exec_in_frame_1_entry(void*) {
  for (;;) {
    note();
    // The note comes before the switch, so frame 1 still logs the old entry, and 100 first appears
    // in frame 2.
    if (g_frame == 1) task_exec(second_entry);
    task_sleep(1);
  }
}

TEST_F(TaskTest, ExecRunsTheNewEntryFromTheNextFrame) {
  task_start(0, exec_in_frame_1_entry);
  task_start(1, sleeper_entry);
  run_frames(4);
  EXPECT_EQ(g_log, (std::vector<std::pair<int, int>>{
                       {0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 100}, {2, 1}, {3, 100}, {3, 1}}));
}

void starter_entry(void*) {
  note();
  task_start(3, sleeper_entry);  // later slot: this dispatch
  task_start(0, sleeper_entry);  // earlier slot: next frame
  task_exit();
}

// The dispatch goes upwards through the slots. When slot 1 runs in frame 0, slot 3 is still ahead
// of it, while slot 0 has had its turn and waits for frame 1.
TEST_F(TaskTest, StartOfALaterSlotRunsInTheSameDispatchAnEarlierOneNextFrame) {
  task_start(1, starter_entry);
  run_frames(2);
  EXPECT_EQ(g_log, (std::vector<std::pair<int, int>>{{0, 1}, {0, 3}, {1, 0}, {1, 3}}));
  EXPECT_EQ(g_TaskManager.slots[1].state, kTaskFree);
}

// task_exit is called with 31 calls of this function on the stack and must not return. If it did,
// the negative guard would stop the recursion and each level would log {-1, -1} while unwinding.
void deep(int n) {
  if (n < 0) return;
  if (n == 0) task_exit();
  deep(n - 1);
  g_log.push_back({-1, -1});  // never reached
}

void deep_exit_entry(void*) {
  note();
  task_sleep(1);
  deep(30);
}

TEST_F(TaskTest, ExitFromDeepInsideFreesTheSlotAndARestartGetsFreshEvents) {
  task_start(0, deep_exit_entry);
  run_frames(3);
  EXPECT_EQ(g_log, (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(g_TaskManager.slots[0].state, kTaskFree);
  task_start(0, sleeper_entry);
  run_frames(2);
  EXPECT_EQ(g_log, (std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {4, 0}}));
  // The restarted task is asleep here and must own a valid resume event again.
  EXPECT_NE(g_TaskManager.slots[0].record.resume, kEmuNoId);
}

void returning_entry(void*) { note(); }

TEST_F(TaskTest, AnEntryThatReturnsEndsAsTaskExit) {
  task_start(0, returning_entry);
  task_start(1, sleeper_entry);
  run_frames(2);
  EXPECT_EQ(g_TaskManager.slots[0].state, kTaskFree);
  EXPECT_EQ(g_log, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 1}}));
}

// If a sleep of 0 did not give up the turn, this loop would never hand control back and the
// dispatch would hang.
void zero_sleep_entry(void*) {
  for (;;) {
    note();
    task_sleep(0);
  }
}

TEST_F(TaskTest, SleepOfZeroSleepsOneFrameAndIsReported) {
  testing::internal::CaptureStderr();
  task_start(0, zero_sleep_entry);
  run_frames(3);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_log, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_NE(err.find("task_sleep: 0 frames"), std::string::npos);
}

// Started in frame 1, this logs in frames 1, 2 and 3, then wakes in frame 4 to resume slot 0 and
// exit.
void pauser_entry(void*) {
  task_pause(0);
  for (int i = 0; i < 3; ++i) {
    note();
    task_sleep(1);
  }
  task_resume(0);
  task_exit();
}

TEST_F(TaskTest, PausedSleeperKeepsItsCountUntilResumed) {
  task_start(0, sleeper_entry);
  run_frames(1);  // slot 0 runs in frame 0 and sleeps 1
  task_start(1, pauser_entry);
  run_frames(5);
  // Frame 1: slot 0 wakes before slot 1 pauses it. Frames 2-4 it stays frozen; slot 1 resumes
  // it in frame 4 after slot 0's turn, so it runs in the very next dispatch.
  EXPECT_EQ(g_log,
            (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {5, 0}}));
  // Slot 0 ran in frame 5, the last one, and has just gone to sleep for one frame again.
  EXPECT_EQ(g_TaskManager.slots[0].sleep_count, 1u);
}

void restarted_entry(void*) {
  for (;;) {
    g_log.push_back({g_frame, 200});
    task_sleep(1);
  }
}

void long_sleeper_entry(void*) {
  note();
  task_sleep(100);
  g_log.push_back({-1, -1});  // must never run again after the restart
  task_exit();
}

TEST_F(TaskTest, StartOverASleepingTaskEndsTheOldThread) {
  task_start(0, long_sleeper_entry);
  run_frames(1);
  // Called between two dispatches, so the new entry first runs in frame 1.
  task_start(0, restarted_entry);
  run_frames(2);
  EXPECT_EQ(g_log, (std::vector<std::pair<int, int>>{{0, 0}, {1, 200}, {2, 200}}));
}

// Plain int on purpose: the hand-over alone must keep the tasks apart.
int g_counter = 0;
constexpr int kCounterFrames = 10000;

// The read and the write are separate steps, so a second task running in between would make one of
// the additions vanish.
void counter_entry(void*) {
  for (;;) {
    int v = g_counter;
    g_counter = v + 1 + current_slot();
    task_sleep(1);
  }
}

TEST_F(TaskTest, SixTasksShareOneCounterWithoutLocks) {
  g_counter = 0;
  for (int s = 0; s < kTaskSlots; ++s) task_start(s, counter_entry);
  run_frames(kCounterFrames);
  // Each frame adds 1 per task plus the slot numbers, 6 + 15 = 21, which makes 210000 in total.
  EXPECT_EQ(g_counter, kCounterFrames * (6 + 0 + 1 + 2 + 3 + 4 + 5));
}

// What the task saw, kept outside its stack so that the main thread can check it after the records
// are gone.
struct LocalSeen {
  uint32_t outer = 0, inner = 0, used_inside = 0, used_after = 0;
  bool got = false;
};
LocalSeen g_seen;

// The inner braces release both records before used_after is read, so it must come out as 0.
void local_record_entry(void*) {
  {
    ConsoleLocal<EmuLoadImage> outer;
    ConsoleLocal<EmuClearPacket> inner;
    g_seen.got = outer && inner;
    g_seen.outer = outer.addr();
    g_seen.inner = inner.addr();
    g_seen.used_inside = EmuConsoleStackUsed();
    task_sleep(1);  // the record survives the frame on the task's own stack
  }
  g_seen.used_after = EmuConsoleStackUsed();
  task_exit();
}

TEST_F(TaskTest, ALocalConsoleRecordOfATaskLivesOnItsSlotsConsoleStack) {
  emu::mem_clear_all();
  ASSERT_TRUE(sys_static_blocks_init());
  g_seen = {};
  task_start(2, local_record_entry);
  run_frames(2);
  ASSERT_TRUE(g_seen.got);
  const uint32_t stack = g_SysBlocks.task_stacks + 2 * kTaskStackSize;
  EXPECT_GE(g_seen.inner, stack);
  EXPECT_LT(g_seen.outer, stack + kTaskStackSize);
  // The stack grows downwards: the second record lies directly below the first, and both stay
  // within the part of slot 2.
  EXPECT_EQ(g_seen.inner + sizeof(EmuClearPacket), g_seen.outer);  // last in, first out
  EXPECT_EQ(g_seen.used_inside, sizeof(EmuLoadImage) + sizeof(EmuClearPacket));
  EXPECT_EQ(g_seen.used_after, 0u);
  EXPECT_EQ(g_TaskManager.slots[2].state, kTaskFree);
}

void local_without_stack_entry(void*) {
  ConsoleLocal<EmuLoadImage> rec;
  g_seen.got = bool(rec);
  task_exit();
}

TEST_F(TaskTest, ATaskWithoutAConsoleStackGetsNoLocalRecordAndAReport) {
  test::BoxRecorder boxes;
  task_set_stack(3, 0, 0);
  g_seen = {};
  // Preset to true, so the false expected below must have been written by the task.
  g_seen.got = true;
  task_start(3, local_without_stack_entry);
  run_frames(1);
  EXPECT_FALSE(g_seen.got);
  EXPECT_EQ(boxes.reports("emu", 2920), 1u);
}

}  // namespace
