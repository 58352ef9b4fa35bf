#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "box_recorder.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "game/stage/draw_lists.h"
#include "game/stage/fog_view.h"
#include "game/stage/light.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_services.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"
#include "stage_slot_fixture.h"

namespace {

using namespace stage_slot_test;

constexpr uint32_t kLightsAt = 0x00500000;
constexpr uint32_t kCallerAt = 0x00700000;  // a caller's chain: a slot and its end tag

float f(uint32_t word) {
  float v;
  std::memcpy(&v, &word, 4);
  return v;
}

class StageLights : public StageSlotTest {
 protected:
  void SetUp() override {
    StageSlotTest::SetUp();
    if (HasFatalFailure()) return;
    view_lists_init();
    // An empty light set: current, so that the dynamic lights are given to stage models.
    g_LightManager = LightManager{};
    light_manager_clear();
    std::memset(emu::to_ptr<uint8_t>(kLightsAt), 0, 4);
    light_set_load(kLightsAt, 4);
    EmuVu1Reset();
  }
  void TearDown() override {
    StageSlotTest::TearDown();
    g_LightManager = LightManager{};
  }

  static ModelPartRecord* record(StageModel* m, uint32_t i) {
    return const_cast<ModelPartRecord*>(model_part_record(model_part(&m->base, i)));
  }
  static void place(StageModel* m, uint32_t i, float x, float radius) {
    ModelPartRecord* r = record(m, i);
    r->centre[0] = x;
    r->centre[1] = r->centre[2] = 0.0f;
    r->radius = radius;
  }
  static DmaTag* caller_chain() {
    auto* t = emu::to_ptr<DmaTag>(kCallerAt);
    sys_dma_chain_init(t, 2);
    return t;
  }
  // The model's program blocks, whose calls the stage took from the program's symbols, sent to a
  // ret tag of each mode's own instead, so that a packet's program names its mode; the first ret.
  static uint32_t mode_rets(StageModel* m) {
    auto* rets = static_cast<uint32_t*>(emu::console_static_bytes(kStageProgramCount * 16, 16));
    EXPECT_NE(rets, nullptr);
    const uint32_t* table = w(m->base.programs);
    for (uint32_t k = 0; k < kStageProgramCount; ++k) {
      EXPECT_EQ(w(table[k])[0] >> 28, 5u) << k;  // a call
      rets[4 * k] = 0x60000000;                  // ret
      w(table[k])[1] = addr(rets + 4 * k);
    }
    return addr(rets);
  }
  // The chain from tag `from` as the DMA reads it: each tag's address, following next tags,
  // calls and returns, up to its end tag (which is included).
  static std::vector<uint32_t> walk(uint32_t from) {
    std::vector<uint32_t> seen, stack;
    uint32_t a = from;
    for (int n = 0; n < 400; ++n) {
      seen.push_back(a);
      const uint32_t* q = w(a);
      const uint32_t id = (q[0] >> 28) & 7, qwc = q[0] & 0xffff;
      switch (id) {
        case 1:  // cnt
          a += 16 * (qwc + 1);
          break;
        case 2:  // next
          a = q[1];
          break;
        case 3:  // ref
          a += 16;
          break;
        case 5:  // call
          stack.push_back(a + 16 * (qwc + 1));
          a = q[1];
          break;
        case 6:  // ret
          if (stack.empty()) return seen;
          a = stack.back();
          stack.pop_back();
          break;
        default:  // end
          return seen;
      }
    }
    ADD_FAILURE() << "chain does not end";
    return seen;
  }
};

// Dynamic lights flagged for stage models, strongest first, land in the header's two matrices
// (colours, then positions as columns) and reach VU1 0x3F8 when the frame is sent; a part is lit
// (program bit 2) only when one of those lights reaches its sphere.
TEST_F(StageLights, SlotLightsReachVuMemoryAndLightOnlyTheirParts) {
  StageModel* m = build(parts(4));
  place(m, 0, 0, 10);     // light A at 20 with range 15: reached
  place(m, 1, 500, 10);   // light B at 485 with range 5: radius + range equals the distance
  place(m, 2, 1000, 10);  // beyond both; never culled: mode 5
  place(m, 3, 2000, 10);  // beyond both; program bit: mode 1
  model_part(&m->base, 2)->flags |= kStagePartNoCull;
  model_part(&m->base, 3)->flags |= kStagePartProgramBit;
  ASSERT_NE(light_dynamic_add(485, 0, 0, 0x0000ff, 5, 10, 30, kDynamicLightsStage), nullptr);
  ASSERT_NE(light_dynamic_add(20, 0, 0, 0x00ff00, 15, 100, 30, kDynamicLightsStage), nullptr);
  ASSERT_NE(light_dynamic_add(1000, 0, 0, 0xffffff, 900, 900, 30, 0), nullptr);  // objects only
  scr_slot_draw(0);
  EXPECT_EQ(stage_slot(0)->light_count, 2);
  EXPECT_EQ(model_part(&m->base, 0)->variant, 2);
  EXPECT_EQ(model_part(&m->base, 1)->variant, 0);
  EXPECT_EQ(model_part(&m->base, 2)->variant, 5);
  EXPECT_EQ(model_part(&m->base, 3)->variant, 1);

  sys_ot_send(0);
  const EmuVu1Memory& vu = EmuVu1();
  auto at = [&](uint32_t qw, int lane) { return f(vu.data[qw][lane]); };
  // Colour rows: colour x intensity / 255 and the range.
  EXPECT_FLOAT_EQ(at(0x3f8, 1), 100.0f);
  EXPECT_FLOAT_EQ(at(0x3f8, 3), 15.0f);
  EXPECT_FLOAT_EQ(at(0x3f9, 0), 10.0f);
  EXPECT_FLOAT_EQ(at(0x3f9, 3), 5.0f);
  // Position columns: x, y, z and 1 / range squared; columns 2 and 3 empty.
  EXPECT_FLOAT_EQ(at(0x3fc, 0), 20.0f);
  EXPECT_FLOAT_EQ(at(0x3ff, 0), 1.0f / 225);
  EXPECT_FLOAT_EQ(at(0x3fc, 1), 485.0f);
  EXPECT_FLOAT_EQ(at(0x3ff, 1), 1.0f / 25);
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(at(0x3fa, lane), 0.0f);
    EXPECT_EQ(at(0x3fb, lane), 0.0f);
    for (uint32_t qw = 0x3fc; qw < 0x400 && lane >= 2; ++qw) EXPECT_EQ(at(qw, lane), 0.0f) << qw;
  }
}

// The lit test reads only the first `lights` columns: a light written beyond the count lights
// nothing, and a sphere just touching a light's reach is not lit.
TEST_F(StageLights, LitTestReadsTheCountedColumnsOnly) {
  StageModel* m = build(parts(1));
  Model* base = &m->base;
  Mat4& colours = *emu::to_ptr<Mat4>(base->buffer[0].light_colour);
  Mat4& positions = *emu::to_ptr<Mat4>(base->buffer[0].light_direction);
  colours = positions = Mat4{};
  positions.row[0][1] = 130.0f;  // light 1 at x = 130, range 25; light 0 at 0, range 0
  colours.row[1][3] = 25.0f;
  struct Case {
    float x, radius;
    uint32_t lights, lit;
  } cases[] = {
      {100, 10, 2, 2},  // 35 reach > 30
      {100, 5, 2, 0},   // 30 reach = 30 distance
      {100, 10, 1, 0},  // light 1 is not counted
      {100, 10, 0, 0},  // no lights
      {130, 0, 9, 2},   // a count beyond the four columns reads four
  };
  for (const Case& c : cases) {
    place(m, 0, c.x, c.radius);
    EXPECT_EQ(scr_part_lit_test(base, 0, c.lights, record(m, 0)), c.lit)
        << c.x << " " << c.radius << " " << c.lights;
  }
}

// The mirror pass: slot 0's visible opaque parts with mode + 8 behind a header of the FOGCOL
// packet and the lights, all in front of the caller's slot; alpha and hidden parts stay out.
TEST_F(StageLights, DrawPassSendsOpaquePartsBehindAHeader) {
  StageModel* m = build(parts(4));
  for (uint32_t i = 0; i < 4; ++i) place(m, i, 0, 10);
  model_part(&m->base, 1)->flags |= kPartAlphaBlend;
  model_part(&m->base, 2)->flags |= kPartHidden;
  model_part(&m->base, 3)->flags |= kStagePartProgramBit;
  ASSERT_NE(light_dynamic_add(0, 0, 0, 0xffffff, 50, 10, 30, kDynamicLightsStage), nullptr);
  // Program blocks told apart by where their calls go: a ret tag of each mode's own.
  const uint32_t rets = mode_rets(m);
  DmaTag* slot = caller_chain();
  const uint32_t after = slot->addr();
  scr_slot_draw_pass(slot, 8);
  const uint32_t first = w(addr(slot))[1];
  const std::vector<uint32_t> seen = walk(first);
  // header: ref FOGCOL, cnt lights, (end made next); part 3 then part 0 (inserted last first).
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(w(seen[0])[0], 0x30000003u);
  EXPECT_EQ(w(seen[0])[1], m->base.buffer[0].header_gif);
  EXPECT_EQ(w(seen[1])[0], 0x10000008u);
  EXPECT_EQ(w(seen[1])[3], 0x6c0803f8u);
  EXPECT_FLOAT_EQ(f(w(seen[1] + 16)[3]), 50.0f);  // the light's range in colour row 0
  std::vector<uint32_t> materials;
  for (uint32_t i = 0; i < 4; ++i) materials.push_back(model_part(&m->base, i)->material);
  std::vector<uint32_t> parts;
  for (uint32_t a : seen)
    if (std::find(materials.begin(), materials.end(), w(a)[1]) != materials.end()) {
      EXPECT_EQ(w(a)[0], 0x30000004u);  // the GIF half only
      parts.push_back(a);
    }
  ASSERT_EQ(parts.size(), 2u);
  const ModelPart* p3 = model_part(&m->base, 3);
  const ModelPart* p0 = model_part(&m->base, 0);
  EXPECT_EQ(w(parts[0])[1], p3->material);
  EXPECT_EQ(w(parts[0] + 16)[1], rets + 16 * ((1 | 2) + 8));  // program bit, lit, + 8
  EXPECT_EQ(w(parts[0] + 32)[1], w(p3->chain[0].call_tag)[1]);
  EXPECT_EQ(w(parts[1])[1], p0->material);
  EXPECT_EQ(w(parts[1] + 16)[1], rets + 16 * (2 + 8));
  // The last packet's end tag goes on to what the slot led to.
  EXPECT_EQ(w(parts[1] + 48)[1], after);
  EXPECT_EQ(seen.back(), after);
  // Nothing else of the slot's own frame was built.
  EXPECT_EQ(model_part(&m->base, 0)->variant, 0);

  // While the stage is off, the caller's slot is left alone.
  DmaTag* again = caller_chain();
  const uint32_t before = w(addr(again))[1];
  g_System.state_a |= 0x80000000u;
  scr_slot_draw_pass(again, 8);
  EXPECT_EQ(w(addr(again))[1], before);
}

// One part from the other frame buffer's chain, whatever its flags say, behind the other
// buffer's lights; a part beyond the count is reported and builds nothing.
TEST_F(StageLights, DrawPartUsesTheOtherBuffer) {
  test::BoxRecorder boxes;
  StageModel* m = build(parts(2));
  ModelPart* part = model_part(&m->base, 1);
  part->flags |= kPartHidden;
  part->variant = 3;
  const uint32_t rets = mode_rets(m);
  Mat4& other = *emu::to_ptr<Mat4>(m->base.buffer[1].light_colour);
  other.row[0][3] = 77.0f;
  DmaTag* slot = caller_chain();
  const uint32_t after = slot->addr();
  scr_draw_part(0, 1, slot, 1);
  const uint32_t head = w(addr(slot))[1];
  EXPECT_EQ(w(head)[0], 0x10000000u);  // cnt of no quadwords
  EXPECT_EQ(w(head + 16)[0], 0x10000008u);
  EXPECT_FLOAT_EQ(f(w(head + 32)[3]), 77.0f);
  const uint32_t packet = w(head + 10 * 16)[1];
  EXPECT_EQ(w(packet)[0], 0x30000007u);
  EXPECT_EQ(w(packet)[1], part->material);
  EXPECT_EQ(w(packet + 16)[1], rets + 16 * 3);
  EXPECT_EQ(w(packet + 32)[1], w(part->chain[1].call_tag)[1]);
  EXPECT_EQ(w(packet + 48)[1], after);

  const uint32_t cursor = g_System.packet_cursor;
  scr_draw_part(0, 2, slot, 1);
  EXPECT_EQ(g_System.packet_cursor, cursor);
  EXPECT_EQ(boxes.reports("c_scr", 9008), 1u);
}

// The fog colour word of the view object into the current buffer's header, or both.
TEST_F(StageLights, FogColourIntoTheHeaderPackets) {
  StageModel* m = build(parts(1));
  view_object()->fog_colour = 0x203040;
  g_System.buffer_index = 1;
  scr_set_fog_colour(0);
  EXPECT_EQ(w(m->base.buffer[0].header_gif)[4], 0x404040u);
  EXPECT_EQ(w(m->base.buffer[1].header_gif)[4], 0x203040u);
  view_object()->fog_colour = 0x112233;
  scr_set_fog_colour_both(0);
  EXPECT_EQ(w(m->base.buffer[0].header_gif)[4], 0x112233u);
  EXPECT_EQ(w(m->base.buffer[1].header_gif)[4], 0x112233u);
  scr_set_fog_colour_both(1);  // an empty slot: nothing to write
}

}  // namespace
