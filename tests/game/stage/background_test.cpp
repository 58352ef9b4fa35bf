// The background picture: the list, the selection and the render commands it queues into
// ordering-table layer 1, found by walking the table as the DMA channel would.
#include "game/stage/background.h"

#include <gtest/gtest.h>

#include <vector>

#include "box_recorder.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_services.h"

namespace {

// One render command as the tests compare it: the layer it was linked into and the fields read
// from its packet. The defaulted comparison lets a whole walk be matched against an expected list,
// so order and count are checked too.
struct Command {
  uint32_t layer, command, pointer, size;
  bool operator==(const Command&) const = default;
};

class Background : public testing::Test {
 protected:
  // Memory and the system object are wiped before the static blocks are set up, and the first
  // frame is opened last because it uses what that setup prepared.
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    g_BgState = BgState{};
    bg_init();
    new_frame();
  }
  // Begins table 0 afresh, so commands linked earlier no longer turn up in the walk. Tests call it
  // to tell a new command from one left by a previous step.
  static void new_frame() {
    sys_arena_select();
    ot_begin_frame(0);
  }
  // Every render command linked into the table, with its layer, in walking order.
  static std::vector<Command> commands() {
    std::vector<Command> out;
    const DmaTag* table = ot_table(0);
    const uint32_t first = emu::to_addr(&table[0]), last = emu::to_addr(&table[kOtLayers]);
    uint32_t at = first, layer = 0;
    // The step limit ends the walk even if damaged links form a loop that never reaches the end
    // address.
    for (int guard = 0; guard < 1000 && at != last; ++guard) {
      // Layer heads are 16-byte tags inside the table, so an address there gives the layer: first
      // + 0x10 is layer 1. Packets met afterwards belong to that layer until the next head is
      // reached.
      if (at >= first && at < last) {  // a layer's head: go on where it links
        layer = (at - first) / 16;
        at = emu::to_ptr<DmaTag>(at)->addr();
        continue;
      }
      const uint32_t* p = emu::to_ptr<uint32_t>(at);
      // The command is the top byte of word 13; the pointer is word 12 and the size word 16.
      out.push_back({layer, p[13] >> 24, p[12], p[16]});
      at = emu::to_ptr<DmaTag>(at + 80)->addr();  // the packet's closing tag
    }
    return out;
  }
  static bool shown() { return g_BgState.shown & kBgShown; }
  static bool hidden() { return g_BgState.hidden & kBgHidden; }
};

constexpr uint32_t kPicture = 0x123400, kPictureSize = 0x2345;

TEST_F(Background, SelectBeforeAnyPushStoresTheWorkAddressAndStaysHidden) {
  bg_select(0x5000, 0, 512, 448);
  EXPECT_EQ(g_BgState.work, 0x5000u);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(hidden());
  EXPECT_TRUE(commands().empty());

  // A zero work address changes nothing at all, not even the stored one.
  ASSERT_EQ(bg_push(kPicture, kPictureSize), 0);
  // The list now holds a valid index 0, so only the zero work address can be the reason for this
  // refusal.
  bg_select(0, 0, 512, 448);
  EXPECT_EQ(g_BgState.work, 0x5000u);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(commands().empty());
}

TEST_F(Background, SelectLoadsThePictureInLayerOneAndTheFrameDrawsIt) {
  ASSERT_EQ(bg_push(0x9000, 16), 0);
  // The wanted picture goes in second, so selecting index 1 would fail the test if the first entry
  // were used.
  ASSERT_EQ(bg_push(kPicture, kPictureSize), 1);
  bg_select(0x5000, 1, 512, 448);
  EXPECT_TRUE(shown());
  EXPECT_FALSE(hidden());
  EXPECT_EQ(g_BgState.picture, kPicture);
  // Sizes are kept in units of 16 pixels: 512 / 16 = 32 and 448 / 16 = 28.
  EXPECT_EQ(g_BgState.width16, 32);
  EXPECT_EQ(g_BgState.height16, 28);
  bg_frame_render();
  // The load comes from the select and the draw from the frame render. The load must be walked
  // first, or the draw would run before its picture arrives.
  EXPECT_EQ(commands(), (std::vector<Command>{{1, kBgCommandLoad, kPicture, kPictureSize},
                                              {1, kBgCommandDraw, 0, 0}}));
}

TEST_F(Background, DisableThenSelectOfTheSameIndexShowsAndReloadsThePicture) {
  ASSERT_EQ(bg_push(kPicture, kPictureSize), 0);
  bg_select(0x5000, 0, 512, 448);
  bg_disable();
  EXPECT_FALSE(shown());
  EXPECT_TRUE(hidden());
  // Drops the first select's load command, so the single load expected below can only come from
  // the second select.
  new_frame();
  bg_frame_render();  // hidden: draws nothing even if called
  EXPECT_TRUE(commands().empty());
  bg_select(0x5000, 0, 512, 448);
  EXPECT_TRUE(shown());
  EXPECT_EQ(commands(), (std::vector<Command>{{1, kBgCommandLoad, kPicture, kPictureSize}}));
}

TEST_F(Background, ClearDoesNotHideAShownPicture) {
  ASSERT_EQ(bg_push(kPicture, kPictureSize), 0);
  bg_select(0x5000, 0, 512, 448);
  bg_clear();
  EXPECT_EQ(g_BgState.count, 0u);
  EXPECT_TRUE(shown());
  new_frame();
  bg_frame_render();
  // A draw without a load: the picture already selected stays in use although its list entry is
  // gone.
  EXPECT_EQ(commands(), (std::vector<Command>{{1, kBgCommandDraw, 0, 0}}));
  // The emptied list has no picture to select any more, and a push starts it again at 0.
  bg_select(0x5000, 0, 512, 448);
  // No new frame was begun, so the one command is still the earlier draw; a successful select
  // would have added a load.
  EXPECT_EQ(commands().size(), 1u);
  EXPECT_EQ(bg_push(kPicture, kPictureSize), 0);
}

TEST_F(Background, AFourthPushIsRefusedWithOneReportAndAnIndexPastTheListShowsNothing) {
  test::BoxRecorder boxes;
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(bg_push(kPicture + 0x1000 * i, 16), i);
  EXPECT_EQ(bg_push(0x200000, 16), -1);
  EXPECT_EQ(bg_push(0x210000, 16), -1);
  EXPECT_EQ(g_BgState.count, 3u);
  EXPECT_EQ(boxes.reports(kBgModule, kBgLineListFull), 1u);
  // 3 is the first index past a full list, and -1 covers the negative side.
  for (int32_t index : {3, 7, -1}) {
    bg_select(0x5000, index, 512, 448);
    EXPECT_FALSE(shown()) << index;
  }
  EXPECT_TRUE(commands().empty());
  bg_clear();
  EXPECT_EQ(bg_push(0x200000, 16), 0);
}

TEST_F(Background, APictureChunkWithoutDataOrBytesGetsOneReportAndNothingIsDrawn) {
  test::BoxRecorder boxes;
  EXPECT_EQ(bg_push(0, 16), -1);
  EXPECT_EQ(bg_push(kPicture, 0), -1);
  EXPECT_EQ(g_BgState.count, 0u);
  EXPECT_EQ(boxes.reports(kBgModule, kBgLineBadPicture), 1u);
  // Both refusals share a single report, and no other box may appear beside it.
  EXPECT_EQ(boxes.count(), 1u);
  bg_select(0x5000, 0, 512, 448);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(commands().empty());
}

TEST_F(Background, TheAreaLoadHidesTheBackgroundAndKeepsTheList) {
  ASSERT_EQ(bg_push(kPicture, kPictureSize), 0);
  bg_select(0x5000, 0, 512, 448);
  // Nonzero scroll values, like the work address set by the select, make the zero checks after the
  // reset meaningful.
  g_BgState.scroll[0] = g_BgState.scroll[1] = 7;
  bg_flag_clear(kBgShown);
  EXPECT_FALSE(shown());
  bg_reset();
  EXPECT_TRUE(hidden());
  EXPECT_EQ(g_BgState.work, 0u);
  EXPECT_EQ(g_BgState.scroll[0] | g_BgState.scroll[1], 0u);
  // Unlike bg_clear, the reset leaves the pushed pictures in the list.
  EXPECT_EQ(g_BgState.count, 1u);
  EXPECT_EQ(g_BgState.hidden & 0x2, 0x2u);
}

}  // namespace
