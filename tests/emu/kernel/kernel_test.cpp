/*
 * Drives the emulated kernel's semaphores and threads, the console-stack locals and the DMA and GS
 * calls, and checks return values, register contents and the number of reports made. The thread
 * entries talk to their tests through globals: g_record for the yield hand-over, g_runs for
 * counting, and g_shared with its two semaphores. A created thread gets its first turn only when
 * its creator waits in the kernel, so the tests order creation, suspension and waits with care.
 * Host sleeps only give a thread time to misbehave or finish.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "box_recorder.h"
#include "emu/kernel/console_local.h"
#include "emu/kernel/emu_kernel.h"
#include "emu/memory/console_memory.h"

using namespace std::chrono_literals;

namespace {
// Waits (host time, not a kernel wait) until pred holds or a second has passed.
template <typename Pred>
bool eventually(Pred pred) {
  // Up to 1000 sleeps of 1 ms; pred is called once more after the loop, so a condition met during
  // the last sleep still counts.
  for (int i = 0; i < 1000 && !pred(); ++i) std::this_thread::sleep_for(1ms);
  return pred();
}
}  // namespace

TEST(EmuSema, TwoSignalsBeforeAWaitReleaseOnlyThatWait) {
  const int32_t sema = EmuCreateSema(nullptr);
  ASSERT_GT(sema, 0);
  EmuSignalSema(sema);
  // A second signal does not add up: the wait below uses the one that is pending, and the poll
  // after it finds nothing.
  EmuSignalSema(sema);
  EXPECT_EQ(EmuWaitSema(sema), 0);
  EXPECT_EQ(EmuPollSema(sema), -1);
  EmuSignalSema(sema);
  // A poll that succeeds returns the semaphore's own id, where a successful wait returns 0.
  EXPECT_EQ(EmuPollSema(sema), sema);
}

TEST(EmuSema, NullHandlesReportOncePerCall) {
  test::BoxRecorder boxes;
  // Three rounds against an expected count of 1 show that repeats of the same call with a null
  // handle add no further report.
  for (int i = 0; i < 3; ++i) {
    EmuSignalSema(kEmuNoId);
    EmuWaitSema(kEmuNoId);
    EmuDeleteSema(kEmuNoId);
  }
  EXPECT_EQ(boxes.reports("emu", 2942), 1u);
  EXPECT_EQ(boxes.reports("emu", 2951), 1u);
  EXPECT_EQ(boxes.reports("emu", 2985), 1u);
}

TEST(EmuKernelIds, AnIdThatNamesNothingIsRefusedWithOneReportPerCall) {
  test::BoxRecorder boxes;
  const int32_t unknown = 0x7fff0000;
  const int32_t sema = EmuCreateSema(nullptr);  // a semaphore is not a thread
  struct Case {
    const char* call;
    int line;
    void (*run)(int32_t);
  } cases[] = {
      {"StartThread", 2911, [](int32_t id) { EmuStartThread(id, nullptr); }},
      {"SuspendThread", 2912, [](int32_t id) { EmuSuspendThread(id); }},
      {"ResumeThread", 2913, [](int32_t id) { EmuResumeThread(id); }},
      {"DeleteThread", 2914, [](int32_t id) { EmuDeleteThread(id); }},
      {"WaitHandle", 2915, [](int32_t id) { EmuWaitHandle(id); }},
      {"SignalHandle", 2916, [](int32_t id) { EmuSignalHandle(id); }},
      {"SignalSema", 2943, [](int32_t id) { EmuSignalSema(id); }},
      {"WaitSema", 2952, [](int32_t id) { EmuWaitSema(id); }},
      {"PollSema", 2953, [](int32_t id) { EXPECT_EQ(EmuPollSema(id), -1); }},
  };
  for (const Case& c : cases) {
    c.run(unknown);
    // The rows below 2915 take a thread id, so their second run passes a live semaphore: an id of
    // the wrong kind must be refused like an unknown one. The other rows repeat the unknown id.
    // Either way the second refusal adds no report.
    c.run(c.line < 2915 ? sema : unknown);
    EXPECT_EQ(boxes.reports("emu", c.line), 1u) << c.call;
  }
}

TEST(EmuThread, YieldWithoutEventsReportsOnceAndReturns) {
  test::BoxRecorder boxes;
  ThreadParam record;
  // No thread was created from this record, so the yield has no events to hand over with and must
  // return instead of blocking.
  EmuThreadYield(&record);
  EmuThreadYield(&record);
  EXPECT_EQ(boxes.reports("emu", 2905), 1u);
}

namespace {
int g_steps = 0;
ThreadParam g_record;
// Stops in the yield between the two increments, so the test can see g_steps at 1 and then at 2.
// The done signal releases the test's second wait on yielded.
void two_step_entry(void*) {
  ++g_steps;
  EmuThreadYield(&g_record);
  ++g_steps;
  EmuThreadSignalDone(&g_record);
  EmuExitThread();
}
}  // namespace

TEST(EmuThread, HandOverRunsOneSideAtATimeAndDeleteFreesTheIds) {
  g_steps = 0;
  g_record = ThreadParam{};
  g_record.entry = two_step_entry;
  const int32_t t = EmuCreateThread(&g_record);
  ASSERT_GT(t, 0);
  // Kept aside because EmuDeleteThread sets the record's field to kEmuNoId, and the last check
  // needs the old id.
  const int32_t resume = g_record.resume;
  EmuWaitHandle(g_record.yielded);
  EXPECT_EQ(g_steps, 1);
  EmuSignalHandle(g_record.resume);
  EmuWaitHandle(g_record.yielded);
  EXPECT_EQ(g_steps, 2);
  EmuDeleteThread(t);
  EXPECT_EQ(g_record.resume, kEmuNoId);
  EXPECT_EQ(g_record.yielded, kEmuNoId);
  // Freed ids stay refused.
  EXPECT_EQ(EmuSuspendThread(t), -1);
  EXPECT_EQ(EmuSignalHandle(resume), -1);
}

namespace {
std::atomic<int> g_runs{0};
void counting_entry(void*) { g_runs.fetch_add(1); }
}  // namespace

TEST(EmuThread, ThreadSuspendedRightAfterCreationNeverRunsUntilResumed) {
  g_runs = 0;
  const int32_t turn = EmuCreateSema(nullptr);
  std::vector<int32_t> threads;
  // Sized before the loop so that no record moves while its thread exists: EmuDeleteThread gets
  // only the id, yet writes to the record the thread was created from.
  std::vector<ThreadParam> records(200);
  for (ThreadParam& record : records) {
    record.entry = counting_entry;
    const int32_t t = EmuCreateThread(&record);
    ASSERT_GT(t, 0);
    EmuSuspendThread(t);
    // The creator's wait is where a created thread gets its turn.
    EmuSignalSema(turn);
    // The signal just before lets this wait return without help from another thread, as those
    // created so far are all suspended.
    EmuWaitSema(turn);
    threads.push_back(t);
  }
  // Gives a thread that wrongly started the time to raise g_runs before it is checked.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(g_runs.load(), 0);
  for (int32_t t : threads) EmuResumeThread(t);
  EXPECT_TRUE(eventually([] { return g_runs.load() == 200; })) << g_runs.load();
  for (int32_t t : threads) EmuDeleteThread(t);
}

namespace {
// State shared by a test and its thread. The thread parks on a and reports on b; began says the
// entry was reached, after that it got past the point under test. The flags are atomic because
// both sides access them without a common lock.
struct Shared {
  int32_t a = 0, b = 0;
  std::atomic<bool> began{false}, after{false};
};
Shared g_shared;

void flag_entry(void*) {
  g_shared.after = true;
  EmuSignalSema(g_shared.b);
}

// Signals b first, so a test that waits on b knows the entry is running; after is set only if the
// wait on a returns normally.
void parked_entry(void*) {
  EmuSignalSema(g_shared.b);
  EmuWaitSema(g_shared.a);
  g_shared.after = true;
  EmuSignalSema(g_shared.b);
}

// Must run before the thread is created, as the entries read a and b from g_shared. New semaphores
// keep a signal left by one test out of the next.
void reset_shared() {
  g_shared.a = EmuCreateSema(nullptr);
  g_shared.b = EmuCreateSema(nullptr);
  g_shared.began = false;
  g_shared.after = false;
}
}  // namespace

TEST(EmuThread, ACreatedThreadStartsAtItsCreatorsNextWait) {
  reset_shared();
  ThreadParam record;
  record.entry = flag_entry;
  const int32_t t = EmuCreateThread(&record);
  // A host sleep is not a kernel wait, so the new thread must still not have started; the wait on
  // b below is what starts it.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(g_shared.after);
  EmuWaitSema(g_shared.b);
  EXPECT_TRUE(g_shared.after);
  EmuDeleteThread(t);
}

TEST(EmuThread, ASuspendedThreadThatAWaitReleasesStaysParkedUntilResumed) {
  reset_shared();
  ThreadParam record;
  record.entry = parked_entry;
  const int32_t t = EmuCreateThread(&record);
  EmuWaitSema(g_shared.b);  // it runs until it waits on a
  EmuSuspendThread(t);
  // Satisfies the thread's wait while it is suspended; it must not reach the store to after until
  // it is resumed.
  EmuSignalSema(g_shared.a);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(g_shared.after);
  EmuResumeThread(t);
  EmuWaitSema(g_shared.b);
  EXPECT_TRUE(g_shared.after);
  EmuDeleteThread(t);
}

TEST(EmuThread, DeletingAParkedThreadWakesItIntoItsEnd) {
  reset_shared();
  ThreadParam record;
  record.entry = parked_entry;
  const int32_t t = EmuCreateThread(&record);
  EmuWaitSema(g_shared.b);
  // Nobody signals a, so only the delete can get the thread out of its wait, and it must not carry
  // on to set after.
  EmuDeleteThread(t);
  EXPECT_FALSE(g_shared.after);
}

namespace {
// EmuExitThread ends a thread by throwing, which the handler stops. The EmuSignalSema that follows
// must then end the thread before b is signalled or after is set.
void swallowing_entry(void*) {
  g_shared.began = true;
  // A handler that does not rethrow the end: the thread's next kernel call ends it.
  try {
    EmuExitThread();
  } catch (...) {  // catch-all-ok: the fault under test
  }
  EmuSignalSema(g_shared.b);
  g_shared.after = true;
}

// Makes no kernel call after the handler, so the entry simply returns; that case has a report of
// its own.
void swallowing_returning_entry(void*) {
  g_shared.began = true;
  try {
    EmuExitThread();
  } catch (...) {  // catch-all-ok: the fault under test
  }
}
}  // namespace

TEST(EmuThread, AnEndCaughtWithoutRethrowIsReportedAndEndsAtTheNextKernelCall) {
  test::BoxRecorder boxes;
  reset_shared();
  ThreadParam record;
  record.entry = swallowing_entry;
  const int32_t t = EmuCreateThread(&record);
  EmuSignalSema(g_shared.a);
  EmuWaitSema(g_shared.a);  // lets it go
  // Polls a flag in host time, because the signal on b that would normally announce the thread is
  // the very call that must not complete.
  ASSERT_TRUE(eventually([] { return g_shared.began.load(); }));
  EmuDeleteThread(t);
  EXPECT_FALSE(g_shared.after);
  EXPECT_EQ(EmuPollSema(g_shared.b), -1);
  EXPECT_EQ(boxes.reports("emu", 2918), 1u);
}

TEST(EmuThread, AnEntryReturningAfterACaughtEndIsReported) {
  test::BoxRecorder boxes;
  reset_shared();
  ThreadParam record;
  record.entry = swallowing_returning_entry;
  const int32_t t = EmuCreateThread(&record);
  EmuSignalSema(g_shared.a);
  EmuWaitSema(g_shared.a);
  ASSERT_TRUE(eventually([] { return g_shared.began.load(); }));
  EmuDeleteThread(t);
  EXPECT_EQ(boxes.reports("emu", 2923), 1u);
}

TEST(ConsoleLocal, OutsideAThreadARecordLivesOnTheMainConsoleStackLastInFirstOut) {
  const uint32_t used = EmuConsoleStackUsed();
  {
    ConsoleLocal<EmuLoadImage> a;
    ASSERT_TRUE(a);
    EXPECT_EQ(emu::mem_region_of(a.addr()), emu::MemRegion::MainStack);
    EXPECT_EQ(a.addr() % 16, 0u);
    {
      ConsoleLocal<uint32_t> b;
      // The stack grows downwards in steps of 16 bytes, so even a 4-byte value lies 16 below a.
      // Once b is gone, c gets the same address.
      EXPECT_EQ(b.addr() + 16, a.addr());
      EXPECT_EQ(*b, 0u);
    }
    ConsoleLocal<uint32_t> c;
    EXPECT_EQ(c.addr() + 16, a.addr());
  }
  EXPECT_EQ(EmuConsoleStackUsed(), used);
}

TEST(ConsoleLocal, AFullStackGivesNullAndReportsOnce) {
  test::BoxRecorder boxes;
  struct Big {
    uint8_t bytes[emu::kMainStackSize];
  };
  // Fits only if nothing else is on the main console stack, so it also depends on earlier locals
  // having been released.
  ConsoleLocal<Big> all;  // takes the whole stack
  ConsoleLocal<uint32_t> b;
  ConsoleLocal<uint32_t> c;
  EXPECT_TRUE(all);
  EXPECT_FALSE(b);
  EXPECT_FALSE(c);
  EXPECT_EQ(boxes.reports("emu", 2921), 1u);
}

TEST(EmuGs, ACallGivenAnAddressOutsideConsoleMemoryRefusesItWithAReport) {
  test::BoxRecorder boxes;
  EmuLoadImage host_record{};  // a host local: the channel could not read it
  EmuSetLoadImage(&host_record, 0, 1, 0, 0, 0, 8, 8);
  EmuDmaChannel* gif = EmuGetDmaChannel(kEmuDmaGif);
  // A marker that a started transfer would overwrite; it is checked after all the refused calls.
  gif->madr.value = 0x1230;
  EmuExecLoadImage(&host_record, 0x100000);
  EmuExecLoadImage(&host_record, 0x100000);
  EXPECT_EQ(boxes.reports("emu", 3050), 1u);
  // This record is in console memory, so the data address alone is at fault and a different report
  // is expected.
  ConsoleLocal<EmuLoadImage> rec;
  EmuSetLoadImage(rec.get(), 0, 1, 0, 0, 0, 8, 8);
  EmuExecLoadImage(rec.get(), 0x08000000);  // data between regions
  EXPECT_EQ(boxes.reports("emu", 3051), 1u);
  EmuGifSendPacket(0x08000000);
  EXPECT_EQ(boxes.reports("emu", 3052), 1u);
  EXPECT_EQ(gif->madr.value, 0x1230u);  // nothing was started

  EmuDmaChannel* ch = EmuGetDmaChannel(0);
  ch->tadr.value = 0x40;
  EmuDmaSendChain(ch, 0x08000000);
  EXPECT_EQ(boxes.reports("emu", 2807), 1u);
  EXPECT_EQ(ch->tadr.value, 0x40u);
  // Two quadwords are 32 bytes, up to 0x7000400f: the start is valid and only the length makes the
  // range bad.
  EmuDmaSendNormal(ch, 0x70003ff0, 2);  // runs past the scratch pad's end
  EXPECT_EQ(boxes.reports("emu", 2808), 1u);
}

TEST(EmuDma, SendChainClearsBit31KeepsTheScratchPadAndStartsChainMode) {
  EmuDmaChannel* ch = EmuGetDmaChannel(0);
  ch->chcr.value = 0x8;  // a MOD bit the send clears
  // A scratch-pad address names the scratch pad, here at its own console address.
  EmuDmaSendChain(ch, 0x70001000);
  EXPECT_EQ(ch->tadr.value, 0x70001000u);
  EXPECT_EQ(ch->qwc.value, 0u);
  // The mask picks bits 0, 2, 3 and 8. Expecting 0x105 means direction, chain mode and start are
  // set, while bit 3, set above through 0x8, is cleared.
  EXPECT_EQ(ch->chcr.value & 0x10d, 0x105u);

  EmuDmaSendChain(ch, 0x80002000);
  EXPECT_EQ(ch->tadr.value, 0x00002000u);

  EmuDmaChannel* from_spr = EmuGetDmaChannel(8);
  from_spr->tadr.value = 0x1234;
  // For channel 8 the send leaves tadr alone, so the marker stays instead of becoming 0x3000.
  EmuDmaSendChain(from_spr, 0x3000);
  EXPECT_EQ(from_spr->tadr.value, 0x1234u);
}

TEST(EmuDma, SendNormalReportsOnEveryCall) {
  test::BoxRecorder boxes;
  EmuDmaChannel* ch = EmuGetDmaChannel(0);
  EmuDmaSendNormal(ch, 0x70000100, 3);
  EmuDmaSendNormal(ch, 0x100, 3);
  // Unlike the reports that come once, this one is made for both calls; the registers hold the
  // values of the second.
  EXPECT_EQ(boxes.reports("emu", 2806), 2u);
  EXPECT_EQ(ch->madr.value, 0x100u);
  EXPECT_EQ(ch->qwc.value, 3u);
}

TEST(EmuGs, LoadImageSizeByPixelMode) {
  struct Case {
    // 64 x 32 is 2048 pixels. At 32 bits that is 8192 bytes, or 512 quadwords; 24, 16, 8 and 4
    // bits give 384, 256, 128 and 64. Mode 7 gives a size of 0, yet the record is still filled.
    uint32_t psm, w, h, qwc;
  } cases[] = {{0, 64, 32, 512}, {1, 64, 32, 384}, {2, 64, 32, 256}, {19, 64, 32, 128},
               {20, 64, 32, 64}, {44, 64, 32, 64}, {7, 64, 32, 0}};
  for (const Case& c : cases) {
    EmuLoadImage rec{};
    EXPECT_EQ(EmuSetLoadImage(&rec, 0x1180, 2, c.psm, 5, 6, c.w, c.h), 6) << c.psm;
    EXPECT_EQ(rec.image_nloop(), c.qwc) << c.psm;
    EXPECT_EQ(rec.w[0], 4u);
    EXPECT_EQ(rec.w[6], 0x50u);  // BITBLTBUF
    // The upper half of the 64-bit register value: destination base, buffer width from bit 16 and
    // pixel mode from bit 24.
    EXPECT_EQ(rec.w[5], 0x1180u | 2u << 16 | c.psm << 24);
    EXPECT_EQ(rec.w[9], 5u | 6u << 16);  // TRXPOS
    EXPECT_EQ(rec.w[12], c.w);
    EXPECT_EQ(rec.w[13], c.h);
    EXPECT_EQ(rec.w[21], 2u << 26);  // IMAGE
  }
}

TEST(EmuGs, LoadImageAbove0x7fffQuadwordsReportsOnceAndFillsNothing) {
  test::BoxRecorder boxes;
  EmuLoadImage rec{};
  rec.w[0] = 0xdead;
  // 640 x 448 pixels of 4 bytes are 71680 quadwords, more than the 32767 that the tag's 15-bit
  // count can hold.
  EXPECT_EQ(EmuSetLoadImage(&rec, 0, 10, 0, 0, 0, 640, 448), 0);
  EXPECT_EQ(EmuSetLoadImage(&rec, 0, 10, 0, 0, 0, 640, 448), 0);
  EXPECT_EQ(rec.w[0], 0xdeadu);
  EXPECT_EQ(boxes.reports("emu", 3047), 1u);
}

TEST(EmuGs, ClearPacketTestWordFollowsTheDepthTest) {
  EmuClearPacket p{};
  EXPECT_EQ(EmuSetClearPacket(&p, 0, 10, 20, 30, 40, 1, 2, 3, 4, 5), 6);
  EXPECT_EQ(p.w[8], 0x04030201u);
  EXPECT_EQ(p.w[9], 0x3f800000u);
  EXPECT_EQ(p.w[12], uint32_t(10 << 4 | (20 << 4) << 16));
  // The far corner is position plus size, 10 + 30 and 20 + 40, in fixed point with 4 fraction
  // bits.
  EXPECT_EQ(p.w[16], uint32_t(40 << 4 | (60 << 4) << 16));
  // Depth test 0 becomes an enabled test (bit 16) with method 1, ALWAYS, from bit 17; a non-zero
  // value such as 2 is used as the method itself.
  EXPECT_EQ(p.w[20], 0x30000u);
  EmuSetClearPacket(&p, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(p.w[20], 0x10000u | 2u << 17);
}

TEST(EmuGs, GifSendPacketTakesItsLengthFromTheTag) {
  auto* packet = static_cast<uint32_t*>(emu::console_static_bytes(64, 16));
  packet[0] = 0x8000 | 2;  // NLOOP 2, EOP
  EmuGifSendPacket(emu::to_addr(packet));
  EmuDmaChannel* gif = EmuGetDmaChannel(kEmuDmaGif);
  EXPECT_EQ(gif->madr.value, emu::to_addr(packet));
  // NLOOP 2 plus the quadword of the tag itself.
  EXPECT_EQ(gif->qwc.value, 3u);
}
