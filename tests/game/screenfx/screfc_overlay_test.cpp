// The overlay packet of the screen filter: its framing, the passes' register writes, the depth
// blur's layers, and where it is linked.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/gs/gs_registers.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/view.h"
#include "shell/frame_pacing.h"
#include "support/program_startup.h"

namespace {

// One register write as the packet carries it: a 64-bit value and the register's number. The
// defaulted comparison lets tests match single writes or a whole list of them.
struct Write {
  uint8_t reg;
  uint64_t value;
  bool operator==(const Write&) const = default;
};

// A decoded copy of the overlay packet. In memory the DMA tag and the GIF tag take 16 bytes each,
// followed by 16 bytes for each write.
struct Packet {
  DmaTag head;
  GifTag gif;
  std::vector<Write> writes;
  uint32_t closing = 0;  // console address of the tag after the writes
};

// Runs the screen filter for one frame and reads back what it linked into the ordering table. The
// filter, both state words and SkipDraw are globals, so they are cleared before each test.
class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    g_ScreenFilter = ScreenFilter{};
    state_word_0() = 0;
    state_word_a() = 0;
    SkipDraw = 0;
    new_frame();
  }
  // A fresh packet arena and ordering table, as each system frame starts.
  void new_frame() {
    sys_arena_select();
    ot_begin_frame(g_System.buffer_index);
  }
  // A failed assertion can leave a test while SkipDraw is still 1, which would stop drawing in
  // later tests.
  void TearDown() override { SkipDraw = 0; }

  // Runs the overlay frame; the packet linked at the tail of layer 15, if any.
  bool frame(Packet& p) {
    const uint32_t tail = g_System.ot_tail[15];
    screfc_filter_frame();
    if (g_System.ot_tail[15] == tail) return false;
    const uint32_t first = emu::to_ptr<DmaTag>(tail)->addr();
    const uint8_t* at = emu::to_ptr<uint8_t>(first);
    std::memcpy(&p.head, at, 16);
    p.gif = GifTag::load(at + 16);
    for (uint32_t i = 0; i < p.gif.nloop(); ++i) {
      Write w;
      std::memcpy(&w.value, at + 32 + 16 * i, 8);
      w.reg = at[40 + 16 * i];
      p.writes.push_back(w);
    }
    p.closing = first + 32 + 16 * p.gif.nloop();
    return true;
  }
};

// The count of 8 quadwords is the GIF tag plus seven pairs, and the VIF code repeats it. Of the
// arguments, 0x10, 0x20 and 0x30 become the low colour bytes and 0x60 the fixed blend factor in
// the ALPHA value. The two ZBUF values differ only in bit 32, which masks depth writes during the
// fill and is cleared again at the end.
TEST_F(Overlay, ColourFillOnlyIsSevenPairsFramedAndLinkedIntoLayerFifteen) {
  screfc_colour_fill_set(1, 0x10, 0x20, 0x30, 0x60);
  Packet p;
  ASSERT_TRUE(frame(p));
  EXPECT_EQ(p.head.id(), DmaTagId::Cnt);
  EXPECT_EQ(p.head.qwc(), 8u);
  EXPECT_EQ(p.head.vif0(), 0u);
  EXPECT_EQ(p.head.vif1(), 0x50000008u);
  EXPECT_EQ(p.gif.nloop(), 7u);
  EXPECT_TRUE(p.gif.eop());
  EXPECT_EQ(p.gif.nreg_field(), 1u);
  EXPECT_EQ(p.gif.flg(), GifFlg::Packed);
  EXPECT_EQ(p.gif.reg(0), gsreg::kAd);
  const std::vector<Write> want = {
      {gsreg::kZbuf_2, 0x13a000058},
      {gsreg::kAlpha_2, 0x60000000a1},
      {gsreg::kPrim, 0x246},
      {gsreg::kRgbaq, 0x3780000080302010},
      {gsreg::kXyzf2, 0x8000ffff79007000},
      {gsreg::kXyzf2, 0x8000ffff87009000},
      {gsreg::kZbuf_2, 0x3a000058},
  };
  EXPECT_EQ(p.writes, want);
  // The end tag after the pairs closes the chain: it became layer 15's tail.
  EXPECT_EQ(g_System.ot_tail[15], p.closing);
}

// Pass 3 is requested once, before the skipped and suspended frames, and still draws afterwards,
// so those frames do not use up the request. The same packet object can serve throughout because
// only one frame fills it.
TEST_F(Overlay, NothingIsWrittenWithoutPassesOrWhenTheFrameIsSkippedOrSuspended) {
  Packet p;
  EXPECT_FALSE(frame(p));
  screfc_pass3_set(28);
  SkipDraw = 1;
  EXPECT_FALSE(frame(p));
  SkipDraw = 0;
  state_word_0() = 0x40000000;
  EXPECT_FALSE(frame(p));
  state_word_0() = 0;
  ASSERT_TRUE(frame(p));
  ASSERT_EQ(p.writes.size(), 19u);
  EXPECT_EQ(p.writes[5], (Write{gsreg::kTex0_2, g_System.frame_buffer_tex[0]}));
  EXPECT_EQ(p.writes[8], (Write{gsreg::kAlpha_2, uint64_t(28) << 32 | 0x64}));
  EXPECT_EQ(p.writes[15], (Write{gsreg::kXyoffset_2, sys_draw_env_xyoffset()}));
  screfc_pass3_off();
  screfc_filter_reset();
  EXPECT_FALSE(frame(p));
}

// Five layers divide the range 160 to 220 in steps of 15. With the eye at -200 they fall at -40,
// -25, -10, 5 and 20, and only the last two are drawn. The starting alpha is then 0x10, which
// equals 0x80 halved three times, once for each layer left out.
TEST_F(Overlay, DepthBlurLayersSitAtTheirDistancesAndOnlyVisibleOnesDraw) {
  Camera* cam = cam_game_camera();
  ViewObject* view = view_object();
  ASSERT_TRUE(cam && view);
  const Camera saved_cam = *cam;
  const Mat4 saved = view->matrices.world_to_screen;
  Mat4 identity{};
  for (int i = 0; i < 4; ++i) identity.row[i][i] = 1.0f;
  view->matrices.world_to_screen = identity;  // screen z = world z
  struct Case {
    float eye_z;
    std::vector<uint32_t> layer_z;
    uint32_t start_alpha;
  };
  const Case cases[] = {
      {0.0f, {160, 175, 190, 205, 220}, 0x80},
      {-200.0f, {5, 20}, 0x10},  // the first three lie behind the depth range
  };
  for (const Case& c : cases) {
    cam->eye = Vec4{0, 0, c.eye_z, 1};
    cam->target = Vec4{0, 0, c.eye_z + 500, 1};
    screfc_image_pass_set(&cam->eye, 160.0f, 220.0f, 1500.0f, 3000.0f, 255, 160, 0);
    new_frame();
    Packet p;
    ASSERT_TRUE(frame(p));
    std::map<uint32_t, int> z_count;
    // Vertices at depth 0xffff belong to the full-screen steps and are left out of the count. The
    // map sorts its keys, so the depths come out in ascending order.
    for (const Write& w : p.writes)
      if (w.reg == gsreg::kXyzf2 && GsXyzf{w.value}.z() != 0xffff) ++z_count[GsXyzf{w.value}.z()];
    std::vector<uint32_t> zs;
    for (const auto& [z, count] : z_count) {
      zs.push_back(z);
      EXPECT_EQ(count, 24) << z;  // three corners in each of eight columns
    }
    EXPECT_EQ(zs, c.layer_z);
    ASSERT_GT(p.writes.size(), 4u);
    EXPECT_EQ(p.writes[4], (Write{gsreg::kRgbaq, uint64_t(c.start_alpha) << 24 | 0x808080}));
    // Each visible layer costs 40 writes and the rest is fixed: five layers give 240 writes, two
    // give 120.
    EXPECT_EQ(p.writes.size(), 9 + 40 * c.layer_z.size() + 1 + 15 + 13 + 2);
  }
  *cam = saved_cam;
  view->matrices.world_to_screen = saved;
}

// The arguments match the depth blur test apart from the last, which is 2 instead of 0. The flag
// stays clear, so the frame has nothing to write.
TEST_F(Overlay, UnknownLayerSetLeavesTheBlurOff) {
  screfc_image_pass_set(&cam_game_camera()->eye, 160.0f, 220.0f, 1500.0f, 3000.0f, 255, 160, 2);
  EXPECT_EQ(g_ScreenFilter.flags & kFilterDepthBlur, 0u);
  Packet p;
  EXPECT_FALSE(frame(p));
}

TEST_F(Overlay, ImagePassOffSwitchesTheFocusModuleOffOnlyDuringEvents) {
  // The fixture does not reset the module list, so this clears what earlier tests left in it.
  screfc_reset();
  ScreenEffectModule* focus = screfc_add_module(kScreenEffectFocus, 0);
  ASSERT_NE(focus, nullptr);
  screfc_image_pass_off();
  EXPECT_EQ(focus->enable, 1);
  // This bit decides the outcome: the same call left the module enabled while the word was 0.
  state_word_a() = 0x40000000;
  screfc_image_pass_off();
  EXPECT_EQ(focus->enable, 0);
}

}  // namespace
