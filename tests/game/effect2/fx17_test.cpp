// Family 17: the sweep glows along the kind-14 blade, the projectile's spray, ground patch and
// surface burst.
#include "game/effect2/fx17.h"
#include "fx2_fixture.h"

namespace fx2test {
namespace {

// Spawns family 17's effects on a part standing at (200, 30, 300) and follows them update by
// update: when the glows light and fade, how long spray and patch last, and what the burst throws
// out. Spawned effects are found again by id or by family and kind, and a glow by the index in its
// parameters[1]. The exact update counts matter, so an extra update() in a test shifts the
// expectations after it.
constexpr uint8_t kFamily = 17;
constexpr uint32_t kGlowId = 0x00110003;

class Fx17 : public EffectFamily2 {
 protected:
  GameObject* hero() { return character(0, {{100, 40, 100}}); }
  // A part of that kind on the owner, standing at (200, 30, 300).
  GameObject* part_on(GameObject* owner, uint8_t kind) {
    return part_of(owner, kind, 0, Vec4{200, 30, 300, 1});
  }
  // Gives state[0] of the glow with that index: 0 waiting, 1 lit, 2 fading. 0xff means no such
  // glow is left, so a missing glow cannot pass for a waiting one.
  static uint8_t glow_state(uint8_t index) {
    for (EffectInstance* e : with_id(kGlowId))
      if (e->parameters[1] == index) return e->state[0];
    return 0xff;
  }
};

TEST_F(Fx17, TheSweepGlowsLightOneAnUpdateAndAllFadeOnTheFiftieth) {
  GameObject* o = hero();
  part_on(o, 14);
  fx17_spawn_on_part14(o);
  const std::vector<EffectInstance*> glows = with_id(kGlowId);
  ASSERT_EQ(glows.size(), 16u);
  for (EffectInstance* g : glows) EXPECT_EQ(g->category, 0x210200u);
  update();
  EXPECT_EQ(glow_state(0), 1);
  EXPECT_EQ(glow_state(1), 1);
  EXPECT_EQ(glow_state(2), 0);
  // i is both the glow and the update number, as one update has already run and lit glows 0 and 1.
  // The loop ends after update 15, and 33 more make 48.
  for (uint8_t i = 2; i < 16; ++i) {
    update();
    EXPECT_EQ(glow_state(i), 1) << "glow " << int(i) << " lights on update " << int(i);
    if (i < 15) EXPECT_EQ(glow_state(uint8_t(i + 1)), 0) << int(i);
  }
  EXPECT_EQ(sound_ids(), std::vector<uint32_t>{0x22000e04}) << "glow 0 alone has a sound";
  update(33);  // update 48
  for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(glow_state(i), 1) << int(i);
  update();  // update 49
  for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(glow_state(i), 1) << int(i);
  update();  // update 50
  for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(glow_state(i), 2) << int(i);
  EXPECT_FALSE(with_id(0x01110003).empty()) << "the glows shed embers";
}

TEST_F(Fx17, WithoutAKind14PartNoGlowIsMade) {
  GameObject* o = hero();
  part_on(o, 13);
  fx17_spawn_on_part14(o);
  EXPECT_TRUE(live().empty());
}

TEST_F(Fx17, TheGroundPatchShowsFromItsSecondToItsEighthUpdateAndTheSprayLivesNine) {
  GameObject* part = part_on(hero(), 9);
  fx17_spawn_weapon_pair(part);
  ASSERT_EQ(of(kFamily, 2).size(), 1u);
  ASSERT_EQ(of(kFamily, 4).size(), 1u);
  EffectInstance* spray = of(kFamily, 2)[0];
  EffectInstance* patch = of(kFamily, 4)[0];
  EXPECT_EQ(spray->id, 0x02110007u) << "the player's bank";
  EXPECT_FLOAT_EQ(spray->position.y, 60.0f);
  EXPECT_FLOAT_EQ(patch->position.y, 40.0f);
  int spray_life = 0, patch_life = 0;
  for (int n = 1; n <= 25; ++n) {
    update();
    // Holds the last update after which the spray was still there: 8 means the ninth removed it.
    if (alive(spray)) spray_life = n;
    if (!alive(patch)) continue;
    patch_life = n;
    EXPECT_EQ(alpha_of(patch), n >= 2 && n <= 8 ? 64 : 0) << "update " << n;
  }
  EXPECT_EQ(spray_life, 8) << "gone in its ninth update";
  EXPECT_EQ(patch_life, 19) << "gone in its twentieth update";
  int fan = 0, rising = 0;
  // Flag 0x20 tells the fanned sparks from the rising ones; the conditional picks which counter to
  // raise.
  for (EffectInstance* c : of(kFamily, 1)) (c->flags & 0x20 ? fan : rising) += 1;
  EXPECT_EQ(fan, 4);
  EXPECT_EQ(rising, 4);
}

TEST_F(Fx17, TheSurfaceBurstMakes32SparksInItsOneUpdate) {
  struct Case {
    bool with_normal;
    float height;  // of the sparks above the point
    std::vector<uint32_t> sounds;
  };
  const Vec4 point{500, 100, 500, 1}, up{0, 1, 0, 0};
  for (const Case& c : {Case{false, 0.0f, {}}, Case{true, 30.0f, {0x23000e04}}}) {
    sounds().clear();
    fx17_spawn_weapon(part_on(hero(), 9), point, c.with_normal ? &up : nullptr);
    ASSERT_EQ(of(kFamily, 3).size(), 1u);
    EffectInstance* burst = of(kFamily, 3)[0];
    EXPECT_EQ(burst->parameters[0], c.with_normal ? 0 : 1);
    update();
    EXPECT_FALSE(alive(burst)) << c.with_normal;
    const std::vector<EffectInstance*> sparks = of(kFamily, 1);
    EXPECT_EQ(sparks.size(), 32u) << c.with_normal;
    // The normal points straight up, so with it the sparks start 30 along it, at 100 + 30 = 130;
    // without one they start at the point itself.
    for (EffectInstance* s : sparks) EXPECT_FLOAT_EQ(s->position.y, point.y + c.height);
    EXPECT_EQ(sound_ids(), c.sounds) << c.with_normal;
    for (EffectInstance* s : sparks) effect_kill(s);
  }
}

}  // namespace
}  // namespace fx2test
