// The level seals: a stage lit per use while the player's level suffices, opening when all are
// lit, a reset on too low a level; their trigger, their glows; and the closed chest.
#include <gtest/gtest.h>

#include <algorithm>

#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "kind_test_helpers.h"

namespace {

using sotest::FrameRecord;
using sotest::has;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

constexpr uint16_t kSealFlag = 1237;

// Key 0 carries the flag that the seal raises when it opens and reads back at its set-up, so a
// test that sets it before placing the seal gets one that already stands open.
KindCase level_seal(uint8_t kind, uint8_t variant = 0) {
  KindCase c;
  c.kind = kind;
  c.variant = variant;
  c.keys[0] = kSealFlag;
  return c;
}
// The trigger node hangs on the actor part of the object. Callers step the seal at least once
// before reading it, so that its set-up has run.
TriggerNode* node_of(GameObject* o) {
  return static_cast<ActorObject*>(o)->interaction_point.get();
}
// Writes the node's use mark directly in place of a player's use. The mark stays until a test
// clears it, which the timed tests do once 31 frames have led to state 2.
void use(GameObject* o) { node_of(o)->spare = 1; }
void player_level(uint8_t level) { pl_block_of(&game_player())->weapon_level = level; }
// Flattens the records in frame order, and in call order within a frame, so comparing the result
// also checks the order in which the sounds were played.
std::vector<uint32_t> sounds(const std::vector<FrameRecord>& f) {
  std::vector<uint32_t> out;
  for (const FrameRecord& r : f)
    for (const sotest::SoundCall& s : r.sounds) out.push_back(s.id);
  return out;
}

// The number comes from the kind as (kind - 0xb1) % 3, so 0xb3 and 0xb6 both have number 2, and
// each case gives the player a level equal to it. The expected sounds are one per lit stage, then
// the two of the opening.
TEST_F(StageObjWorld, LevelSealLightsAStagePerCheckAndOpensWhenAllAreLit) {
  struct Case {
    uint8_t kind, level;
    std::vector<uint32_t> sounds;  // from the use to the opening
  } cases[] = {
      {0xb1, 0, {0x500b105, 0x100b105}},
      {0xb2, 1, {0x200b105, 0x500b105, 0x100b105}},
      {0xb3, 2, {0x200b105, 0x300b105, 0x500b105, 0x100b105}},
      {0xb6, 2, {0x200b405, 0x300b405, 0x500b405, 0x100b405}},
  };
  for (const Case& c : cases) {
    progress_init();
    player_level(c.level);
    GameObject* o = place(level_seal(c.kind), test_model(2, 1));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    ASSERT_NE(node_of(o), nullptr);
    EXPECT_EQ(o->number, (c.kind - 0xb1) % 3);
    use(o);
    std::vector<FrameRecord> f = step(o, 31);
    EXPECT_EQ(f[29].state, 1);
    EXPECT_EQ(f[30].state, 2) << "30 frames after the use";
    node_of(o)->spare = 0;
    // One check every 90 frames: a stage for each level, then the opening.
    const int checks = o->number + 1;
    // Check k falls on more[90k - 1]. Number 2 makes three checks, so these 269 frames stop just
    // short of the last one, with both stages lit and sub_state 2; the next frame enters state 3.
    std::vector<FrameRecord> more = step(o, 90 * checks - 1);
    EXPECT_EQ(more[90 * checks - 2].state, 2);
    EXPECT_EQ(more[90 * checks - 2].sub_state, o->number);
    std::vector<FrameRecord> last = step(o, 2);
    EXPECT_EQ(last[0].state, 3);
    // Joined to the frames since the use, so that the sound list is compared as one unbroken run.
    more.insert(more.end(), last.begin(), last.end());
    f.insert(f.end(), more.begin(), more.end());
    EXPECT_EQ(sounds(f), c.sounds) << int(c.kind);
    EXPECT_EQ(f.back().state, 4) << int(c.kind);
    EXPECT_TRUE(game_flag_test(kSealFlag));
    EXPECT_TRUE(game_flag_test(1495));
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// The check holds the player's level against the seal's whole number, not against the stage about
// to be lit: level 1 against number 2 fails at once, and no stage sound is heard.
TEST_F(StageObjWorld, LevelSealFailsOnTheFirstCheckThePlayersLevelFallsShortOf) {
  player_level(1);
  GameObject* o = place(level_seal(0xb3), test_model(2, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  use(o);
  step(o, 31);
  node_of(o)->spare = 0;
  std::vector<FrameRecord> f = step(o, 90);
  EXPECT_EQ(f[88].state, 2);
  EXPECT_EQ(f[89].state, 0) << "reset";
  EXPECT_EQ(f[89].sub_state, 0);
  // Flag 1495 goes up on a failure as it does on an opening, so it marks a finished attempt; the
  // seal's own flag tells whether it opened.
  EXPECT_TRUE(has(f[89].flags_set, 1495));
  EXPECT_FALSE(game_flag_test(kSealFlag));
  EXPECT_TRUE(sounds(f).empty());
}

TEST_F(StageObjWorld, LevelSealWhoseFlagIsSetStandsOpenAndInert) {
  // The same effect set lets the seal of the glow test create three effects, so the empty list
  // below shows that an open seal makes none.
  effects_for({2});
  game_flag_set(kSealFlag);
  GameObject* o = place(level_seal(0xb4), test_model(2, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 10);
  EXPECT_TRUE(f[0].effects.empty());
  use(o);
  // A number 0 seal such as 0xb4 takes 31 + 90 = 121 frames from its use to state 3, so 200 frames
  // would show a reaction to the use.
  f = step(o, 200);
  EXPECT_EQ(f.back().state, 10);
}

TEST_F(StageObjWorld, LevelSealIsScaledColouredAndTriggeredByItsArea) {
  struct Case {
    uint16_t area;
    float x;
    bool facing;
  } cases[] = {{0x406, 180, true}, {0x053, 100, false}};
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    Model* m = test_model(2, 1);
    // With a unit first row the scaled x reads directly as the scale factor, 2.5.
    m->root.row[0] = Vec4{1, 0, 0, 0};
    GameObject* o = place(level_seal(0xb2, 3), m);
    ASSERT_NE(o, nullptr);
    step(o, 1);
    EXPECT_FLOAT_EQ(m->root.row[0].x, 2.5f);
    ASSERT_EQ(o->sphere_count, 1);
    EXPECT_EQ(o->spheres.get()->size.x, 250.0f);
    EXPECT_EQ(o->spheres.get()->offset.y, -100.0f);
    TriggerNode* n = node_of(o);
    ASSERT_NE(n, nullptr);
    ASSERT_NE(n->record.get(), nullptr);
    EXPECT_EQ(n->record.get()->type, 21);
    // The node keeps its corners as an emulated address, which has to be converted before it can
    // be indexed.
    const Vec4* corners = emu::to_ptr<Vec4>(n->corners);
    EXPECT_EQ(corners[1].x, c.x);
    EXPECT_EQ(corners[0].x, -c.x);
    EXPECT_EQ(corners[0].y, -130.0f);
    const TriggerCondition* cond = n->condition.get();
    if (c.facing) {
      ASSERT_NE(cond, nullptr);
      EXPECT_EQ(cond->kind, 4);
      EXPECT_EQ(cond->angle, 1024);
      EXPECT_EQ(cond->tolerance, 1024);
    } else if (cond != nullptr) {
      // Without the facing rule, both a missing condition and one of another kind are accepted.
      EXPECT_NE(cond->kind, 4);
    }
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, LevelSealGlowsLightTheirSparksOnTheirEvents) {
  effects_for({2});
  player_level(2);
  GameObject* o = place(level_seal(0xb3), test_model(2, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 1);
  ASSERT_EQ(f[0].effects.size(), 3u);
  for (const sotest::EffectCall& e : f[0].effects) {
    EXPECT_EQ(e.id, 0xff0002u);
    EXPECT_EQ(e.category, 0x100004u);
    EXPECT_EQ(e.owner, o);
  }
  // The sparks' glow indices, in order of creation.
  const auto spark_indices = [] {
    // The sparks are told apart by parameter 3, the index of their glow. Sorting makes the
    // comparison independent of their place in the active list.
    std::vector<uint8_t> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == 0x1ff0002) out.push_back(e->parameters[3]);
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto count = [](uint32_t id) {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += e->id == id;
    return n;
  };
  effect_update_all(0);
  use(o);
  // Seal and effects advance in step, one update per frame, so the sparks are looked at on the
  // frame when the seal reaches state 2.
  for (int i = 0; i < 31; ++i) {
    step(o, 1);
    effect_update_all(0);
  }
  EXPECT_EQ(spark_indices(), std::vector<uint8_t>{0}) << "the use lights glow 0's sparks";
  node_of(o)->spare = 0;
  for (int i = 0; i < 90; ++i) {
    step(o, 1);
    effect_update_all(0);
  }
  EXPECT_EQ(spark_indices(), (std::vector<uint8_t>{0, 1})) << "the first stage lights glow 1's";
  obj_destroy(o);
  obj_remove_marked_all();
  // The seal is gone before these updates, and both glows and sparks must have left the active
  // list by the end of the second.
  effect_update_all(0);
  effect_update_all(0);
  EXPECT_EQ(count(0xff0002) + count(0x1ff0002), 0u) << "they end with their seal";
}

TEST_F(StageObjWorld, ChestStandsClosedWithItsVolumesOffWhateverStrikesIt) {
  KindCase c;
  c.kind = 0xb0;
  Model* m = test_model(3, 1);
  GameObject* o = place(c, m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_EQ(o->routine, kRoutineMain);
  ASSERT_EQ(o->sphere_count, 1);
  EXPECT_EQ(o->spheres.get()->size.y, 250.0f);
  // Both volumes exist but are inactive, which is why the strike below is simulated by writing
  // hits_taken.
  for (uint32_t v = 0; v < 2; ++v) {
    ASSERT_NE(o->hit_volumes[v].get(), nullptr);
    EXPECT_FALSE(o->hit_volumes[v].get()->active) << v;
  }
  EXPECT_EQ(o->hit_volumes[0].get()->start_radius, 40.0f);
  EXPECT_EQ(o->hit_volumes[1].get()->start_radius, 5.0f);
  EXPECT_FALSE(model_part(m, 0)->flags & 0x8000000);
  EXPECT_TRUE(model_part(m, 1)->flags & 0x8000000);
  o->hits_taken = 1;
  std::vector<FrameRecord> f = step(o, 30);
  EXPECT_EQ(f.back().routine, kRoutineMain);
  EXPECT_EQ(f.back().state, 0);
  EXPECT_EQ(count(5), 1u) << "it drops nothing";
}

}  // namespace
