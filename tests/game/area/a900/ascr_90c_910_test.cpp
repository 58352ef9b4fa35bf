// Stage 9's rooms 0x90C, 0x90D and 0x910: the braziers of 0x90C and their zone group, the
// enemy move of 0x90D, and the planes, scene callback and effect steps of 0x910.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "base/calc.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "fixtures/fixtures.h"
#include "game/area/ascr_stage9.h"
#include "game/camera/camera.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/stage/scene.h"
#include "stage9_fixture.h"

namespace {

// The family-3 instances of the brazier hall's fire data (entry 8: braziers 0-3).
constexpr uint32_t kFireData = 0x20 | 8 << 8 | 0xff0000;
// Differs from the fire data id only in its third byte, 3 in place of 0xff. The puffs counted
// below have kind 1 in the top byte.
constexpr uint32_t kPuffKey = 0x20 | 8 << 8 | 3 << 16;

class Braziers : public areatest::Stage9Area {
 protected:
  Braziers() : Stage9Area({363, 545, 1489, 1575, 3075, 3076, 3077, 3078, 3080, 3081, 3084}) {}
  void SetUp() override {
    Stage9Area::SetUp();
    // Entries 7, 8 and 9 are supplied before the room is entered, so that its effects find their
    // data.
    for (uint8_t entry : {7, 8, 9}) effect_data(0x20, entry);
    effect_data(0, 0);
    effect_data(0x07, 0x0b);
  }
  // Walks the active list and adds one for each match. The parameter is a plain function pointer,
  // so only lambdas without captures can be passed.
  static uint32_t count_where(bool (*pick)(const EffectInstance*)) {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) n += pick(e);
    return n;
  }
  // The brazier instance of kind k of brazier 0.
  static EffectInstance* fire_part(uint32_t k) {
    // All braziers with this id share it, so the brazier number has to be checked as well. Null
    // means that the part is not alive.
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == (kFireData | k << 24) && ascr_90c_brazier_of(e) == 0) return e;
    return nullptr;
  }
  static uint32_t puffs() {
    return count_where([](const EffectInstance* e) { return e->id == (kPuffKey | 1u << 24); });
  }
  static void update() { effect_update_all(0); }
};

// Follows brazier 0 through a whole cycle of unlit, lit, put out and lit again. The effect update
// reacts to flag 3075, and the parts end differently: the fire closes, the glow of part 1 fades,
// and the smoke emitter goes at once.
TEST_F(Braziers, ABraziersFlagLightsAndPutsItOut) {
  enter(0x90c);
  load();
  EXPECT_EQ(effect_count(kAscr90cBrazierId), 5u);
  EXPECT_EQ(g_EffectManager.placed_effects, 1);
  update();
  EXPECT_EQ(fire_part(0), nullptr);
  frame();
  flag(3075);
  update();
  frame();
  ASSERT_NE(fire_part(0), nullptr);
  ASSERT_NE(fire_part(1), nullptr);
  ASSERT_NE(fire_part(2), nullptr);
  EXPECT_EQ(fire_part(0)->position.x, 1834.02f);
  EXPECT_EQ(fire_part(2)->position.z, 2850.65f);
  EXPECT_EQ(requests_of(0x700e805), 1u);
  EXPECT_EQ(requests_of(0xe805), 2u);  // lit (flags 0), then kept (flags 4)
  for (int i = 0; i < 3; ++i) update();
  // The alpha is read after three updates and not assumed, so the fade below is measured from the
  // value really reached.
  const uint8_t alpha = uint8_t(fire_part(1)->colour >> 24);

  // Cleared so that the single stop counted below belongs to putting the fire out.
  sound_manager().stop_count = 0;
  flag(3075, false);
  update();
  EXPECT_EQ(fire_part(0)->state[2], 1);  // the fire closing
  EXPECT_EQ(fire_part(2), nullptr);      // the smoke emitter ends
  EXPECT_EQ(puffs(), 1u);
  ASSERT_EQ(sound_manager().stop_count, 1u);
  EXPECT_EQ(sound_manager().stops[0].id, 0xe805u);
  // Each update takes a twentieth of the starting alpha. From 200 it would be 190 after one
  // update, 10 after nineteen, and the part would be gone at the twentieth.
  EXPECT_EQ(uint8_t(fire_part(1)->colour >> 24), alpha * 19 / 20);
  for (int i = 0; i < 18; ++i) update();
  ASSERT_NE(fire_part(1), nullptr);
  EXPECT_EQ(uint8_t(fire_part(1)->colour >> 24), alpha / 20);
  update();
  EXPECT_EQ(fire_part(1), nullptr);  // faded out over 20 frames
  // Still one puff after twenty updates: it is made when the fire goes out and not again while the
  // part fades.
  EXPECT_EQ(puffs(), 1u);

  frame();
  // The earlier start is still in the log, so lighting it again is checked as one more than this.
  const uint32_t starts = requests_of(0x700e805);
  flag(3075);
  update();
  frame();
  EXPECT_EQ(requests_of(0x700e805), starts + 1);
  EXPECT_NE(fire_part(0), nullptr);
}

// Keepers take the place of the switchable braziers, so the braziers' flags no longer matter:
// setting all five and clearing two of them makes no puff and no start sound.
TEST_F(Braziers, BraziersBurnForGoodOnceFlag545IsSet) {
  flag(545);
  enter(0x90c);
  load();
  EXPECT_EQ(effect_count(kAscr90cBrazierId), 0u);
  EXPECT_EQ(effect_count(kAscr90cKeeperId), 5u);
  const auto fires = [] {
    // The top byte is masked off so that all kinds count. Two keys are needed because entry 8
    // covers only braziers 0 to 3.
    return count_where([](const EffectInstance* e) {
      const uint32_t key = e->id & 0xffffff;
      return key == (0x20 | 8 << 8 | 3 << 16) || key == (0x20 | 9 << 8 | 3 << 16);
    });
  };
  // Five braziers with three parts each.
  EXPECT_EQ(fires(), 15u);
  update();
  frame();
  EXPECT_EQ(requests_of(0x600e805), 1u);
  for (uint32_t f : {3075u, 3076u, 3077u, 3078u, 3080u}) flag(f);
  // With the one update before and the three after the flags are cleared, the test makes seven
  // updates, which are the seven requests counted at the end.
  for (int i = 0; i < 3; ++i) update();
  for (uint32_t f : {3075u, 3076u}) flag(f, false);
  for (int i = 0; i < 3; ++i) update();
  frame();
  EXPECT_EQ(effect_count(kAscr90cKeeperId), 5u);
  EXPECT_EQ(puffs(), 0u);
  EXPECT_EQ(requests_of(0x700e805), 0u);
  EXPECT_EQ(requests_of(0x600e805), 7u);  // one start and six keeps
}

// Flag 1489 makes the set-up set the flags of four braziers, and 3080 stays clear. As they are lit
// from the start, the sound of lighting one is not asked for.
TEST_F(Braziers, SetUpLightsTheFourBraziersOnceTheRoomIsLit) {
  flag(1489);
  enter(0x90c);
  load();
  for (uint32_t f : {3075u, 3076u, 3077u, 3078u}) EXPECT_TRUE(game_flag_test(f)) << f;
  EXPECT_FALSE(game_flag_test(3080));
  update();
  EXPECT_NE(fire_part(0), nullptr);
  frame();
  EXPECT_EQ(requests_of(0x700e805), 0u);  // lit at once: no start sound
}

// Only the first model loses the group. Leaving the zone during an event changes nothing; the
// first frame after the event catches up.
TEST_F(Braziers, CameraZone1HidesGroup1OfTheFirstModel) {
  stage_models();
  enter(0x90c);
  load();
  camera_zone(1);
  frame();
  run_callbacks();
  EXPECT_FALSE(stage_group_shown(0, 1));
  EXPECT_TRUE(stage_group_shown(1, 1));
  zone_value(0);
  event_runs(true);
  frame();
  run_callbacks();
  EXPECT_FALSE(stage_group_shown(0, 1));  // not during an event
  event_runs(false);
  frame();
  run_callbacks();
  EXPECT_TRUE(stage_group_shown(0, 1));
}

// Fire data whose list 1 runs four records before its loop, so the close is a jump.
class BrazierFrames : public Braziers {
 protected:
  // Calls the area fixture's set-up directly and skips the one of Braziers, so that entry 8 is
  // left for fire_data() to register.
  void SetUp() override {
    Stage9Area::SetUp();
    effect_data(0x20, 7);
  }
  static void fire_data() {
    // Two header words, eight list offsets and eight lists of five words make 50 words. Offsets
    // are counted in words: list 1 starts at word 15.
    constexpr uint32_t kLists = 8, kWords = 2 + kLists + 5 * kLists;
    auto* blob = emu::console_static<uint32_t>(kWords);
    ASSERT_NE(blob, nullptr);
    blob[0] = 0;
    blob[1] = 2 + kLists;
    for (uint32_t n = 0; n < kLists; ++n) {
      const uint32_t at = 2 + kLists + 5 * n;
      blob[2 + n] = at;
      for (uint32_t r = 0; r < 4; ++r)
        blob[at + r] = r | (3 + 2 * r) << 16;  // image r, 3 + 2r frames
      blob[at + 4] = 0x10040000u;              // back to the first
    }
    // The size is passed in bytes, 200 here.
    effect_register_data(emu::to_addr(blob), 0x20, 8, kWords * 4);
  }
};

TEST_F(BrazierFrames, PutOutFireHoldsTheLastRecordOfItsList) {
  enter(0x90c);
  // Registered after the load and before flag 3075 is set, so the fire takes its frames from these
  // lists.
  load();
  fire_data();
  update();
  flag(3075);
  update();
  EffectInstance* fire = fire_part(0);
  ASSERT_NE(fire, nullptr);
  ASSERT_NE(fire->frame.get(), nullptr);
  const EffectFrameRecord* first = fire->frame.get();
  EXPECT_EQ(first->image, 0);
  flag(3075, false);
  update();
  ASSERT_EQ(fire_part(0), fire);
  // The fire goes straight from the first record to the fourth, without playing the two between.
  EXPECT_EQ(fire->frame.get(), first + 3);
  EXPECT_EQ(fire->frame->image, 3);
  // The full length of the last record, 3 + 2 * 3 frames; none of it has been used up yet in the
  // update that jumps.
  EXPECT_EQ(fire->frames_left, 9);
}

// ---- Area 0x90D.

class Rain90d : public areatest::Stage9Area {
 protected:
  Rain90d() : Stage9Area({11, 351, 363}) {}
};

// The move belongs to frame 2686 alone: at 2685 the actor is still where it was.
TEST_F(Rain90d, EventPutsTheEnemyOfSlot2InPlace) {
  enter(0x90d);
  load();
  evop_controller_on(0);
  event_to(2686);  // an empty slot: nothing to move
  const areatest::EventActorWithPart a = areatest::event_actor_with_part(2, 2, 0, 1, 1);
  a.actor->position = Vec4{0, 0, 0, 1};
  // These start at values other than the expected ones, so each reset has to be a real write.
  a.actor->parameter = 7;
  a.actor->step = 5;
  a.actor->angles.y = 1000;
  event_to(2685);
  EXPECT_EQ(a.actor->position.x, 0.0f);
  event_to(2686);
  EXPECT_EQ(a.actor->position.x, 1710.0f);
  EXPECT_EQ(a.actor->position.y, 299.0f);
  EXPECT_EQ(a.actor->position.z, 1300.0f);
  EXPECT_EQ(a.actor->parameter, 1);
  EXPECT_EQ(a.actor->step, 0);
  EXPECT_EQ(a.actor->angles.y, 0);
}

TEST_F(Rain90d, TwoLoopsAlwaysAndTheRainWithFlag363) {
  for (bool rain : {false, true}) {
    flag(363, rain);
    enter(0x90d);
    load();
    EXPECT_EQ(requests(0x1006080f, 0x90d0, 0x20), 1u);
    EXPECT_EQ(requests(0x1106080f, 0x90d1, 0x20), 1u);
    // The two loops start in both passes, while the rain's start needs flag 363. Its keep request
    // is made either way.
    EXPECT_EQ(requests(0x1306080f, 0x90d2, 0x20), rain ? 1u : 0u);
    frame();
    EXPECT_EQ(requests(0x1306080f, 0x90d2, 4), 1u);
  }
}

// ---- Area 0x910.

class Orbs910 : public areatest::Stage9Area {
 protected:
  Orbs910() : Stage9Area({11, 367, 3072}) {}
  void SetUp() override {
    Stage9Area::SetUp();
    effect_data(48, 2);
    effect_data(2, 1);
    effect_data(0, 0);
  }
  // The tests write the global frame counter, which would otherwise carry over into the next one.
  void TearDown() override {
    g_System.frame_count = 0;
    Stage9Area::TearDown();
  }
  // Returns the module already there or adds one, so a test can read and set its switch even if
  // the room has made none.
  static ScreenEffectModule* module(int32_t kind) {
    ScreenEffectModule* m = screfc_find_module(kind, nullptr);
    return m ? m : screfc_add_module(kind, 1);
  }
  static uint32_t live_effects() {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) ++n;
    return n;
  }
  static void play(uint16_t first, uint16_t last) {
    ProgressRecord& p = progress();
    p.script_status = 1;
    for (uint16_t f = first; f <= last; ++f) {
      p.event_frame = f;
      controllers_run();
    }
  }
  // Copies a value out of the parameter bytes at byte offset `at`. The copy avoids reading the
  // bytes through a pointer of another type, which could be misaligned.
  template <class T>
  static T param(const EffectInstance* e, uint32_t at) {
    T v;
    std::memcpy(&v, e->parameters + at, sizeof v);
    return v;
  }
};

// The planes take 32 frames for one swing of 256 units either way around z 2080. Frame 8 is a
// quarter turn (2336) and frame 24 three quarters (1824). Frame 36 is the same as frame 4, an
// eighth of a turn, with alpha 64 * 0.707, cut to 45. At the quarter, half and three-quarter
// points the alpha is 0.
TEST_F(Orbs910, PlanesBobWithTheFrameCounter) {
  enter(0x910);
  load();
  struct Case {
    uint32_t frame;
    float z;
    uint32_t alpha;
  } cases[] = {{0, 2080, 64},
               {8, 2336, 0},
               {16, 2080, 0},
               {24, 1824, 0},
               {36, 2080 + 256 * calc_sin(512), 45}};
  for (const Case& c : cases) {
    g_System.frame_count = c.frame;
    frame();
    const SceneEffectItem* p = ascr_910_planes();
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(p[i].target[2], c.z, 1e-2) << c.frame;
      EXPECT_EQ(p[i].colour >> 24, c.alpha) << c.frame;
      EXPECT_EQ(p[i].colour & 0xffffff, 0x101010u);
    }
  }
}

TEST_F(Orbs910, SceneDrawsByDefaultOnlyBelowTheRoom) {
  Camera* c = cam_game_camera();
  ASSERT_NE(c, nullptr);
  // The camera is shared, so its eye is kept here and put back at the end.
  const Vec4 eye = c->eye;
  c->eye.y = 29999;
  EXPECT_EQ(ascr_910_stage_callback(0, 0, 0), -1);
  // The limit itself counts as above: 29999 gives -1 and 30000 gives 0.
  c->eye.y = 30000;
  EXPECT_EQ(ascr_910_stage_callback(0, 0, 0), 0);
  c->eye = eye;
}

// Frame 5000 is one at which the played event has all three modules on, so the skip has to turn
// them off against the timeline.
TEST_F(Orbs910, SkipSwitchesTheModulesOffInEverySkipFrameAndMakesNothing) {
  enter(0x910);
  load();
  evop_controller_on(2);
  ProgressRecord& p = progress();
  p.event_frame = 5000;
  p.script_status = 3;
  const uint32_t before = live_effects();
  for (int f = 0; f < 2; ++f) {
    // Switched on again before each skip frame, to show that the second one writes the switches
    // too and not just the first.
    for (int32_t kind : {12, 9, 15}) module(kind)->enable = 1;
    controllers_run();
    for (int32_t kind : {12, 9, 15}) EXPECT_EQ(module(kind)->enable, 0) << kind;
  }
  EXPECT_EQ(live_effects(), before);
  EXPECT_EQ(p.controllers[2].step, 0);
}

// With no actors there is nothing to attach effects to, yet the steps must still advance to 14 and
// the modules must go on and off again.
TEST_F(Orbs910, StepsRunThroughWithEveryActorSlotEmpty) {
  enter(0x910);
  load();
  for (int32_t kind : {12, 9, 15}) module(kind)->enable = 0;
  evop_controller_on(2);
  // Stopped at frame 5000 to see the modules on, then continued from 5001 so that no frame is
  // played twice.
  play(1, 5000);
  for (int32_t kind : {12, 9, 15}) EXPECT_EQ(module(kind)->enable, 1) << kind;
  play(5001, 9000);
  EXPECT_EQ(progress().controllers[2].step, 14);
  for (int32_t kind : {12, 9, 15}) EXPECT_EQ(module(kind)->enable, 0) << kind;
}

TEST_F(Orbs910, OrbOnTheActorWithItsPhasesAndRadius) {
  enter(0x910);
  load();
  const areatest::EventActorWithPart a = areatest::event_actor_with_part(4, 3, 0x1f, 1, 1);
  evop_controller_on(2);
  play(1, 1549);
  EXPECT_EQ(effect_count(kAscr910OrbId), 0u);
  play(1550, 1550);
  ASSERT_EQ(effect_count(kAscr910OrbId), 1u);
  const EffectInstance* orb = first_effect(kAscr910OrbId);
  EXPECT_EQ(orb->owner.get(), a.actor);
  EXPECT_EQ(orb->category, kAscr910EventMask);
  const int16_t phases[5] = {30, 50, 30, 40, 20};
  // The phases are five 16-bit values in bytes 0 to 9, and the radius is a float at byte 12.
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(param<int16_t>(orb, 2 * i), phases[i]) << i;
  EXPECT_EQ(param<float>(orb, 12), 18.0f);
  play(1551, 1700);
  EXPECT_EQ(effect_count(kAscr910OrbId), 0u);  // ended with the event's category
}

// The form chooses the joint and offset: 3 gives joint 20, 4 gives joint 0 raised by 4 units, and
// 7 gives joint 0 with no offset. In these cases an even index makes kind 32 and an odd one kind
// 33.
TEST_F(Orbs910, JointEffectsByForm) {
  enter(0x910);
  load();
  const areatest::EventActorWithPart a = areatest::event_actor_with_part(3, 3, 0x1f, 1, 1);
  struct Case {
    uint32_t index, form;
    uint32_t kind;
    Vec4 offset;
    uint8_t joint;
  } cases[] = {{0, 3, 32, {4.5f, -1.5f, 0, 1}, 20},
               {1, 3, 33, {4.5f, -1.5f, 0, 1}, 20},
               {2, 4, 32, {0, 4, 0, 1}, 0},
               {3, 4, 33, {0, 4, 0, 1}, 0},
               {4, 7, 32, {0, 0, 0, 1}, 0}};
  for (const Case& c : cases) {
    EffectInstance* e = ascr_910_joint_effect(c.index, c.form, 2, a.actor);
    ASSERT_NE(e, nullptr) << c.index;
    EXPECT_EQ(e->id, 2u | 1u << 8 | 31u << 16 | c.kind << 24) << c.index;
    EXPECT_EQ(e->owner.get(), a.actor);
    EXPECT_EQ(e->category, 2u);
    // The velocity field holds the offset from the joint here.
    EXPECT_EQ(e->velocity.x, c.offset.x) << c.index;
    EXPECT_EQ(e->velocity.y, c.offset.y) << c.index;
    // The two kinds keep the joint in different parameter bytes, 4 for kind 32 and 20 for kind 33,
    // so each needs its own checks.
    if (c.kind == 32) {
      EXPECT_EQ(e->parameters[4], c.joint) << c.index;
      EXPECT_EQ(e->parameters[5], 0) << c.index;
    } else {
      EXPECT_EQ(e->parameters[20], c.joint) << c.index;
      EXPECT_EQ(e->parameters[21], 0) << c.index;
      EXPECT_EQ(e->parameters[22], 1) << c.index;
    }
  }
}

TEST_F(Orbs910, EmittersOnSlot7KeepTheirWorldOffsetAndLightTheGlowModules) {
  enter(0x910);
  load();
  ScreenEffectModule* glow = module(15);
  ASSERT_NE(glow, nullptr);
  glow->priority = 2;
  // Switched off first, so that finding it on after frame 1751 is the event's doing.
  glow->enable = 0;
  const areatest::EventActorWithPart a = areatest::event_actor_with_part(7, 3, 0x1e, 1, 1);
  evop_controller_on(2);
  play(1, 1751);
  constexpr uint32_t kId = 2 | 1 << 8 | 31 << 16 | 33u << 24;
  EXPECT_EQ(effect_count(kId), 5u);
  const EffectInstance* e = first_effect(kId);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->owner.get(), a.actor);
  // The offset is the emitter's own position less a fixed point, so one made at x 2431.8 keeps 10.
  // Its w is 0, and bytes 21 and 22 are 1 and 0, the reverse of the joint effects of the same
  // kind.
  EXPECT_FLOAT_EQ(e->velocity.x, e->position.x - 2421.8f);
  EXPECT_FLOAT_EQ(e->velocity.y, e->position.y - 2931);
  EXPECT_EQ(e->velocity.w, 0.0f);
  EXPECT_EQ(e->parameters[20], 0);
  EXPECT_EQ(e->parameters[21], 1);
  EXPECT_EQ(e->parameters[22], 0);
  EXPECT_EQ(glow->enable, 1);
  play(1752, 2052);
  // By frame 2052 the emitters and the glow are both gone, so neither outlasts this part of the
  // event.
  EXPECT_EQ(effect_count(kId), 0u);
  EXPECT_EQ(glow->enable, 0);
}

TEST_F(Orbs910, TextureAnimatorWithoutItsTextureEnds) {
  enter(0x910);
  load();
  evop_controller_on(2);
  play(1, 8292);
  ASSERT_EQ(effect_count(0x00ff0000), 1u);
  // The lookup finds no texture, so the animator ends in its first update and does not wait for
  // one.
  effect_update_all(0);
  EXPECT_EQ(effect_count(0x00ff0000), 0u);
}

// The texture the animator copies within, registered as the area file would.
TEST_F(Orbs910, TextureAnimatorStepsItsTwoRecordsOnAlternateFrames) {
  enter(0x910);
  load();
  fixture::TexSetSpec spec;
  spec.textures = {{3, 3, 0, 0, 0}};
  const fixture::Bytes set = fixture::texture_set(spec);
  auto* at = emu::console_static<uint8_t>(uint32_t(set.size()));
  ASSERT_NE(at, nullptr);
  std::memcpy(at, set.data(), set.size());
  TextureRecord* texture = vram_register_set(at, 1, 0x9706, kVramLookUpOnly);
  ASSERT_NE(texture, nullptr);
  // Confirms that the lookup by these two numbers finds the record before the animator depends on
  // it.
  ASSERT_EQ(vram_find_texture(1, 0x9706), texture);
  evop_controller_on(2);
  play(1, 8292);
  ASSERT_EQ(effect_count(0x00ff0000), 1u);
  struct Seen {
    uint16_t x, y, dx;
  };
  std::vector<Seen> seen;
  // Each counter runs through 126 values, 2 to 127, and moves every other frame, so 252 frames
  // take both records through one full round.
  for (uint32_t f = 1; f <= 252; ++f) {
    g_System.frame_count = f;
    effect_update_all(0);
    const AscrCopyList& list = ascr_910_copy_list();
    // The list carries the frame it was filled in, so a list left over from the frame before would
    // fail here.
    ASSERT_EQ(list.frame, f);
    ASSERT_EQ(list.count, 1u) << f;  // one record a frame, the two in turn
    const AscrCopyRecord* r = list.records[0];
    EXPECT_EQ(r->texture, emu::to_addr(texture));
    EXPECT_EQ(r->width, 128);
    EXPECT_EQ(r->height, 16);
    EXPECT_EQ(r->dest_y, 0);
    seen.push_back({r->source_x, r->source_y, r->dest_x});
  }
  // Record 0 (frames 1, 3, ...) from counter 3, record 1 (frames 2, 4, ...) from counter 18.
  auto source = [](uint32_t c) {
    // The source is a grid of cells 128 wide and 16 high, two to a row. Counter 3 is the right
    // cell of row 1, at x 128, y 16.
    return Seen{uint16_t(128 * (c & 1)), uint16_t(16 * (c >> 1)), 0};
  };
  // Looks at the first two and last two steps of the round. For record 0 the last two are counter
  // 127 and the wrap to 2; record 1 has wrapped by then, 18 + 125 = 143 giving 17.
  for (uint32_t k : {0u, 1u, 124u, 125u}) {
    const uint32_t c0 = 3 + k <= 127 ? 3 + k : 3 + k - 126;  // 128 becomes 2
    EXPECT_EQ(seen[2 * k].x, source(c0).x) << k;
    EXPECT_EQ(seen[2 * k].y, source(c0).y) << k;
    EXPECT_EQ(seen[2 * k].dx, 0) << k;
    const uint32_t c1 = 18 + k <= 127 ? 18 + k : 18 + k - 126;
    EXPECT_EQ(seen[2 * k + 1].x, source(c1).x) << k;
    EXPECT_EQ(seen[2 * k + 1].y, source(c1).y) << k;
    EXPECT_EQ(seen[2 * k + 1].dx, 128) << k;
  }
  EXPECT_EQ(seen[2 * 125].y, 16);  // record 0's counter wrapped from 128 to 2
  // Taken out again because the test without a texture relies on this lookup failing.
  vram_unregister_set(texture);
}

// Step 13 puts two sprites on joint 12 of the actor of slot 2, one to either side of it.
TEST_F(Orbs910, Slot2GetsTwoSpritesOnItsHeadJointOneToEitherSide) {
  enter(0x910);
  load();
  const areatest::EventActorWithPart a = areatest::event_actor_with_part(2, 3, 0x1f, 1, 1);
  evop_controller_on(2);
  play(1, 8629);
  constexpr uint32_t kId = 2 | 1 << 8 | 31 << 16 | 32u << 24;
  // Nothing yet at frame 8629, so both sprites come in frame 8630 itself.
  EXPECT_EQ(effect_count(kId), 0u);
  play(8630, 8630);
  std::vector<Vec4> offsets;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id != kId) continue;
    EXPECT_EQ(e->owner.get(), a.actor);
    EXPECT_EQ(e->category, kAscr910EventMask);
    // For kind 32 byte 4 is the joint, as in the joint effects above.
    EXPECT_EQ(e->parameters[4], 12);
    EXPECT_EQ(e->parameters[5], 0);
    offsets.push_back(e->velocity);
  }
  ASSERT_EQ(offsets.size(), 2u);
  // Sorted by x, so the check does not depend on the order in which the active list holds the two.
  if (offsets[0].x > offsets[1].x) std::swap(offsets[0], offsets[1]);
  // The pair is not an exact mirror image: both x and y differ slightly between the sides.
  EXPECT_EQ(offsets[0], (Vec4{-3.4f, 4.7f, 8, 1}));
  EXPECT_EQ(offsets[1], (Vec4{3.3f, 4.6f, 8, 1}));
}

}  // namespace
