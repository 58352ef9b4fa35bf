// The save point (its trigger, body, sphere and glow) and the item glow: its trigger, a dropped
// one taken without the square's test, its end on the taken flag, and its bursts of particles.
#include <gtest/gtest.h>

#include "class/c_motion_services.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/stageobj/drop_table.h"
#include "game/stageobj/object_services.h"
#include "game/trigger/triggers.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

// The story flag spot() puts in keys[0]. The item glow's trigger carries it as param[0], and
// setting it with game_flag_set is what ends the glow.
constexpr uint16_t kTaken = 2190;
constexpr uint32_t kGlowId = 0x00ff0002, kSaveGlowId = 0x060b0002;
constexpr int32_t kSaveType = 6;

// Builds a placement whose keys tell the trigger checks what to expect: keys[0] comes back as
// param[0], keys[2] (371) as param[2] and keys[3] (2) as param[3]. A nonzero no_trigger goes into
// keys[4] and keeps the item glow from offering a trigger. The height of 50 is the base for the
// glow's expected height.
KindCase spot(uint8_t kind, uint8_t variant, uint8_t number, uint16_t no_trigger = 0) {
  KindCase c;
  c.kind = kind;
  c.variant = variant;
  c.number = number;
  c.keys = {kTaken, 0, 371, 2, no_trigger, 0};
  c.position = Vec4{100.0f, 50.0f, -30.0f, 1.0f};
  return c;
}
// Returns null when the object has no interaction point, which is how a test sees that no trigger
// was registered. The cast is unchecked, so the object passed in must really be an ActorObject.
const TriggerRecord* record_of(GameObject* o) {
  const TriggerNode* n = static_cast<ActorObject*>(o)->interaction_point.get();
  return n ? n->record.get() : nullptr;
}
// Walks the manager's active list and returns the first match, so a null result means that no
// effect with this id is running.
EffectInstance* effect_of(uint32_t id) {
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == id) return e;
  return nullptr;
}
// Counts by following 16-bit entry indices from active_head until kParticleNone. An effect without
// a pool counts as 0 instead of being dereferenced.
int live_particles(EffectInstance* e) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (pool == nullptr) return 0;
  int n = 0;
  for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) ++n;
  return n;
}

TEST_F(StageObjWorld, SavePointStandsOnTheFloorWithItsTriggerAndGlowOnlyAsNumberZero) {
  for (uint8_t number : {0, 1}) {
    progress_init();
    effects_for({0x0002});
    GameObject* o = place(spot(0x56, 0, number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = step(o, 30);
    for (const FrameRecord& r : f) EXPECT_EQ(r.routine, kRoutineMain) << "it never ends";
    auto* a = static_cast<ActorObject*>(o);
    EXPECT_EQ(a->actor_flag_word & 0x3u, 0u) << "floor probe and wall push on";
    ASSERT_NE(a->body.get(), nullptr);
    EXPECT_EQ(o->sphere_count, 1u);
    EXPECT_EQ(o->sphere_flags & 0x46u, 0x46u);
    const TriggerRecord* r = record_of(o);
    // The checks above hold for both numbers. From here number 1 must show neither trigger nor
    // glow, and the continue skips the checks meant for number 0.
    if (number != 0) {
      EXPECT_EQ(r, nullptr) << "another number registers no trigger";
      EXPECT_TRUE(f[0].effects.empty());
      continue;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, kSaveType);
    ASSERT_EQ(f[0].effects.size(), 1u);
    EXPECT_EQ(f[0].effects[0].id, kSaveGlowId);
    // The placement stands at y 50, so 50 + 120 gives 170, while x stays at the placement's 100.
    EXPECT_EQ(f[0].effects[0].position.y, 170.0f) << "raised 120 above the point";
    EXPECT_EQ(f[0].effects[0].position.x, 100.0f);
  }
}

TEST_F(StageObjWorld, ItemGlowOffersItsItemUntilTakenAndADroppedOneNeedsNoSquare) {
  // Variant 1 is the dropped glow: it keeps its trigger, but with condition 0. The last row sets
  // keys[4] and loses the trigger, yet it must still show the glow effect checked below.
  struct Case {
    uint8_t variant;
    uint16_t no_trigger;
    bool trigger, square;
  } cases[] = {{0, 0, true, true}, {1, 0, true, false}, {0, 1, false, false}};
  for (const Case& c : cases) {
    // Each pass ends with kTaken set, so the progress has to be reset here or the next glow would
    // count as already taken.
    progress_init();
    effects_for({0x0002});
    GameObject* o = place(spot(0x58, c.variant, 0, c.no_trigger), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 3);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[2].routine, kRoutineMain);
    EXPECT_EQ(f[2].has_trigger, c.trigger) << int(c.variant);
    if (c.trigger) {
      const TriggerRecord* r = record_of(o);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->type, kTriggerTypeItemOnce);
      EXPECT_EQ(r->param[0], kTaken);
      EXPECT_EQ(r->param[2], 371) << "the item";
      EXPECT_EQ(r->param[3], 2) << "the count";
      EXPECT_EQ(r->condition != 0, c.square) << int(c.variant);
    }
    ASSERT_EQ(f[0].effects.size(), 1u);
    EXPECT_EQ(f[0].effects[0].id, kGlowId);
    EXPECT_EQ(f[0].effects[0].owner, o);
    EXPECT_EQ(f[0].effects[0].category, 0x100000u);
    // The flag is noticed on the very next frame, which reports kRoutineEnd. The object is gone by
    // the fourth frame.
    game_flag_set(kTaken);
    f = step(o, 4);
    EXPECT_EQ(f[0].routine, kRoutineEnd);
    EXPECT_FALSE(f.back().alive);
  }
  // Taken before the area loaded: nothing is offered.
  progress_init();
  game_flag_set(kTaken);
  GameObject* o = place(spot(0x58, 0, 0), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  const std::vector<FrameRecord> f = step(o, 3);
  EXPECT_FALSE(f[0].has_trigger);
  EXPECT_TRUE(f[0].effects.empty());
  EXPECT_FALSE(f.back().alive);
}

TEST_F(StageObjWorld, ItemGlowBurstsTenParticlesEveryFortyNineFramesAndEndsWithItsOwner) {
  progress_init();
  effects_for({0x0002});
  GameObject* o = place(spot(0x58, 0, 0), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EffectInstance* e = effect_of(kGlowId);
  ASSERT_NE(e, nullptr);
  std::vector<int> bursts;
  int before = 0;
  for (int frame = 0; frame < 150; ++frame) {
    // From here the effects are updated directly and the owner is not stepped, so the loop index
    // counts effect frames.
    effect_update_all(0);
    const int now = live_particles(e);
    ASSERT_LE(now, 10);
    // A burst is recorded on the frame the count reaches 10 from below, so the frames on which
    // those ten stay alive are not counted again.
    if (now == 10 && before < 10) bursts.push_back(frame);
    if (frame == 40) EXPECT_EQ(now, 0) << "every particle of a burst is spent before the next";
    before = now;
  }
  // Multiples of 49 below 150. The next burst would come at 196, outside the loop.
  EXPECT_EQ(bursts, (std::vector<int>{0, 49, 98, 147}));
  // The owner hidden: the glow ends itself.
  o->flags |= kObjHidden;
  effect_update_all(0);
  EXPECT_EQ(effect_of(kGlowId), nullptr);
}

TEST_F(StageObjWorld, DroppedItemGlowCarriesTheRowsFlagItemAndCountInItsTriggerKeys) {
  DropRow rows[4] = {};
  rows[3].story_flag = 2310;
  rows[3].item = 371;
  rows[3].count = 2;
  drop_table_install(rows, 4);
  // Number 1 is used as the dropper because it registers no trigger of its own.
  auto* a = static_cast<ActorObject*>(place(spot(0x56, 0, 1), test_model(1, 1)));
  ASSERT_NE(a, nullptr);
  a->drop_index = 3;
  obj_drop_item(a);
  // The table is removed before the glow takes its first step, so the trigger values checked below
  // must come from what obj_drop_item stored in the glow, not from a later lookup. It also keeps
  // the table from pointing at the local rows after the test.
  drop_table_install(nullptr, 0);
  GameObject* g = obj_find(5, 0x58, 1);
  ASSERT_NE(g, nullptr);
  step(g, 1);
  const TriggerRecord* r = record_of(g);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->param[0], 2310);
  EXPECT_EQ(r->param[2], 371);
  EXPECT_EQ(r->param[3], 2);
  EXPECT_EQ(r->condition, 0) << "taken where it falls";
}

}  // namespace
