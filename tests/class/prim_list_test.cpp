#include <gtest/gtest.h>

#include <cstring>

#include "box_recorder.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/dma/dma_channel.h"
#include "emu/memory/console_memory.h"

namespace {

class PrimListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    for (PrimList& l : g_PrimLists) prim_list_clear(&l);
  }
  // A kind-1 record: one A+D register write of `data` to register `reg`.
  uint32_t* reg_record(uint32_t reg, uint64_t data) {
    auto* r = static_cast<uint32_t*>(sys_packet_alloc(16));
    r[1] = prim_control(1, 2, 0, reg);
    std::memcpy(r + 2, &data, 8);
    return r;
  }
  static DmaTag tag_at(uint32_t addr) {
    DmaTag t;
    std::memcpy(&t, emu::to_ptr<uint8_t>(addr), 16);
    return t;
  }
  static uint64_t u64_at(uint32_t addr) {
    uint64_t v;
    std::memcpy(&v, emu::to_ptr<uint8_t>(addr), 8);
    return v;
  }
};

TEST_F(PrimListTest, BucketsLinkOnToTheNextAndTheLastHoldsZero) {
  PrimList& l = g_PrimLists[kPrimListB];
  const uint32_t* b = emu::to_ptr<uint32_t>(l.current);
  for (uint32_t i = 0; i + 1 < 8; ++i) EXPECT_EQ(b[i], l.current + 4 * (i + 1));
  EXPECT_EQ(b[7], 0u);
  // The other frame parity clears the other array.
  g_System.buffer_index = 1;
  prim_list_clear(&l);
  EXPECT_EQ(l.current, l.buckets[1]);
  EXPECT_EQ(l.buckets[1], l.buckets[0] + 32);
  // The bucket memory is console memory named by the system object.
  EXPECT_EQ(g_PrimLists[kPrimListMain].buckets[0], g_System.main_buckets);
  EXPECT_EQ(l.buckets[0], g_System.small_buckets[0]);
}

TEST_F(PrimListTest, EmptyListFlushesOneEmptyPacketAndTheEndTag) {
  uint32_t start = g_System.packet_cursor;
  prim_list_flush(&g_PrimLists[kPrimListOverlay], 15);
  DmaTag first = tag_at(start);
  EXPECT_EQ(first.id(), DmaTagId::Next);
  EXPECT_EQ(first.qwc(), 0u);
  EXPECT_EQ(first.addr(), start + 16);
  EXPECT_EQ(first.vif0(), 0u);
  EXPECT_EQ(first.vif1(), 0u);
  // The end tag was linked on to the next layer's head.
  EXPECT_EQ(g_System.packet_cursor, start + 32);
  EXPECT_EQ(g_System.ot_tail[15], start + 16);
  EXPECT_EQ(ot_table(0)[15].addr(), start);
}

TEST_F(PrimListTest, RecordsComeOutBucketByBucketLastInsertedFirst) {
  PrimList& l = g_PrimLists[kPrimListOverlay];
  prim_list_insert(&l, reg_record(0x0a, 1), 1);
  prim_list_insert(&l, reg_record(0x0a, 2), 0);
  prim_list_insert(&l, reg_record(0x0a, 3), 0);
  prim_list_insert(&l, reg_record(0x0a, 4), 7);
  uint32_t start = (g_System.packet_cursor + 15) & ~15u;
  prim_list_flush(&l, 15);
  DmaTag first = tag_at(start);
  ASSERT_EQ(first.qwc(), 8u);
  EXPECT_EQ(first.vif1(), 0x51000008u);
  const uint64_t expected[] = {3, 2, 1, 4};
  for (int i = 0; i < 4; ++i) {
    uint32_t block = start + 16 + 32 * uint32_t(i);
    EXPECT_EQ(u64_at(block) & 0xffff, 0x8001u);  // EOP, NLOOP 1
    EXPECT_EQ(u64_at(block + 16), expected[i]);  // data
    EXPECT_EQ(u64_at(block + 24), 0x0au);        // register
  }
  EXPECT_EQ(g_System.ot_tail[15], start + 16 * 9);  // the end tag, linked on
}

TEST_F(PrimListTest, InsertIntoABucketBeyondTheListIsIgnored) {
  PrimList& l = g_PrimLists[kPrimListB];
  uint32_t* r = reg_record(0x0a, 1);
  r[0] = 0x1234;
  prim_list_insert(&l, r, 8);
  EXPECT_EQ(r[0], 0x1234u);
  EXPECT_EQ(emu::to_ptr<uint32_t>(l.current)[7], 0u);
}

// The build stops at the first record whose real output does not fit, and writes nothing past
// the limit, even for kinds that write more than their size field says.
TEST_F(PrimListTest, RecordThatDoesNotFitEndsTheBuildWithinTheLimit) {
  PrimList& l = g_PrimLists[kPrimListB];
  // A strip record (kind 23) that claims 1 quadword but has 10 vertices: 13 quadwords.
  auto* strip = static_cast<uint32_t*>(sys_packet_alloc(16 + 80));
  strip[1] = prim_control(23, 10, 0, 4);
  prim_list_insert(&l, reg_record(0x0a, 9), 1);
  prim_list_insert(&l, strip, 0);
  uint32_t start = (g_System.packet_cursor + 15) & ~15u;
  // Room for 12 quadwords of records after the reserved tag and the slack.
  uint32_t limit = start + 16 + 80 + 12 * 16;
  std::memset(emu::to_ptr<uint8_t>(limit), 0xcd, 256);
  uint32_t end = prim_list_build(start, limit, &l);
  ASSERT_NE(end, 0u);
  EXPECT_LE(end, limit);
  EXPECT_EQ(tag_at(start).qwc(), 0u);  // neither the strip nor the record after it
  EXPECT_EQ(end, start + 32);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(emu::to_ptr<uint8_t>(limit)[i], 0xcd);
}

TEST_F(PrimListTest, FullArenaQueuesNothingAndReports) {
  test::BoxRecorder boxes;
  g_System.packet_cursor = g_System.packet_end - 16;
  DmaTag head = ot_table(0)[15];
  prim_list_flush(&g_PrimLists[kPrimListOverlay], 15);
  EXPECT_EQ(g_System.packet_cursor, g_System.packet_end - 16);
  EXPECT_EQ(ot_table(0)[15], head);
  EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(PrimListTest, PacketCloseCountsTheDataAndClearsTheAddressTopBits) {
  uint32_t at = g_System.packet_cursor;
  prim_packet_close(at + 16 * 5, at, 0x30001230);
  DmaTag t = tag_at(at);
  EXPECT_EQ(t.id(), DmaTagId::Next);
  EXPECT_EQ(t.qwc(), 4u);
  EXPECT_EQ(t.addr(), 0x00001230u);
  EXPECT_EQ(t.vif0(), 0u);
  EXPECT_EQ(t.vif1(), 0x51000004u);
}

}  // namespace
