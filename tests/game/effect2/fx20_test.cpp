// Family 20: the eruption and what it throws up, the shock wave's copies, the blade haze and the
// frame-buffer coordinates of a projected vertex.
#include "game/effect2/fx20.h"
#include "fx2_fixture.h"
#include "game/effect/particle_pool.h"

namespace fx2test {
namespace {

constexpr uint32_t kEruptionId = 0x00140007, kMarkId = 0x01140007, kWaveId = 0x02140007;
constexpr uint32_t kCopyId = 0x02140000, kHazeId = 0x03140002;

class Fx20 : public EffectFamily2 {
 protected:
  static EffectInstance* eruption(uint8_t no_wave, int16_t countdown) {
    EffectInstance* e = effect_create(kEruptionId, 0x210200);
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    e->parameters[3] = no_wave;
    std::memcpy(e->parameters + 16, &countdown, 2);
    e->position = Vec4{1000, 0, 1000, 1};
    e->velocity = Vec4{0, 1, 0, 0};
    return e;
  }
  static uint32_t particles(const EffectInstance* e) {
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    uint32_t n = 0;
    for (uint16_t i = pool->active_head; i != kParticleNone && n <= pool->count; ++n)
      i = particle_entry(pool, i)->next;
    return n;
  }
};

TEST_F(Fx20, TheScreenClampKeepsTheCoordinatesOnThePicture) {
  struct Case {
    int32_t x, y;
    uint32_t u, v;
  };
  const Case cases[] = {
      {28000, 31000, 0, 32},                     // left of the picture
      {28700, 30000, 36, 16},                    // above it
      {28664 + 9000, 30968 + 4000, 8176, 3568},  // past both far edges
      {28664 + 100, 30968 + 200, 100, 200},
  };
  for (const Case& c : cases) {
    IVec4 vertex{c.x, c.y, 0, 0};
    const uint32_t pair = fx20_screen_xy_clamp(vertex);
    EXPECT_EQ(pair & 0xffff, c.u) << c.x;
    EXPECT_EQ(pair >> 16, c.v) << c.y;
  }
}

TEST_F(Fx20, TheNoWaveFlagRemovesOnlyTheWave) {
  for (uint8_t no_wave : {0, 1}) {
    EffectInstance* e = eruption(no_wave, 12);
    ASSERT_NE(e, nullptr);
    update();
    EXPECT_EQ(with_id(kWaveId).size(), no_wave ? 0u : 1u) << int(no_wave);
    update();
    // Mode 0: two puffs and one or two sparks a frame, and a ground mark.
    const uint32_t n = particles(e);
    EXPECT_GE(n, 3u) << int(no_wave);
    EXPECT_LE(n, 4u) << int(no_wave);
    EXPECT_EQ(with_id(kMarkId).size(), 1u) << int(no_wave);
    for (EffectInstance* k : live()) effect_kill(k);
  }
}

TEST_F(Fx20, AnEruptionFromAShortPartTimerEndsInsteadOfEruptingOn) {
  GameObject* part = part_of(character(0, {{0, 0, 0}}), 0x37, 0, Vec4{1000, 0, 1000, 1});
  EffectInstance* e = fx20_spawn_weapon(part);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(int16_t(e->parameters[16] | e->parameters[17] << 8), -6) << "a timer of 0, less 6";
  update(2);
  EXPECT_TRUE(e->flags & 0x1000) << "it ends after its first eruption";
  const uint32_t marks = uint32_t(with_id(kMarkId).size());
  EXPECT_EQ(marks, 0u) << "nothing more than puffs from a countdown at or below 8";
  const int life = updates_until_gone(e, 200);
  EXPECT_LE(life, 200) << "gone once its puffs are spent";
}

TEST_F(Fx20, AShockWaveMakesTwoSmallerGenerationsAndEndsAtItsLifetime) {
  EffectInstance* e = eruption(0, 12);
  ASSERT_NE(e, nullptr);
  update();
  EffectInstance* wave = with_id(kWaveId)[0];
  EXPECT_EQ(int16_t(wave->parameters[24] | wave->parameters[25] << 8), 30) << "(0 + 3) x 10";
  int16_t ring = 0;
  EXPECT_EQ(wave->parameters[16], 1) << "made and first updated in the eruption's pass";
  for (int age = 2; age <= 29; ++age) {
    update();
    ASSERT_TRUE(alive(wave)) << age;
    std::memcpy(&ring, wave->parameters + 18, 2);
    EXPECT_EQ(ring, age * 20 / 30 - 2) << age;
    if (age == 5) EXPECT_TRUE(with_id(kCopyId).empty());
    if (age == 6) ASSERT_EQ(with_id(kCopyId).size(), 1u);
  }
  update();
  EXPECT_FALSE(alive(wave)) << "at its lifetime";
  const std::vector<EffectInstance*> copies = with_id(kCopyId);
  ASSERT_EQ(copies.size(), 2u) << "the copy made its own copy, and no more";
  float outer[2];
  for (int i = 0; i < 2; ++i) std::memcpy(&outer[i], copies[i]->parameters + 8, 4);
  EXPECT_FLOAT_EQ(outer[0], 1080.0f * 0.7f);
  EXPECT_FLOAT_EQ(outer[1], 1080.0f * 0.7f * 0.7f);
}

TEST_F(Fx20, TheHazeRisesFromTheKind3PartForItsThreePhasesAndEndsWithItsLastWisp) {
  GameObject* o = character(0, {{0, 0, 0}});
  EXPECT_EQ(fx20_spawn_on_part3(o), nullptr) << "no kind-3 part";
  part_of(o, 3, 0, Vec4{500, 80, 500, 1});
  EffectInstance* e = fx20_spawn_on_part3(o);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->id, kHazeId);
  update();
  EXPECT_EQ(sound_ids(), std::vector<uint32_t>{0x19000304});
  int spawning = 0;
  for (int n = 0; n < 60 && !(e->flags & 0x1000); ++n) {
    update();
    ++spawning;
  }
  EXPECT_EQ(spawning, 10 + 14 + 10) << "weapon mode 0: 10, 14 and 10 frames";
  EXPECT_GT(particles(e), 0u);
  EXPECT_LE(updates_until_gone(e, 100), 100);
}

TEST_F(Fx20, TheHazeEndsWhenItsPartLeavesPlay) {
  GameObject* o = character(0, {{0, 0, 0}});
  PartObject* part = part_of(o, 3, 0, Vec4{500, 80, 500, 1});
  EffectInstance* e = fx20_spawn_on_part3(o);
  ASSERT_NE(e, nullptr);
  update(3);
  part->flags |= 0x10;
  update();
  EXPECT_FALSE(alive(e));
}

}  // namespace
}  // namespace fx2test
