/*
 * Drives the remote-call layer with fake servers that log to g_calls, so a test can compare the
 * order of queueing, running, dispatching and end functions. A client has to be bound to a server
 * number first; an invoke through it then reaches either the queue pair or the direct dispatcher.
 * Client records and buffers come from the IOP heap, which the fixture empties before and after
 * each test.
 */
#include "sdk/sif.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "emu/memory/console_memory.h"

namespace {

std::vector<std::string> g_calls;
// Console address that Dispatch returns; the direct path copies the reply from there into the
// receive buffer.
uint32_t g_reply = 0;

int32_t QueueCommand(uint32_t command, uint32_t, uint32_t) {
  g_calls.push_back("queue " + std::to_string(command));
  return 0;
}
void QueueRun() { g_calls.push_back("run"); }
uint32_t Dispatch(uint32_t command, uint32_t, uint32_t) {
  g_calls.push_back("dispatch " + std::to_string(command));
  return g_reply;
}
void End(uint32_t parameter) { g_calls.push_back("end " + std::to_string(parameter)); }

uint32_t Word(uint32_t address) {
  uint32_t w = 0;
  std::memcpy(&w, emu::to_ptr(address), 4);
  return w;
}

class Sif : public ::testing::Test {
 protected:
  void SetUp() override {
    SifReset();
    SifFreeIopHeapAll();
    SifSetDriverServers({QueueCommand, QueueRun, Dispatch});
    g_calls.clear();
    g_reply = 0;
    client_a = sceSifAllocIopHeap(64);
    client_b = sceSifAllocIopHeap(64);
    client_c = sceSifAllocIopHeap(64);
    // One memset clears all three clients, which relies on the emptied heap placing the 64-byte
    // blocks back to back.
    std::memset(emu::to_ptr(client_a), 0, 3 * 64);
  }
  void TearDown() override {
    SifReset();
    SifFreeIopHeapAll();
  }
  uint32_t client_a = 0, client_b = 0, client_c = 0;
};

TEST_F(Sif, BindSetsTheLinkInEveryCase) {
  test::BoxRecorder boxes;
  struct Case {
    uint32_t server;
    uint32_t* client;
  } cases[] = {{kSifQueueServer, &client_a},
               {kSifDirectServer, &client_b},
               {kSifSoundLayerServer, &client_c},
               {kSifSoundLayerServer, &client_c}};
  // The last case repeats the sound layer bind: the link is set again, but the report checked
  // below still appears once.
  for (const Case& c : cases) {
    EXPECT_EQ(sceSifBindRpc(*c.client, c.server, 0), 0);
    EXPECT_EQ(Word(*c.client + kSifClientLinkOffset), 1u);
  }
  EXPECT_EQ(SifClientSlotA(), client_a);
  EXPECT_EQ(SifClientSlotB(), client_b);
  EXPECT_EQ(boxes.reports("libsif", 54), 1u);
  // The sound layer client sits in neither slot, so its invoke returns 0 without reaching a server
  // or the end function.
  EXPECT_EQ(SifInvokeRpc(client_c, 5, 0, 0, 0, 0, 0, End, 1), 0);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Sif, CallsReachTheServers) {
  sceSifBindRpc(client_a, kSifQueueServer, 0);
  sceSifBindRpc(client_b, kSifDirectServer, 0);
  const uint32_t receive = sceSifAllocIopHeap(16);
  const uint32_t reply = sceSifAllocIopHeap(16);
  std::memset(emu::to_ptr(receive), 0x5a, 16);
  std::memset(emu::to_ptr(reply), 0x11, 16);

  // Slot A: a command is queued; the end-of-batch command runs the batch before returning.
  SifInvokeRpc(client_a, 0x10000, 0, 0, 0, receive, 16, End, 7);
  SifInvokeRpc(client_a, 0xff0000, 0, 0, 0, receive, 16, End, 8);
  EXPECT_EQ((std::vector<std::string>{"queue 65536", "end 7", "queue 16711680", "run", "end 8"}),
            g_calls);
  // The queue path brings back no reply, so the receive buffer keeps its fill although a size of
  // 16 was passed.
  EXPECT_EQ(emu::to_ptr<uint8_t>(receive)[0], 0x5a);

  // Slot B: a null receive buffer still runs the command and the end function.
  g_calls.clear();
  g_reply = reply;
  SifInvokeRpc(client_b, 0x20000, 0, 0, 0, 0, 16, End, 9);
  EXPECT_EQ((std::vector<std::string>{"dispatch 131072", "end 9"}), g_calls);
  SifInvokeRpc(client_b, 0x20000, 0, 0, 0, receive, 16, nullptr, 0);
  // Byte 15 is the last of the 16, so this shows that the whole reply was copied; the null end
  // function is skipped.
  EXPECT_EQ(emu::to_ptr<uint8_t>(receive)[15], 0x11);
}

TEST_F(Sif, ReplyCopyStaysInsideConsoleMemory) {
  sceSifBindRpc(client_b, kSifDirectServer, 0);
  const uint32_t receive = sceSifAllocIopHeap(16);
  std::memset(emu::to_ptr(receive), 0x5a, 16);
  // A reply near the region's end read at a receive size that would leave it.
  g_reply = emu::kIopBase + emu::kIopSize - 8;
  // Only 8 bytes remain after the reply address and 16 are asked for. The copy is dropped as a
  // whole, not shortened, and the end function still runs.
  SifInvokeRpc(client_b, 0x20000, 0, 0, 0, receive, 16, End, 1);
  EXPECT_EQ(emu::to_ptr<uint8_t>(receive)[0], 0x5a);
  EXPECT_EQ(g_calls.back(), "end 1");
}

TEST_F(Sif, SetDmaCopiesEveryEntryInsideConsoleMemory) {
  test::BoxRecorder boxes;
  const uint32_t src = sceSifAllocIopHeap(32);
  const uint32_t dst = sceSifAllocIopHeap(32);
  std::memset(emu::to_ptr(src), 0x42, 32);
  std::memset(emu::to_ptr(dst), 0, 32);
  const SifDmaEntry two[2] = {{src, dst, 16, 0}, {src + 16, dst + 16, 16, 0}};
  EXPECT_EQ(sceSifSetDma(two, 2), 1u);
  // Same result as the first call, but the report is made only once.
  EXPECT_EQ(sceSifSetDma(two, 2), 1u);
  EXPECT_EQ(boxes.reports("libsif", 261), 1u);
  EXPECT_EQ(emu::to_ptr<uint8_t>(dst)[0], 0x42);
  // Byte 31 belongs to the second entry, so together with byte 0 it shows that both were copied.
  EXPECT_EQ(emu::to_ptr<uint8_t>(dst)[31], 0x42);

  // A destination past the region's end is skipped, the other entry still copied.
  std::memset(emu::to_ptr(dst), 0, 32);
  // The first destination has 4 bytes left in the region for a 16-byte copy.
  const SifDmaEntry bad[2] = {{src, emu::kIopBase + emu::kIopSize - 4, 16, 0}, {src, dst, 4, 0}};
  EXPECT_EQ(sceSifSetDma(bad, 2), 1u);
  EXPECT_EQ(emu::to_ptr<uint8_t>(dst)[0], 0x42);
}

TEST_F(Sif, IopHeapComesFromTheSubProcessorRegion) {
  SifFreeIopHeapAll();
  SifFreeIopHeapAll();  // nothing to free: nothing happens
  EXPECT_EQ(SifIopHeapBlockCount(), 0u);
  const uint32_t a = sceSifAllocIopHeap(100);
  const uint32_t b = sceSifAllocIopHeap(100);
  EXPECT_EQ(emu::mem_region_of(a), emu::MemRegion::Iop);
  // At least 100 apart, which leaves the heap free to pad between blocks.
  EXPECT_GE(b, a + 100);
  EXPECT_EQ(sceSifAllocIopHeap(emu::kIopSize), 0u);  // does not fit
  EXPECT_EQ(SifIopHeapBlockCount(), 2u);
  SifFreeIopHeapAll();
  EXPECT_EQ(SifIopHeapBlockCount(), 0u);
  EXPECT_EQ(sceSifAllocIopHeap(16), a);  // the region is whole again
}

}  // namespace
