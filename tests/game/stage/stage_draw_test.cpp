#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "emu/memory/console_memory.h"
#include "game/stage/draw_lists.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_services.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"
#include "stage_slot_fixture.h"

namespace {

using namespace stage_slot_test;

bool g_skip = false;

class StageDraw : public StageSlotTest {
 protected:
  void SetUp() override {
    StageSlotTest::SetUp();
    if (HasFatalFailure()) return;
    g_skip = false;
    sys_set_skip_draw_hook([] { return g_skip; });
    view_lists_init();
  }
  void TearDown() override {
    StageSlotTest::TearDown();
    sys_set_skip_draw_hook(nullptr);
  }

  // The chain starts the slot's head slot leads through, in order, up to its end tag.
  static std::vector<uint32_t> slot_chain() {
    const uint32_t head = addr(stage_slot(0)->tags[0]);
    const uint32_t last = head + (kStageSlotTags - 1) * 16;
    std::vector<uint32_t> out;
    uint32_t a = w(head)[1];
    for (int n = 0; n < 64 && a != head + 16 && a != last; ++n) {
      out.push_back(a);
      // Header or part chain: their end tags were made next tags by the insert.
      const Model* m = &scr_slot_model(0)->base;
      uint32_t end = a == m->buffer[0].header_ref ? m->buffer[0].end_tag : a + 4 * 16;
      a = w(end)[1];
    }
    return out;
  }
  // What layer 2 of the ordering table leads to.
  static uint32_t layer2_target() { return w(addr(&ot_table(0)[2]))[1]; }
};

TEST_F(StageDraw, HeaderThenPartsInReverseOrderLinkedAtTheSlotLayer) {
  StageModel* m = build(parts(3));
  const uint32_t before = layer2_target();
  scr_slot_draw(0);
  const std::vector<uint32_t> chain = slot_chain();
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(chain[0], m->base.buffer[0].header_ref);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(chain[1 + i], model_part(&m->base, 2 - i)->chain[0].chain_start);
  EXPECT_NE(layer2_target(), before);
  EXPECT_EQ(layer2_target(), addr(stage_slot(0)->tags[0]));
}

TEST_F(StageDraw, SkippedFrameOrStageOffBuildsNothing) {
  build(parts(2));
  const uint32_t before = layer2_target();
  const uint32_t cursor = g_System.packet_cursor;
  g_skip = true;
  scr_slot_draw(0);
  g_skip = false;
  g_System.state_a |= 0x80000000u;
  scr_slot_draw(0);
  EXPECT_EQ(layer2_target(), before);
  EXPECT_EQ(g_System.packet_cursor, cursor);
  EXPECT_TRUE(slot_chain().empty());
}

// Record flags 0x1 + 0x1000: the part is sorted into draw list 1 by the depth of its centre.
TEST_F(StageDraw, AlphaPartGoesToDrawListOneByDepth) {
  fixture::ModelChunkSpec spec = parts(2);
  spec.parts[1].flags = 0x1 | 0x1000;
  StageModel* m = build(spec);
  const_cast<ModelPartRecord*>(model_part_record(model_part(&m->base, 1)))->centre[2] = 1000.0f;
  scr_slot_draw(0);
  const std::vector<uint32_t> chain = slot_chain();
  ASSERT_EQ(chain.size(), 2u);  // header and the opaque part
  DmaTag* list1 = draw_list(&view_object()->draw_lists, 1, 0);
  const uint32_t slot = 1000 >> 6;
  const uint32_t sorted = w(addr(&list1[slot]))[1];
  EXPECT_NE(sorted, addr(&list1[slot + 1]));
  // The stand-alone chain: header GS packet, lights, material, program, then into the part.
  const ModelPart* part = model_part(&m->base, 1);
  EXPECT_EQ(w(sorted)[1], m->base.buffer[0].header_gif);
  EXPECT_EQ(w(sorted + 32)[1], part->material);
  EXPECT_EQ(w(sorted + 64)[1], part->chain[0].call_tag);
  // The part's end tag goes on to what the slot led to before.
  EXPECT_EQ(w(part->chain[0].chain_start + 64)[1], addr(&list1[slot + 1]));
}

// Flag 0x8000 without an active group or a bound record: drawn as an ordinary opaque part.
TEST_F(StageDraw, OwnTransformWithoutMatricesDrawsPlain) {
  fixture::ModelChunkSpec spec = parts(1);
  spec.parts[0].groups = 0x2;
  StageModel* m = build(spec);
  model_part(&m->base, 0)->flags |= kStagePartOwnTransform;
  const uint32_t cursor = g_System.packet_cursor;
  scr_slot_draw(0);
  const std::vector<uint32_t> chain = slot_chain();
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[1], model_part(&m->base, 0)->chain[0].chain_start);
  EXPECT_EQ(g_System.packet_cursor, cursor);
}

}  // namespace
