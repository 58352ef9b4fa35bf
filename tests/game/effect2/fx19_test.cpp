// Family 19: the slash of each struck level, the slash's fade and the finisher.
#include "game/effect2/fx19.h"
#include "fx2_fixture.h"

namespace fx2test {
namespace {

// Strikes a two-joint character at various levels and checks the slash that results: its
// parameters straight after the spawn, then its colour row, sounds, flares, fade and size as
// updates run. The level picks the form: table levels give one slash, 0x40 a straight one, 0x80
// two wide ones with a burst. A last test covers the glints on the player's part. Parameters are
// read before the first update, alpha, scale and impact effects after it.
constexpr uint8_t kFamily = 19;
constexpr uint32_t kSlashId = 0x01130007;

class Fx19 : public EffectFamily2 {
 protected:
  // The player's yaw is set to 0 after the base set-up, so the slashes start from a known facing.
  void SetUp() override {
    EffectFamily2::SetUp();
    obj_player()->angles.y = 0;
  }
  GameObject* struck() { return character(2, {{100, 10, 100}, {100, 60, 100}}, 1); }
  static std::vector<EffectInstance*> flares() { return of(8, 0); }
};

TEST_F(Fx19, WeaponModeZeroTakesTheLevelsDirectionFromTheTable) {
  struct Case {
    uint8_t level, direction;
  };
  const Case cases[] = {{0, 4}, {3, 7}, {4, 5}, {5, 0}, {6, 9}, {7, 6}, {8, 8}};
  for (const Case& c : cases) {
    fx19_spawn_struck(struck(), c.level);
    const std::vector<EffectInstance*> slashes = with_id(kSlashId);
    ASSERT_EQ(slashes.size(), 1u) << int(c.level);
    EXPECT_EQ(slashes[0]->parameters[0], 4) << int(c.level);
    EXPECT_EQ(slashes[0]->parameters[1], 0) << int(c.level);
    EXPECT_EQ(slashes[0]->parameters[2], c.direction) << int(c.level);
    EXPECT_EQ(slashes[0]->parameters[3], 1) << "the effect-centre joint";
    effect_kill(slashes[0]);
  }
}

TEST_F(Fx19, TheFacingLevelMakesAStraightSlashWithItsSoundThenTheImpactAndItsSound) {
  fx19_spawn_struck(struck(), 0x40);
  const std::vector<EffectInstance*> slashes = with_id(kSlashId);
  ASSERT_EQ(slashes.size(), 1u);
  EffectInstance* s = slashes[0];
  EXPECT_EQ(s->parameters[0], 0x14);
  EXPECT_EQ(s->parameters[2], 0xff);
  update();
  EXPECT_EQ(s->state[2], 0) << "colour row 0";
  // The mask drops the top byte, since alpha is still fading in.
  EXPECT_EQ(s->colour & 0xffffff, 0xffffffu);
  EXPECT_EQ(sound_ids(), (std::vector<uint32_t>{0x13000104, 0x15000104}));
  ASSERT_EQ(flares().size(), 1u);
  EXPECT_EQ(flares()[0]->parameters[0], 2) << "style 0x1000200";
  EXPECT_EQ(of(kFamily, 0).size(), 2u) << "two flashes";
  EXPECT_EQ(of(kFamily, 2).size(), 2u) << "two rings";
}

TEST_F(Fx19, TheFinisherMakesTwoWideSlashesOneHeavyImpactAndTheBurst) {
  fx19_spawn_struck(struck(), 0x80);
  const std::vector<EffectInstance*> slashes = with_id(kSlashId);
  ASSERT_EQ(slashes.size(), 2u);
  EXPECT_EQ(slashes[0]->parameters[2], 1);
  EXPECT_EQ(slashes[1]->parameters[2], 2);
  EXPECT_EQ(with_id(0x03130007).size(), 1u);
  update();
  ASSERT_EQ(flares().size(), 1u);
  EXPECT_EQ(flares()[0]->parameters[0], 3) << "style 0x1000300";
  // The facing level plays this impact sound; the finisher's heavy impact goes without it.
  for (uint32_t id : sound_ids()) EXPECT_NE(id, 0x15000104u);
  EXPECT_EQ(slashes[0]->state[2], 0);
  EXPECT_EQ(slashes[1]->state[2], 0);
}

TEST_F(Fx19, AStraightSlashFadesInOverThreeUpdatesGrowingAndLivesThirtySix) {
  fx19_spawn_struck(struck(), 0x40);
  EffectInstance* s = with_id(kSlashId)[0];
  update();
  const uint16_t size = s->scale;
  EXPECT_EQ(alpha_of(s), 28);
  update();
  EXPECT_EQ(alpha_of(s), 56);
  update();
  EXPECT_EQ(alpha_of(s), 84);
  // (4096 + 256) / 32 = 136 an update. The first update's size is the base, so updates 2 and 3 add
  // 272, and update 4 brings alpha to 4 x 28 = 112 and adds nothing.
  const uint16_t step = uint16_t((0x1000 + 0x100) / 32);
  EXPECT_EQ(s->scale, size + 2 * step);
  update();
  EXPECT_EQ(alpha_of(s), 0x70);
  EXPECT_EQ(s->scale, size + 2 * step) << "no growth once faded in";
  EXPECT_EQ(updates_until_gone(s, 40), 32) << "36 updates in all";
}

TEST_F(Fx19, AWideCurvedSlashLivesSixtyUpdatesAndKeepsItsSize) {
  fx19_spawn_struck(struck(), 0x80);
  EffectInstance* s = with_id(kSlashId)[0];
  ASSERT_EQ(s->parameters[2], 1);
  update();
  const uint16_t size = s->scale;
  EXPECT_EQ(size, 0x1400 + 0x140);
  // Update 1 has already run, so the loop covers 2 to 59 and the call after it is the sixtieth.
  for (int n = 2; n < 60; ++n) {
    update();
    ASSERT_TRUE(alive(s)) << n;
    ASSERT_EQ(s->scale, size) << n;
  }
  update();
  EXPECT_FALSE(alive(s));
}

TEST_F(Fx19, ThePlayerPairPutsTwoGlintsOnTheKind1PartOfKeyOne) {
  GameObject* player = obj_player();
  part_of(player, 1, 0, Vec4{300, 90, 200, 1});
  EXPECT_EQ(fx19_spawn_player_pair(), nullptr) << "the left piece (key 0) carries no glints";
  EXPECT_TRUE(live().empty());
  // Key 1 is what the spawn looks for; the key-0 part stays attached, so the owner check below
  // also shows that it is passed over.
  PartObject* right = part_of(player, 1, 1, Vec4{300, 90, 200, 1});
  ASSERT_NE(fx19_spawn_player_pair(), nullptr);
  const std::vector<EffectInstance*> glints = with_id(0x00130007);
  ASSERT_EQ(glints.size(), 2u);
  for (EffectInstance* g : glints) {
    EXPECT_EQ(g->category, 0x210200u);
    EXPECT_EQ(g->owner.get(), static_cast<GameObject*>(right));
  }
  update();
  EXPECT_FLOAT_EQ(glints[0]->position.y, 90.0f) << "on the part, which has no model";
  EXPECT_EQ(sound_ids(), std::vector<uint32_t>{0x18000104}) << "the first glint's sound";
  // The player comes from obj_player() and is not built by this test, so the parts hung on it here
  // are taken off again.
  for (auto& slot : player->children) slot = nullptr;
}

}  // namespace
}  // namespace fx2test
