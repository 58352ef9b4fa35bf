// The list-screen point: solid always; its trigger and glow unless its number's flag switches
// them off; the glow's two emitters and the second one's colour cycle.
#include <gtest/gtest.h>

#include "class/c_motion_services.h"
#include "game/effect/effect_core.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/object/collision_sphere.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

// The height of 140 matters later: the glows are expected 157 above it, at 297.
KindCase point(uint8_t number) {
  KindCase c;
  c.kind = 0x28;
  c.number = number;
  c.position = Vec4{1638, 140, 2004, 1};
  return c;
}

// Numbers 0, 1 and 2 each have a flag of their own, 331, 352 and 1580. Number 1 with 331 set shows
// that another number's flag has no effect; 3 offers nothing even without a flag, and 5 offers
// both trigger and glow.
TEST_F(StageObjWorld, ListPointOffersItsTriggerAndGlowUnlessSwitchedOff) {
  effects_for({5, 2});
  struct Case {
    uint8_t number;
    uint32_t flag;  // set before the set-up; 0 none
    bool offered;
  } cases[] = {{0, 0, true},   {0, 331, false}, {1, 352, false}, {2, 1580, false},
               {1, 331, true}, {3, 0, false},   {5, 0, true}};
  for (const Case& c : cases) {
    progress_init();
    if (c.flag != 0) game_flag_set(c.flag);
    GameObject* o = place(point(c.number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 1);
    ASSERT_EQ(o->sphere_count, 1) << "solid whatever its number";
    // All three bits of 0x46 must be set; other bits are left open.
    EXPECT_EQ(o->sphere_flags & 0x46u, 0x46u);
    EXPECT_NE(static_cast<ActorObject*>(o)->body.get(), nullptr);
    const TriggerNode* n = static_cast<ActorObject*>(o)->interaction_point.get();
    EXPECT_EQ(n != nullptr, c.offered) << int(c.number) << " " << c.flag;
    if (n != nullptr) {
      ASSERT_NE(n->record.get(), nullptr);
      EXPECT_EQ(n->record.get()->type, 16);
    }
    EXPECT_EQ(f[0].effects.size(), c.offered ? 2u : 0u) << int(c.number) << " " << c.flag;
    obj_destroy(o);
    obj_remove_marked_all();
    // The glows belong to category 1 and are ended apart from their object, so that none carries
    // over into the next case.
    effect_end_category(1);
  }
}

TEST_F(StageObjWorld, ListPointGlowsAboveItWithTheSecondOnACycle) {
  effects_for({5, 2});
  GameObject* o = place(point(0), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 1);
  ASSERT_EQ(f[0].effects.size(), 2u);
  // The creation records give place and category, but the colour and its cycle have to be read
  // from the live instance.
  EffectInstance* second = nullptr;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == 0x11030002) second = e;
  bool first_seen = false;
  for (const sotest::EffectCall& e : f[0].effects) {
    EXPECT_EQ(e.category, 1u);
    EXPECT_FLOAT_EQ(e.position.y, 140.0f + 157.0f);
    first_seen |= e.id == 0x11030005;
  }
  EXPECT_TRUE(first_seen);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->colour, 0x0bbf205fu);
  // The work area is untyped, so the type named here has to match the emitter that the id search
  // found.
  const ColorCycle& cycle = fx03::work<fx03::EmitterWork>(second).cycle;
  EXPECT_EQ(cycle.flags, 0x71);
  EXPECT_EQ(cycle.step, 1);
  ASSERT_NE(cycle.table.get(), nullptr);
  // Entry 31 is read, so the table must hold at least 32 colours.
  EXPECT_EQ(cycle.table.get()[31], 0xab2371u);
}

}  // namespace
