// Area 0xA05's event scene: the controller waits for event actor 3, its described steps and orb
// waves, the orbs that gather at one point, their puffs, and the effects bound to the actor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../a404/stage4b_fixture.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage_a.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {

// An effect id holds its kind in the top byte and its bank in the lowest one, so the orb is kind 0
// of bank 1, the puff kind 2 of bank 3, and the two described effects kinds 0x20 and 0x21 of bank
// 4.
constexpr uint32_t kOrbId = 0x00ff0001, kPuffId = 0x02ff0003;
constexpr uint32_t kEventSprite = 0x20030004, kEventEmitter = 0x21030004;
constexpr Vec4 kGather = {2999, 3311, 2476.9f, 1};

class A05Scene : public areatest::FlagsClearedArea {
 protected:
  A05Scene() : FlagsClearedArea({335, 3073}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    // The banks go in before the area loads, because the orbs, puffs and described effects made
    // later draw on banks 1, 3 and 4.
    for (uint8_t bank : {1, 2, 3, 4}) effect_data(bank, 0);
    enter(0xa05);
    load();
    // The actor exists from here on but is not yet in slot 3, so each test chooses with seat()
    // when the controller first finds it.
    actor_ = obj_create({2, 1, 0, 1, 0, 0, 0});
    ASSERT_NE(actor_, nullptr);
    actor_->position = Vec4{3000, 3310, 2500, 1};
    evop_controller_on(0);
  }
  void TearDown() override {
    // The progress record outlives the test, so the slot is emptied before the base class tears
    // down; otherwise it would still name this test's actor.
    progress().actor_slots[3] = 0;
    FlagsClearedArea::TearDown();
  }
  // The slot holds an emulated address rather than a host pointer, and 0 means that no actor is
  // seated.
  void seat(bool on) { progress().actor_slots[3] = on ? emu::to_addr(actor_) : 0; }
  // Runs the controllers once for each event frame from the first to the last, both included. The
  // counter is 32 bits wide because a 16-bit one could never pass a last frame of 0xffff. Effects
  // are not updated here, so they stay in the pool while frames pass.
  static void frames(uint16_t from, uint16_t to) {
    ProgressRecord& p = progress();
    p.script_status = 1;
    for (uint32_t f = from; f <= to; ++f) {
      p.event_frame = uint16_t(f);
      controllers_run();
    }
  }
  static uint32_t described() {
    return effect_count_of(kEventSprite) + effect_count_of(kEventEmitter);
  }
  static uint32_t effect_count_of(uint32_t id) {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == id) ++n;
    return n;
  }
  GameObject* actor_ = nullptr;
};

// Step thresholds are compared with the event frame, which moves on while the actor is missing or
// hidden, but a call takes only one step. An actor that turns up late therefore gets its overdue
// steps on successive frames: 61, 62 and 63 here.
TEST_F(A05Scene, WaitsForActorThreeAndResumesFromTheSameStep) {
  frames(1, 50);
  EXPECT_EQ(described(), 0u);
  EXPECT_EQ(effect_count(kOrbId), 0u);
  seat(true);
  actor_->flags |= kObjHidden;
  frames(51, 60);
  EXPECT_EQ(effect_count(kOrbId), 0u);
  actor_->flags &= uint16_t(~kObjHidden);
  frames(61, 61);  // step 0 becomes 1
  EXPECT_EQ(described(), 0u);
  frames(62, 62);  // step 1 past frame 20: D0, D1, D6, D7
  EXPECT_EQ(described(), 4u);
  frames(63, 63);  // step 2 past 28: D2-D5
  EXPECT_EQ(described(), 8u);
  frames(64, 70);  // the wave of frame 70; step 3 waits for 106
  // Waves that fell due at frames 10 to 60, with the actor absent or hidden, are not made up, so
  // only four orbs exist.
  EXPECT_EQ(effect_count(kOrbId), 4u);
  EXPECT_EQ(described(), 8u);
}

// Frames 1 to 300 contain 30 multiples of ten, and 20 of them must bring a wave. Orbs are never
// updated here, so none ends and the count can only grow.
TEST_F(A05Scene, TwentyWavesOfFourOrbs) {
  seat(true);
  uint32_t waves = 0;
  for (uint32_t f = 1; f <= 300; ++f) {
    const uint32_t before = effect_count(kOrbId);
    frames(uint16_t(f), uint16_t(f));
    // The subtraction is unsigned: a falling count would wrap to a huge number and fail the check
    // for four.
    const uint32_t made = effect_count(kOrbId) - before;
    if (made) {
      EXPECT_EQ(made, 4u) << f;
      EXPECT_EQ(f % 10, 0u) << f;
      ++waves;
    }
  }
  EXPECT_EQ(waves, 20u);
}

TEST_F(A05Scene, AFullPoolMakesFewerOrbsAndTheWaveIsNotRetried) {
  frames(1, 39);
  // Puffs fill the pool until creation returns null, then two are given back, leaving room for
  // half a wave. The described effects do not compete for that room, since step 1 makes them no
  // earlier than the next frame.
  std::vector<EffectInstance*> filler;
  while (EffectInstance* e = effect_create(kPuffId, 0x800)) filler.push_back(e);
  ASSERT_GE(filler.size(), 2u);
  effect_kill(filler.back());
  // A killed filler leaves the list at once, so that the clean-up loop below does not kill it a
  // second time.
  filler.pop_back();
  effect_kill(filler.back());
  filler.pop_back();
  seat(true);
  frames(40, 40);  // step 0 becomes 1 and the wave finds room for two
  EXPECT_EQ(effect_count(kOrbId), 2u);
  for (EffectInstance* e : filler) effect_kill(e);
  frames(41, 49);
  EXPECT_EQ(effect_count(kOrbId), 2u);
  frames(50, 50);
  // Two orbs from the short wave and four from the next full one make six.
  EXPECT_EQ(effect_count(kOrbId), 6u);
}

TEST_F(A05Scene, AnOrbReachesTheGatheringPointInItsLastFrame) {
  // The two starts lie on either side of the gathering point in x, 3220 and 2780 against 2999, so
  // the orb is tried moving both ways.
  for (const Vec4& from : {Vec4{3220, 3360, 2550, 1}, Vec4{2780, 3360, 3000, 1}}) {
    ASSERT_EQ(ascr_a05_orb_spawn(&from, 0, 68, actor_), 1);
    // A new effect joins the end of the active list, so the tail is the orb just spawned; the id
    // check confirms it.
    EffectInstance* orb = g_EffectManager.active_tail.get();
    ASSERT_EQ(orb->id, kOrbId);
    // With a life of 68 frames, 66 updates leave two: one that lands the orb exactly on the point
    // and one that ends it.
    for (int i = 1; i <= 66; ++i) ascr_a05_orb_update(orb);
    EXPECT_FALSE(orb->flags & kEffectKillAfter);
    EXPECT_NE(orb->position.x, kGather.x);
    ascr_a05_orb_update(orb);  // the 67th: one frame left
    EXPECT_EQ(orb->position.x, kGather.x);
    EXPECT_EQ(orb->position.y, kGather.y);
    EXPECT_EQ(orb->position.z, kGather.z);
    ascr_a05_orb_update(orb);
    EXPECT_TRUE(orb->flags & kEffectKillAfter);
  }
}

TEST_F(A05Scene, AnOrbEndsWithItsOwner) {
  const Vec4 at = {3000, 3360, 2600, 1};
  ASSERT_EQ(ascr_a05_orb_spawn(&at, 0, 68, actor_), 1);
  EffectInstance* orb = g_EffectManager.active_tail.get();
  // One update with the owner present shows that the orb does not end by itself this early, so the
  // ending below comes from the owner's flag.
  ascr_a05_orb_update(orb);
  EXPECT_FALSE(orb->flags & kEffectKillAfter);
  actor_->flags |= kObjTakenAway;
  ascr_a05_orb_update(orb);
  EXPECT_TRUE(orb->flags & kEffectKillAfter);
  EXPECT_EQ(orb->owner.get(), nullptr);
}

TEST_F(A05Scene, APuffEndsOnItsFortyFirstUpdate) {
  const Vec4 at = {3000, 3360, 2600, 1};
  ASSERT_EQ(ascr_a05_orb_spawn(&at, 0, 68, actor_), 1);
  EffectInstance* orb = g_EffectManager.active_tail.get();
  EffectInstance* puff = effect_create(kPuffId, 0x800);
  ASSERT_NE(puff, nullptr);
  ascr_a05_puff_init(puff, orb);
  EXPECT_EQ(puff->colour >> 24, 40u);
  const Vec4 v = puff->velocity;
  // Puffs share the orbs' update routine, which therefore has to tell the two apart.
  ascr_a05_orb_update(puff);
  EXPECT_NE(puff->velocity.x, v.x);  // the first turns its velocity
  // The update that turned the velocity already counts as the first. The limit of 100 makes a puff
  // that never ends fail the test instead of hanging it.
  uint32_t updates = 1;
  while (!(puff->flags & kEffectKillAfter) && updates < 100) {
    ascr_a05_orb_update(puff);
    ++updates;
  }
  EXPECT_EQ(updates, 41u);
}

TEST_F(A05Scene, BoundEffectsFollowTheActorAndTheEmittersEndAfter700Calls) {
  seat(true);
  frames(1, 300);
  std::vector<EffectInstance*> bound;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->update == effect_routine_id(ascr_a05_bound_update)) bound.push_back(e);
  ASSERT_EQ(bound.size(), 6u);
  actor_->position = Vec4{100, 200, 300, 1};
  std::vector<uint32_t> ended(6, 0);
  for (uint32_t call = 1; call <= 700; ++call)
    for (size_t i = 0; i < 6; ++i) {
      // An effect that has ended is not updated again, so its entry keeps the call on which it
      // ended; 0 means it never did.
      if (bound[i]->flags & kEffectKillAfter) continue;
      ascr_a05_bound_update(bound[i]);
      if (bound[i]->flags & kEffectKillAfter) ended[i] = call;
    }
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(bound[i]->position.x, 100.0f) << i;
    const uint8_t kind = uint8_t(bound[i]->id >> 24);
    EXPECT_EQ(ended[i], kind == 0 ? 0u : 700u) << i;
  }
  actor_->flags |= kObjHidden;
  ascr_a05_bound_update(bound[0]);
  EXPECT_TRUE(bound[0]->flags & kEffectKillAfter);
}

TEST_F(A05Scene, BoundSpritesFadeFromTheirThirteenthPeriodButTheFourth) {
  seat(true);
  frames(1, 300);
  std::vector<EffectInstance*> sprites;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->update == effect_routine_id(ascr_a05_bound_update) && (e->id >> 24) == 0)
      sprites.push_back(e);
  ASSERT_EQ(sprites.size(), 4u);
  std::vector<uint32_t> start;
  for (EffectInstance* e : sprites) start.push_back(e->colour >> 24);
  // Periods of 50 calls; the thirteenth ends on call 650, from which every second call fades.
  for (int call = 0; call < 13 * 50 - 1; ++call)
    for (EffectInstance* e : sprites) ascr_a05_bound_update(e);
  // After 649 calls, one short of the end of the thirteenth period, no sprite has lost any alpha.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(sprites[i]->colour >> 24, start[i]) << i;
  for (int call = 0; call < 20; ++call)
    for (EffectInstance* e : sprites) ascr_a05_bound_update(e);
  // These 20 calls are numbers 650 to 669. Fading on 650, 652 and so on up to 668 makes ten steps
  // of one, hence a loss of 10.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(sprites[i]->colour >> 24, start[i] - 10) << i;
  EXPECT_EQ(sprites[3]->colour >> 24, start[3]);
}

// An orb's first step carries it 2 units along its heading from where it was made; the next one
// aims it at the gathering point and holds it there for that frame.
TEST_F(A05Scene, AnOrbsFirstStepCarriesItTwoUnitsAlongItsHeading) {
  for (const Vec4& from : {Vec4{3220, 3360, 2550, 1}, Vec4{2780, 3360, 3000, 1}}) {
    ASSERT_EQ(ascr_a05_orb_spawn(&from, 0, 68, actor_), 1);
    EffectInstance* orb = g_EffectManager.active_tail.get();
    ASSERT_EQ(orb->id, kOrbId);
    const Vec4 made = orb->position;
    ascr_a05_orb_update(orb);
    // The update saves the old position before moving the orb, so after one step prev_position is
    // still the place where it was made.
    EXPECT_EQ((std::vector<float>{orb->prev_position.x, orb->prev_position.y,
                                  orb->prev_position.z}),
              (std::vector<float>{made.x, made.y, made.z}));
    const Vec4 first = orb->position;
    const float dx = first.x - made.x, dy = first.y - made.y, dz = first.z - made.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2.0f, 1e-3f);
    ascr_a05_orb_update(orb);
    EXPECT_EQ((std::vector<float>{orb->position.x, orb->position.y, orb->position.z}),
              (std::vector<float>{first.x, first.y, first.z}));
  }
}

}  // namespace
