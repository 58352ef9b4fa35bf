// Sprays: the pool by type and size, bursts of particles with their fades, the end after
// emit_frames once no particle lives, and the pool fields a chunk may get wrong.
#include "fx03_fixture.h"

namespace fx03test {
namespace {

class Spray : public Fx03Fixture {
 protected:
  Desc spray(uint8_t type, uint8_t shift) {
    Desc d = desc(4);
    d.u8(56, type).u8(57, shift).u16(60, 0x0fff);  // a long phase, a burst every frame
    return d;
  }
  static ParticlePool* pool(EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }
};

TEST_F(Spray, ThePoolTakesTheTypeAndSizeOfTheDescription) {
  struct Case {
    uint8_t type, shift;
    uint8_t draw_kind;
    uint16_t count;
  };
  const Case cases[] = {{0, 0, 8, 32},
                        {1, 2, 9, 128},
                        {2, 1, 10, 64},
                        {3, 4, 17, 512},
                        {7, 0, 17, 32}};  // a type above 3 is a nine-point streak pool
  for (const Case& c : cases) {
    EffectInstance* e = fx03_spawn_from_desc(spray(c.type, c.shift), 0);
    ASSERT_NE(e, nullptr);
    update();
    ASSERT_TRUE(alive(e)) << int(c.type);
    EXPECT_EQ(e->draw_kind, c.draw_kind) << int(c.type);
    EXPECT_EQ(pool(e)->count, c.count) << int(c.type);
    EXPECT_TRUE(e->flags & kEffectVisible);
    effect_kill_mask(0xffffffff);
    update();
  }
}

TEST_F(Spray, APoolTooLargeForItsSizeEndsTheSprayInItsFirstStep) {
  for (uint8_t shift : {10, 11, 27, 255}) {
    EffectInstance* e = fx03_spawn_from_desc(spray(0, shift), 0);
    ASSERT_NE(e, nullptr);
    update();
    EXPECT_FALSE(alive(e)) << int(shift);
  }
}

TEST_F(Spray, ParticlesAreBornAtThePositionWithTheFadeOfTheDescription) {
  Desc d = spray(1, 0);
  d.u8(11, 100).u16(58, 3).u16(66, 10).u16(68, 2).u16(70, 5).f32(88, 4).pos(7, 8, 9);
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  update(2);  // the start, then the first burst
  ParticlePool* p = pool(e);
  int n = 0;
  for (uint16_t i = p->active_head; i != kParticleNone; ++n) {
    auto* s = reinterpret_cast<StreakParticle*>(particle_entry(p, i));
    EXPECT_EQ(s->head.life_max, 100);
    EXPECT_EQ(s->head.fade_in_step, 10);
    EXPECT_EQ(s->head.life_step, 20);
    EXPECT_EQ(s->head.hold, 2);
    EXPECT_FLOAT_EQ(s->velocity.z, 4.0f);   // angles 0: along +z
    EXPECT_FLOAT_EQ(s->point[0].z, 13.0f);  // moved once by its velocity
    EXPECT_FLOAT_EQ(s->point[1].x, 7.0f);
    i = s->head.next;
  }
  EXPECT_EQ(n, 3);
}

// A nine-point pool keeps its history past the record's two points: every one starts at the
// birth position.
TEST_F(Spray, ParticlesOfANinePointPoolStartEveryHistoryPointAtTheirBirth) {
  Desc d = spray(3, 0);
  d.u8(11, 100).u16(58, 3).u16(66, 10).u16(68, 2).u16(70, 5).f32(88, 4).pos(7, 8, 9);
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  update(2);  // the start, then the first burst, moved once
  ParticlePool* p = pool(e);
  ASSERT_EQ(p->points, 9);
  ASSERT_NE(p->active_head, kParticleNone);
  auto* s = reinterpret_cast<StreakParticle*>(particle_entry(p, p->active_head));
  const Vec4* points = s->point;
  EXPECT_FLOAT_EQ(points[0].z, 13.0f);
  for (uint32_t k = 1; k < 9; ++k) {
    EXPECT_FLOAT_EQ(points[k].x, 7.0f) << k;
    EXPECT_FLOAT_EQ(points[k].z, 9.0f) << k;
  }
}

TEST_F(Spray, AfterEmitFramesTheSprayDiesInTheFirstStepThatFindsNoLiveParticle) {
  Desc d = spray(0, 0);
  d.u16(36, 4).u16(70, 1);  // four emitting frames; particles fade out in one step
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  update(5);  // the start, then four emitting frames
  ASSERT_TRUE(alive(e));
  EXPECT_GT(pool(e)->active_head, 0u);
  int passes = 0;
  while (alive(e) && passes < 10) {
    update();
    ++passes;
  }
  EXPECT_LE(passes, 3);
  EXPECT_FALSE(alive(e));
}

TEST_F(Spray, AFullPoolSkipsTheParticlesThatDoNotFit) {
  Desc d = spray(0, 0);
  d.u16(58, 50).u16(68, 100);  // 50 a burst into 32 places, long-lived
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  update(3);
  ASSERT_TRUE(alive(e));
  int n = 0;
  for (uint16_t i = pool(e)->active_head; i != kParticleNone; ++n)
    i = particle_entry(pool(e), i)->next;
  EXPECT_EQ(n, 32);
}

TEST(Fx03Fade, ParticleFadeFieldsForTheLifeStep) {
  struct Case {
    uint8_t alpha;
    uint16_t fade_in, hold, fade_out;
    uint8_t life, state, in_step, out_step;
  };
  const Case cases[] = {
      {100, 10, 3, 5, 0, kParticleFadeIn, 10, 20},
      {100, 200, 3, 200, 0, kParticleFadeIn, 1, 1},
      {100, 0, 3, 0, 100, kParticleHold, 0, 100},
      {100, 0, 0, 3, 100, kParticleFadeOut, 0, 33},
  };
  for (const Case& c : cases) {
    ParticleEntry p{};
    fx03_particle_fade_setup(&p, c.alpha, c.fade_in, c.hold, c.fade_out);
    EXPECT_EQ(p.life, c.life);
    EXPECT_EQ(p.life_state, c.state);
    EXPECT_EQ(p.fade_in_step, c.in_step);
    EXPECT_EQ(p.life_step, c.out_step);
    EXPECT_EQ(p.hold, c.hold);
  }
}

}  // namespace
}  // namespace fx03test
