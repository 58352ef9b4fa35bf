// Stage A's areas 0xA00-0xA02 loaded and run as the program does: the carried actors of the
// crossing events, the wind that rises and falls in 0xA00's event, 0xA01's wall bit, 0xA02's
// legs by entry, its exit regions and the carrier's effect sets.
#include <gtest/gtest.h>

#include <vector>

#include "../a404/stage4b_fixture.h"
#include "base/calc.h"
#include "class/c_motion_services.h"
#include "class/c_sway.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage_a.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"

namespace {

// The stage's made descriptions are of bank 4 entry 0; the carrier's and landings' emitters are
// family 0xff kind 1, the event effects family-3 kinds 0 and 1 of the event variant.
constexpr uint32_t kCallerEmitter = 0x01ff0004;
// The top byte joins the event variant's 0x20 with the kind: 0x20 is kind 0 and 0x21 kind 1. Below
// it come family 3, entry 0 and bank 4.
constexpr uint32_t kEventSprite = 0x20030004, kEventEmitter = 0x21030004;

// Loads a stage A area by entry number, then drives either its per-frame script or one of its
// event controllers over a chosen range of event frames. Results are read from shared state: the
// active effect list, the player and carrier positions, the scene sway, flags and triggers. Since
// that state is global, tests compare with counts taken before a call or put changed values back.
class StageA : public areatest::FlagsClearedArea {
 protected:
  StageA() : FlagsClearedArea({329, 519, 814, 525, 526, 530, 3072, 3073, 3074, 3075, 3076, 3077}) {}
  // The effect bank and the stage objects have to be known before an area is entered, as the loads
  // create from them. Object 0x99 is the carrier and 0x7e the arrow spawner counted in 0xA02.
  void SetUp() override {
    FlagsClearedArea::SetUp();
    effect_data(4, 0);
    stage_object_set(5, 0x99);
    stage_object_set(4, 0x7e);
  }
  void TearDown() override { FlagsClearedArea::TearDown(); }
  void enter_area(uint16_t area, uint8_t door = 0) {
    enter(area, door);
    load();
  }
  // Controller n of the area's list switched on (at step 0), then run on event frames from..to.
  static void run(uint32_t n, uint16_t from, uint16_t to, uint8_t status = 1) {
    evop_controller_on(n);
    frames(from, to, status);
  }
  // Goes on with a controller that is already on, without resetting its step. Both ends of the
  // range are included, so consecutive calls should start one past the last frame. Status 1 plays
  // the event and 3 skips it.
  static void frames(uint16_t from, uint16_t to, uint8_t status = 1) {
    ProgressRecord& p = progress();
    // The counter is wider than the event frame, so a range ending at 65535 would still finish.
    for (uint32_t f = from; f <= to; ++f) {
      p.event_frame = uint16_t(f);
      p.script_status = status;
      controllers_run();
    }
  }
  // Keeps the order of the active list. The tests below take the instances past the earlier count
  // as the newly made ones.
  static std::vector<EffectInstance*> effects(uint32_t id) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == id) out.push_back(e);
    return out;
  }
  // Looks the carrier up afresh at each call, because entering an area makes a new one. The result
  // is null if there is none.
  static GameObject* carrier() { return obj_find_numbered(5, 0x99, 0, 0); }
};

// The quad is tested in x and z. An edge and a corner count as inside, while 0.01 beyond an edge
// is already outside.
TEST(StageAQuad, PointInQuadCountsTheEdgesAsInside) {
  const AscrQuad square = {{{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, 10, 1}, {0, 0, 10, 1}}};
  struct Case {
    Vec4 p;
    int32_t inside;
  } cases[] = {
      {{5, 0, 5, 1}, 1},      {{5, 0, 0, 1}, 1},   {{5, 0, -0.01f, 1}, 0},
      {{10.01f, 0, 5, 1}, 0}, {{5, 999, 5, 1}, 1},  // the height is never read
      {{10, 0, 10, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.z);
    EXPECT_EQ(ascr_a02_point_in_quad(&square, &c.p), c.inside);
  }
}

// Each event moves the player by a fixed step per frame. Only 0xA00's event also moves the
// carrier, by the same z step; in the other areas the carrier must stay put.
TEST_F(StageA, CrossingEventsCarryThePlayerAndTheCarrier) {
  struct Case {
    uint16_t area;
    uint32_t controller;
    float dx, dz;
    bool carrier;
  } cases[] = {
      {0xa00, 0, 0, -1.5111111f, true}, {0xa01, 0, 0.0046153846f, -0.6953846f, false},
      {0xa01, 1, 0, -0.59f, false},     {0xa06, 0, 0, -0.65625f, false},
      {0xa07, 0, 0, -0.65625f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.area << " " << c.controller);
    enter_area(c.area);
    ASSERT_NE(carrier(), nullptr);
    // Copies, since the controller changes both positions in place.
    const Vec4 p0 = player_position(), c0 = carrier()->position;
    run(c.controller, 1, 10);
    Vec4 want = p0;
    // The step is added ten times instead of multiplied by ten. The comparisons below are exact,
    // and repeated float addition rounds differently from one product.
    for (int i = 0; i < 10; ++i) {
      want.x += c.dx;
      want.z += c.dz;
    }
    EXPECT_EQ(player_position().x, want.x);
    EXPECT_EQ(player_position().y, p0.y);
    EXPECT_EQ(player_position().z, want.z);
    float carrier_z = c0.z;
    if (c.carrier)
      for (int i = 0; i < 10; ++i) carrier_z += c.dz;
    EXPECT_EQ(carrier()->position.x, c0.x);
    EXPECT_EQ(carrier()->position.z, carrier_z);
  }
}

// The two areas' sets differ in the kind byte of their ids, 1 for 0xA01 and 0 for 0xA06, and in
// the update routine they are given.
TEST_F(StageA, LandingsSpawnTheirPlacedEmittersForTheStageObject) {
  struct Case {
    uint16_t area;
    void (*spawn)();
    uint32_t id;
    EffectRoutine update;
  } cases[] = {{0xa01, ascr_a01_effect_set_spawn, kCallerEmitter, ascr_a01_effect_update},
               {0xa06, ascr_a06_effect_set_spawn, 0x00ff0004, ascr_a06_effect_update}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.area);
    enter_area(c.area);
    // The load may already have made emitters with this id, so only the growth by 14 is checked.
    const size_t before = effects(c.id).size();
    c.spawn();
    const std::vector<EffectInstance*> made = effects(c.id);
    ASSERT_EQ(made.size(), before + 14);
    for (size_t i = before; i < made.size(); ++i) {
      EXPECT_EQ(made[i]->category, 1u);
      // An instance stores a routine id, not a function pointer, so the expected routine is
      // converted before comparing.
      EXPECT_EQ(made[i]->update, effect_routine_id(c.update));
    }
  }
}

// The sway radius goes from 0.15 to 4.0 over the 30 frames from 2860 to 2890, holds, and returns
// over 2920 to 2950. The checks are at the middle and the end of each slope.
TEST_F(StageA, A00WindRisesAndFallsOverTheEventAndASkipOnlyRestartsIt) {
  enter_area(0xa00);
  EXPECT_EQ(scene_sway.base_radius, 0.15f);  // record A from the set-up
  run(1, 1, 1);
  EXPECT_EQ(effect_count(kEventEmitter), 11u);  // descriptions 3-13
  frames(2858, 2858);
  // Frame 2858 is one short of the threshold; the sprites come at 2859 and the emitters made at
  // frame 1 are not made again.
  EXPECT_EQ(effect_count(kEventSprite), 0u);
  frames(2859, 2859);
  EXPECT_EQ(effect_count(kEventSprite), 3u);  // descriptions 0-2
  EXPECT_EQ(effect_count(kEventEmitter), 11u);
  frames(2860, 2875);
  // t = sin(15 * 1024 / 30) of a quarter turn.
  const float t = calc_sin(512);
  // Frame 2875 is 15 of 30 steps in, an angle of 512 with sine about 0.707. The radius is then
  // 0.15 * 0.293 + 4.0 * 0.707, about 2.87, well above the linear middle of 2.075.
  EXPECT_FLOAT_EQ(scene_sway.base_radius, 0.15f * (1 - t) + 4.0f * t);
  frames(2876, 2890);
  EXPECT_FLOAT_EQ(scene_sway.base_radius, 4.0f);
  frames(2891, 2919);
  EXPECT_FLOAT_EQ(scene_sway.base_radius, 4.0f);  // held until the fall
  frames(2920, 2935);
  EXPECT_FLOAT_EQ(scene_sway.base_radius, 0.15f * (1 - t) + 4.0f * t);  // cos 512 = sin 512
  frames(2936, 2950);
  EXPECT_FLOAT_EQ(scene_sway.base_radius, 0.15f);
  // Past the end of the fall the radius must rest at its low value and not run on along the curve.
  frames(2951, 2960);
  EXPECT_FLOAT_EQ(scene_sway.base_radius, 0.15f);

  enter_area(0xa00);
  run(1, 1, 2890);
  // The skip has to begin at full wind, or finding 0.15 afterwards would prove nothing.
  ASSERT_FLOAT_EQ(scene_sway.base_radius, 4.0f);
  const uint32_t before = effect_count(kEventSprite) + effect_count(kEventEmitter);
  // Status 3 restores the sway values of the set-up in one step and makes no further effects.
  frames(2891, 2891, 3);
  EXPECT_EQ(scene_sway.base_radius, 0.15f);
  EXPECT_EQ(scene_sway.magnitude, 0.01f);
  EXPECT_EQ(effect_count(kEventSprite) + effect_count(kEventEmitter), before);
}

// The function reports 1 when it installs the hook and 0 when it refuses.
TEST_F(StageA, A00HookInstallOnlyBeforeTheEventWasSeen) {
  enter_area(0xa00);
  // Cleared first, so the hook found later can only come from the call under test.
  progress().area_frame_hook = 0;
  flag(329);
  EXPECT_EQ(ascr_a00_hook_install(), 0);
  EXPECT_EQ(progress().area_frame_hook, 0u);
  flag(329, false);
  EXPECT_EQ(ascr_a00_hook_install(), 1);
  EXPECT_EQ(progress().area_frame_hook, uint32_t(kHookA00Frame));
  // Leaves no hook behind for the frames of later tests.
  progress().area_frame_hook = 0;
}

// The update routines choose by the top byte of the id. The test rewrites that byte on live
// emitters, so a single spawned set can serve for several kinds.
TEST_F(StageA, CallerUpdatesByKindByte) {
  enter_area(0xa02, 5);
  const Vec4 at = {5, 6, 7, 1};
  ascr_a01_effect_set_spawn();
  ascr_a02_effect_set_spawn_at(&at);
  std::vector<EffectInstance*> made = effects(kCallerEmitter);
  ASSERT_GE(made.size(), 3u);
  // A kind-0 landing emitter follows the player at the offset its velocity holds.
  EffectInstance* follow = made[0];
  // Masks the kind byte to 0 and keeps family, entry and bank.
  follow->id &= 0x00ffffff;
  follow->velocity = Vec4{10, 20, 30, 0};
  // The position is set anew from the player plus the offset: 100 + 10, 200 + 20 and 300 + 30.
  game_player().position = Vec4{100, 200, 300, 1};
  ascr_a01_effect_update(follow);
  EXPECT_EQ(follow->position.x, 110.0f);
  EXPECT_EQ(follow->position.y, 220.0f);
  EXPECT_EQ(follow->position.z, 330.0f);
  // A kind-0 stretch emitter rides on moving collision group 0.
  CollisionWorld* world = collision_world_get();
  ASSERT_NE(world, nullptr);
  // The collision world is shared, so the group's movement is kept here and put back at the end.
  const Vec4 saved = world->groups[0].delta;
  world->groups[0].delta = Vec4{1, 2, 3, 0};
  EffectInstance* ride = made.back();
  ride->id &= 0x00ffffff;
  // Here the movement is added to the present position, 5 + 1, 6 + 2 and 7 + 3. The w starts at 0
  // to show that the update writes 1 into it.
  ride->position = Vec4{5, 6, 7, 0};
  ascr_a02_effect_update(ride);
  EXPECT_EQ(ride->position.x, 6.0f);
  EXPECT_EQ(ride->position.y, 8.0f);
  EXPECT_EQ(ride->position.z, 10.0f);
  EXPECT_EQ(ride->position.w, 1.0f);
  // Other kinds are left alone.
  EffectInstance* other = made[1];
  // With kind 5 neither routine may move the emitter, although the group's movement is still set
  // and the player stands elsewhere.
  other->id = (other->id & 0x00ffffff) | 5u << 24;
  other->position = Vec4{5, 6, 7, 1};
  ascr_a02_effect_update(other);
  ascr_a01_effect_update(other);
  EXPECT_EQ(other->position.x, 5.0f);
  world->groups[0].delta = saved;
}

// Frames 11 and 12 pin the first threshold exactly. The later rows state only how many effects
// exist by that frame.
TEST_F(StageA, A00EventEffectsFollowTheirThresholds) {
  enter_area(0xa00);
  struct Step {
    uint16_t frame;
    uint32_t total;
  } steps[] = {{11, 0}, {12, 2}, {58, 3}, {67, 4}, {85, 5}, {130, 10}};
  evop_controller_on(2);
  uint16_t from = 1;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame);
    frames(from, s.frame);
    // Resumes one past the last frame played, so each event frame reaches the controller once and
    // no effect is made twice.
    from = uint16_t(s.frame + 1);
    EXPECT_EQ(effect_count(kEventSprite) + effect_count(kEventEmitter), s.total);
  }
}

// The water is left out only when an event runs and its letter is 0. A letter of 0 without a
// running event still draws, as does the second event.
TEST_F(StageA, A00WaterIsNotDrawnInTheFirstEvent) {
  enter_area(0xa00);
  frame();
  WaterSurface* w = ascr_a00_waters();
  ASSERT_NE(w, nullptr);
  // A grid without cells could also read as not drawn, so its layout is confirmed before the ready
  // word is used as evidence.
  ASSERT_NE(w->grid.cells, 0u) << "the surface's grid was not laid out";
  struct Case {
    bool runs;
    uint8_t letter;
    uint32_t drawn;
  } cases[] = {{false, 0, 1}, {true, 0, 0}, {true, 1, 1}, {false, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.runs << int(c.letter));
    event_runs(c.runs);
    progress().event_letter = c.letter;
    frame();
    EXPECT_EQ(w->grid.ready, c.drawn);
  }
  event_runs(false);
  progress().event_letter = 0;
}

// Only bit 0x1000 is removed: 0x1101 becomes 0x101. Setting it a second time shows that the work
// is done per frame and not once at the entry.
TEST_F(StageA, A01ClearsThePlayersWallPassBitEveryFrame) {
  enter_area(0xa01);
  auto* body = static_cast<CollisionBody*>(emu::console_static_bytes(sizeof(CollisionBody), 16));
  ASSERT_NE(body, nullptr);
  game_player().floor_body = body;
  body->class_mask = 0x1101;
  frame();
  EXPECT_EQ(body->class_mask, 0x101u);
  body->class_mask = 0x1101;
  frame();
  EXPECT_EQ(body->class_mask, 0x101u);
  // Detaches the test's body from the player, so later frames do not work on it.
  game_player().floor_body = nullptr;
}

// The entry number selects the leg, and with it the objects, the exit, the visible scenery groups
// and the spawners. The player's starting place is the same for each of these entries.
TEST_F(StageA, A02ByEntryPicksTheLegsTables) {
  stage_models();
  stage_object_set(5, 0xe5);
  for (uint8_t k = 0x91; k <= 0x96; ++k) stage_object_set(5, k);
  // Set before the loads so that the set-up has something to clear, which is checked further down.
  for (uint32_t f : {3072u, 3073u, 3074u, 3075u}) flag(f);
  struct Case {
    uint8_t entry;
    // For entry 0, 7 + 2 means seven leg objects and two for the carrier and the mast.
    size_t objects;  // leg objects and the leg's table
    uint32_t exit_area;
    bool far;
  } cases[] = {
      {5, 0, 0, true}, {0, 7 + 2, 0xa01, false}, {3, 5 + 2, 0xa03, true}, {4, 3 + 2, 0xa03, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.entry));
    enter_area(0xa02, c.entry);
    EXPECT_EQ(player_position().x, 5000.0f);
    EXPECT_EQ(player_position().z, 8435.0f);
    EXPECT_EQ(player_yaw(), 0x7fe);
    // The kind-0x32 objects have no asset set here, so only the carrier, the mast and the leg
    // objects are made.
    EXPECT_EQ(objects().size(), c.objects);
    const auto t = triggers();
    // An entry without a leg has no way out: no triggers are registered and the exit hook word
    // stays 0.
    if (c.exit_area == 0) {
      EXPECT_TRUE(t.empty());
      EXPECT_EQ(g_AreaState.exit_hooks, 0u);
    } else {
      // A leg registers its exit first and a type 13 trigger second, and it also installs an exit
      // hook.
      ASSERT_EQ(t.size(), 2u);
      EXPECT_EQ(t[0].type, 1);
      EXPECT_EQ(t[0].first, c.exit_area);
      EXPECT_EQ(t[1].type, 13);
      EXPECT_NE(g_AreaState.exit_hooks, 0u);
    }
    for (uint32_t f : {3072u, 3073u, 3074u, 3075u}) EXPECT_FALSE(game_flag_test(f)) << f;
    // Groups 1 and 2 exclude each other: the near legs show the first and the far ones the second,
    // in both model slots.
    for (uint32_t slot : {0u, 1u}) {
      EXPECT_EQ(stage_group_shown(slot, 1), !c.far);
      EXPECT_EQ(stage_group_shown(slot, 2), c.far);
    }
    // The arrow spawners of the raft's list.
    EXPECT_EQ(obj_count(4, 0x7e, 0), c.entry == 3 || c.entry == 4 ? 8u : 0u);
    EXPECT_EQ(g_EffectManager.preroll_steps, 240u);
  }
}

// An exit is accepted when the area was entered for its leg and the player stands in that leg's
// quad.
TEST_F(StageA, A02ExitsNeedTheLegsEntryAndItsQuay) {
  enter_area(0xa02, 3);
  const AscrQuad& far = ascr_a02_quad(3);
  // The middle between two opposite corners, so the point is inside with room on each side. The
  // height of 280 plays no part in the quad test.
  const Vec4 inside = {(far.corner[0].x + far.corner[2].x) / 2, 280,
                       (far.corner[0].z + far.corner[2].z) / 2, 1};
  game_player().position = inside;
  EXPECT_EQ(ascr_a02_accept_leg3(), 1);
  EXPECT_EQ(ascr_a02_accept_leg4(), 0);  // another leg's exit
  // One unit beyond the corner in x, with z unchanged, so only the position can cause the refusal.
  game_player().position = Vec4{far.corner[0].x - 1, 280, inside.z, 1};
  EXPECT_EQ(ascr_a02_accept_leg3(), 0);
  // The addresses are compared, not the corners: entries 0 and 2 share one quad, while 3 has
  // another.
  EXPECT_EQ(&ascr_a02_quad(0), &ascr_a02_quad(2));
  EXPECT_NE(&ascr_a02_quad(2), &ascr_a02_quad(3));
}

// The shifted set keeps its described layout and moves it by the point's x and z. The other
// spawner instead puts its emitters on the point itself, height included.
TEST_F(StageA, A02CarrierSetsMoveByThePointsXAndZOnly) {
  enter_area(0xa02, 5);
  // Zeroed so that the 1 expected below is the count of this one call. It rises by one per set and
  // not per emitter.
  g_EffectManager.placed_effects = 0;
  // The height of 9999 is far from the layout, so it would show at once if the spawner used it.
  const Vec4 home = {5047, 9999, 7211.2f, 1};
  ascr_a02_effect_set_spawn_shift(&home);
  const std::vector<EffectInstance*> at_home = effects(kCallerEmitter);
  ASSERT_EQ(at_home.size(), 12u);
  EXPECT_EQ(g_EffectManager.placed_effects, 1);
  std::vector<Vec4> described;
  for (const EffectInstance* e : at_home) {
    described.push_back(e->position);
    EXPECT_EQ(e->category, 0x100000u);
  }
  // Described along the stretch at heights 290-320, never at the point's height.
  for (const Vec4& p : described) EXPECT_LT(p.y, 400.0f);
  // Marks the first set as ended. No effect pass runs here to remove them, so they stay in the
  // list and the next search leaves them out by this flag.
  for (EffectInstance* e : at_home) e->flags |= kEffectKillBefore;

  // Differs from the first point by +100 in x and -200 in z, which is the shift expected of each
  // emitter in turn.
  const Vec4 moved = {5147, 0, 7011.2f, 1};
  ascr_a02_effect_set_spawn_shift(&moved);
  std::vector<EffectInstance*> shifted;
  for (EffectInstance* e : effects(kCallerEmitter))
    if (!(e->flags & kEffectKillBefore)) shifted.push_back(e);
  ASSERT_EQ(shifted.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_FLOAT_EQ(shifted[i]->position.x, described[i].x + 100);
    EXPECT_EQ(shifted[i]->position.y, described[i].y);
    EXPECT_FLOAT_EQ(shifted[i]->position.z, described[i].z - 200);
  }

  const Vec4 wreck = {4000, 123, 5000, 1};
  g_EffectManager.placed_effects = 0;
  const size_t before = effects(kCallerEmitter).size();
  ascr_a02_effect_set_spawn_at(&wreck);
  const std::vector<EffectInstance*> all = effects(kCallerEmitter);
  ASSERT_EQ(all.size(), before + 3);
  // These three take the point exactly, including its height of 123, so equality is used without a
  // tolerance.
  for (size_t i = before; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->position.x, wreck.x);
    EXPECT_EQ(all[i]->position.y, wreck.y);
    EXPECT_EQ(all[i]->position.z, wreck.z);
  }
  EXPECT_EQ(g_EffectManager.placed_effects, 1);
}

}  // namespace
