/*
 * Draws small tables of layout rows through the layout_draw_sprites functions and checks the
 * packets they leave in the primitive lists. The fixture clears the main and overlay lists before
 * each test; a test then draws, collects the records of one bucket and compares their words with
 * values worked out from the row.
 */
#include "game/menu/layout.h"

#include "text_world.h"

namespace text_test {
namespace {

class Layout : public TextWorld {
 protected:
  void SetUp() override {
    TextWorld::SetUp();
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  }
  // Follows bucket n from its head word. The chain ends at 0 or at the address of the following
  // bucket's word, so an empty bucket gives an empty vector. The top bit is a flag in the link
  // word and is masked off before the address is used.
  static std::vector<const uint8_t*> in(PrimListId id, uint32_t n) {
    const PrimList& l = g_PrimLists[id];
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
    const uint32_t next_bucket = l.current + 4 * (n + 1);
    std::vector<const uint8_t*> out;
    while (link && link != next_bucket) {
      const auto* r = emu::to_ptr<uint8_t>(link & 0x7fffffff);
      out.push_back(r);
      link = word(r, 0) & 0x7fffffff;
    }
    return out;
  }
  uint32_t texture() const { return emu::to_addr(&pages_[0]); }
};

TEST_F(Layout, ARowBecomesASpritePacketInTheListItsDepthChooses) {
  const LayoutRow20 rows[1] = {{1, 0, 0x1234, 100, -8, 3, 5, 0, 7, 0x22, 0x11}};
  layout_draw_sprites20(texture(), 1, rows, 0x10203040, 0);
  std::vector<const uint8_t*> sorted = in(kPrimListMain, 1);
  ASSERT_EQ(sorted.size(), 1u);
  const uint8_t* p = sorted[0];
  EXPECT_EQ(word(p, 0) & 0x80000000u, 0x80000000u);
  EXPECT_EQ(word(p, 4), 0x202a2156u);
  EXPECT_EQ(word(p, 8), 0x10203040u);
  EXPECT_EQ(p[15], 128);  // whatever the colour's top byte
  EXPECT_EQ(word(p, 16), texture());
  EXPECT_EQ(word(p, 20), 0x11u | 0x22u << 16);  // select word 1, then select word 2
  EXPECT_EQ(word(p, 24), 3u * 16 | 5u * 16 << 16);
  EXPECT_EQ(word(p, 28), (3u + 0 + 1) * 16 | (5u + 7 + 1) << 20);  // width 0: one texel
  // (100 + 1792) * 16 = 30272 in the low half, (-8 + 3872) * 8 = 30912 in the high half.
  EXPECT_EQ(word(p, 32), uint32_t((100 + 1792) * 16) | uint32_t((-8 + 3872) * 8) << 16);
  EXPECT_EQ(word(p, 36), 0x1234u);
  EXPECT_EQ(word(p, 40), (0u + 7 * 65536) * 16);

  // A nonzero last argument takes the place of the row's own depth 0x1234, which moves the packet
  // to bucket 6 of the overlay list.
  layout_draw_sprites20(texture(), 1, rows, 0x10203040, 0xfff0);
  const std::vector<const uint8_t*> overlay = in(kPrimListOverlay, 6);
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(word(overlay[0], 36), 0xfff0u);
}

TEST_F(Layout, AnXOf0xFFF0DrawsWhereMinusSixteenDoes) {
  // The two x values are 65520 and 4080; both must come out as (-16 + 1792) * 16 = 28416.
  const LayoutRow rows[2] = {{1, 0, 1, 0xfff0, 0, 0, 0, 8, 8, 8, 8, 0, 0},
                             {1, 0, 1, uint16_t(-16 + 4096), 0, 0, 0, 8, 8, 8, 8, 0, 0}};
  layout_draw_sprites(texture(), 2, rows, 0x80808080, 0);
  const std::vector<const uint8_t*> b = in(kPrimListMain, 1);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(word(b[0], 32) & 0xffff, uint32_t((-16 + 1792) * 16));
  EXPECT_EQ(word(b[1], 32) & 0xffff, uint32_t((-16 + 1792) * 16));
}

TEST_F(Layout, InactiveRowsDrawNothingButTheBlockIsTaken) {
  LayoutRowRect rows[5] = {};
  const uint32_t before = g_System.packet_cursor;
  layout_draw_sprites_rect(texture(), 5, rows, 0x80808080, 9);
  // Five rows at 48 bytes each move the cursor by 240, although no packet is linked.
  EXPECT_EQ(g_System.packet_cursor - before, 5u * 48);
  EXPECT_TRUE(in(kPrimListOverlay, 6).empty());
  EXPECT_TRUE(in(kPrimListMain, 1).empty());
}

TEST_F(Layout, ANonzeroAlphaReplacesOnlyTheColoursTopByte) {
  const LayoutRowColoured rows[1] = {{1, 0, 5, 10, 10, 0, 0, 4, 4, 0, 0, 0x80112233}};
  layout_draw_sprites_coloured(texture(), 1, rows, 0x40);
  const std::vector<const uint8_t*> b = in(kPrimListMain, 1);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(word(b[0], 8), 0x40112233u);
  EXPECT_EQ(b[0][15], 0x40);
  EXPECT_EQ(rows[0].colour, 0x80112233u);
  layout_draw_sprites_coloured(texture(), 1, rows, 0);
  // The bucket now holds both packets; the newest is at its head, so index 0 is the second draw.
  EXPECT_EQ(word(in(kPrimListMain, 1)[0], 8), 0x80112233u);
}

}  // namespace
}  // namespace text_test
