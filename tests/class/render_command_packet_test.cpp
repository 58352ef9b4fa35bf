/*
 * Queues a render command into an ordering-table layer and reads back the words it left in console
 * memory, then repeats the call with too little packet space. Both tests start from cleared memory
 * and a freshly selected arena, since they compare cursor positions and layer links.
 */
#include <gtest/gtest.h>

#include "box_recorder.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"

namespace {

class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
  }
};

TEST_F(RenderCommandTest, QueuesASixQuadwordChainIntoTheLayer) {
  uint32_t start = g_System.packet_cursor;
  PktQueueRenderCommand(5, 9, 0xaaaa, 0xbbbb, 0xcccc);
  // 96 bytes are six quadwords: the cnt tag, its four quadwords of data and the end tag at start +
  // 80.
  EXPECT_EQ(g_System.packet_cursor, start + 96);
  const uint32_t* p = emu::to_ptr<uint32_t>(start);
  EXPECT_EQ(p[0] & 0x7000ffff, 0x10000004u);  // cnt, QWC 4
  EXPECT_EQ(p[2], 0x10000000u);               // FLUSHE
  EXPECT_EQ(p[3], 0u);
  EXPECT_EQ(p[7], 0x50000003u);  // DIRECT 3
  EXPECT_EQ(p[8], 0x8002u);      // GIF tag: EOP, NLOOP 2
  EXPECT_EQ(p[9], 1u << 28);
  EXPECT_EQ(p[10], 0xeu);
  EXPECT_EQ(p[12], 0xaaaau);
  EXPECT_EQ(p[13], 9u << 24);
  EXPECT_EQ(p[14], 100u);
  EXPECT_EQ(p[16], 0xbbbbu);
  EXPECT_EQ(p[17], 0xccccu);
  EXPECT_EQ(p[18], 127u);
  // The closing end tag was linked: it now continues to layer 6's head.
  EXPECT_EQ(p[20] >> 28, 2u);
  EXPECT_EQ(p[21], emu::to_addr(&ot_table(0)[6]));
  EXPECT_EQ(ot_table(0)[5].addr(), start);
  EXPECT_EQ(g_System.ot_tail[5], start + 80);
}

TEST_F(RenderCommandTest, FullArenaQueuesNothingAndReports) {
  test::BoxRecorder boxes;
  // Leaves five quadwords where the packet needs six, so the call must give up before it moves the
  // cursor or touches the layer's head.
  g_System.packet_cursor = g_System.packet_end - 80;
  uint32_t cursor = g_System.packet_cursor;
  DmaTag head_before = ot_table(0)[5];
  PktQueueRenderCommand(5, 9, 1, 2, 3);
  EXPECT_EQ(g_System.packet_cursor, cursor);
  EXPECT_EQ(ot_table(0)[5], head_before);
  EXPECT_EQ(boxes.reports("class\\c_system", 1747), 1u);
}

}  // namespace
