// The collapsing barrier, the cut prop and the moving hazard: what their hits and flags do, the
// scene moves, the hazard's part, trail and sounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "class/c_model.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "kind_test_helpers.h"

namespace {

using sotest::FrameRecord;
using sotest::has;
using sotest::KindCase;
using sotest::part_of_kind;
using sotest::sound_ids;
using sotest::StageObjWorld;
using sotest::test_model;

constexpr uint32_t kPartHidden = 0x8000000;
// A bit of g_System.state_b. The tests that raise it lower it again themselves, because it is
// global and changes how these props run.
constexpr uint32_t kStreamScene = 0x40000000;

bool hidden(Model* m, uint32_t p) { return (model_part(m, p)->flags & kPartHidden) != 0; }

TEST_F(StageObjWorld, CollapsingBarrierSoundsByTheFirstAttackBitAndIsRemembered) {
  // The rows show the order in which attack bits count: 0x1000 wins over the other two, then 0x400
  // or 0x2000000 gives the second sound, and a hit with none of them gives the plain one. Number 0
  // is remembered in flag 826, and numbers 1 to 3 share 827.
  struct Case {
    uint8_t number;
    uint32_t attack, sound, flag;
  } cases[] = {{0, 0x1000 | 0x400, 0x2007d05, 826},
               {3, 0x1000 | 0x2000000, 0x2007d05, 827},
               {1, 0x2000000 | 0x400, 0x1007d05, 827},
               {0, 0x400, 0x1007d05, 826},
               {2, 0x8, 0x7d05, 827}};
  for (const Case& c : cases) {
    // Several cases share a flag, so without a fresh start a later barrier would find itself
    // already collapsed.
    progress_init();
    Model* m = test_model(7, 1);
    GameObject* o = place(sotest::kind_case(0x7d, c.number), m);
    ASSERT_NE(o, nullptr);
    step(o, 2);
    EXPECT_FALSE(hidden(m, 0));
    for (uint32_t p = 1; p < 7; ++p) EXPECT_TRUE(hidden(m, p)) << p;
    ASSERT_EQ(o->sphere_count, 1);
    // Bit 0x1 is clear while the barrier blocks and set once it has collapsed.
    EXPECT_EQ(o->sphere_flags & 0x1u, 0u);
    // The hit is written straight into the object, in place of a collision pass, and the next step
    // reads it.
    o->hits_taken = 1;
    o->last_hit.attack_flags = c.attack;
    std::vector<FrameRecord> f = step(o, 1);
    EXPECT_EQ(sound_ids(f[0]), std::vector<uint32_t>{c.sound}) << std::hex << c.attack;
    EXPECT_TRUE(has(f[0].flags_set, c.flag));
    EXPECT_EQ(f[0].state, 1);
    EXPECT_NE(o->sphere_flags & 0x1u, 0u) << "no longer solid";
    // The collapse swaps the whole piece, part 0, for parts 1 and 2; the remaining parts stay
    // hidden for now.
    EXPECT_TRUE(hidden(m, 0));
    EXPECT_FALSE(hidden(m, 1));
    EXPECT_FALSE(hidden(m, 2));
    EXPECT_TRUE(hidden(m, 3));
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, CollapsedBarrierFadesOutAndStaysGone) {
  GameObject* o = place(sotest::kind_case(0x7d), test_model(7, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // No attack bits are filled in: a hit count alone starts the collapse.
  o->hits_taken = 1;
  step(o, 1);
  std::vector<FrameRecord> f = step(o, 200);
  ASSERT_TRUE(std::any_of(f.begin(), f.end(), [](const FrameRecord& r) { return r.state == 2; }));
  // Two hundred frames is an upper bound, so the object may already be removed or may still be in
  // an ending routine.
  EXPECT_TRUE(!f.back().alive || f.back().routine >= kRoutineEnd);
  // The next visit finds its flag set.
  GameObject* again = place(sotest::kind_case(0x7d), test_model(7, 1));
  ASSERT_NE(again, nullptr);
  f = step(again, 1);
  EXPECT_TRUE(!f[0].alive || f[0].routine == kRoutineEnd);
  // It ended before taking any collision sphere, so a barrier that is gone cannot block.
  EXPECT_EQ(again->sphere_count, 0);
}

TEST_F(StageObjWorld, CutPropIsCutOnlyByTheHeldBlades) {
  // The part kinds sit on both sides of the limits: 0x00 and 0x04 cut while 0x05 does not, and
  // 0x0d and 0x0f cut while 0x0c and 0x10 do not.
  struct Case {
    uint8_t part;
    bool cuts;
  } cases[] = {{0x00, true}, {0x04, true}, {0x05, false}, {0x0c, false},
               {0x0d, true}, {0x0f, true}, {0x10, false}};
  for (const Case& c : cases) {
    progress_init();
    GameObject* o = place(sotest::kind_case(0x7f, 1), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    EXPECT_EQ(o->target_class, 3);
    const HitVolume* v = o->hit_volumes[0].get();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->active);
    o->hits_taken = 1;
    o->last_hit.attacker = part_of_kind(c.part);
    std::vector<FrameRecord> f = step(o, 1);
    // The hit is used up even when it does not cut; otherwise the same hit would be looked at
    // again on the next frame.
    EXPECT_EQ(o->hits_taken, 0);
    EXPECT_EQ(has(f[0].flags_set, 3078), c.cuts) << int(c.part);
    EXPECT_EQ(has(sound_ids(f[0]), 0x1406080f), c.cuts);
    // A cut switches off the same volume that was found active before the hit and takes the prop
    // out of its target class, so it cannot be cut twice.
    EXPECT_EQ(v->active != 0, !c.cuts);
    EXPECT_EQ(o->target_class, c.cuts ? 0 : 3);
    obj_destroy(o);
    obj_remove_marked_all();
  }
  // The companion piece has no volume and takes no hit.
  GameObject* o = place(sotest::kind_case(0x7f, 0), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  o->hits_taken = 1;
  // 0x00 is a part kind that cuts number 1, so the missing flag is due to the companion's number
  // and not to the attacker.
  o->last_hit.attacker = part_of_kind(0x00);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_FALSE(has(f[0].flags_set, 3078));
}

TEST_F(StageObjWorld, CutPropsMoveInTheirSceneUntilItsFrame36) {
  // Raised before the first step: without this bit the prop ends on its second frame, as the last
  // part of this test shows.
  g_System.state_b |= kStreamScene;
  GameObject* piece = place(sotest::kind_case(0x7f, 0), test_model(1, 1));
  ASSERT_NE(piece, nullptr);
  step(piece, 1);
  // Taken after the init step, so the later heights are measured from where the piece starts its
  // scene.
  const float y0 = piece->position.y;
  game_flag_set(3074);
  progress().event_frame = 10;
  step(piece, 1);
  EXPECT_FLOAT_EQ(piece->position.y, y0 + 300.0f);
  step(piece, 3);
  EXPECT_FLOAT_EQ(piece->position.y, y0 + 300.0f) << "holds until its fall flag";
  game_flag_set(3076);
  step(piece, 1);  // noticed
  step(piece, 2);
  // The step that notices the flag does not move the piece. The next two fall by 0.2 and then 0.4,
  // 0.6 in all.
  EXPECT_NEAR(piece->position.y, y0 + 300.0f - 0.2f - 0.4f, 1e-3f);
  progress().event_frame = 36;
  std::vector<FrameRecord> f = step(piece, 1);
  EXPECT_TRUE(!f[0].alive || f[0].routine == kRoutineEnd);
  // Without a stream-paced scene it stops at once.
  g_System.state_b &= ~kStreamScene;
  progress().event_frame = 10;
  GameObject* cutter = place(sotest::kind_case(0x7f, 1), test_model(1, 1));
  ASSERT_NE(cutter, nullptr);
  f = step(cutter, 1);
  EXPECT_EQ(f[0].routine, kRoutineMain);
  f = step(cutter, 1);
  EXPECT_TRUE(!f[0].alive || f[0].routine == kRoutineEnd);
}

TEST_F(StageObjWorld, HazardsOfTheFirstAndLastRouteGoWithFlag466) {
  struct Case {
    uint8_t number;
    bool goes;
  } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}};
  for (const Case& c : cases) {
    progress_init();
    // Set after progress_init, which would otherwise wipe it.
    game_flag_set(466);
    GameObject* o = place(sotest::kind_case(0x84, c.number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 2);
    EXPECT_EQ(!f.back().alive || f.back().routine >= kRoutineEnd, c.goes) << int(c.number);
    // A hazard that went may already have been removed during the two steps, and then it must not
    // be destroyed again.
    if (obj_is_valid(o)) obj_destroy(o);
    obj_remove_marked_all();
  }
  // Set while it runs, it ends the hazard then.
  progress_init();
  // The flag is clear through init this time, so the hazard has to test it while running as well
  // as at the start.
  GameObject* o = place(sotest::kind_case(0x84, 3), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 2);
  EXPECT_EQ(f[1].routine, kRoutineMain);
  game_flag_set(466);
  f = step(o, 1);
  EXPECT_TRUE(!f[0].alive || f[0].routine >= kRoutineEnd);
}

TEST_F(StageObjWorld, HazardSoundsEveryFrameOutsideAStreamPacedScene) {
  struct Case {
    uint8_t number;
    uint32_t sound;
  } cases[] = {{1, 0x8405}, {2, 0x1008405}};
  for (const Case& c : cases) {
    GameObject* o = place(sotest::kind_case(0x84, c.number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 3);
    for (const FrameRecord& r : f) EXPECT_TRUE(has(sound_ids(r), c.sound)) << int(c.number);
    // Raised on a running hazard: the sound must stop in the very next frame, so the bit is read
    // each frame and not only at init.
    g_System.state_b |= kStreamScene;
    f = step(o, 1);
    EXPECT_TRUE(f[0].sounds.empty());
    g_System.state_b &= ~kStreamScene;
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, HazardTrailRisesFrom14To56) {
  effects_for({2});
  GameObject* o = place(sotest::kind_case(0x84, 1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 1);
  ASSERT_EQ(f[0].effects.size(), 1u);
  EXPECT_EQ(f[0].effects[0].id, 0x00ff0002u);
  EXPECT_EQ(f[0].effects[0].category, 0x100000u);
  const GameObject* part = o->children[0].get();
  ASSERT_NE(part, nullptr) << "its attack part";
  EXPECT_EQ(part->class_id, 4);
  EXPECT_EQ(part->kind, 0x73);
  EXPECT_EQ(part->owner.get(), o);
  // Finds the trail by its owner in the list of active effects, since the object's record gives
  // only the effect's ids.
  EffectInstance* e = nullptr;
  for (EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
    if (i->owner.get() == o) e = i;
  ASSERT_NE(e, nullptr);
  // The top byte of the colour is the alpha. It climbs by 14 an update and holds at 56, so the
  // fifth value repeats the fourth.
  const uint32_t alphas[] = {14, 28, 42, 56, 56};
  for (uint32_t a : alphas) {
    effect_update_all(0);
    EXPECT_EQ(e->colour >> 24, a);
    EXPECT_EQ(e->colour & 0xffffff, 0x383838u);
  }
  EXPECT_NE(e->buffer, 0u) << "its trail";
  EXPECT_EQ(e->draw_kind, 4);
  obj_destroy(o);
  obj_remove_marked_all();
  // Destroying the owner does not take the effect off the list by itself; the effect notices
  // during its own update. Afterwards e is only compared as an address and not read.
  effect_update_all(0);
  for (EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
    EXPECT_NE(i, e) << "it ends with its owner";
}

TEST_F(StageObjWorld, SwingingPieceShowsAtItsSceneFrameTurnsAndEnds) {
  Model* m = test_model(1, 1);
  GameObject* o = place(sotest::kind_case(0x84, 4), m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_TRUE(m->flags & kModelFlagHidden);
  game_flag_set(3075);
  // One frame early: the flag alone does not start the swing.
  progress().event_frame = 99;
  step(o, 1);
  EXPECT_EQ(o->state, 0);
  progress().event_frame = 100;
  step(o, 1);
  EXPECT_EQ(o->state, 1);
  EXPECT_FALSE(m->flags & kModelFlagHidden);
  // Read after the frame that shows the piece, so the difference is one whole frame of turning. At
  // 128 units a frame a full turn takes 32 frames.
  const int16_t yaw = o->angles.y;
  step(o, 1);
  EXPECT_EQ(o->angles.y, int16_t(yaw + 128));
  // 400 frames is an upper bound on the swing, not its exact length.
  std::vector<FrameRecord> f = step(o, 400);
  EXPECT_TRUE(!f.back().alive || f.back().routine >= kRoutineEnd);
}

}  // namespace
