// em1d's blade particles: kind 14's seeded blade and its trail above the floor, kind 8's tint
// seeded along the blade with its sound, kind 9's six rising particles a frame, the weapon's
// visibility, and kind 5's end without a live em1d (its sweep is em1d_blade_sweep_test.cpp's).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "em1dfx_fixture.h"

namespace {

using em1dfx::kBladePath;
using em1dfx::Particle;
using em1dtest::Em1dFx;

class Em1dFxBlade : public Em1dFx {
 protected:
  // An instance of the kind owned by em1d and its weapon, as the creator makes them.
  EffectInstance* blade(uint8_t kind, uint8_t subtype = 0) {
    EffectInstance* e = em1dfx::make(0x40000, 26, 0, kind);
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    e->owner = owner;
    e->owner2 = weapon_;
    em1dfx::params(e).subtype = subtype;
    return e;
  }
  void SetUp() override {
    Em1dFx::SetUp();
    weapon_ = weapon();
  }
  // The particles of the pool whose offset lies on segment i of the blade path.
  static std::vector<size_t> per_segment(const EffectInstance* e) {
    std::vector<size_t> n(3, 0);
    for (const Particle* p : particles(e)) {
      // A segment's start is the end of the one before: searched from the last.
      for (uint32_t i = 3; i-- > 0;) {
        const Vec4& a = kBladePath[i];
        const Vec4& b = kBladePath[i + 1];
        // The path lies in y = 0; (p - a) x (b - a) vanishes on the segment's line.
        const float cross = (p->vel.x - a.x) * (b.z - a.z) - (p->vel.z - a.z) * (b.x - a.x);
        const bool between = (p->vel.z - a.z) * (p->vel.z - b.z) <= 0;
        if (std::abs(cross) < 1e-2f && between) {
          ++n[i];
          break;
        }
      }
    }
    return n;
  }
  PartObject* weapon_ = nullptr;
};

TEST_F(Em1dFxBlade, KindFourteenSeedsTheBladeAndTrailsAboveTheFloor) {
  EffectInstance* e = blade(14);
  ASSERT_NE(e, nullptr);
  frame(0x10 | 0x20);
  EXPECT_EQ(live_particles(e), 32u);
  EXPECT_EQ(per_segment(e), (std::vector<size_t>{8, 9, 15}));
  EXPECT_EQ(made_in_frame(e, 0x10 | 0x20), 0u) << "no trail with 0x20";
  EXPECT_EQ(made_in_frame(e, 0x10), 3u) << "a still weapon: one a segment";
  // Moved 45 in a frame: 1 + trunc(4.5) a segment.
  Mat4* root = joint(weapon_, 0);
  root->row[3].x += 45;
  EXPECT_EQ(made_in_frame(e, 0x10), 15u);
  // Below the floor level the trail makes nothing.
  root->row[3].y = 10200;
  EXPECT_EQ(made_in_frame(e, 0x10), 0u);
  // Without 0x10 it ends once its particles have run out.
  EXPECT_LT(frames_until_gone(e, 0, 400), 401);
}

TEST_F(Em1dFxBlade, KindFourteenHoldsItsParticlesStillWithBit200) {
  EffectInstance* e = blade(14);
  ASSERT_NE(e, nullptr);
  frame(0x10 | 0x20);
  Mat4* root = joint(weapon_, 0);
  root->row[3].x += 100;
  frame(0x10 | 0x20 | 0x200);
  const Particle* p = particles(e).front();
  EXPECT_LT(p->pos.x, root->row[3].x - 50) << "not following";
  frame(0x10 | 0x20);
  EXPECT_GT(p->pos.x, root->row[3].x - 50) << "following again";
}

TEST_F(Em1dFxBlade, KindEightSeedsTheTintWithItsSound) {
  EffectInstance* e = blade(8, 1);
  ASSERT_NE(e, nullptr);
  frame(0x8);
  EXPECT_EQ(live_particles(e), 28u);
  EXPECT_EQ(per_segment(e), (std::vector<size_t>{7, 8, 13}));
  ASSERT_EQ(count_sounds(0x08001d02), 1u);
  EXPECT_EQ(em1dtest::sounds().front().key, em1dtest::key_of(e));
  EXPECT_EQ(e->colour, em1dfx::kVariantPalettes[1][0] & 0x00ffffffu);
  frame(0x8, 3);
  EXPECT_EQ(count_sounds(0x08001d02), 1u) << "once";
  EXPECT_LT(frames_until_gone(e, 0, 40), 41) << "fades once 0x8 stops";
}

TEST_F(Em1dFxBlade, KindNineRisesSixAFrame) {
  EffectInstance* e = blade(9, 2);
  ASSERT_NE(e, nullptr);
  frame(0x8);
  EXPECT_EQ(live_particles(e), 6u);
  EXPECT_EQ(made_in_frame(e, 0x8), 6u);
  for (const Particle* p : particles(e)) EXPECT_GT(p->vel.y, 0.0f);
  EXPECT_EQ(made_in_frame(e, 0), 0u);
}

// Drawn only while the weapon is shown; the particles live on either way.
TEST_F(Em1dFxBlade, TintAndRiseAreDrawnOnlyWithTheWeapon) {
  for (uint8_t kind : {8, 9}) {
    SCOPED_TRACE(int(kind));
    EffectInstance* e = blade(kind);
    ASSERT_NE(e, nullptr);
    frame(0x8);
    EXPECT_NE(e->flags & kEffectVisible, 0);
    weapon_->flags &= uint16_t(~kObjVisible);
    const size_t n = live_particles(e);
    frame(0x8);
    EXPECT_EQ(e->flags & kEffectVisible, 0);
    EXPECT_GE(live_particles(e), n);
    weapon_->flags |= kObjVisible;
    weapon_->model->flags |= kModelFlagHidden;
    frame(0x8);
    EXPECT_EQ(e->flags & kEffectVisible, 0) << "a hidden model";
    weapon_->model->flags &= ~kModelFlagHidden;
    frame(0x8);
    EXPECT_NE(e->flags & kEffectVisible, 0);
  }
}

// An owner that is not a live em1d is never weakened.
TEST_F(Em1dFxBlade, KindFiveEndsWithoutALiveEm1d) {
  EffectInstance* e = blade(5);
  ASSERT_NE(e, nullptr);
  frame(0);
  EXPECT_NE(e->flags & em1dfx::kEnding, 0);
}

}  // namespace
