/*
 * Exercises the memory and DMA tag chains used to build a frame's packets. Selecting an arena sets
 * the cursor and end in g_System for the current buffer index, allocations advance that cursor,
 * and the tags built there are linked into an ordering table or inserted into another chain. The
 * tests then follow the tags as the DMA would and compare the addresses visited. Since the cursor
 * is global state, an arena has to be selected before anything is allocated, and the fixture
 * resets the state for each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "box_recorder.h"
#include "class/c_system.h"
#include "emu/kernel/emu_kernel.h"

namespace {

class ArenaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Memory and g_System are reset before the static blocks are set up, so no cursor, reservation
    // or pending change carries over from an earlier test.
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    area = g_SysBlocks.packet_area;
  }
  uint32_t area = 0;
};

TEST_F(ArenaTest, IndexOneUsesTheFirstMegabyteIndexZeroTheSecond) {
  g_System.buffer_index = 1;
  sys_arena_select();
  EXPECT_EQ(g_System.packet_cursor, area);
  EXPECT_EQ(g_System.packet_end, area + 0x100000);
  g_System.buffer_index = 0;
  sys_arena_select();
  EXPECT_EQ(g_System.packet_cursor, area + 0x100000);
  EXPECT_EQ(g_System.packet_end, area + 0x200000);
  // The system heap begins right where index zero's arena ends, so a packet running past
  // packet_end would write into the heap.
  EXPECT_EQ(g_SysBlocks.system_heap_buffer, area + 0x200000);
}

TEST_F(ArenaTest, AllocationsAreSixteenByteAlignedAndRoundedUp) {
  sys_arena_select();
  struct Case {
    uint32_t size, consumed;
  } cases[] = {{1, 16}, {15, 16}, {16, 16}, {17, 32}, {100, 112}};
  for (const Case& c : cases) {
    uint32_t before = g_System.packet_cursor;
    void* p = sys_packet_alloc(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(emu::to_addr(p) % 16, 0u);
    EXPECT_EQ(emu::to_addr(p), before);
    EXPECT_EQ(g_System.packet_cursor - before, c.consumed) << c.size;
  }
}

TEST_F(ArenaTest, AllocationEndingAtTheArenaEndFitsTheNextOverflowsAndReportsEachTime) {
  test::BoxRecorder boxes;
  sys_arena_select();
  // Leaves exactly 16 bytes. The next request ends on packet_end itself, which is allowed; after
  // that even one byte needs 16 and is refused without moving the cursor.
  ASSERT_NE(sys_packet_alloc(0x100000 - 16), nullptr);
  void* last = sys_packet_alloc(16);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(emu::to_addr(last) + 16, g_System.packet_end);
  uint32_t cursor = g_System.packet_cursor;
  EXPECT_EQ(sys_packet_alloc(1), nullptr);
  EXPECT_EQ(sys_packet_alloc(1), nullptr);
  EXPECT_EQ(g_System.packet_cursor, cursor);
  EXPECT_EQ(boxes.reports("class\\c_system", 1747), 2u);
}

TEST_F(ArenaTest, HugeAllocationIsRefusedNotWrapped) {
  test::BoxRecorder boxes;
  sys_arena_select();
  // Rounding this size up to 16 in 32 bits would wrap to 0 and appear to fit, so the size has to
  // be checked in a way that survives the overflow.
  EXPECT_EQ(sys_packet_alloc(0xfffffff8u), nullptr);
  EXPECT_EQ(boxes.reports("class\\c_system", 1747), 1u);
}

// The reserved block sits at the start of the area and the rest is split evenly: 0x200000 -
// 0x40000 leaves 0xe0000 for each index. The frame in which a change starts matters because the
// arenas' boundary moves between 0x100000 and 0x120000. Starting a reserve at index one, or a
// release at index zero, would make the new arena overlap the one the frame before used.
TEST_F(ArenaTest, ReserveStartsInAnIndexZeroFrameAndReleaseInAnIndexOneFrame) {
  sys_arena_reserve(0x40000);
  g_System.buffer_index = 1;
  sys_arena_select();
  EXPECT_EQ(sys_arena_reserved(), nullptr);  // still pending
  EXPECT_EQ(g_System.packet_cursor, area);
  g_System.buffer_index = 0;
  sys_arena_select();
  EXPECT_EQ(emu::to_addr(sys_arena_reserved()), area);
  EXPECT_EQ(g_System.packet_cursor, area + 0x120000);
  EXPECT_EQ(g_System.packet_end, area + 0x200000);
  g_System.buffer_index = 1;
  sys_arena_select();
  EXPECT_EQ(g_System.packet_cursor, area + 0x40000);
  EXPECT_EQ(g_System.packet_end, area + 0x120000);

  sys_arena_release();
  g_System.buffer_index = 0;
  sys_arena_select();
  EXPECT_NE(sys_arena_reserved(), nullptr);
  g_System.buffer_index = 1;
  sys_arena_select();
  EXPECT_EQ(sys_arena_reserved(), nullptr);
  EXPECT_EQ(g_System.packet_cursor, area);
}

TEST_F(ArenaTest, ReserveOfTwoMegabytesOrMoreIsRefused) {
  // The smallest refused size is the whole area, which would leave no room for packets. A refusal
  // must leave the pending change and the current split as they were.
  for (uint32_t n : {0x200000u, 0x200001u, 0xffffffffu}) {
    SystemObject before = g_System;
    testing::internal::CaptureStderr();
    sys_arena_reserve(n);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("sys_arena_reserve"), std::string::npos);
    EXPECT_EQ(g_System.arena_change_pending, before.arena_change_pending);
    EXPECT_EQ(g_System.arena_half, before.arena_half);
    EXPECT_EQ(g_System.arena_base[0], before.arena_base[0]);
  }
}

// A packet chain of one cnt tag (QWC 0) closed by an end tag.
struct Chain {
  DmaTag* first;
  DmaTag* closing;
};

Chain make_chain() {
  auto* t = static_cast<DmaTag*>(sys_packet_alloc(32));
  // The count of 0 makes the DMA go on to the very next quadword, so the end tag has to follow
  // directly, as it does in one 32-byte allocation.
  t[0].lo = 0x10000000;
  t[1].lo = 0x70000000;
  return {&t[0], &t[1]};
}

// Tag addresses visited from table n's head to the end tag, following next tags and stepping
// over cnt tags' data.
std::vector<uint32_t> walk(uint32_t n) {
  std::vector<uint32_t> seen;
  uint32_t at = emu::to_addr(ot_table(n));
  // The limit stops the walk if a wrongly linked table loops back on itself.
  for (int guard = 0; guard < 1000; ++guard) {
    seen.push_back(at);
    const DmaTag* t = emu::to_ptr<DmaTag>(at);
    switch (t->id()) {
      case DmaTagId::Next:
        at = t->addr();
        break;
      case DmaTagId::Cnt:
        at += 16 * (t->qwc() + 1);
        break;
      default:
        return seen;
    }
  }
  return seen;
}

TEST_F(ArenaTest, EmptyTableIsThirtyThreeEmptyTagsEndingInAnEndTag) {
  ot_clear_all();
  ot_begin_frame(1);
  std::vector<uint32_t> seen = walk(1);
  ASSERT_EQ(seen.size(), 33u);
  for (uint32_t i = 0; i < 33; ++i) {
    EXPECT_EQ(seen[i], emu::to_addr(&ot_table(1)[i]));
    EXPECT_EQ(ot_table(1)[i].qwc(), 0u);
  }
  EXPECT_EQ(ot_table(1)[32].id(), DmaTagId::End);
}

// Tail links go behind earlier tail links but ahead of the front links, and each front link goes
// ahead of the earlier front ones. Linking front1, a, front2, b therefore draws a, b, front2,
// front1.
TEST_F(ArenaTest, TailLinksDrawInLinkOrderAndFrontLinksEndTheLayer) {
  sys_arena_select();
  ot_begin_frame(0);
  Chain a = make_chain(), b = make_chain(), front1 = make_chain(), front2 = make_chain();
  ot_link_chain_front(front1.first, front1.closing, 6);
  ot_link_chain(a.first, a.closing, 6);
  ot_link_chain_front(front2.first, front2.closing, 6);
  ot_link_chain(b.first, b.closing, 6);
  DmaTag* table = ot_table(0);
  std::vector<uint32_t> seen = walk(0);
  std::vector<uint32_t> layer6;
  auto it = std::find(seen.begin(), seen.end(), emu::to_addr(&table[6]));
  ASSERT_NE(it, seen.end());
  for (++it; *it != emu::to_addr(&table[7]); ++it) layer6.push_back(*it);
  auto addr = [](DmaTag* t) { return emu::to_addr(t); };
  EXPECT_EQ(layer6,
            (std::vector<uint32_t>{addr(a.first), addr(a.closing), addr(b.first), addr(b.closing),
                                   addr(front2.first), addr(front2.closing), addr(front1.first),
                                   addr(front1.closing)}));
  EXPECT_EQ(seen.back(), emu::to_addr(&table[32]));
}

TEST_F(ArenaTest, InsertKeepsTheSlotsCountAndTheClosingTagsCount) {
  sys_arena_select();
  auto* t = static_cast<DmaTag*>(sys_packet_alloc(48));
  t[0].lo = 0x90000003ull | (0x1230ull << 32);  // IRQ, cnt, QWC 3, an address
  t[2].lo = 0x70000005;
  // The slot keeps its interrupt bit and count but becomes a next tag to the chain's first tag,
  // turning 0x90000003 into 0xa0000003. Its old address, 0x1230, moves to the closing tag, so the
  // list continues where the slot used to lead.
  sys_dma_chain_insert(&t[0], &t[1], &t[2]);
  EXPECT_EQ(uint32_t(t[0].lo), 0xa0000003u);
  EXPECT_EQ(t[0].addr(), emu::to_addr(&t[1]));
  EXPECT_EQ(uint32_t(t[2].lo), 0x20000005u);
  EXPECT_EQ(t[2].addr(), 0x1230u);
}

// The quadwords a chain sends, in order, walked as the DMA walks cnt, next and end tags.
std::vector<uint32_t> sent_quadwords(uint32_t at) {
  std::vector<uint32_t> sent;
  for (int tags = 0; tags < 64; ++tags) {
    const DmaTag& t = *emu::to_ptr<DmaTag>(at);
    // A tag's own data comes before the jump, so a next tag with a count still sends the quadwords
    // behind it.
    for (uint32_t q = 0; q < t.qwc(); ++q) sent.push_back(at + 16 * (q + 1));
    switch (t.id()) {
      case DmaTagId::Cnt:
        at += 16 * (t.qwc() + 1);
        break;
      case DmaTagId::Next:
        at = t.addr();
        break;
      case DmaTagId::End:
        return sent;
      default:
        ADD_FAILURE() << "unexpected tag at " << at;
        return sent;
    }
  }
  ADD_FAILURE() << "chain does not end";
  return sent;
}

TEST_F(ArenaTest, InsertedChainWhoseClosingTagCarriesDataStillSendsIt) {
  // A depth-sorted list's slots are next tags with no data; a packet built chain closes with an
  // end tag that counts the data behind it (here two quadwords of GS state).
  sys_arena_select();
  auto* slots = static_cast<DmaTag*>(sys_packet_alloc(3 * 16));
  sys_dma_chain_init(slots, 3);
  auto* chain = static_cast<DmaTag*>(sys_packet_alloc(5 * 16));
  chain[0].lo = 0x10000001;  // cnt, one quadword
  chain[2].lo = 0x70000002;  // the closing end tag, two quadwords
  // The walk goes from slots[1] to chain[0], sends chain[1], reaches chain[2], sends chain[3] and
  // chain[4], then returns to slots[2]. Clearing the closing tag's count would lose the last two.
  sys_dma_chain_insert(&slots[1], &chain[0], &chain[2]);
  EXPECT_EQ(chain[2].id(), DmaTagId::Next);
  EXPECT_EQ(chain[2].qwc(), 2u);
  EXPECT_EQ(chain[2].addr(), emu::to_addr(&slots[2]));
  auto addr = [](DmaTag* t) { return emu::to_addr(t); };
  EXPECT_EQ(sent_quadwords(addr(&slots[0])),
            (std::vector<uint32_t>{addr(&chain[1]), addr(&chain[3]), addr(&chain[4])}));
}

TEST_F(ArenaTest, SendWritesTheVif1ChainRegisters) {
  ot_begin_frame(1);
  sys_ot_send(1);
  EmuDmaChannel* vif1 = EmuGetDmaChannel(kEmuDmaVif1);
  // The chain starts at the table's first tag; the walk leaves TADR where the send put it.
  EXPECT_EQ(vif1->tadr.value, emu::to_addr(ot_table(1)));
  // A count left here would make the channel transfer data before it read the first tag.
  EXPECT_EQ(vif1->qwc.value, 0u);
  EXPECT_EQ(vif1->chcr.value & 0x1cd, 0x1c5u);
}

}  // namespace
