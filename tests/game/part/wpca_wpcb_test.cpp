// em09's and em0c's body volumes and em09's light bolt as the program's kind table steps them:
// the volumes on their owner's joints and windows, the bolt's life, its burst on a hit or the
// background and the sparks of the burst, and the bolt's bound glow and trail.
#include <gtest/gtest.h>

#include <cmath>

#include "enemy_parts_world.h"
#include "game/effect/effect_core.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/thrown_part_work.h"
#include "game/part/wpcb.h"
#include "test_model.h"

namespace {

// Flies em09's light bolt and hangs the body volumes of em09 and em0c on bare owners, checking
// their strikes, their ends and the effects they leave. bolt() fills the thrown-part work as a
// thrower would and runs the init; from there parts and effects are stepped separately,
// part_dispatch() for the bolt and effects_step() for its glow, trail, burst and sparks. A test
// can therefore hold one still while the other runs. The body volumes have no flight: they follow
// a joint and open by their owner's motion events.
constexpr uint8_t kBolt = 0xcb;
// The keys by which the tests look up live effects; the top byte tells the four apart.
constexpr uint32_t kGlow = 0x00ff0002, kTrail = 0x01ff0002, kBurst = 0x02ff0000,
                   kSpark = 0x03ff0002;

class LightBolt : public parttest::EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    ASSERT_NE(asset_new(4, kBolt, 0, 0), nullptr);
    thrower = make(2, 0x09);
    ASSERT_NE(thrower, nullptr);
  }
  void TearDown() override {
    collision_world_reset();
    EnemyParts::TearDown();
  }
  // A bolt at `at` flying with `v`, as its thrower hands it over, through its first frame.
  PartObject* bolt(const Vec4& at, const Vec4& v) {
    PartObject* p = part_spawn(thrower, kBolt, 0, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    ThrownPartWork* w = thrown_part_work(p);
    EXPECT_NE(w, nullptr);
    if (w == nullptr) return nullptr;
    Vu0IdentityMatrix(w->matrix);
    // The velocity lives in the work block, not in the part, and has to be there along with the
    // matrix and position before the first dispatch.
    w->velocity = v;
    p->position = at;
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    return p;
  }
  GameObject* thrower = nullptr;
};

TEST_F(LightBolt, ABoltThatMeetsNothingEndsAfterSixtyFramesStrikingAsItFlies) {
  PartObject* p = bolt(Vec4{0, 100, 100, 1}, Vec4{0, 0, 5, 0});
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  EXPECT_EQ(p->attack.damage, 80);
  EXPECT_EQ(active_volumes(p), 1u);
  EXPECT_FLOAT_EQ(thrown_part_work(p)->matrix.row[3].z, 105.0f) << "its volume's frame follows";
  // One frame was stepped above, so 59 more make the 60. No background is staged and no hit is
  // set, which leaves the life as the only end.
  EXPECT_EQ(run_out(p, 100) + 1, 60);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_TRUE(effects(kBurst).empty()) << "a bolt that runs out does not burst";
}

TEST_F(LightBolt, AHitOrTheBackgroundEndsTheBoltInABurstOfSixtySparks) {
  stage();
  struct Case {
    const char* what;
    Vec4 v;
    bool hit;
    bool aimed;
  } cases[] = {{"a hit", Vec4{0, 0, 5, 0}, true, false},
               {"the wall", Vec4{20, 0, 0, 0}, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sparks of the previous case would spoil the count of 60, so each case starts with no
    // effects.
    effects_clear();
    PartObject* p = bolt(Vec4{500, 100, 100, 1}, c.v);
    ASSERT_NE(p, nullptr);
    if (c.hit) p->hits_dealt = 1;
    run_out(p, 100);
    EXPECT_EQ(p->routine, kRoutineEnd);
    const auto bursts = effects(kBurst);
    ASSERT_EQ(bursts.size(), 1u);
    // The burst is given a direction when the wall stopped the bolt, and none when a hit did.
    EXPECT_EQ(bursts[0]->parameters[2] != 0, c.aimed);
    if (!c.hit) EXPECT_NEAR(bursts[0]->position.x, parttest::kWallX, 0.01f);
    // One step is enough for the burst to throw its sparks and end itself.
    effects_step();
    EXPECT_TRUE(effects(kBurst).empty());
    EXPECT_EQ(effects(kSpark).size(), 60u);
    obj_destroy(p);
  }
}

TEST_F(LightBolt, AnAimedBurstSpraysItsSparksAroundTheDirection) {
  const Vec4 up{0, 1, 0, 0};
  EffectInstance* e = wpcb_effect_spawn(Vec4{0, 50, 0, 1}, &up, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->parameters[0], 1) << "the mode byte";
  effects_step();
  const auto sparks = effects(kSpark);
  ASSERT_EQ(sparks.size(), 60u);
  for (const EffectInstance* s : sparks) {
    const float speed = std::sqrt(s->velocity.x * s->velocity.x + s->velocity.y * s->velocity.y +
                                  s->velocity.z * s->velocity.z);
    EXPECT_LE(speed, 1.0f);
    EXPECT_GE(s->velocity.y, -1e-4f) << "within a quarter turn of the direction";
    // The vertical pull is 0.04 of the spark's speed against its motion plus a constant 0.25
    // downward: a spark rising at 0.5 gets -0.02 - 0.25 = -0.27.
    EXPECT_NEAR(s->acceleration.y, -0.04f * s->velocity.y - 0.25f, 1e-5f);
  }
}

TEST_F(LightBolt, TheGlowEndsWithTheBoltAndTheTrailRunsTenFramesMore) {
  PartObject* p = bolt(Vec4{0, 100, 100, 1}, Vec4{0, 0, 5, 0});
  ASSERT_NE(p, nullptr);
  effects_step(3);
  ASSERT_EQ(effects(kGlow).size(), 1u);
  ASSERT_EQ(effects(kTrail).size(), 1u);
  // Only the effects were stepped, so the bolt is still where its init left it and the glow must
  // be there too.
  EXPECT_FLOAT_EQ(effects(kGlow)[0]->position.z, 100.0f);
  p->hits_dealt = 1;
  for (int f = 0; f < 5 && !(p->flags & kObjHidden); ++f) part_dispatch(p);  // through its end
  ASSERT_TRUE(p->flags & kObjHidden);
  effects_step();
  EXPECT_TRUE(effects(kGlow).empty());
  // The step that removed the glow was the trail's first frame after the bolt's end, so the count
  // starts at 1 and the trail is gone after the tenth.
  int frames = 1;
  while (!effects(kTrail).empty() && frames < 30) {
    effects_step();
    ++frames;
  }
  EXPECT_EQ(frames, 10);
}

class BodyVolumes : public parttest::EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
  }
};

TEST_F(BodyVolumes, EachHangsOnItsJointAndStrikesInItsOwnersWindowUntilItsOwnerEnds) {
  struct Case {
    uint8_t owner_kind, part_kind;
    uint32_t joint;
    float lift;  // the volume's point above the joint
    int32_t damage;
  } cases[] = {{0x09, 0xca, 0, 0, 80}, {0x0c, 0xe8, 12, 20, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.part_kind));
    GameObject* owner = make(2, c.owner_kind);
    ASSERT_NE(owner, nullptr);
    // The test does not step the owner, so its routine is set by hand, here to running and below
    // to its end.
    owner->routine = kRoutineMain;
    owner->model = test::test_model(1, 13);
    PartObject* p = part_create(owner, c.part_kind, 0, 1, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    MotionController* m = motion_of(owner);
    // The window is read from prev_event: the volume stays off through the init and one more
    // frame, then opens when bit 31 is set.
    m->prev_event = 0;
    part_dispatch(p);
    part_dispatch(p);
    EXPECT_EQ(active_volumes(p), 0u);
    m->prev_event = 0x80000000;
    part_dispatch(p);
    EXPECT_EQ(active_volumes(p), 1u);
    EXPECT_EQ(p->attack.damage, c.damage);
    const HitVolume* v = p->hit_volumes[0].get();
    EXPECT_FLOAT_EQ(v->start_radius, 40.0f);
    // The test model sets each joint 10 further in x and 20 in y than the last. Joint 12 is thus
    // at (120, 240), and the lift of 20 puts the volume at y 260.
    EXPECT_FLOAT_EQ(v->world_start.x, 10.0f * c.joint);
    EXPECT_FLOAT_EQ(v->world_start.y, 20.0f * c.joint + c.lift);
    owner->routine = kRoutineEnd;
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineEnd);
    obj_destroy(p);
    obj_destroy(owner);
  }
}

}  // namespace
