// Family 31's light orbs: their five phases, the children their mask allows, and their drawing
// with the texture switch of the narrow entries.
#include <algorithm>
#include <map>

#include "fx31_fixture.h"

namespace fx31test {
namespace {

using drawtest::rd32;

class Fx31Orb : public Fx31 {
 protected:
  void SetUp() override {
    Fx31::SetUp();
    const std::vector<fixture::EffectFrame> list = {{0, 250}, {0, 0}};
    const auto data = fixture::effect_blob(std::vector(14, list));
    for (uint8_t entry : {2, 3, 4}) {
      place.reg(48, entry, data);
      // A texture record of its own for each entry, to tell which one a record was drawn with.
      textures_[entry] = place.put(std::vector<uint8_t>(64));
      effect_data_find(effect_key(48, entry))->texture = emu::cptr<TextureRecord>(textures_[entry]);
    }
  }
  // An orb of that kind and entry: radius 50 at z 600 in front of the camera, phases p.
  EffectInstance* orb(uint8_t kind, uint8_t entry, std::initializer_list<int> p, uint8_t mask = 0) {
    EffectInstance* e = effect_create(id31(48, kind, entry), 1);
    EXPECT_NE(e, nullptr);
    int at = 0;
    for (int v : p) set16(e, uint32_t(at++) * 2, v);
    fx2::set_param_float(e, 12, 50.0f);
    e->parameters[30] = mask;
    e->position = Vec4{0, 0, 600, 1};
    return e;
  }
  // The kinds of child an orb made over its life: by the scene particle's motion byte.
  std::map<int, int> children_over_life(EffectInstance* e) {
    std::map<int, int> made;
    for (int n = 0; n < 100 && alive(e); ++n) {
      frame();
      for (EffectInstance* c : of(31, 15))
        if (c->state[3] == 0) {
          c->state[3] = 1;
          ++made[c->parameters[0]];
        }
    }
    EXPECT_FALSE(alive(e));
    return made;
  }
  // The strips between the bowl's base ring (full bowl alpha 127) and its first ring (e = 344,
  // 127 x 616 / 960): eight of them, four a pass, the second pass's v raised by the range.
  static void base_band(const std::vector<drawtest::Record>& strips, float range, float step) {
    int found = 0, lifted = 0;
    for (const auto& s : strips) {
      if ((rd32(s.at, 24 + 8) >> 24) != 127) continue;
      ++found;
      EXPECT_EQ(rd32(s.at, 24 + 24 + 8) >> 24, uint32_t(127 * 616 / 960));
      const float v0 = drawtest::rdf(s.at, 24 + 20) / drawtest::rdf(s.at, 24 + 12);
      const float v1 = drawtest::rdf(s.at, 48 + 20) / drawtest::rdf(s.at, 48 + 12);
      const float lift = v0 > range + 1e-3f ? range : 0.0f;
      lifted += lift > 0.0f;
      EXPECT_NEAR(v0, range + lift, 1e-4f);
      EXPECT_NEAR(v1, range - step + lift, 1e-4f);
    }
    EXPECT_EQ(found, 8);
    EXPECT_EQ(lifted, 4);
  }
  uint32_t textures_[5] = {};
};

constexpr int kGlow = 1, kRays = 4, kSparkle = 5;

TEST_F(Fx31Orb, BothKindsLiveTheSumOfTheirFivePhases) {
  struct Case {
    uint8_t kind;
    std::initializer_list<int> p;
    int life;
  };
  for (const Case& c : {Case{24, {3, 2, 3, 2, 3}, 13}, Case{25, {3, 2, 3, 2, 3}, 13},
                        Case{24, {1, 0, 2, 0, 4}, 7}, Case{25, {2, 0, 1, 0, 0}, 4}}) {
    EffectInstance* e = orb(c.kind, 2, c.p);
    EXPECT_EQ(updates_until_gone(e, 100), c.life) << int(c.kind);
  }
}

TEST_F(Fx31Orb, TheChildMaskForbidsAChildKindForTheWholeLife) {
  struct Case {
    uint8_t mask;
    int forbidden;
  };
  for (uint8_t kind : {24, 25})
    for (const Case c : {Case{0, 0}, Case{1, kGlow}, Case{2, kRays}, Case{4, kSparkle}}) {
      EffectInstance* e = orb(kind, 2, {3, 30, 3, 6, 3}, c.mask);
      const std::map<int, int> made = children_over_life(e);
      for (int motion : {kGlow, kRays, kSparkle}) {
        const int n = made.count(motion) ? made.at(motion) : 0;
        if (motion == c.forbidden)
          EXPECT_EQ(n, 0) << int(kind) << " mask " << int(c.mask) << " motion " << motion;
        else
          EXPECT_GT(n, 0) << int(kind) << " mask " << int(c.mask) << " motion " << motion;
      }
      // Rays come eight at a time, once.
      if (c.forbidden != kRays) {
        EXPECT_EQ(made.at(kRays), 8) << int(kind);
      }
      effect_kill_mask(~0u);
      update();
    }
}

TEST_F(Fx31Orb, WithoutASecondHoldTheGrowingOrbShrinksRightAfterTheDiscAndMakesNoImpact) {
  struct Case {
    int hold;
    bool impact;
  };
  for (const Case c : {Case{0, false}, Case{2, true}}) {
    EffectInstance* e = orb(24, 2, {2, 1, 3, c.hold, 3});
    std::vector<int> states;
    size_t flares = 0, rays = 0;
    for (int n = 0; n < 40 && alive(e); ++n) {
      frame();
      if (alive(e)) states.push_back(e->state[0]);
      size_t family8 = 0;
      for (EffectInstance* x : live()) family8 += fx2test::family_of(x) == 8;
      flares = std::max(flares, family8);
      for (EffectInstance* r : of(31, 15)) rays += r->parameters[0] == kRays;
    }
    EXPECT_EQ(std::count(states.begin(), states.end(), 4), c.hold) << c.hold;
    EXPECT_EQ(flares > 0, c.impact) << c.hold;
    EXPECT_EQ(rays > 0, c.impact) << c.hold;
  }
}

TEST_F(Fx31Orb, TheSetUpSizesTheOrbAndItsDiscAndScrollsTwoRectsAFrame) {
  EffectInstance* e = orb(25, 2, {4, 2, 3, 2, 3});
  frame();
  EXPECT_EQ(e->scale, 265);
  const auto* b = emu::to_ptr<DomeBuffer>(e->buffer);
  EXPECT_EQ(b->ring_exponent, 2);
  EXPECT_EQ(b->segment_exponent, 5);
  EXPECT_EQ(b->start_latitude, 3);
  // Turned toward the camera at the origin.
  EXPECT_NEAR(b->axis.z, -1.0f, 1e-5f);
  int linked = 0;
  for (const UvRect* r = g_ScrollLayers.head.get(); r != nullptr; r = r->link.get()) ++linked;
  EXPECT_EQ(linked, 2);
  // The burst's rise: radius x the disc scale x 0.9.
  const float s = (1.0f - calc_cos(2048 / 4)) / 2;
  EXPECT_NEAR(b->base_radius, 50.0f * s * 0.9f, 1e-3f);
  EXPECT_EQ(fx2::param_s16(e, 30), 1);
}

TEST_F(Fx31Orb, ANarrowOrbDrawsItsRingWithEntryFourAndKeepsEntryThree) {
  EffectInstance* e = orb(25, 3, {4, 20, 3, 2, 3});
  for (int pass = 0; pass < 2; ++pass) {
    frame();
    const size_t before = drawtest::records().size();
    fx31_kind_dispatch(e);
    const auto sprites = records_of(9, before);
    const auto strips = records_of(30, before);
    // 64 ring sprites and the glow; four strips a pass, two passes, eight bands.
    ASSERT_EQ(sprites.size(), 65u) << pass;
    ASSERT_EQ(strips.size(), 64u) << pass;
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(rd32(sprites[i].at, 16), textures_[4]) << i;
    EXPECT_EQ(rd32(sprites[64].at, 16), textures_[3]);
    for (const auto& s : strips) EXPECT_EQ(rd32(s.at, 16), textures_[3]);
    EXPECT_EQ(e->texture.addr, textures_[3]);
    EXPECT_EQ(e->data.addr, effect_data_find(effect_key(48, 3))->data.addr);
    base_band(strips, 0.5f, 1.0f / 16.0f);
  }
}

TEST_F(Fx31Orb, AWideOrbKeepsItsOwnTextureAndFadesTheBowlTowardItsRim) {
  EffectInstance* e = orb(25, 2, {4, 20, 3, 2, 3});
  update(5);
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  const auto sprites = records_of(9, before);
  const auto strips = records_of(30, before);
  ASSERT_EQ(sprites.size(), 65u);
  for (const auto& s : sprites) EXPECT_EQ(rd32(s.at, 16), textures_[2]);
  base_band(strips, 0.25f, 1.0f / 32.0f);
}

}  // namespace
}  // namespace fx31test
