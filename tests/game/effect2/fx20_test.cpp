// Family 20: the eruption and what it throws up, the shock wave's copies and its drawing, the
// blade haze and its swaying sprites, and the frame-buffer coordinates of a projected vertex.
#include "game/effect2/fx20.h"

#include <cmath>

#include "class/c_prim_build.h"
#include "fx20_wave.h"
#include "fx2_fixture.h"
#include "game/effect/particle_pool.h"

namespace fx2test {
namespace {

// Checks family 20 from two sides: what its effects do over time, and the primitives they leave in
// the draw records. Eruptions are built by hand or through a part and followed by their particles,
// marks, wave and copies; waves and the haze are also drawn, and the packet words are read back
// and compared with geometry worked out here. Drawing tests note the number of records first and
// read just the ones added after it. An eruption or haze that has run its course raises flag
// 0x1000, stops spawning and goes once its particles are spent.
constexpr uint32_t kEruptionId = 0x00140007, kMarkId = 0x01140007, kWaveId = 0x02140007;
// A wave and its copies share kind 2 and family 0x14; the low digit, 7 or 0, is what lets with_id
// tell them apart.
constexpr uint32_t kCopyId = 0x02140000, kHazeId = 0x03140002;

class Fx20 : public EffectFamily2 {
 protected:
  // Makes an eruption without a part, with its fields filled in by hand. A nonzero parameters[3]
  // holds back the wave, and bytes 16 and 17 carry the signed countdown.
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
  // Counts live particles by following next from active_head to kParticleNone. The n <= count test
  // stops a list that loops back on itself, in which case the result is count + 1.
  static uint32_t particles(const EffectInstance* e) {
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    uint32_t n = 0;
    for (uint16_t i = pool->active_head; i != kParticleNone && n <= pool->count; ++n)
      i = particle_entry(pool, i)->next;
    return n;
  }

  struct StripVertex {
    uint32_t xy, z, colour, uv;
  };
  struct Strip {
    uint64_t tex0;
    std::vector<StripVertex> v;
  };
  // The strips of the program's draw pass, the wave's bump at `ring`.
  static std::vector<Strip> draw_wave(EffectInstance* w, int16_t ring) {
    fx20_bump_at(w, ring);
    const size_t before = drawtest::records().size();
    draw();
    std::vector<Strip> out;
    const std::vector<drawtest::Record> all = drawtest::records();
    for (size_t i = before; i < all.size(); ++i) {
      const drawtest::Record& r = all[i];
      EXPECT_EQ(r.code() >> 26, 29u) << "texel-coordinate strips only";
      Strip s{prim_tex0(r.at), {}};
      // Bits 19 to 25 of the code hold twice the vertex count, so 34 vertices are stored as 68.
      // Vertices start at byte 24 and take 16 bytes each.
      for (uint32_t n = 0; n < ((r.code() >> 19) & 0x7f) / 2; ++n) {
        const int at = 24 + 16 * int(n);
        s.v.push_back({drawtest::rd32(r.at, at), drawtest::rd32(r.at, at + 4),
                       drawtest::rd32(r.at, at + 8), drawtest::rd32(r.at, at + 12)});
      }
      out.push_back(s);
    }
    return out;
  }
};

// The camera looks along +z: a wave whose normal points back at it faces it.
constexpr Vec4 kFacing{0, 0, -1, 0}, kAway{0, 0, 1, 0};

TEST_F(Fx20, AShockWaveDrawsOnlyFacingTheCameraAndWhileItsBumpIsOnTheDisc) {
  struct Case {
    Vec4 normal;
    int16_t ring;
    size_t strips;  // one a ring pair with a lit ring, all the way round
  };
  const Case cases[] = {
      {kFacing, 8, 4},  {kAway, 8, 0},    {kFacing, 0, 2},  {kFacing, 16, 2},
      {kFacing, -2, 0}, {kFacing, -1, 0}, {kFacing, 17, 0}, {kFacing, 18, 0},
  };
  // Ring 8 lies inside the disc and its bump touches four ring pairs; at either end of the disc,
  // rings 0 and 16, one side is cut off and two are left. One step beyond, at -1 or 17, nothing is
  // drawn.
  for (const Case& c : cases) {
    EffectInstance* w = fx20_wave(Vec4{0, 0, 3000, 1}, c.normal, 1080.0f, 13.5f);
    ASSERT_NE(w, nullptr);
    const std::vector<Strip> strips = draw_wave(w, c.ring);
    ASSERT_EQ(strips.size(), c.strips) << "normal z " << c.normal.z << ", ring " << c.ring;
    for (const Strip& s : strips) EXPECT_EQ(s.v.size(), 34u) << "17 pairs round the rings";
    effect_kill(w);
  }
}

TEST_F(Fx20, AWavesStripsSampleThePictureDrawnThisFrameWhereTheirVerticesLieFlat) {
  g_System.buffer_index = 1;
  sys_display_env();
  // Partly off the picture's left edge, with a bump high enough to move what it raises.
  const Vec4 at{-1200, 0, 3000, 1};
  EffectInstance* flat = fx20_wave(at, kFacing, 1080.0f, 0.0f);
  ASSERT_NE(flat, nullptr);
  const std::vector<Strip> a = draw_wave(flat, 8);
  effect_kill(flat);
  EffectInstance* raised = fx20_wave(at, kFacing, 1080.0f, 400.0f);
  ASSERT_NE(raised, nullptr);
  const std::vector<Strip> b = draw_wave(raised, 8);
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), a.size());
  uint32_t moved = 0, clamped = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(b[i].tex0, g_System.frame_buffer_tex[1]) << "the frame buffer being drawn";
    ASSERT_EQ(b[i].v.size(), a[i].v.size());
    for (size_t n = 0; n < a[i].v.size(); ++n) {
      const StripVertex& f = a[i].v[n];
      const StripVertex& r = b[i].v[n];
      // Low half x, high half y. The raised vertex must sample the picture at its flat place, so
      // the clamp is fed the flat position and compared with the raised uv.
      const IVec4 flat_screen{int32_t(f.xy & 0xffff), int32_t(f.xy >> 16), 0, 0};
      EXPECT_EQ(r.uv, fx20_screen_xy_clamp(flat_screen)) << i << " " << n;
      EXPECT_EQ(r.colour, f.colour);
      if (r.colour >> 24) {
        moved += r.xy != f.xy;
      } else {
        EXPECT_EQ(r.xy, f.xy) << "an unlit vertex stays where it lies";
      }
      clamped += (r.uv & 0xffff) == 0;
    }
  }
  EXPECT_GT(moved, 0u) << "the bump raises the lit rings";
  EXPECT_GT(clamped, 0u) << "the part left of the picture samples its edge";
}

TEST_F(Fx20, TheHazesSpritesEachSwayByTheirAge) {
  GameObject* o = character(0, {{0, 0, 2000}});
  part_of(o, 3, 0, Vec4{0, 0, 2000, 1});
  EffectInstance* e = fx20_spawn_on_part3(o);
  ASSERT_NE(e, nullptr);
  update(4);
  ASSERT_NE(e->draw, 0u);
  std::vector<uint8_t> ages;
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) {
    const auto* p = reinterpret_cast<const uint8_t*>(particle_entry(pool, i));
    const auto* sprite = reinterpret_cast<const SpriteParticle*>(p);
    // The draw leaves out sprites with alpha 0, so these are skipped here too, to keep ages and
    // records in step.
    if (sprite->colour >> 24) ages.push_back(p[13]);  // the visible ones, in pool order
  }
  ASSERT_FALSE(ages.empty());
  const size_t before = drawtest::records().size();
  effect_routine(e->draw)(e);
  const std::vector<drawtest::Record> all = drawtest::records();
  ASSERT_EQ(all.size() - before, ages.size());
  for (size_t i = 0; i < ages.size(); ++i) {
    const drawtest::Record& r = all[before + i];
    EXPECT_EQ(r.code() >> 26, 38u) << "a turned sprite with its four words";
    // The age turns the sway by 16 of 4096 units: at age 64 that is a quarter turn, giving x = 32
    // and y = 0.
    const auto x = int16_t(32.0f * std::sin(float(16 * ages[i]) * 3.14159265f / 2048.0f));
    const auto y = int16_t(16.0f * std::cos(float(16 * ages[i]) * 3.14159265f / 2048.0f));
    for (int k = 0; k < 4; ++k) {
      const uint32_t w = drawtest::rd32(r.at, 56 + 4 * k);
      EXPECT_NEAR(int16_t(w & 0xffff), x, 1) << i;
      EXPECT_NEAR(int16_t(w >> 16), y, 1) << i;
    }
  }
}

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
    // The picture's origin is at (28664, 30968): 28700 gives 36 and 31000 gives 32. Results are
    // held to 0 to 8176 across and 16 to 3568 down, so y = 30000 gives 16 and not 0.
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
    // One frame's worth after two updates: the first one sets up and makes the wave, and the
    // second adds two puffs and one or two sparks.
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
    // Whole-number division: age 2 gives 1 - 2 = -1, age 3 gives 0 and age 29 gives 19 - 2 = 17,
    // so the bump is on rings 0 to 16 from update 3 to 28.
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
  // Each generation is 0.7 the size of the one before: 1080, 756, 529.2.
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
  // The update that raises the flag is counted too; the earlier set-up update is not. The 60 in
  // the loop is just a bound.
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
  // Unlike running out its phases, losing the part ends the haze in the next update, without
  // waiting for its wisps.
  part->flags |= 0x10;
  update();
  EXPECT_FALSE(alive(e));
}

}  // namespace
}  // namespace fx2test
