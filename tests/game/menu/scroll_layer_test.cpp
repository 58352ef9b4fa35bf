// The scroll-layer list turned into local-transfer packets at the tail of ordering-table layer 0,
// and those packets carried out by the texture cache.
#include "game/menu/scroll_layer.h"

#include <algorithm>
#include <vector>

#include "class/c_system_hooks.h"
#include "class/c_vram.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs/pixel_format.h"
#include "emu/texture/texture_cache.h"
#include "emu/texture/texture_record.h"
#include "game/area/ascr_helpers.h"
#include "game/menu/menu_services.h"
#include "menu_frame_fixture.h"

namespace {

// GS block numbers, 256 bytes each: the 128 x 64 picture of 8-bit texels takes 32 blocks, so it
// ends well before the target at 0x3400.
constexpr uint16_t kBlock = 0x3000;
constexpr uint16_t kTargetBlock = 0x3400;

// One scroll packet as seen by the test: the frame it came in, counted from 1, its direction (0
// for +u, 1 for -u, 2 for +v, 3 for -v) and its length in texels.
struct Move {
  int frame;
  uint32_t direction, amount;
  bool operator==(const Move&) const = default;
};

class ScrollLayers : public test::MenuFrame {
 protected:
  void SetUp() override {
    MenuFrame::SetUp();
    textures = emu::console_static<TextureRecord>(3);
    ASSERT_NE(textures, nullptr);
    textures[1].image_block = kBlock;
    textures[1].format = gs::kPsmT8;
    textures[1].width_log2 = 7;  // 128 texels: buffer width 2
    // Format and width stay unset here; the copy test expects the destination to carry the
    // source's format and buffer width.
    textures[2].image_block = kTargetBlock;
    rect = emu::console_static<UvRect>(2);
    ASSERT_NE(rect, nullptr);
  }
  // A scroll rect over entry 1 of the set.
  UvRect* scroll_rect(int16_t du, int16_t dv, UvRect* r = nullptr) {
    r = r ? r : rect;
    ascr_uv_rect_init(r, textures, 8, 16, 32, 24, du, dv);
    r->texture_index = 1;
    return r;
  }
  // One frame of the system frame's share: the list emptied, the rects handed in, then run.
  std::vector<const DmaTag*> frame(std::initializer_list<UvRect*> rects) {
    // The list is emptied every frame, so a rect must be linked again each time. Its accumulators
    // live in the rect itself and carry over from one frame to the next.
    begin_frame();
    scroll_layers_reset();
    for (UvRect* r : rects) ascr_uv_rect_link(&g_ScrollLayers, r);
    scroll_layers_run();
    return layer_packets(0);
  }
  // Quadword 5 follows the DMA tag, the GIF tag and the BITBLTBUF, TRXPOS and TRXREG writes; its
  // low 64 bits are the TRXDIR value.
  static GsTrxdir trxdir_of(const DmaTag* packet) { return GsTrxdir{w64(packet, 5 * 16)}; }

  TextureRecord* textures = nullptr;
  UvRect* rect = nullptr;
};

TEST_F(ScrollLayers, TheProgramsFrameEmptiesAndRunsTheList) {
  EXPECT_EQ(sys_game_hooks().scroll_layers_reset, &scroll_layers_reset);
  EXPECT_EQ(sys_game_hooks().scroll_layers_run, &scroll_layers_run);
}

// In u, 64 units make a texel and only whole groups of 4 texels (256 units) move. In v, 256 units
// make a texel and single texels move: -384 rounds down to -2 texels, and -384 + 512 leaves 0x80.
TEST_F(ScrollLayers, SpeedsBecomeWholeStepsAndAccumulatorsKeepTheRest) {
  struct Case {
    int16_t du, dv;
    int frames;
    std::vector<Move> moves;
    uint16_t u_left, v_left;
  } cases[] = {
      // 4 texels every fourth frame.
      {64, 0, 8, {{4, 0, 4}, {8, 0, 4}}, 0, 0},
      // Rounded toward minus infinity: -64 is a step of -4 at once, 192 kept.
      {-64, 0, 1, {{1, 1, 4}}, 192, 0},
      {-64, 0, 2, {{1, 1, 4}}, 128, 0},
      // Less than 4 texels (255/64) moves nothing and keeps everything.
      {255, 0, 1, {}, 255, 0},
      {0, 256, 2, {{1, 2, 1}, {2, 2, 1}}, 0, 0},
      {0, -384, 1, {{1, 3, 2}}, 0, 0x80},
      {0, 0, 3, {}, 0, 0},
      // Both ways in one frame: the horizontal packet first.
      {512, 768, 1, {{1, 0, 8}, {1, 2, 3}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "du " << c.du << " dv " << c.dv);
    // Setting the rect up again clears its accumulators; otherwise the 192 left by one case would
    // shift the next.
    scroll_rect(c.du, c.dv);
    std::vector<Move> moves;
    for (int f = 1; f <= c.frames; ++f) {
      for (const DmaTag* p : frame({rect})) {
        const GsTrxdir d = trxdir_of(p);
        // The GS itself defines directions 0 to 3 only; 8 marks a scroll, with its direction and
        // amount in higher bits.
        EXPECT_EQ(d.xdir(), 8u);
        moves.push_back({f, d.scroll_mode(), d.scroll_amount()});
      }
    }
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(rect->u_accumulator, c.u_left);
    EXPECT_EQ(rect->v_accumulator, c.v_left);
  }
}

TEST_F(ScrollLayers, AnEmptyListSendsNothing) { EXPECT_TRUE(frame({}).empty()); }

TEST_F(ScrollLayers, RectsAreTurnedIntoPacketsInListOrder) {
  UvRect* copy = &rect[1];
  ascr_uv_rect_init(copy, textures, 4, 6, 16, 8, 0, 0);
  copy->texture_index = 1;
  // The target set makes this a copy: a rect with zero speed and no target sends nothing.
  copy->copy_target_set = textures;
  copy->target_index = 2;
  copy->target_x = 40;
  copy->target_y = 50;
  // -256 is exactly -4 texels with no rest, so the scroll rect also sends one packet in both
  // frames.
  scroll_rect(-256, 0);
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    const std::vector<const DmaTag*> packets = frame({copy, rect});
    ASSERT_EQ(packets.size(), 2u);  // a copy rect sends one every frame
    const DmaTag* p = packets[0];
    EXPECT_EQ(w64(p, 2 * 16), GsBitbltbuf{}
                                  .with_sbp(kBlock)
                                  .with_sbw(2)
                                  .with_spsm(gs::kPsmT8)
                                  .with_dbp(kTargetBlock)
                                  .with_dbw(2)
                                  .with_dpsm(gs::kPsmT8)
                                  .raw);
    EXPECT_EQ(w64(p, 3 * 16), GsTrxpos{}.with_ssax(4).with_ssay(6).with_dsax(40).with_dsay(50).raw);
    EXPECT_EQ(w64(p, 4 * 16), GsTrxreg{}.with_rrw(16).with_rrh(8).raw);
    EXPECT_EQ(w64(p, 5 * 16), 4u);
    EXPECT_EQ(trxdir_of(packets[1]).xdir(), 8u);
  }
}

TEST_F(ScrollLayers, NothingIsLinkedWhenTheArenaIsFull) {
  // A speed of 256 is due to move in the first frame, so only the full arena can explain the
  // missing packet.
  scroll_rect(256, 0);
  begin_frame();
  scroll_layers_reset();
  ascr_uv_rect_link(&g_ScrollLayers, rect);
  g_System.packet_cursor = g_System.packet_end;
  scroll_layers_run();
  EXPECT_TRUE(layer_packets(0).empty());
}

// A recognisable 128 x 64 picture of 8-bit texels.
std::vector<uint8_t> picture() {
  std::vector<uint8_t> b(128 * 64);
  // Texels differ by 7 along a row and, modulo 256, by 129 from one row to the next, so a shift in
  // either direction shows.
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + (i >> 7));
  return b;
}

TEST_F(ScrollLayers, AMovePacketReachesTheTextureCacheAsAScroll) {
  ASSERT_NE(g_texture_cache, nullptr);
  const std::vector<uint8_t> before = picture();
  auto* pixels = emu::console_static<uint8_t>(uint32_t(before.size()));
  std::memcpy(pixels, before.data(), before.size());
  vram_upload_image(kBlock, 2, gs::kPsmT8, 128, 64, emu::to_addr(pixels));
  const TexCacheRecord* cached = g_texture_cache->TexFindBlock(kBlock);
  ASSERT_NE(cached, nullptr);
  // The cache must hold the picture unchanged first, so that later differences come from the
  // scroll alone.
  ASSERT_EQ(cached->stored, before);

  scroll_rect(-64, 0);  // 4 texels toward -u
  const std::vector<const DmaTag*> packets = frame({rect});
  ASSERT_EQ(packets.size(), 1u);
  // The first tag counts the five quadwords after it, which puts the closing tag at quadword 6. In
  // BITBLTBUF, 0x13023000 is format 0x13, width 2 and block 0x3000.
  const uint32_t expected[7][4] = {
      {0x10000005, 0, 0, 0x50000005},     // cnt 5 quadwords; VIF NOP, DIRECT 5
      {0x8004, 0x10000000, 0xe, 0},       // NLOOP 4, EOP, PACKED, NREG 1, A+D
      {0x13023000, 0x13020200, 0x50, 0},  // BITBLTBUF: 0x3000 -> 512, width 2, PSMT8
      {0x00100008, 0, 0x51, 0},           // TRXPOS (8, 16) -> (0, 0)
      {32, 24, 0x52, 0},                  // TRXREG 32 x 24
      {0x00010008, 4, 0x53, 0},           // TRXDIR scroll, direction 1, amount 4
      {0x20000000, emu::to_addr(&ot_table(g_System.buffer_index)[1]), 0, 0},  // on to layer 1
  };
  for (uint32_t q = 0; q < 7; ++q)
    for (uint32_t w = 0; w < 4; ++w)
      EXPECT_EQ(w32(packets[0], 16 * q + 4 * w), expected[q][w])
          << "quadword " << q << " word " << w;

  // Until now the packet was only built; sending the ordering table carries it out.
  sys_ot_send(g_System.buffer_index);
  const TexCacheRecord* after = g_texture_cache->TexFindBlock(kBlock);
  ASSERT_NE(after, nullptr);
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 128; ++x) {
      const bool inside = y >= 16 && y < 40 && x >= 8 && x < 40;
      // Each texel inside the rect takes the one 4 to its right, wrapping within the 32 columns: x
      // 8 reads 12, and x 36 reads 8 + 32 % 32 = 8. Texels outside keep their value.
      const uint32_t from = inside ? 8 + (x - 8 + 4) % 32 : x;
      ASSERT_EQ(after->stored[y * 128 + x], before[y * 128 + from]) << x << ", " << y;
    }
  }
}

}  // namespace
