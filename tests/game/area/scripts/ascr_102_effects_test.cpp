// Area 0x102's event effects: the step rule of the fights, the skip, the lightning and the wisps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "area_harness.h"
#include "ascr_fixtures.h"
#include "base/calc.h"
#include "game/area/ascr_102_fx.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"

namespace {

using areatest::AreaHarness;
using areatest::jointed_actor;

constexpr uint32_t kBladeTrail = 0x05ff0001, kStreak = 0x00ff0001;
constexpr uint32_t kLightning = 0x01ff0030, kArc = 0x00ff0030;
constexpr uint32_t kWisp = 0x00ff0031, kTrail = 0x01ff0031;

class Area102Effects : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    for (uint32_t f : {127u, 313u, 366u, 256u, 130u}) flag(f, false);
    // The data the hall's own flames and every effect of its events name.
    for (uint8_t bank : {0x21, 0x30, 0x00, 0x01, 0x02, 0x05, 0x06, 0x20, 0x31})
      effect_data(uint8_t(bank), 0);
    effect_data(0x31, 1);
    for (uint8_t sub = 0; sub < 6; ++sub) stage_object_set(5, 0x1f, sub);
    enter(0x102);
    load();
  }
  void TearDown() override {
    ProgressRecord& p = progress();
    p.script_status = 0;
    for (uint32_t& slot : p.actor_slots) slot = 0;
    game_player().flags &= uint16_t(~0x18u);
    AreaHarness::TearDown();
  }
  static EffectInstance* first(uint32_t id) {
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == id && !(e->flags & kEffectKillAfter)) return e;
    return nullptr;
  }
  static uint32_t live() {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) ++n;
    return n;
  }
  // The first arc of a lightning of 310 frames around that owner.
  static EffectInstance* first_arc_of(GameObject* owner) {
    EffectInstance* parent = effect_create(kLightning, 2);
    if (parent == nullptr) return nullptr;
    parent->owner = owner;
    const uint32_t life = 310;
    std::memcpy(parent->parameters + 12, &life, 4);
    a102::lightning_update(parent);
    return first(kArc);
  }
  static void run(void (*controller)(ControllerState*), ControllerState& s, uint16_t from,
                  uint16_t to) {
    for (uint16_t f = from; f <= to; ++f) {
      progress().event_frame = f;
      controller(&s);
    }
  }
};

TEST_F(Area102Effects, ASkipStopsTheSequencesWhileTheFightKeepsItsBladeTrails) {
  jointed_actor(0, {1460, 1500, 1400, 1});
  jointed_actor(1, {1470, 1500, 1300, 1});
  jointed_actor(2, {1480, 1500, 1300, 1});
  progress().script_status = 3;
  const uint32_t before = live();
  ControllerState b{1, 0, 0}, d{1, 0, 0}, e{1, 0, 0}, duel{1, 0, 0};
  run(E102B_EFFECT_CONTROL, b, 2000, 8000);
  run(E102D_EFFECT_CONTROL_1, d, 2000, 8000);
  run(E102E_EFFECT_CONTROL, e, 2000, 8000);
  EXPECT_EQ(live(), before);
  EXPECT_EQ(b.step, 0);
  run(E102B_HALVERIK_VORNADAN, duel, 2500, 2599);
  EXPECT_EQ(effect_count(kBladeTrail), 2u);  // the frame-2500 trail's two lines
  run(E102B_HALVERIK_VORNADAN, duel, 2600, 2600);
  EXPECT_EQ(effect_count(kBladeTrail), 4u);
  // Not skipped, E102B's first step makes its effect at its frame.
  progress().script_status = 1;
  ControllerState fresh{1, 0, 0};
  run(E102B_EFFECT_CONTROL, fresh, 3254, 3255);
  EXPECT_EQ(effect_count(0x001f0030), 1u);
}

TEST_F(Area102Effects, AnEmptySlotSkipsAFightStepButSteps15To18WaitForIt) {
  progress().actor_slots[0] = 0;
  jointed_actor(1, {1470, 1500, 1300, 1});
  ControllerState s{1, 0, 0};
  run(E102B_HALVERIK_VORNADAN, s, 2500, 2800);
  EXPECT_EQ(s.step, 15);                 // steps 3, 5, 8, 11 and 13 passed without A
  EXPECT_EQ(effect_count(kStreak), 0u);  // none of their slashes was made
  jointed_actor(0, {1460, 1500, 1400, 1});
  run(E102B_HALVERIK_VORNADAN, s, 2801, 2801);
  EXPECT_EQ(s.step, 16);
  EXPECT_EQ(effect_count(kStreak), 2u);  // step 15's slash, two emitters
}

TEST_F(Area102Effects, AnActorBeingRemovedHoldsTheStep) {
  const auto b = jointed_actor(1, {1470, 1500, 1300, 1});
  for (uint16_t removing : {uint16_t(0x08), uint16_t(0x10)}) {
    ControllerState s{1, 0, 0};
    b.object->flags = removing;
    run(E102B_HALVERIK_VORNADAN, s, 2500, 2510);
    EXPECT_EQ(s.step, 1) << removing;
    b.object->flags = 0;
    run(E102B_HALVERIK_VORNADAN, s, 2511, 2511);
    EXPECT_EQ(s.step, 2) << removing;
  }
}

TEST_F(Area102Effects, TheStrokesOfSlot3WaitForTheirActor) {
  ControllerState s{1, 0, 0};
  run(E102D_EFFECT_CTRL, s, 300, 400);
  EXPECT_EQ(s.step, 0);
  const auto d = jointed_actor(3, {1277, 1600, 1881, 1});
  d.object->flags = 0x10;
  run(E102D_EFFECT_CTRL, s, 401, 401);
  EXPECT_EQ(s.step, 0);
  d.object->flags = 0;
  run(E102D_EFFECT_CTRL, s, 402, 402);
  EXPECT_EQ(s.step, 2);                     // step 1's frame (315) has long come
  EXPECT_EQ(effect_count(0x24030000), 3u);  // entries 23-25, event sprays
}

TEST_F(Area102Effects, TheLightningGrowsTo80ThrowsAnArcAFrameAndEndsAfter310Frames) {
  ControllerState s{1, 0, 0};
  run(E102B_EFFECT_CONTROL, s, 3740, 3750);
  EffectInstance* parent = first(kLightning);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->owner.get(), static_cast<GameObject*>(&game_player()));
  auto radius = [&] {
    float r;
    std::memcpy(&r, parent->parameters + 4, 4);
    return r;
  };
  a102::lightning_update(parent);
  EXPECT_FLOAT_EQ(radius(), 41.0f);
  EXPECT_EQ(effect_count(kArc), 1u);
  for (int f = 2; f <= 40; ++f) a102::lightning_update(parent);
  EXPECT_FLOAT_EQ(radius(), 80.0f);
  for (int f = 41; f < 310; ++f) a102::lightning_update(parent);
  EXPECT_FLOAT_EQ(radius(), 80.0f);
  EXPECT_FALSE(parent->flags & kEffectKillAfter);
  a102::lightning_update(parent);
  EXPECT_TRUE(parent->flags & kEffectKillAfter);
}

TEST_F(Area102Effects, AnArcEndsTheFrameItsOwnerIsRemoved) {
  const auto a = jointed_actor(5, {1465, 1500, 1821, 1});
  EffectInstance* arc = first_arc_of(a.object);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->owner.get(), a.object);
  EXPECT_FLOAT_EQ(arc->position.y, 1509.5f);
  a102::lightning_update(arc);
  EXPECT_FALSE(arc->flags & kEffectKillAfter);
  EXPECT_LE(arc->depth_bias, -10);
  a.object->flags = 0x10;
  a102::lightning_update(arc);
  EXPECT_TRUE(arc->flags & kEffectKillAfter);
  EXPECT_EQ(arc->owner.get(), nullptr);
}

// An arc runs from one of its owner's limb joints to the ring around the owner's root joint,
// here 300 units beside the limbs: the path's far end lies on that ring, jitter aside.
TEST_F(Area102Effects, AnArcEndsOnTheRingAroundItsOwnersRootJoint) {
  const auto a = jointed_actor(5, {1465, 1500, 1821, 1});
  a.joints[0].row[3] = Vec4{1765, 1500, 1821, 1};
  EffectInstance* arc = first_arc_of(a.object);
  ASSERT_NE(arc, nullptr);
  a102::lightning_update(arc);
  const auto* trail = emu::to_ptr<TrailBuffer>(arc->buffer);
  ASSERT_NE(trail, nullptr);
  ASSERT_NE(trail->points.get(), nullptr);
  float radius;
  std::memcpy(&radius, arc->parameters + 4, 4);
  const Vec4 far = trail->points.get()[0], near = trail->points.get()[trail->n];
  const float jitter = 7.5f * std::sqrt(2.0f);
  EXPECT_NEAR(std::hypot(far.x - 1765.0f, far.z - 1821.0f), radius, jitter);
  EXPECT_NEAR(near.x, 1465.0f, 7.5f);  // every limb joint stands at the actor's x and z
  EXPECT_NEAR(near.z, 1821.0f, 7.5f);
}

TEST_F(Area102Effects, AWispLandsOnTheChestPointExactlyOnItsLastFrame) {
  const auto a = jointed_actor(0, {1500, 1500, 1500, 1});
  a.joints[16].row[0] = {0, 0, -1, 0};  // joint 16 turned a quarter about y
  a.joints[16].row[2] = {1, 0, 0, 0};
  // It starts off to the side, so its turned steps never head straight at the target.
  a102::wisp_spawn(a.object, {1300, 1600, 1530, 1});
  EffectInstance* w = first(kWisp);
  ASSERT_NE(w, nullptr);
  for (int f = 1; f < 70; ++f) a102::wisp_update(w);
  EXPECT_FALSE(w->flags & kEffectKillAfter);
  EXPECT_EQ(w->parameters[3], 0x83);  // its glow and trail were made
  // The actor steps aside before the last frame: the wisp still ends on the point.
  a.joints[16].row[3].x += 200;
  const Vec4 target{1700 + -1, 1516 + 7, 1500 + 33, 1};
  EXPECT_GT(calc_vec_distance(w->position, target), 150.0f);
  a102::wisp_update(w);
  EXPECT_TRUE(w->flags & kEffectKillAfter);
  EXPECT_FLOAT_EQ(w->position.x, target.x);
  EXPECT_FLOAT_EQ(w->position.y, target.y);
  EXPECT_FLOAT_EQ(w->position.z, target.z);
}

TEST_F(Area102Effects, ATrailWithoutABufferClearsItsBitOnTheWispAndEnds) {
  const auto a = jointed_actor(0, {1500, 1500, 1500, 1});
  a102::wisp_spawn(a.object, {1500, 1600, 1300, 1});
  EffectInstance* w = first(kWisp);
  ASSERT_NE(w, nullptr);
  a102::wisp_update(w);
  EffectInstance* trail = first(kTrail);
  ASSERT_NE(trail, nullptr);
  ASSERT_EQ(w->parameters[3] & 0x2, 0x2);
  {
    areatest::HeapFiller full;
    a102::wisp_update(trail);
  }
  EXPECT_EQ(w->parameters[3] & 0x2, 0);
  EXPECT_TRUE(trail->flags & kEffectKillAfter);
  EXPECT_EQ(trail->buffer, 0u);
}

TEST_F(Area102Effects, TheSoulSendsSparksEachFrameAndWispsEveryThirdFrameWhileSlot1IsHeld) {
  jointed_actor(0, {1500, 1500, 1500, 1});
  const auto b = jointed_actor(1, {1400, 1500, 1500, 1});
  constexpr uint32_t kSpark = 0x00ff0002;
  struct Case {
    uint16_t frame;
    uint32_t sparks, wisps;
  } cases[] = {{4099, 0, 0}, {4100, 2, 0}, {4279, 2, 0}, {4280, 2, 0}, {4281, 0, 1},
               {4282, 0, 0}, {4284, 0, 1}, {4398, 0, 1}, {4400, 0, 0}, {4401, 0, 0}};
  ControllerState s{1, 9, 0};  // past its steps
  for (const Case& c : cases) {
    const uint32_t sparks = effect_count(kSpark), wisps = effect_count(kWisp);
    progress().event_frame = c.frame;
    E102F_HALVERIK_SOUL(&s);
    EXPECT_EQ(effect_count(kSpark) - sparks, c.sparks) << c.frame;
    EXPECT_EQ(effect_count(kWisp) - wisps, c.wisps) << c.frame;
    if (c.frame == 4280) EXPECT_EQ(b.object->routine, 2);  // B's own routine ends there
  }
  progress().actor_slots[1] = 0;
  for (uint16_t f : {uint16_t(4100), uint16_t(4281)}) {
    const uint32_t before = live();
    progress().event_frame = f;
    E102F_HALVERIK_SOUL(&s);
    EXPECT_EQ(live(), before) << f;
  }
}

TEST_F(Area102Effects, AConvergingSparkFadesInTo96ShrinksAndLives70Frames) {
  const auto a = jointed_actor(0, {1500, 1500, 1500, 1});
  a102::sparks_converge_spawn(a.object, {1600, 1600, 1600, 1});
  EffectInstance* e = first(0x00ff0002);
  ASSERT_NE(e, nullptr);
  a102::spark_converge_update(e);
  EXPECT_EQ(e->flags & 0x19, 0x19);
  const uint32_t step = e->colour >> 24;
  EXPECT_TRUE(step == 1 || step == 3 || step == 5 || step == 7) << step;
  EXPECT_TRUE(e->blend == 0 || e->blend == 3);
  EXPECT_EQ(e->depth_bias, -50);
  // A hundred of its first velocities lead from where it started to A's joint 0.
  EXPECT_NEAR(e->position.x + 100 * e->velocity.x, 1500, 0.01f);
  EXPECT_NEAR(e->position.y + 100 * e->velocity.y, 1500, 0.01f);
  EXPECT_NEAR(e->position.z + 100 * e->velocity.z, 1500, 0.01f);
  const uint16_t scale = e->scale;
  for (int f = 2; f < 70; ++f) a102::spark_converge_update(e);
  EXPECT_FALSE(e->flags & kEffectKillAfter);
  EXPECT_EQ(e->colour >> 24, std::min(96u, 69 * step));
  EXPECT_LT(e->scale, scale);
  a102::spark_converge_update(e);
  EXPECT_TRUE(e->flags & kEffectKillAfter);
}

TEST_F(Area102Effects, AWispsGlowFlickersBetween32And64) {
  const auto a = jointed_actor(0, {1500, 1500, 1500, 1});
  a102::wisp_spawn(a.object, {1500, 1600, 1300, 1});
  EffectInstance* w = first(kWisp);
  ASSERT_NE(w, nullptr);
  a102::wisp_update(w);
  EffectInstance* glow = first(0x01ff0002);
  ASSERT_NE(glow, nullptr);
  uint32_t low = 255, high = 0;
  for (int f = 0; f < 300; ++f) {
    a102::wisp_update(glow);
    const uint32_t alpha = glow->colour >> 24;
    low = alpha < low ? alpha : low;
    high = alpha > high ? alpha : high;
  }
  EXPECT_GE(low, 32u);
  EXPECT_LE(high, 64u);
  EXPECT_LT(low, 40u);   // it does fall
  EXPECT_GT(high, 56u);  // and rise
  EXPECT_EQ(glow->colour & 0x00ffffffu, w->colour & 0x00ffffffu);
}

TEST_F(Area102Effects, E102eCallsItsMusicOnFrame3038AloneAndNotOnceSkipped) {
  SoundManager& m = sound_manager();
  struct Case {
    uint16_t frame;
    uint8_t status;
    int32_t music;  // 0: none asked
  } cases[] = {{3037, 1, 0}, {3038, 1, 0x1f8}, {3039, 1, 0}, {3038, 3, 0}};
  for (const Case& c : cases) {
    m.music_id = 0;
    progress().script_status = c.status;
    progress().event_frame = c.frame;
    ControllerState s{1, 4, 0};  // past its steps
    E102E_EFFECT_CONTROL(&s);
    EXPECT_EQ(m.music_id, c.music) << c.frame << " " << int(c.status);
  }
}

// The strike of E102D ends in sparks: twenty from the start point at 5383 and thirty from each of
// three points at 5420, the first the strike point itself and the other two scattered about it.
TEST_F(Area102Effects, TheStrikesSparksFlyByTheirCountsFromTheStrikePoints) {
  constexpr uint32_t kSpark = 0x03ff0003, kBurst = 0x02ff0000;
  effect_data(0x03, 0);  // the sparks' own bank, loaded again with it
  enter(0x102);
  load();
  jointed_actor(3, {1277, 1600, 1881, 1});
  ControllerState s{1, 0, 0};
  run(E102D_EFFECT_CTRL, s, 300, 5419);
  effect_update_all(0);
  effect_update_all(0);
  const uint32_t before = effect_count(kSpark);
  EXPECT_EQ(before, 20u);
  run(E102D_EFFECT_CTRL, s, 5420, 5420);
  std::vector<Vec4> from;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == kBurst && !(e->flags & kEffectKillAfter)) from.push_back(e->position);
  ASSERT_EQ(from.size(), 3u);
  EXPECT_EQ((std::vector<float>{from[0].x, from[0].y, from[0].z}),
            (std::vector<float>{1848, 1607, 1405}));
  for (const Vec4& p : from) {
    EXPECT_LE(std::fabs(p.x - 1848), 40.0f);
    EXPECT_LE(std::fabs(p.y - 1607), 40.0f);
    EXPECT_LE(std::fabs(p.z - 1405), 40.0f);
  }
  effect_update_all(0);
  effect_update_all(0);
  EXPECT_EQ(effect_count(kSpark), before + 90u);
}

// At 4540 the soul hands over three joint emitters on A, descriptions 16 to 18, each drawing
// from the frame list its description names: list 1 of bank 5, then list 17 of bank 2 twice.
TEST_F(Area102Effects, TheHandOversEmittersDrawFromTheirDescriptionsFrameLists) {
  jointed_actor(0, {1500, 1500, 1500, 1});
  constexpr uint8_t kJointEmitterKind = 3;
  ControllerState s{1, 5, 0};  // the step of 4540
  progress().event_frame = 4540;
  E102F_HALVERIK_SOUL(&s);
  std::vector<std::pair<int, int>> lists;  // (bank, first image of the frame list)
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if ((e->id >> 16 & 0xff) == 0xff && (e->id >> 24) == kJointEmitterKind && e->frame)
      lists.push_back({int(e->id & 0xff), int(e->frame->image)});
  EXPECT_EQ(lists, (std::vector<std::pair<int, int>>{{5, 1}, {2, 17}, {2, 17}}));
}

// The run after the last clash: a long streak from the first point of the path toward the second,
// then, step by step, a short one from each point toward the next.
TEST_F(Area102Effects, TheRunLaysItsStreaksFromPointToPointOfThePath) {
  jointed_actor(0, {1460, 1500, 1400, 1});
  jointed_actor(1, {1470, 1500, 1300, 1});
  const Vec4 path[6] = {{1461.16f, 1639.26f, 1355.56f, 1}, {1489.93f, 1638.60f, 1639.31f, 1},
                        {1492.54f, 1638.60f, 1654.99f, 1}, {1493.95f, 1638.60f, 1661.36f, 1},
                        {1500.52f, 1638.60f, 1674.58f, 1}, {1510.23f, 1674.56f, 1706.15f, 1}};
  struct Case {
    uint16_t frame;  // the first frame the streak is there
    uint32_t from;   // its point of the path; it flies toward the next
    float speed;
  } cases[] = {{2695, 0, 9.5f}, {2730, 1, 3}, {2737, 2, 3}, {2751, 3, 3}, {2756, 4, 3}};
  ControllerState s{1, 0, 0};
  uint16_t done = 2499;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    run(E102B_HALVERIK_VORNADAN, s, uint16_t(done + 1), uint16_t(c.frame - 1));
    std::vector<const EffectInstance*> before;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      before.push_back(e);
    run(E102B_HALVERIK_VORNADAN, s, c.frame, c.frame);
    done = c.frame;
    const Vec4 to = path[c.from + 1], at = path[c.from];
    const float dx = to.x - at.x, dy = to.y - at.y, dz = to.z - at.z;
    const float k = c.speed / std::sqrt(dx * dx + dy * dy + dz * dz);
    uint32_t made = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
      if (e->id != kStreak || std::find(before.begin(), before.end(), e) != before.end()) continue;
      ++made;
      EXPECT_FLOAT_EQ(e->position.x, at.x);
      EXPECT_FLOAT_EQ(e->position.y, at.y);
      EXPECT_FLOAT_EQ(e->position.z, at.z);
      EXPECT_NEAR(e->velocity.x, dx * k, 1e-4f);
      EXPECT_NEAR(e->velocity.y, dy * k, 1e-4f);
      EXPECT_NEAR(e->velocity.z, dz * k, 1e-4f);
    }
    EXPECT_EQ(made, 2u);  // the streak's two emitters
  }
}

}  // namespace
