// Area 0x301's own effects, made through the effect manager after the room's load and stepped
// as the manager steps them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "area_harness.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "fx_fake.h"
#include "game/area/ascr_301_fx.h"
#include "game/area/ascr_301_fx_parts.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/object/game_object.h"

namespace {

using areatest::AreaHarness;
using ascr301::Particle;
using namespace a301test;

class Area301Fx : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    enter(0x301);
    for (uint8_t bank : {0, 2, 3, 5}) effect_data(bank, 0);
    load();
    ascr_301_fade_set(0);
  }
  void TearDown() override {
    ascr_301_fade_set(0);
    owners_free();
    AreaHarness::TearDown();
    effect_tables_reset();  // the effects' data sits in banks that live for the whole game
  }
  static EffectInstance* make(uint32_t id, GameObject* owner, EffectRoutine update) {
    EffectInstance* e = effect_create(id, 2);
    EXPECT_NE(e, nullptr);
    if (!e) return nullptr;
    e->update = effect_routine_id(update);
    e->owner = owner;
    return e;
  }
  static void put16(EffectInstance* e, uint32_t at, uint16_t v) {
    std::memcpy(e->parameters + at, &v, 2);
  }
  static uint16_t get16(const EffectInstance* e, uint32_t at) {
    uint16_t v;
    std::memcpy(&v, e->parameters + at, 2);
    return v;
  }
  static uint32_t alpha(const EffectInstance* e) { return e->colour >> 24; }
};

TEST_F(Area301Fx, TheFadeScalesAValueDownToOneAndToZeroOnlyAtZero) {
  struct Case {
    uint8_t fade;
    uint32_t scaled;
  };
  for (const Case c : {Case{128, 31}, Case{64, 15}, Case{1, 1}, Case{0, 0}, Case{127, 30}})
    EXPECT_EQ(ascr_301_fade_scale(31, c.fade), c.scaled) << int(c.fade);
}

// Set up with 1 the flash rises in 12 frames and falls in 240, with 0 the reverse; either holds
// its peak for 8 frames after reaching it.
TEST_F(Area301Fx, TheFlashRisesOnItsCurveHoldsAndFallsOverItsLengths) {
  struct Case {
    int32_t long_fall;
    uint32_t rise, fall;
  };
  for (const Case c : {Case{1, 12, 240}, Case{0, 124, 32}}) {
    SCOPED_TRACE(c.long_fall);
    EffectInstance* e = make(kAscr301FlashId, nullptr, ascr_301_fx_update_b);
    ASSERT_NE(e, nullptr);
    ascr_301_flash_setup(e, c.long_fall);
    EXPECT_EQ(e->blend, 4);
    EXPECT_EQ(e->colour, 0x7f7f7fu);
    ASSERT_TRUE(step(e));  // the first call only starts it
    EXPECT_EQ(e->flags & 0x1001, 0x0001);
    EXPECT_EQ(effect_routine(e->draw), ascr_301_flash_draw);
    uint32_t rise = 0;
    while (alpha(e) < 111 && rise < 1000) {
      ASSERT_TRUE(step(e));
      ++rise;
      if (c.long_fall == 1 && get16(e, 4) == 6) {
        EXPECT_EQ(alpha(e), 32u);
      }
    }
    EXPECT_EQ(rise, c.rise);
    for (int h = 0; h < 8; ++h) {
      ASSERT_TRUE(step(e));
      EXPECT_EQ(alpha(e), 111u) << h;
    }
    uint32_t fall = 0;
    while (step(e) && fall < 1000) {
      EXPECT_LT(alpha(e), 111u);
      ++fall;
    }
    EXPECT_EQ(fall + 1, c.fall);  // the last step reaches 0 and ends it
    EXPECT_EQ(alpha(e), 0u);
  }
}

TEST_F(Area301Fx, TheFlashDrawsItsScreenRectangleRepeatCountTimesIntoBucket1022) {
  EffectInstance* e = make(kAscr301FlashId, nullptr, ascr_301_fx_update_b);
  ASSERT_NE(e, nullptr);
  ascr_301_flash_setup(e, 1);
  step(e, 7);
  for (int frame = 0; frame < 3; ++frame) {
    prims_clear();
    step(e);
    ascr_301_flash_draw(e);
    EXPECT_EQ(bucket_records(1022), 2u);
    EXPECT_EQ(bucket_records(1021) + bucket_records(1023), 0u);
  }
}

// An owner without body points must not divide by zero: it emits nothing while its lifetime
// runs, then ends; with points its particles start about them.
TEST_F(Area301Fx, BodySmokeRunsItsLifetimeWithOrWithoutBodyPoints) {
  const Vec4 at{100, 50, 200, 1};
  for (uint32_t points : {0u, 4u}) {
    SCOPED_TRACE(points);
    std::vector<uint8_t> numbers;
    for (uint32_t i = 0; i < points; ++i) numbers.push_back(uint8_t(i));
    GameObject* owner = body_owner(numbers, points, at, 10);
    ASSERT_NE(owner, nullptr);
    EffectInstance* e = make(kAscr301BodySmokeId, owner, ascr_301_fx_update_b);
    ASSERT_NE(e, nullptr);
    put16(e, 2, 256);
    put16(e, 4, 20);
    e->scale = 56;
    ASSERT_TRUE(step(e));
    const std::vector<Particle> first = particles(e);
    EXPECT_EQ(first.size(), points ? 2u : 0u);
    for (const Particle& p : first) {
      // +-4 about the point and one frame of its drift; its growth already added once.
      EXPECT_NEAR(p.sprite.position.x, at.x, 4.1f);
      EXPECT_NEAR(p.sprite.position.y, at.y + 20.0f, 4.2f);  // twice the height 10
      EXPECT_GE(p.sprite.scale, 56 + 8);
      EXPECT_LE(p.sprite.scale, 56 + 23 + 16);
    }
    step(e, 19);
    EXPECT_TRUE(e->flags & ascr301::kEnding);
    EXPECT_EQ(particles(e).size(), points ? 40u : 0u);
    uint32_t frames = 0;
    while (step(e) && frames < 2000) ++frames;
    EXPECT_LT(frames, 2000u);
    EXPECT_TRUE(e->flags & kEffectKillAfter);
  }
}

TEST_F(Area301Fx, BodyGlowSpendsItsFirstThirtyFramesWithoutEmitting) {
  GameObject* owner = body_owner({0, 1, 2, 3}, 4, Vec4{0, 0, 0, 1});
  ASSERT_NE(owner, nullptr);
  EffectInstance* e = make(kAscr301BodyGlowId, owner, ascr_301_fx_update_b);
  ASSERT_NE(e, nullptr);
  put16(e, 2, 256);
  put16(e, 4, 106);
  step(e, 30);
  EXPECT_TRUE(particles(e).empty());
  EXPECT_EQ(get16(e, 4), 76);  // the lifetime ran during the wait
  step(e);
  EXPECT_EQ(particles(e).size(), 2u);
}

// Kinds 5 and 6 wait for the fade; then one particle per body point, sized by its number's row.
// A number past the size table makes none, and no more are made than the pool holds.
TEST_F(Area301Fx, BodyPointGlowsFollowTheFadeAndSkipNumbersPastTheSizeTable) {
  struct Case {
    uint32_t id;
    std::vector<uint8_t> numbers;
    uint32_t made;
    uint16_t first_size, second_size;
  };
  std::vector<uint8_t> reversed, repeated;
  for (uint32_t i = 0; i < 36; ++i) {
    reversed.push_back(uint8_t(35 - i));  // 35..32 first, then 31..0
    repeated.push_back(uint8_t(i % 8));
  }
  const Case cases[] = {
      {kAscr301JointGlowId, reversed, 32, 0, 360},  // rows 31 (0, 0) and 30 (360, 180)
      {kAscr301JointShadeId, reversed, 32, 0, 180},
      {kAscr301JointGlowId, repeated, 32, 500, 440},  // rows 0 (500, 250) and 1 (440, 220)
      {kAscr301JointShadeId, {1, 0}, 2, 220, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id >> 24);
    ascr_301_fade_set(0);
    GameObject* owner = body_owner(c.numbers, 36, Vec4{5, 6, 7, 1});
    ASSERT_NE(owner, nullptr);
    EffectInstance* e = make(c.id, owner, ascr_301_fx_update_b);
    ASSERT_NE(e, nullptr);
    step(e, 5);
    EXPECT_EQ(e->buffer, 0u);  // nothing at all while the fade is 0
    EXPECT_FALSE(e->flags & kEffectKillAfter);
    ascr_301_fade_set(64);
    ASSERT_TRUE(step(e));
    const std::vector<Particle> made = particles(e);
    ASSERT_EQ(made.size(), c.made);
    EXPECT_EQ(made[0].sprite.scale, c.first_size);
    EXPECT_EQ(made[1].sprite.scale, c.second_size);
    EXPECT_EQ(alpha(e), 15u);
    ascr_301_fade_set(0);
    EXPECT_FALSE(step(e));  // alpha 0: ending, its particles go and with them the effect
    EXPECT_TRUE(e->flags & ascr301::kEnding);
  }
}

// One step of a particle with every flag: the sequence, the fade-in, the doubled table colour,
// the move with the effect's acceleration and the shifted, slowing growth, in that order.
TEST_F(Area301Fx, TheParticleStepRunsItsFiveStepsUnderTheirFlags) {
  EffectInstance* e = make(kAscr301FallId, nullptr, ascr_301_fx_update_b);
  ASSERT_NE(e, nullptr);
  put16(e, 4, 1);
  step(e);  // a type-4 pool
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  ASSERT_NE(pool, nullptr);
  e->acceleration.y = 0.5f;
  Particle* p = ascr301::take(pool, true);
  ASSERT_NE(p, nullptr);
  ascr301::sequence_start(p, e, 2, 0);
  ASSERT_TRUE(p->sprite.frame);
  uint8_t* s = ascr301::state(p);
  s[1] = 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20;
  s[2] = 64;  // growth
  s[3] = 4;   // shift
  s[4] = 10;  // fade-in step
  s[5] = 3;   // fade-out step
  s[6] = 2;   // hold
  s[7] = 31;  // colour index
  ascr301::peak(p) = 25;
  p->sprite.scale = 100;
  p->sprite.position = Vec4{1, 2, 3, 1};
  p->second = Vec4{1, 1, 1, 0};
  ascr301::running().effect = e;
  ascr301::running().list = reinterpret_cast<const FrameSeqEntry*>(p->sprite.frame.get());
  ascr301::frames_left(p) = 3;
  ASSERT_EQ(ascr_301_particle_step(&p->sprite.head), 1);
  EXPECT_EQ(ascr301::frames_left(p), 2);  // one frame of its sequence
  EXPECT_EQ(ascr301::alpha(p), 10u);
  EXPECT_EQ(p->sprite.colour & 0xffffff, 0xa84484u);  // entry 31 doubled
  EXPECT_EQ(s[7], 0);                                 // the index wrapped
  EXPECT_FLOAT_EQ(p->sprite.position.y, 3.0f);        // moved, then the velocity took 0.5
  EXPECT_FLOAT_EQ(p->second.y, 1.5f);
  EXPECT_EQ(p->sprite.scale, 104);  // 64 >> 4
  EXPECT_EQ(s[2], 63);
  // Fade in to the peak, hold two frames, fall by 3 and go once at or below it.
  std::vector<uint32_t> alphas;
  while (ascr_301_particle_step(&p->sprite.head) && alphas.size() < 100)
    alphas.push_back(ascr301::alpha(p));
  EXPECT_EQ(alphas, (std::vector<uint32_t>{20, 25, 25, 25, 22, 19, 16, 13, 10, 7, 4, 1}));
  ascr301::running() = {};
}

// The fall: t = count / total, the position on (1 - t^2) start + t^2 target; once the steps
// left reach the fade length the mark is set and from the next step alpha follows them.
TEST_F(Area301Fx, TheFallParticleCurvesOntoTheEffectAndFadesOverItsLastSteps) {
  EffectInstance* e = make(kAscr301FallId, nullptr, ascr_301_fx_update_b);
  ASSERT_NE(e, nullptr);
  put16(e, 4, 1);
  e->position = Vec4{0, 0, 0, 1};
  step(e);
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  ASSERT_NE(pool, nullptr);
  Particle* p = ascr301::take(pool, true);
  ASSERT_NE(p, nullptr);
  p->second = Vec4{100, 200, 300, 1};
  ascr301::peak(p) = 40;
  p->sprite.colour = 40u << 24;
  uint8_t* s = ascr301::state(p);
  s[4] = 4;   // fade length
  s[5] = 10;  // total
  ascr301::running().effect = e;
  std::vector<uint32_t> alphas;
  for (int k = 1; k <= 9; ++k) {
    ASSERT_EQ(ascr_301_fall_particle_step(&p->sprite.head), 1) << k;
    const float t = k / 10.0f;
    EXPECT_NEAR(p->sprite.position.y, (1 - t * t) * 200, 1e-3f);
    alphas.push_back(ascr301::alpha(p));
  }
  EXPECT_EQ(alphas, (std::vector<uint32_t>{40, 40, 40, 40, 40, 40, 30, 20, 10}));
  EXPECT_EQ(ascr_301_fall_particle_step(&p->sprite.head), 0);  // the count reached the total
  EXPECT_EQ(p->sprite.colour & 0xffffff, ascr301::kColourTable[8]);
  ascr301::running() = {};
}

// The ring: delays 2i and 64 - 2i, peaks 34 minus the delay; once the effect takes its ending
// flag every factor falls by 0.1 a frame, so a particle still waiting goes on its next step.
TEST_F(Area301Fx, TheRingStaggersItsParticlesAndDropsTheWaitingOnesAtTheEnd) {
  GameObject* owner = body_owner({}, 0, Vec4{0, 0, 0, 1});
  ASSERT_NE(owner, nullptr);
  EffectInstance* e = make(kAscr301RingId, owner, ascr_301_fx_update_a);
  ASSERT_NE(e, nullptr);
  put16(e, 4, 20);
  ASSERT_TRUE(step(e));
  const std::vector<Particle> ring = particles(e);
  ASSERT_EQ(ring.size(), 32u);
  for (uint32_t i = 0; i < 32; ++i) {
    Particle p = ring[i];
    const uint32_t delay = i < 16 ? 2 * i : 64 - 2 * i;
    // The first step has counted each delay down once.
    EXPECT_EQ(ascr301::state(&p)[1], delay ? delay - 1 : 0) << i;
    EXPECT_EQ(ascr301::peak(&p), 34 - delay) << i;
    EXPECT_EQ(p.sprite.rotation, i * 128);
    EXPECT_EQ(ascr301::alpha(&p), delay ? 0u : 1u);  // 34 * 0.05
  }
  step(e, 18);
  EXPECT_FALSE(e->flags & ascr301::kEnding);
  ASSERT_TRUE(step(e));  // frame 20: the lifetime is spent
  EXPECT_TRUE(e->flags & ascr301::kEnding);
  // Left: those whose factor had risen above 0.2 by frame 19, delays up to 14.
  std::vector<Particle> left = particles(e);
  EXPECT_EQ(left.size(), 15u);
  for (Particle& p : left) EXPECT_GE(ascr301::peak(&p), 20);
  uint32_t frames = 0;
  while (step(e) && frames < 100) ++frames;
  EXPECT_TRUE(e->flags & kEffectKillAfter);
}

TEST_F(Area301Fx, AnUpdateWhoseOwnerIsEndingEndsAtOnce) {
  GameObject* owner = body_owner({0}, 1, Vec4{0, 0, 0, 1});
  ASSERT_NE(owner, nullptr);
  struct Case {
    uint32_t id;
    EffectRoutine update;
  };
  for (const Case c : {Case{kAscr301RingId, ascr_301_fx_update_a},
                       Case{kAscr301BodySmokeId, ascr_301_fx_update_b}}) {
    EffectInstance* e = make(c.id, owner, c.update);
    ASSERT_NE(e, nullptr);
    put16(e, 2, 256);
    put16(e, 4, 100);
    ASSERT_TRUE(step(e));
    owner->flags |= 0x10;
    EXPECT_FALSE(step(e)) << std::hex << c.id;
    owner->flags &= uint16_t(~0x10);
  }
}

// A falling particle takes the next colour of the area's 32-colour cycle at every step, from the
// first and round again, each channel doubled when its doubling byte is set.
TEST_F(Area301Fx, TheFallParticleStepsThroughTheAreasColourCycle) {
  const uint32_t kCycle[32] = {
      0x562145, 0x552146, 0x542149, 0x52224B, 0x50234D, 0x4E254E, 0x4C2650, 0x492851,
      0x472953, 0x442B54, 0x422E55, 0x3F3054, 0x3C3252, 0x3A3550, 0x38374D, 0x37394A,
      0x363B47, 0x353B43, 0x353C3E, 0x353C3A, 0x363B37, 0x383A34, 0x3B3932, 0x3D3632,
      0x403433, 0x433135, 0x462F36, 0x492C38, 0x4C293B, 0x4F273D, 0x51243F, 0x542242,
  };
  EffectInstance* e = make(kAscr301FallId, nullptr, ascr_301_fx_update_b);
  ASSERT_NE(e, nullptr);
  put16(e, 4, 2);
  e->position = Vec4{0, 0, 0, 1};
  step(e);
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  ASSERT_NE(pool, nullptr);
  ascr301::running().effect = e;
  for (uint8_t twice : {0, 1}) {
    SCOPED_TRACE(int(twice));
    Particle* p = ascr301::take(pool, true);
    ASSERT_NE(p, nullptr);
    uint8_t* s = ascr301::state(p);
    std::memset(s, 0, 6);
    s[1] = twice;
    s[5] = 40;  // total steps
    for (uint32_t k = 0; k < 34; ++k) {
      ASSERT_EQ(ascr_301_fall_particle_step(&p->sprite.head), 1) << k;
      const uint32_t want = twice ? 2 * kCycle[k % 32] : kCycle[k % 32];  // no channel passes 127
      EXPECT_EQ(p->sprite.colour & 0xffffff, want) << k;
    }
  }
  ascr301::running() = {};
}

}  // namespace
