// Stage 2 room 0x208, loaded and run as the program does, and its own effect updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "area_harness.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_208.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"

namespace {

using areatest::AreaHarness;
using areatest::TriggerRow;

// Runs room 0x208 and the effects that belong to it. Some tests load the room and watch its stage
// groups, trigger masks and the frozen wait of event E208C. Others step the event controllers by
// writing the event frame and calling them once per frame, then read the effects found in the
// manager's active list. The last ones create a single effect on a hand-built owner and call its
// update directly, looking into its parameters and particle pool. Event status, event frame, event
// bit and pause bit are shared with other tests, so they are reset afterwards.
class Area208 : public AreaHarness {
 protected:
  void TearDown() override {
    progress().script_status = 0;
    progress().event_frame = 0;
    state_word_a() &= ~kSAEventRuns;
    if (pause_source(kPauseE) & kAscrFreezeWaitBit) pause_source_clear(kPauseE, kAscrFreezeWaitBit);
    AreaHarness::TearDown();
  }
  static bool shown(uint32_t group) {
    return stage_group_shown(0, group) && stage_group_shown(1, group);
  }
  static bool hidden(uint32_t group) {
    return !stage_group_shown(0, group) && !stage_group_shown(1, group);
  }
  static bool frozen() { return (state_word_b() & kAscrFreezeWaitBit) != 0; }
};

TEST_F(Area208, OutsideEventsEachFrameShowsGroupOneAndHidesGroupTwo) {
  enter(0x208);
  stage_models();
  load();
  state_word_a() &= ~kSAEventRuns;  // between events
  // Both groups start opposite to what the frame must leave, so the check passes only if the frame
  // itself changes them.
  ascr_stage_group_show(1, false);
  ascr_stage_group_show(2, true);
  frame();
  EXPECT_TRUE(shown(1));
  EXPECT_TRUE(hidden(2));
  // During an event only the unit controller changes them.
  state_word_a() |= kSAEventRuns;
  ascr_stage_group_show(1, false);
  ascr_stage_group_show(2, true);
  // Three frames with the groups reversed again: the per-frame rule must leave them alone while
  // the event bit is set.
  frame(3);
  EXPECT_TRUE(hidden(1));
  EXPECT_TRUE(shown(2));
}

TEST_F(Area208, TheUnitControllerChangesTheGroupsAtItsFourFramesOnly) {
  enter(0x208);
  stage_models();
  load();
  // Starts from the room's resting state, so that the change on frame 1 is a real one and gets
  // recorded.
  ascr_stage_group_show(1, true);
  ascr_stage_group_show(2, false);
  ControllerState unit{1, 0, 0};
  std::vector<uint32_t> changes;
  for (uint32_t f = 1; f <= 7000; ++f) {
    // The state is read before and after each call, so a frame is listed when either group flips,
    // and just once when both do. The four changes end with group 1 shown and group 2 hidden, as
    // at the start.
    const bool g1 = shown(1), g2 = shown(2);
    progress().event_frame = uint16_t(f);
    E208A_UNIT1_ONOFF_CTRL(&unit);
    if (shown(1) != g1 || shown(2) != g2) changes.push_back(f);
  }
  EXPECT_EQ(changes, (std::vector<uint32_t>{1, 390, 445, 6115}));
  EXPECT_TRUE(shown(1));
  EXPECT_TRUE(hidden(2));
}

TEST_F(Area208, TheTriggerMasksFollowTheEventFlags) {
  struct Case {
    bool f266, f267, f268;
    uint32_t mask;
  };
  // Bits 0, 1 and 2 stay set while 266, 267 and 268 are clear. With 266 set alone the mask is 7 -
  // 1 = 6; with 267 set as well it is 4.
  for (const Case& c : {Case{false, false, false, 7}, Case{true, false, false, 6},
                        Case{true, true, false, 4}, Case{true, true, true, 0}}) {
    SCOPED_TRACE(c.f266 * 100 + c.f267 * 10 + c.f268);
    flag(266, c.f266);
    flag(267, c.f267);
    flag(268, c.f268);
    // Cleared so that the bits of an earlier case do not linger.
    progress().mask_a = 0;
    enter(0x208);
    load();
    EXPECT_EQ(progress().mask_a, c.mask);
    const std::vector<TriggerRow> list = triggers();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[2], (TriggerRow{0, 2, 0, 0, kAccept208EventC}));
    EXPECT_EQ(list[4], (TriggerRow{1, 0x207, 1, 1, kAccept208Flag276}));
  }
}

TEST_F(Area208, EventCWaitsFortyPassesFrozenAndAnotherVisitStartsAfresh) {
  flag(267);
  flag(268, false);
  enter(0x208);
  load();
  EXPECT_EQ(ascr_208_accept_c(), 0);
  EXPECT_TRUE(frozen());
  // Leaves the wait half done, 20 calls after arming, before the room is entered again.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(ascr_208_accept_c(), 0);
  enter(0x208);
  load();
  EXPECT_FALSE(frozen());
  EXPECT_EQ(ascr_208_accept_c(), 0);  // arms afresh
  // The earlier 20 calls must not count: 40 refusals follow the new arming and the next call
  // accepts.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(ascr_208_accept_c(), 0) << i;
  EXPECT_EQ(ascr_208_accept_c(), 1);
  EXPECT_FALSE(frozen());
  // A kind-13 enemy alive keeps it from arming.
  GameObject* boss = obj_create(ObjectCreateParams{2, 13, 0, 1, 0, 0, 0});
  ASSERT_NE(boss, nullptr);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(ascr_208_accept_c(), 0);
  EXPECT_FALSE(frozen());
}

// Counts the effects of one id that are still running. An ended effect can remain in the active
// list with its kill flag set, so that flag is tested as well as the id.
uint32_t live(uint32_t id) {
  uint32_t n = 0;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    n += e->id == id && !(e->flags & kEffectKillAfter);
  return n;
}

// An owner of 0 or 1 joints must not divide by zero: with one joint the sparks stay on joint
// 0, with none there are none.
TEST_F(Area208, JointSparksOnAnOwnerOfFewerThanTwoJointsRunWithoutFault) {
  for (uint16_t joints : {0, 1, 24}) {
    SCOPED_TRACE(joints);
    enter(0x208);
    effect_data(5, 0);
    load();
    GameObject* owner = obj_create(ObjectCreateParams{6, 0, 0, 1, 0, 0, 0});
    ASSERT_NE(owner, nullptr);
    auto* model = static_cast<Model*>(emu::console_static_bytes(sizeof(Model), 16));
    std::memset(model, 0, sizeof(Model));
    // 24 matrices exist whatever the joint count, so an index past the count still reads valid
    // memory and is caught by the check on the sparks below.
    auto* matrices = static_cast<Mat4*>(emu::console_static_bytes(sizeof(Mat4) * 24, 16));
    std::memset(static_cast<void*>(matrices), 0, sizeof(Mat4) * 24);
    for (uint32_t j = 0; j < 24; ++j) matrices[j].row[3] = Vec4{float(j), 0, 0, 1};
    model->joint_count = joints;
    // An owner without joints also gets a zero address, not a pointer to matrices it does not
    // claim.
    model->joints = joints ? emu::to_addr(matrices) : 0;
    owner->model = model;
    EffectInstance* e = effect_create(kAscr208JointSparksId, 2);
    ASSERT_NE(e, nullptr);
    e->owner = owner;
    // The lifetime is a halfword at byte 4. With 100, the first 100 updates leave the effect
    // running and the 101st marks it ended.
    const uint16_t life = 100;
    std::memcpy(e->parameters + 4, &life, 2);
    for (int i = 0; i < 100; ++i) ascr_208_fx_update(e);
    EXPECT_FALSE(e->flags & kEffectKillAfter);
    ascr_208_fx_update(e);
    EXPECT_TRUE(e->flags & kEffectKillAfter);  // its time is up
    if (joints == 0) EXPECT_EQ(live(kAscr208SparkId), 0u);
    if (joints > 0) EXPECT_GT(live(kAscr208SparkId), 0u);
    // Each spark keeps its joint as a halfword at byte 2. With one joint the bound allows joint 0
    // alone; with none there must be no spark to look at.
    for (EffectInstance* s = g_EffectManager.active_head.get(); s; s = s->next.get())
      if (s->id == kAscr208SparkId) {
        uint16_t j;
        std::memcpy(&j, s->parameters + 2, 2);
        ASSERT_LT(j, joints);
      }
    // The owner goes before the next round, which builds its own with another joint count.
    obj_destroy(owner);
    obj_remove_marked_all();
  }
}

// Reads a 16-bit field at a byte offset of the parameters, copying it because they are plain bytes
// with no promise of alignment.
uint16_t half(const EffectInstance* e, uint32_t at) {
  uint16_t v;
  std::memcpy(&v, e->parameters + at, 2);
  return v;
}

// The rings wait while slot 2 is empty or its actor dead; the pillar does not need it.
TEST_F(Area208, EventAsRingsWaitForActorTwoAndThePillarComesAt5837) {
  enter(0x208);
  effect_data(2, 0);
  load();
  ControllerState fx{1, 0, 0};
  progress().script_status = 1;
  // Plays the frames from first to last, both included, one call each. The controller state lives
  // outside, so successive runs continue one event.
  auto run = [&](uint32_t first, uint32_t last) {
    for (uint32_t f = first; f <= last; ++f) {
      progress().event_frame = uint16_t(f);
      E208A_EFFECT_CONTROL(&fx);
    }
  };
  run(1, 5200);
  EXPECT_EQ(live(kAscr208RingId), 0u);
  const auto a = areatest::event_actor_with_part(2, 2, 13, 0, 0);
  // Slot 2 is now filled but its actor is marked dead, which must hold the ring back just as the
  // empty slot did.
  a.actor->flags |= 0x08;  // dead
  run(5201, 5210);
  EXPECT_EQ(live(kAscr208RingId), 0u);
  a.actor->flags &= ~0x08;
  // A single frame is enough once the actor lives: the delayed step fires on the first frame that
  // finds it and does not skip its ring.
  run(5211, 5211);
  ASSERT_EQ(live(kAscr208RingId), 1u);
  run(5212, 5836);
  ASSERT_EQ(live(kAscr208RingId), 2u);
  EXPECT_EQ(live(kAscr208PillarId), 0u);
  std::vector<uint16_t> lives;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == kAscr208RingId) lives.push_back(half(e, 2));
  // Sorted because the order of the active list is not what is being checked, just that one ring
  // lasts 120 and the other 300.
  std::sort(lives.begin(), lives.end());
  EXPECT_EQ(lives, (std::vector<uint16_t>{120, 300}));
  // Starts on the pillar's own frame; the count of 1 at frame 6000 also shows that it is not
  // created again.
  run(5837, 6000);
  EXPECT_EQ(live(kAscr208PillarId), 1u);
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == kAscr208PillarId) {
      EXPECT_EQ(half(e, 2), 60);
      EXPECT_EQ(half(e, 4), 103);
      EXPECT_EQ(half(e, 6), 30);
      EXPECT_EQ(e->parameters[24], 6);
      EXPECT_EQ(e->parameters[25], 48);
      EXPECT_EQ(e->parameters[28], 2);
      EXPECT_EQ(e->position.x, 20543.0f);
    }
}

// E208B's table: each step waits for its actor (A in slot 1, B in slot 2 for the pools).
TEST_F(Area208, EventBsBurstsAndPoolsFollowTheTable) {
  enter(0x208);
  effect_data(2, 0);
  effect_data(5, 0);
  load();
  const auto a = areatest::event_actor_with_part(1, 2, 13, 0, 0);
  a.actor->model = a.model;
  // Leaves out 0x04, so the actor is present but not ready. The two bits set here are expected to
  // be cleared later by the controller.
  a.actor->flags = 0x02 | 0x40;
  ControllerState fx{1, 0, 0};
  auto run = [&](uint32_t first, uint32_t last) {
    for (uint32_t f = first; f <= last; ++f) {
      progress().event_frame = uint16_t(f);
      E208B_EFFECT_CONTROL(&fx);
    }
  };
  run(1, 100);
  EXPECT_EQ(live(kAscr208JointSparksId), 0u);  // A not ready (flag 0x04)
  a.actor->flags |= 0x04;
  // One frame after the flag appears the waiting step runs, although its place in the table has
  // passed.
  run(101, 101);
  ASSERT_EQ(live(kAscr208JointSparksId), 1u);
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == kAscr208JointSparksId) EXPECT_EQ(half(e, 4), 415);
  run(102, 419);
  EXPECT_EQ(live(kAscr208BurstId), 0u);
  // The bursts come on every second frame from 420 to 430, none between.
  std::vector<uint32_t> burst_frames;
  for (uint32_t f = 420; f <= 439; ++f) {
    // Comparing the count around each single frame finds the frames that create bursts, however
    // many each creates.
    const uint32_t before = live(kAscr208BurstId);
    run(f, f);
    if (live(kAscr208BurstId) > before) burst_frames.push_back(f);
  }
  EXPECT_EQ(burst_frames, (std::vector<uint32_t>{420, 422, 424, 426, 428, 430}));
  // Eight bursts over six frames, so at least one of those frames creates more than one.
  EXPECT_EQ(live(kAscr208BurstId), 8u);
  // By now the controller has taken both bits off the actor that carried them from the start.
  EXPECT_EQ(a.actor->flags & (0x02 | 0x40), 0);
  run(440, 450);
  EXPECT_EQ(live(kAscr208PoolId), 0u);  // slot 2 empty: step 10 waits
  areatest::event_actor_with_part(2, 2, 13, 0, 0);
  // The six pools arrive together on the first frame that finds slot 2 filled.
  run(451, 451);
  EXPECT_EQ(live(kAscr208PoolId), 6u);
  // Runs on to frame 600 to show that the finished steps do not repeat.
  run(452, 600);
  EXPECT_EQ(live(kAscr208PoolId), 6u);
  EXPECT_EQ(live(kAscr208BurstId), 8u);
}

// A managed owner whose model has `joints` joint matrices, each at (j, 1000, 0).
GameObject* owner_with_joints(uint16_t joints) {
  GameObject* owner = obj_create(ObjectCreateParams{6, 0, 0, 1, 0, 0, 0});
  // A failed creation is passed on as null, so callers must check the result before using it.
  if (!owner) return nullptr;
  auto* model = static_cast<Model*>(emu::console_static_bytes(sizeof(Model), 16));
  std::memset(model, 0, sizeof(Model));
  auto* m = static_cast<Mat4*>(emu::console_static_bytes(sizeof(Mat4) * 24, 16));
  // Fills all 24 matrices with no rotation, whatever the joint count, and gives each its own x so
  // that positions tell the joints apart.
  for (uint32_t j = 0; j < 24; ++j) {
    m[j] = Mat4{};
    m[j].row[0] = Vec4{1, 0, 0, 0};
    m[j].row[1] = Vec4{0, 1, 0, 0};
    m[j].row[2] = Vec4{0, 0, 1, 0};
    m[j].row[3] = Vec4{float(j), 1000, 0, 1};
  }
  model->joint_count = joints;
  model->joints = joints ? emu::to_addr(m) : 0;
  owner->model = model;
  return owner;
}

// The layout laid over a pool entry to read it: the sprite first, the velocity right behind. It
// has to match what the effect updates write; if their particle layout changes, the velocity
// checks below read the wrong bytes.
struct RingParticle {
  SpriteParticle sprite;
  Vec4 velocity;
};

// Each ring particle splashes once, 25 above the effect, and then keeps its sideways velocity
// and only fades; once the lifetime is over the ring drains and ends.
TEST_F(Area208, RingParticlesSplashOnceAndTheRingEndsWhenItsPoolIsEmpty) {
  enter(0x208);
  effect_data(2, 0);
  load();
  GameObject* owner = owner_with_joints(24);
  ASSERT_NE(owner, nullptr);
  // The height sets the splash level: 900 plus 25, with 20 of tolerance, allows a splash up to y
  // 945.
  owner->position = Vec4{0, 900, 0, 1};
  EffectInstance* e = effect_create(kAscr208RingId, 2);
  ASSERT_NE(e, nullptr);
  e->owner = owner;
  // The ring's lifetime is the halfword at byte 2, not at byte 4 as for the joint sparks.
  const uint16_t life = 20;
  std::memcpy(e->parameters + 2, &life, 2);
  struct Seen {
    bool splashed;
    Vec4 velocity;
  };
  // Remembers, by pool index, whether a particle had splashed on the last call and its velocity
  // then. The 64 places match the limit put on live particles below.
  Seen seen[64] = {};
  uint32_t splashes = 0;
  int calls = 0;
  // The cap of 300 calls ends the loop even if the ring never does; the kill flag check after it
  // then fails.
  for (; calls < 300 && !(e->flags & kEffectKillAfter); ++calls) {
    ascr_208_ring_update(e);
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    ASSERT_NE(pool, nullptr);
    uint32_t live = 0;
    // Walks the active chain by index until the end marker; the count taken on the way is held
    // against the pool's limit.
    for (uint16_t i = pool->active_head; i != kParticleNone; ++live) {
      ParticleEntry* entry = particle_entry(pool, i);
      const auto* p = reinterpret_cast<const RingParticle*>(entry);
      Seen& s = seen[entry->index];
      // The top bit of the family byte tells that a particle has splashed. Its change from clear
      // to set is the splash itself.
      const bool now = (entry->family_byte & 0x80) != 0;
      if (now && !s.splashed) {
        ++splashes;
        EXPECT_EQ(p->velocity.y, 0.0f);
        EXPECT_LE(p->sprite.position.y, 900.0f + 25.0f + 20.0f);
        s.velocity = p->velocity;
      } else if (now) {
        // After the splash the sideways speed must equal the one saved on that call; a second
        // splash would show as a new value.
        EXPECT_EQ(p->velocity.x, s.velocity.x);  // no second splash
        EXPECT_EQ(p->velocity.y, 0.0f);
      }
      // Stored on each call, splashed or not: when a new particle takes over an index its clear
      // bit resets the record, and its own splash is counted anew.
      s.splashed = now;
      i = entry->next;
    }
    ASSERT_LE(live, 64u);
    if (!live) {
      for (Seen& s : seen) s = Seen{};
    }
  }
  EXPECT_GT(splashes, 0u);
  EXPECT_TRUE(e->flags & kEffectKillAfter);
  // More calls than the lifetime of 20, since the ring goes on until its remaining particles have
  // gone.
  EXPECT_GT(calls, int(life));
  obj_destroy(owner);
  obj_remove_marked_all();
}

// While its owner lives a smoke pool's puffs keep their alpha for their hold; once the owner is
// gone the pool makes no more and every puff fades at once, a step a frame, until the pool ends.
TEST_F(Area208, APoolsPuffsHoldWhileItsOwnerLivesAndFadeAtOnceWhenItGoes) {
  enter(0x208);
  effect_data(2, 0);
  load();
  GameObject* owner = owner_with_joints(24);
  ASSERT_NE(owner, nullptr);
  EffectInstance* e = effect_create(kAscr208PoolId, 2);
  ASSERT_NE(e, nullptr);
  e->owner = owner;
  e->parameters[6] = 1;
  using Alphas = std::map<uint16_t, uint32_t>;  // particle: alpha
  // Maps each live particle's index to its alpha, the top byte of the sprite colour. It gives an
  // empty map while the effect has no pool yet.
  auto alphas = [&] {
    Alphas a;
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    for (uint16_t i = pool ? pool->active_head : kParticleNone; i != kParticleNone;) {
      ParticleEntry* entry = particle_entry(pool, i);
      // A puff is laid out as a ring particle: its sprite, then its velocity.
      a[entry->index] = reinterpret_cast<const RingParticle*>(entry)->sprite.colour >> 24;
      i = entry->next;
    }
    return a;
  };
  // Eight updates let the pool make several puffs before the first reading.
  for (int i = 0; i < 8; ++i) ascr_208_particles_c(e);
  const Alphas made = alphas();
  ASSERT_GE(made.size(), 2u);
  ascr_208_particles_c(e);
  const Alphas held = alphas();
  // Looks up the earlier puffs alone, so new ones may join in between. A puff that had vanished
  // would make at() throw and fail the test.
  for (const auto& [i, a] : made) EXPECT_EQ(held.at(i), a) << i;
  obj_destroy(owner);
  obj_remove_marked_all();
  ascr_208_particles_c(e);
  const Alphas fading = alphas();
  // An equal count shows that no puff was made and none dropped on the first update without an
  // owner.
  ASSERT_EQ(fading.size(), held.size());
  // One step down for every puff, even one still within its hold: an alpha of 40 would read 39.
  for (const auto& [i, a] : held) EXPECT_EQ(fading.at(i), a - 1) << i;
  int calls = 0;
  // Bounded at 100 calls so that a pool that never ends fails the check below and does not hang
  // the test.
  while (!(e->flags & kEffectKillAfter) && calls < 100) {
    ascr_208_particles_c(e);
    ++calls;
  }
  EXPECT_TRUE(e->flags & kEffectKillAfter);
  EXPECT_LT(calls, 48);
}

// A joint spark flickers on its joint, drawn in front of what it lies on, for 8 to 15 frames
// after its first.
TEST_F(Area208, AJointSparkFlickersOnItsJointInFrontForEightToFifteenFrames) {
  enter(0x208);
  effect_data(5, 0);
  load();
  GameObject* owner = obj_create(ObjectCreateParams{6, 0, 0, 1, 0, 0, 0});
  ASSERT_NE(owner, nullptr);
  auto* model = static_cast<Model*>(emu::console_static_bytes(sizeof(Model), 16));
  std::memset(model, 0, sizeof(Model));
  auto* matrices = static_cast<Mat4*>(emu::console_static_bytes(sizeof(Mat4) * 8, 16));
  std::memset(static_cast<void*>(matrices), 0, sizeof(Mat4) * 8);
  // Joints lie 100 apart along x, so joint 5 is at (500, 300, 50), and a spark within 5 of that on
  // each axis cannot belong to a neighbour.
  for (uint32_t j = 0; j < 8; ++j) matrices[j].row[3] = Vec4{100.0f * float(j), 300, 50, 1};
  model->joint_count = 8;
  model->joints = emu::to_addr(matrices);
  owner->model = model;
  // Lifetimes may differ from spark to spark, so eight are run one after another and each must
  // fall in the range.
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    EffectInstance* e = effect_create(kAscr208SparkId, 2);
    ASSERT_NE(e, nullptr);
    e->owner = owner;
    const uint16_t joint = 5;
    std::memcpy(e->parameters + 2, &joint, 2);
    // The first update places the spark and sets its look; it is left out of the frame count
    // below.
    ascr_208_fx_update(e);
    EXPECT_TRUE(e->flags & kEffectVisible);
    EXPECT_EQ(e->colour, 0x7fffcfbfu);
    EXPECT_EQ(e->depth_bias, -50);
    EXPECT_LE(std::fabs(e->position.x - 500), 5.0f);
    EXPECT_LE(std::fabs(e->position.y - 300), 5.0f);
    EXPECT_LE(std::fabs(e->position.z - 50), 5.0f);
    uint32_t frames = 0;
    // Stops at 40, well past the longest allowed 16, so a spark that never ends fails the upper
    // bound.
    while (!(e->flags & kEffectKillAfter) && frames < 40) {
      ascr_208_fx_update(e);
      ++frames;
    }
    // After the first frame, 8-15 frames of life, then the frame that ends it.
    EXPECT_GE(frames, 9u);
    EXPECT_LE(frames, 16u);
  }
  obj_destroy(owner);
  obj_remove_marked_all();
}

}  // namespace
