// The blade sprite source, blade sprites, puffs, the spark point and the floor diamond.
#include <cmath>

#include "em1dfx_fixture.h"
#include "game/effect/fx00_burst.h"

namespace em1dtest {
namespace {

// Drives the effects through create and frame, then checks the instances that of_kind and
// of_family find and the recorded sounds. The word given to frame decides what a source does in
// that update, and a bit in a test name is the mask itself, so "Bit2" means 0x2. A source may end
// in the same frame in which it makes its children, so the children are looked up separately.
// Fades are checked by collecting the alpha after each frame and comparing the whole series.
constexpr uint32_t kBladeSound = 0x4a001d02;

class Em1dFxSprites : public Em1dFx {
 protected:
  void SetUp() override {
    Em1dFx::SetUp();
    part = weapon();
  }
  PartObject* part = nullptr;
};

TEST_F(Em1dFxSprites, BladeSourceWithoutBit1EndsBeforeItsSoundOrAnyChild) {
  EffectInstance* e = create(0);
  frame(0x2);
  EXPECT_FALSE(alive(e));
  EXPECT_TRUE(sounds().empty());
  EXPECT_TRUE(of_kind(1).empty());
  EXPECT_TRUE(of_kind(7).empty());
}

TEST_F(Em1dFxSprites, BladeSourceWithBit2MakesOneSpriteAndNoPuff) {
  EffectInstance* e = create(0);
  // 0x1 lets the source make its sound and sprite, and 0x2 ends it in the same update without a
  // puff. With 0x1 alone it lives on and makes a sprite and a puff each frame.
  frame(0x3);
  EXPECT_FALSE(alive(e));
  EXPECT_EQ(count_sounds(kBladeSound), 1u);
  EXPECT_EQ(sounds()[0].key, key_of(e));
  ASSERT_EQ(of_kind(1).size(), 1u);
  // The top byte is the kind that of_kind looks for, here 1.
  EXPECT_EQ(of_kind(1)[0]->id, 0x01ff0005u);
  EXPECT_EQ(of_kind(1)[0]->owner2.get(), part);
  EXPECT_TRUE(of_kind(7).empty());
}

TEST_F(Em1dFxSprites, BladeSourceIsQuietWhileFlag3073IsSet) {
  // The flag silences the sound only; the sprite must still be made.
  game_flag_set(em1dfx::kBladeQuietFlag);
  create(0);
  frame(0x1);
  EXPECT_EQ(count_sounds(kBladeSound), 0u);
  EXPECT_EQ(of_kind(1).size(), 1u);
}

// True when the point lies on segment i of the blade's path.
bool on_segment(const Vec4& v, int i) {
  const Vec4& a = em1dfx::kBladePath[i];
  const Vec4& b = em1dfx::kBladePath[i + 1];
  const float dx = b.x - a.x, dz = b.z - a.z;
  // The point projected onto the segment, as a fraction from 0 at a to 1 at b. With a at 0, b at
  // 10 along x and a point at x 5, t is 50 / 100 = 0.5.
  const float t = ((v.x - a.x) * dx + (v.z - a.z) * dz) / (dx * dx + dz * dz);
  const float ex = a.x + t * dx - v.x, ez = a.z + t * dz - v.z;
  // The last test compares a squared distance, so the point may lie up to 0.01 off the line.
  return v.y == 0 && t >= -1e-4f && t <= 1 + 1e-4f && ex * ex + ez * ez < 1e-4f;
}

TEST_F(Em1dFxSprites, BladeSpritesCycleTheThreeSegmentsAndEachFrameMakesABluePuff) {
  create(0);
  // Five frames is the limit here: a sprite that holds for two frames shows for 2 + 3 frames and
  // is gone on the sixth, after which the count would no longer grow by one.
  for (int f = 0; f < 5; ++f) {
    const size_t before = of_kind(1).size();
    frame(0x1);
    const auto sprites = of_kind(1);
    ASSERT_EQ(sprites.size(), before + 1);
    EXPECT_TRUE(on_segment(sprites.back()->velocity, f % 3)) << f;
  }
  const auto puffs = of_kind(7);
  ASSERT_EQ(puffs.size(), 5u);
  EXPECT_EQ(puffs[0]->owner.get(), part);
  EXPECT_EQ(puffs[0]->draw_kind, 1);
}

TEST_F(Em1dFxSprites, BladeSpriteHoldsFullAlphaTwoOrThreeFramesThenFades) {
  create(0);
  frame(0x3);
  EffectInstance* s = of_kind(1).at(0);
  // Its frame counter drew 2 or 3 and has run once.
  const size_t held = size_t(em1dfx::sub(s)) + 1;
  std::vector<int> alphas{alpha_of(s->colour)};
  // The velocity field holds the sprite's offset from the weapon, not a speed, so it is added
  // once.
  const Vec4 expect{part->position.x + s->velocity.x, part->position.y + s->velocity.y,
                    part->position.z + s->velocity.z, 1};
  EXPECT_NEAR(s->position.x, expect.x, 1.0f);
  EXPECT_NEAR(s->position.z, expect.z, 1.0f);
  while (alive(s) && alphas.size() < 10) {
    frame(0);
    if (alive(s)) alphas.push_back(alpha_of(s->colour));
  }
  EXPECT_FALSE(alive(s));
  // The last three alphas are the fade, so a sprite seen for five frames held for two.
  const size_t full = alphas.size() - 3;
  EXPECT_TRUE(full == 2 || full == 3) << full;
  EXPECT_EQ(full, held);
  for (size_t i = 0; i < full; ++i) EXPECT_EQ(alphas[i], 112);
  // Each step takes 32 off 112; after 16 another step would pass below zero, and the sprite is
  // gone.
  EXPECT_EQ(std::vector<int>(alphas.begin() + long(full), alphas.end()),
            (std::vector<int>{80, 48, 16}));
}

TEST_F(Em1dFxSprites, BluePuffFollowsTheWeaponForSevenFrames) {
  create(0);
  frame(0x1);
  EffectInstance* puff = of_kind(7).at(0);
  owner->frame_flags = 0;  // the source ends on its next frame
  std::vector<int> alphas{alpha_of(puff->colour)};
  for (int f = 0; f < 12 && alive(puff); ++f) {
    // The joint moves by one each frame, so a puff that kept its first position would fail at
    // once.
    place_joint(part, 0, {12000.0f + f, 10300, 11800, 1});
    frame(0);
    if (!alive(puff)) break;
    alphas.push_back(alpha_of(puff->colour));
    EXPECT_FLOAT_EQ(puff->position.x, 12000.0f + f);
    EXPECT_FLOAT_EQ(puff->position.z, 11800 + 98);
  }
  // The alpha falls by 16 a frame from 112, which gives seven visible frames before it reaches
  // zero.
  EXPECT_EQ(alphas, (std::vector<int>{112, 96, 80, 64, 48, 32, 16}));
}

TEST_F(Em1dFxSprites, SparkPointBurstsEveryTwoOrThreeFramesWithAGreyPuffThatStays) {
  EffectInstance* e = create(7);
  std::vector<int> burst_frames;
  for (int f = 0; f < 12; ++f) {
    const size_t before = of_family(0).size();
    frame(0x4000);
    if (of_family(0).size() > before) burst_frames.push_back(f);
  }
  // With the widest gap of three, twelve frames still hold bursts at 0, 3, 6 and 9.
  ASSERT_GE(burst_frames.size(), 4u);
  EXPECT_EQ(burst_frames[0], 0);
  for (size_t i = 1; i < burst_frames.size(); ++i) {
    const int gap = burst_frames[i] - burst_frames[i - 1];
    EXPECT_TRUE(gap == 2 || gap == 3) << gap;
  }
  EffectInstance* burst = of_family(0).at(0);
  const Fx00Burst b{burst};
  EXPECT_GE(b.count(), 24);
  EXPECT_LE(b.count(), 31);
  EXPECT_EQ(burst->category & 0x40000u, 0x40000u);

  // The grey puff of a fresh burst stays where it was made while the weapon moves.
  for (size_t before = of_family(0).size(); of_family(0).size() == before;) frame(0x4000);
  // The loop stops on the very frame that adds a burst, so the last puff is the new one, still at
  // full alpha.
  EffectInstance* puff = of_kind(7).back();
  EXPECT_EQ(puff->owner.get(), nullptr);
  const Vec4 at = puff->position;
  EXPECT_NEAR(at.x, part->position.x - 25, 2.5f);
  EXPECT_NEAR(at.z, part->position.z - 10, 2.5f);
  std::vector<int> alphas{alpha_of(puff->colour)};
  place_joint(part, 0, {13000, 10300, 11800, 1});
  while (alive(puff) && alphas.size() < 20) {
    frame(0);  // the point ends at once without 0x4000
    EXPECT_FALSE(alive(e));
    if (!alive(puff)) break;
    alphas.push_back(alpha_of(puff->colour));
    EXPECT_FLOAT_EQ(puff->position.x, at.x);
  }
  // Steps of 12 from 112 end at 4, the tenth value; one more would be negative.
  EXPECT_EQ(alphas, (std::vector<int>{112, 100, 88, 76, 64, 52, 40, 28, 16, 4}));
}

TEST_F(Em1dFxSprites, FloorDiamondFadesInRegardlessOfBit10HoldsThenFadesOutOver28) {
  create(5);
  EffectInstance* e = of_kind(13).at(0);
  std::vector<int> alphas;
  // The fade in adds 8 a frame, so 14 frames reach 112 and the thirteenth shows 104.
  for (int f = 0; f < 14; ++f) {
    frame(0);
    alphas.push_back(alpha_of(e->colour));
  }
  EXPECT_EQ(alphas.front(), 8);
  EXPECT_EQ(alphas.back(), 112);
  EXPECT_EQ(alphas[12], 104);
  frame(0x10, 5);
  EXPECT_EQ(alpha_of(e->colour), 112);
  // 112 over 28 frames is 4 a frame, half the speed of the fade in.
  EXPECT_EQ(frames_until_gone(e, 0, 40), 28);
}

TEST_F(Em1dFxSprites, FloorDiamondCornersLie240FromTheCentreOnAnUprightFloor) {
  create(5);
  EffectInstance* e = of_kind(13).at(0);
  frame(0x10);
  EXPECT_EQ(e->flags & 0x41, 0x41);
  EXPECT_EQ(e->draw_kind, 6);
  EXPECT_FLOAT_EQ(e->position.x, owner->position.x);
  EXPECT_NEAR(e->position.y, em1dfx::kTrailBelow + 10, 1e-3);
  const auto* corners = emu::to_ptr<Vec4>(e->buffer);
  ASSERT_NE(corners, nullptr);
  // The corners run +z, +x, -x, -z, so neighbours in the list are not all neighbours on the
  // outline: 1 and 2 are opposite each other, as are 0 and 3.
  const float expect[4][2] = {{0, 240}, {240, 0}, {-240, 0}, {0, -240}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(corners[k].x - e->position.x, expect[k][0], 1e-2);
    EXPECT_NEAR(corners[k].y - e->position.y, 0, 1e-2);
    EXPECT_NEAR(corners[k].z - e->position.z, expect[k][1], 1e-2);
  }
  EXPECT_EQ(e->colour & 0xffffff, em1dfx::kCycleColours[0]);
}

}  // namespace
}  // namespace em1dtest
