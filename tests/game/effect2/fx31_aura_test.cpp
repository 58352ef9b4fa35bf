// Family 31's aura on an event actor, started as the area scripts start it: the emitter and its
// bouncing sparks, the flames and the glow, and how all three follow the actor's aura marks.
#include <cstring>

#include "fx31_fixture.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/object/game_object.h"

namespace fx31test {
namespace {

constexpr uint32_t kEnded = 1u << 28, kShown = 1u << 30;

struct Spark {
  Vec4 position;
  float velocity[3];
  uint8_t state;
};

class Fx31Aura : public Fx31 {
 protected:
  // The current character's aura data (bank 7): frame lists of 16 long records, so that a
  // spark's images outlast its bounces.
  void SetUp() override {
    Fx31::SetUp();
    const std::vector<fixture::EffectFrame> list(16, fixture::EffectFrame{0, 250});
    std::vector<fixture::EffectFrame> ended = list;
    ended.push_back({0, 0});
    place.reg(7, 0, fixture::effect_blob(std::vector(14, ended)));
  }
  // The emitter of an aura started on the actor with that configuration and plane height.
  EffectInstance* aura(GameObject* actor, uint8_t config, float height, uint8_t image = 0) {
    fx31_spawn_scene(nullptr, actor, 0x80u | config, image, height);
    const auto emitters = of(31, 16);
    EXPECT_FALSE(emitters.empty());
    return emitters.empty() ? nullptr : emitters.back();
  }
  static std::vector<Spark> sparks(const EffectInstance* e) {
    std::vector<Spark> out;
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    if (pool == nullptr) return out;
    for (uint16_t i = pool->active_head; i != kParticleNone;) {
      ParticleEntry* p = particle_entry(pool, i);
      const auto* bytes = reinterpret_cast<const uint8_t*>(p);
      Spark s{};
      std::memcpy(&s.position, bytes + 32, 16);
      std::memcpy(s.velocity, bytes + 48, 12);
      s.state = bytes[6];
      out.push_back(s);
      i = p->next;
    }
    return out;
  }
  static void set_joint(GameObject* o, const Vec4& at) {
    emu::to_ptr<Mat4>(o->model->world)[0].row[3] = at;
  }
};

TEST_F(Fx31Aura, ConfigurationTwoHasNoFlamesOneGlowAndSparksStillAtTheJointOrigin) {
  GameObject* actor = character(2, {{5, 40, 500}});
  EffectInstance* e = aura(actor, 2, -1000.0f);
  update();
  EXPECT_TRUE(of(31, 17).empty());
  const auto glows = of(31, 18);
  ASSERT_EQ(glows.size(), 1u);
  EXPECT_EQ(glows[0]->position.x, 5.0f);
  EXPECT_EQ(glows[0]->position.y, 40.0f);
  EXPECT_EQ(glows[0]->position.z, 500.0f);
  EXPECT_EQ(glows[0]->colour, 0x507f7f7fu);
  EXPECT_GE(glows[0]->scale, 64);
  EXPECT_LE(glows[0]->scale, 79);
  update(3);
  // An interval of 0: a spark every frame, none of them moving.
  const auto s = sparks(e);
  ASSERT_EQ(s.size(), 4u);
  for (const Spark& p : s) {
    EXPECT_EQ(p.position.x, 5.0f);
    EXPECT_EQ(p.position.y, 40.0f);
    EXPECT_EQ(p.position.z, 500.0f);
    EXPECT_EQ(p.velocity[0], 0.0f);
    EXPECT_EQ(p.velocity[1], 0.0f);
    EXPECT_EQ(p.velocity[2], 0.0f);
  }
}

TEST_F(Fx31Aura, TheConfigurationsMakeThreeOrFiveFlamesStandingOnJointZero) {
  struct Case {
    uint8_t config;
    size_t flames;
    Vec4 base;  // flame 0's point
  };
  for (const Case& c : {Case{0, 3, {0, 2.2f, 26.8f, 1}}, Case{1, 5, {0, 1, 43, 1}}}) {
    GameObject* actor = character(2, {{100, 0, 500}});
    EffectInstance* e = aura(actor, c.config, -1000.0f);
    update();
    const auto flames = of(31, 17);
    ASSERT_EQ(flames.size(), c.flames) << int(c.config);
    const EffectInstance* f = flames[0];
    EXPECT_EQ(f->parameters[1], 0);
    EXPECT_EQ(f->colour, 0x707f7f7fu);
    EXPECT_EQ(f->draw_kind, 16);
    const Vec4* p = emu::to_ptr<TrailBuffer>(f->buffer)->points.get();
    EXPECT_FLOAT_EQ(p[0].x, 100.0f + c.base.x);
    EXPECT_FLOAT_EQ(p[0].y, c.base.y);
    EXPECT_FLOAT_EQ(p[0].z, 500.0f + c.base.z);
    // Straight out along z by 40 + 8 r.
    const float length = p[4].z - p[0].z;
    EXPECT_GE(length, 40.0f);
    EXPECT_LE(length, 48.0f);
    EXPECT_FLOAT_EQ(p[2].z - p[0].z, length / 2);
    EXPECT_EQ(of(31, 18).size(), 1u);
    effect_kill_mask(~0u);
    update();
    (void)e;
  }
}

TEST_F(Fx31Aura, TheImageParameterPicksEachSparksFrameRecord) {
  struct Case {
    uint8_t image;
    bool animated;
    uint32_t list, first, last;  // the records it may take
  };
  const Case cases[] = {{3, false, 2, 6, 7}, {9, false, 3, 2, 3}, {0xf0, true, 2, 0, 15}};
  for (const Case& c : cases) {
    GameObject* actor = character(2, {{0, 0, 500}});
    // Ten frames: none has fallen to the plane yet, which would start its images running.
    EffectInstance* e = aura(actor, 0, -1000.0f, c.image);
    update(10);
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    int seen = 0;
    for (uint16_t i = pool->active_head; i != kParticleNone; ++seen) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(particle_entry(pool, i));
      EXPECT_EQ(bytes[7], c.animated ? 1 : 0) << int(c.image);
      uint32_t frame = 0;
      std::memcpy(&frame, bytes + 20, 4);
      bool listed = false;
      for (uint32_t list : {c.list, c.animated ? 3u : c.list})
        for (uint32_t r = c.first; r <= c.last; ++r)
          listed |= frame == emu::to_addr(effect_frame_list_find(e, list, r));
      EXPECT_TRUE(listed) << int(c.image);
      i = particle_entry(pool, i)->next;
    }
    EXPECT_EQ(seen, 10) << int(c.image);
    effect_kill_mask(~0u);
    update();
  }
}

TEST_F(Fx31Aura, ASparkLaunchedBelowThePlaneIsPutOnItInItsFirstMovingFrame) {
  GameObject* actor = character(2, {{0, 0, 500}});
  EffectInstance* e = aura(actor, 0, 100.0f);
  update();
  ASSERT_EQ(sparks(e).size(), 1u);
  EXPECT_EQ(sparks(e)[0].position.y, -6.0f);
  update();
  const Spark first = sparks(e)[0];
  EXPECT_EQ(first.position.y, 100.0f);
  // Re-aimed off the plane: never downward.
  EXPECT_GE(first.velocity[1], 0.0f);
  EXPECT_GT(first.velocity[0] * first.velocity[0] + first.velocity[2] * first.velocity[2], 0.0f);
}

TEST_F(Fx31Aura, SparksBounceWaitFadeAndAreFreed) {
  GameObject* actor = character(2, {{0, 0, 500}});
  EffectInstance* e = aura(actor, 1, 0.0f);
  // Only one spark: the aura stops being active right after it.
  update();
  actor->effect_marks &= ~(1u << 29);
  int frames = 1;
  while (!sparks(e).empty() && frames < 400) {
    update();
    ++frames;
  }
  // 2-5 bounces, a wait of 24-27, then 127 down by 16 a frame.
  EXPECT_GE(frames, 2 + 24 + 7);
  EXPECT_LT(frames, 300);
  EXPECT_TRUE(alive(e));
}

TEST_F(Fx31Aura, FlamesAndGlowHideWithoutTheShownMarkAndEndWithTheEndedMark) {
  GameObject* actor = character(2, {{0, 0, 500}});
  EffectInstance* e = aura(actor, 0, 0.0f);
  update();
  auto parts = of(31, 17);
  parts.push_back(of(31, 18)[0]);
  ASSERT_EQ(parts.size(), 4u);
  actor->effect_marks &= ~kShown;
  update();
  for (const EffectInstance* p : parts) {
    EXPECT_TRUE(alive(p));
    EXPECT_FALSE(p->flags & kEffectVisible) << int(p->id >> 24);
  }
  actor->effect_marks |= kShown;
  update();
  for (const EffectInstance* p : parts) EXPECT_TRUE(p->flags & kEffectVisible);
  actor->effect_marks |= kEnded;
  update();
  for (const EffectInstance* p : parts) EXPECT_FALSE(alive(p));
  // The emitter lets go of the actor and ends once its last spark is freed.
  EXPECT_TRUE(alive(e));
  EXPECT_EQ(e->owner.get(), nullptr);
  EXPECT_LT(updates_until_gone(e, 400), 300);
}

TEST_F(Fx31Aura, FlamesAndGlowKeepTheirPlaceUntilShownAgain) {
  GameObject* actor = character(2, {{0, 0, 500}});
  aura(actor, 0, 0.0f);
  update();
  EffectInstance* flame = of(31, 17)[0];
  EffectInstance* glow = of(31, 18)[0];
  const Vec4* p = emu::to_ptr<TrailBuffer>(flame->buffer)->points.get();
  set_joint(actor, Vec4{300, 0, 500, 1});
  update(3);
  EXPECT_FLOAT_EQ(p[4].x, 0.0f);
  EXPECT_FLOAT_EQ(glow->position.x, 0.0f);
  actor->effect_marks &= ~kShown;
  update();
  actor->effect_marks |= kShown;
  update();
  EXPECT_FLOAT_EQ(p[4].x, 300.0f);
  EXPECT_FLOAT_EQ(glow->position.x, 300.0f);
}

TEST_F(Fx31Aura, AnEmitterWithoutAnActorEndsInItsFirstFrame) {
  EffectInstance* e = aura(nullptr, 0, 0.0f);
  update();
  EXPECT_FALSE(alive(e));
  EXPECT_TRUE(of(31, 17).empty());
  EXPECT_TRUE(of(31, 18).empty());
}

TEST_F(Fx31Aura, TheAuraDrawsOnlyOnTheEffectsOwnWord) {
  const uint32_t first = g_System.fast_random[0];
  GameObject* actor = character(2, {{0, 0, 500}});
  for (uint8_t image : {3, 9, 0x80}) aura(actor, 1, 0.0f, image);
  update(40);
  actor->effect_marks |= kEnded;
  update(100);
  EXPECT_TRUE(of(31, 16).empty());
  EXPECT_EQ(g_System.fast_random[0], first);
}

}  // namespace
}  // namespace fx31test
