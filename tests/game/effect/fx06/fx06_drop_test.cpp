#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "fx06_fixture.h"
#include "fx06_kind_drops.h"
#include "game/effect/fx06_drops.h"

namespace fx06test {
namespace {

// A player at full health and full gauges on the hardest difficulty never earns the extra orb
// of a death, and with the character bit set no stock orb either: the drops are the counts.
void no_dice() {
  game_difficulty = 3;
  g_EffectManager.conditions = fx06::kNoLargestStock;
  rec().player.kind = 0;
}

TEST_F(OrbTest, LethalBonusHitAddsALargeLifeOrbAndDoublesThePoints) {
  no_dice();
  TestEnemy& t = test_enemy(0);
  t.orbs[fx06::slot(2, false)] = 3;
  t.orbs[fx06::slot(2, true)] = 1;
  t.hit_flags = 0x2;
  EXPECT_EQ(fx06_spawn_feet(t.object), 1 + 6 + 2);
  EXPECT_EQ(made(), (std::array<int, 8>{0, 1, 0, 0, 6, 2, 0, 0}));
}

TEST_F(OrbTest, DeathDropRules) {
  struct Case {
    const char* what;
    uint32_t bits;
    uint8_t player_kind;
    uint32_t hit_flags;
    std::array<uint8_t, 8> counts;
    std::array<int, 8> made;
  } cases[] = {
      {"companion mode 3: points x 1.5, no life or magic",
       fx06::kMode3,
       0,
       0,
       {2, 1, 2, 1, 7, 0, 0, 0},
       {0, 0, 0, 0, 10, 0, 0, 0}},
      {"the limits cut the counts",
       0,
       0,
       0,
       {9, 9, 9, 9, 30, 30, 0, 0},
       {8, 4, 8, 4, 20, 10, 0, 0}},
      {"kind 2 turns magic into life", 0, 2, 0, {1, 1, 2, 1, 0, 0, 0, 0}, {3, 2, 0, 0, 0, 0, 0, 0}},
      {"0x800000 takes the large life, magic and stock",
       0,
       0,
       0x800002,
       {1, 1, 1, 1, 1, 1, 0, 2},
       {1, 0, 1, 0, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    no_dice();
    g_EffectManager.conditions |= c.bits;
    rec().player.kind = c.player_kind;
    TestEnemy& t = test_enemy(18);
    std::copy(c.counts.begin(), c.counts.end(), t.orbs);
    t.hit_flags = c.hit_flags;
    fx06_spawn_feet(t.object);
    EXPECT_EQ(made(), c.made) << c.what;
    for (EffectInstance* e : orbs()) effect_kill(e);
  }
}

TEST_F(OrbTest, Kind18WithoutBonusDropsAtMostTheExtraOrb) {
  TestEnemy& t = test_enemy(18);
  fx06_feet_setup(t.object);
  for (uint8_t n : t.orbs) EXPECT_EQ(n, 0);
  EXPECT_EQ(t.timer, 30);
  no_dice();
  EXPECT_EQ(fx06_spawn_feet(t.object), -1);
  // A weak player at the easiest difficulty: each death drops none or one.
  game_difficulty = 0;
  rec().player.hp = 10;
  rec().player.gauge_max = 100;
  rec().player.gauge_need = 100;
  for (int i = 0; i < 40; ++i) {
    const int32_t r = fx06_spawn_feet(t.object);
    EXPECT_TRUE(r == -1 || r == 1) << r;
  }
}

TEST_F(OrbTest, KindsPastTheTableAndEntriesPastTheListDropNothing) {
  TestEnemy& past = test_enemy(53);
  past.orbs[0] = 5;
  past.timer = 7;
  fx06_feet_setup(past.object);
  EXPECT_EQ(past.orbs[0], 5);
  EXPECT_EQ(past.timer, 7);
  EXPECT_EQ(fx06_spawn_feet(past.object), 0);
  EXPECT_EQ(fx06_spawn_three(past.object), 0);
  EXPECT_EQ(fx06_spawn_random(past.object), 0);
  EXPECT_EQ(fx06_spawn_kind_joint(past.object, 0), 0);
  TestEnemy& k10 = test_enemy(10);
  EXPECT_EQ(fx06_spawn_kind_joint(k10.object, 3), 0);
  EXPECT_EQ(fx06_spawn_kind_joint(test_enemy(0).object, 0), 0);
  EXPECT_TRUE(orbs().empty());
  // Entry 2 of kind 10: one of each life and magic, 10 small and 2 large points, one stock orb,
  // at joint 20, which this model lacks: at the enemy's position.
  k10.object->position = Vec4{5, 6, 7, 1};
  EXPECT_EQ(fx06_spawn_kind_joint(k10.object, 2), 1 + 1 + 10 + 2 + 1);
  EXPECT_EQ(made(), (std::array<int, 8>{1, 0, 1, 0, 10, 2, 0, 1}));
  for (EffectInstance* e : orbs()) EXPECT_EQ(e->position.x, 5.0f);
}

// An orb made on a hit is of the type drawn for it (0-2), large or small as the second draw
// says: over many hits every type comes in both sizes.
TEST_F(OrbTest, AHitOrbIsOfItsDrawnTypeInEitherSize) {
  TestEnemy& t = test_enemy(3);
  std::set<std::pair<int, bool>> seen;
  for (int i = 0; i < 400; ++i) {
    ASSERT_EQ(fx06_spawn_random(t.object), 1);
    for (EffectInstance* e : orbs()) seen.insert({orb(e).type, orb(e).size != 0});
    effect_kill_mask(0xffffffff);
  }
  EXPECT_EQ(seen, (std::set<std::pair<int, bool>>{
                      {0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true}}));
}

// The hit orb's type is drawn from the picks of the player's health: below half, 4 life orbs
// in 16; from half up, 1 in 16. The player at 499 and at 500 of 1000, 400 hits each.
TEST_F(OrbTest, AHitOrbIsMoreOftenLifeWhileThePlayerIsBelowHalfHealth) {
  TestEnemy& t = test_enemy(3);
  struct Case {
    int32_t hp;
    int lowest, highest;  // life orbs of the 400
  };
  for (const Case c : {Case{499, 70, 130}, Case{500, 5, 50}}) {
    rec().player.hp = c.hp;
    int life = 0;
    for (int i = 0; i < 400; ++i) {
      ASSERT_EQ(fx06_spawn_random(t.object), 1);
      for (EffectInstance* e : orbs()) life += orb(e).type == 0;
      effect_kill_mask(0xffffffff);
    }
    EXPECT_GE(life, c.lowest) << c.hp;
    EXPECT_LE(life, c.highest) << c.hp;
  }
}

TEST_F(OrbTest, SpawnBlockingByFrameBits) {
  struct Case {
    uint32_t bits;
    uint8_t code;
    int32_t spawn, hit;
  } cases[] = {
      {0, 0x83, 1, 1},
      {fx06::kNoLargestStock, 0x83, 0, 0},
      {fx06::kNoLargestStock, 0x80, 1, 1},
      {fx06::kChallengeMode, 0x02, 0, 1},
      {fx06::kOrbsOff, 0x02, 0, 0},
  };
  for (const Case& c : cases) {
    g_EffectManager.conditions = c.bits;
    EXPECT_EQ(fx06_spawn(Vec4{0, 0, 0, 1}, c.code, 100), c.spawn) << std::hex << c.bits;
    EXPECT_EQ(fx06_spawn_hit(Vec4{0, 0, 0, 1}, c.code, 100), c.hit) << std::hex << c.bits;
  }
  EXPECT_EQ(orb(orbs().front()).size, 2) << "0x83 is the largest";
}

// A hit's three chances answer the orbs they made: the points orb of a points hit (life 600)
// and, in companion mode 6, the mode's orb (life 180); an orb the pool had no room for is not
// counted.
TEST_F(OrbTest, AHitsThreeChancesCountTheOrbsMade) {
  const uint32_t mode6 = fx06::kMode6 | fx06::kNoLargestStock;
  const struct {
    uint32_t bits, hit_flags;
    bool room;
    std::multiset<int> lives;
  } cases[] = {
      {mode6, 0x800, true, {180, 600}},
      {fx06::kNoLargestStock, 0x800, true, {600}},
      {mode6, 0, true, {180}},
      {mode6, 0x800, false, {}},
  };
  for (const auto& c : cases) {
    effect_kill_mask(0xffffffff);
    frame();
    g_EffectManager.conditions = c.bits;
    TestEnemy& t = test_enemy(0);
    t.hit_flags = c.hit_flags;
    if (!c.room)
      while (effect_create(fx06::effect_id(1, 0), 0x800)) {
      }
    const size_t before = orbs().size();
    EXPECT_EQ(fx06_spawn_three(t.object), int32_t(c.lives.size())) << std::hex << c.bits;
    std::multiset<int> lives;
    const std::vector<EffectInstance*> now = orbs();
    for (size_t i = before; i < now.size(); ++i) lives.insert(orb(now[i]).life);
    EXPECT_EQ(lives, c.lives) << std::hex << c.bits << " " << c.hit_flags;
  }
}

TEST_F(OrbTest, NoFreeInstanceAnswersMinusOne) {
  while (effect_create(fx06::effect_id(1, 0), 0x800)) {
  }
  EXPECT_EQ(fx06_spawn(Vec4{0, 0, 0, 1}, 0, 100), -1);
  TestEnemy& t = test_enemy(0);
  t.orbs[0] = 3;
  no_dice();
  EXPECT_EQ(fx06_spawn_feet(t.object), -1);
}

TEST_F(OrbTest, SheddingReleasesOneOrbPerIntervalPlusOneWhileThePlayerDrawsNear) {
  g_EffectManager.conditions = fx06::kMode5;
  TestEnemy& t = test_enemy(1, Vec4{0, 0, 400, 1});  // interval 45
  fx06_feet_setup(t.object);
  rec().player.drawing = true;
  std::vector<int> at;
  for (int f = 0; f < 200; ++f)
    if (fx06_spawn_enemy_step(t.object) == 80) at.push_back(f);
  ASSERT_GE(at.size(), 4u);
  EXPECT_EQ(at[0], 45);
  for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 46);
  t.object->position = Vec4{0, 0, 600, 1};
  fx06_spawn_enemy_step(t.object);
  EXPECT_EQ(t.timer, 45);
  EXPECT_EQ(orbs().size(), at.size());
}

TEST_F(OrbTest, ChallengeMarkZeroWantsTheLockedEnemyStruckFromBehind) {
  g_EffectManager.conditions = fx06::kChallengeMode;
  rec().challenge = 0;
  TestEnemy& t = test_enemy(3, Vec4{0, 0, 100, 1});
  t.object->angles.y = 0;  // faces +z, away from the player at the origin
  rec().player.flags = 0x1;
  rec().player.lock_target = emu::to_addr(t.object);
  EXPECT_EQ(fx06_challenge_mark_00(t.object), 1);
  EXPECT_EQ(orbs().size(), 1u);
  EXPECT_EQ(orb(orbs()[0]).life, 300);
  t.object->angles.y = 2048;  // faces the player
  EXPECT_EQ(fx06_challenge_mark_00(t.object), 0);
  rec().challenge = 5;
  fx06_challenge_mark_05_0a(t.object);
  fx06_challenge_mark_04(t.object);
  rec().challenge = 10;
  fx06_challenge_mark_05_0a(t.object);
  EXPECT_EQ(orbs().size(), 3u);
}

// Every kind's drops as the game meets them, one line a kind: the feet set-up's counts in the
// play modes, the drawn points of sixteen set-ups, the shedding interval and the absorb point;
// the orbs of a bonus death (by type and size), their life and joint; the largest-stock orbs of
// 32 plain deaths by the player's stock; the orbs of 64 three-way releases; and what each joint
// entry releases.
class KindDrops : public OrbTest {
 protected:
  std::string kind_drops(uint8_t kind);
};

std::string KindDrops::kind_drops(uint8_t kind) {
  std::ostringstream s;
  constexpr uint32_t kJoints = 32;
  TestEnemy& t = test_enemy(kind, Vec4{1000, 0, 1000, 1}, kJoints);
  auto joint_of = [](const EffectInstance* e) { return int((e->position.x - 1000.0f) / 10.0f); };
  auto clear = [] {
    for (EffectInstance* e : orbs()) effect_kill(e);
  };
  auto counts = [&] {
    std::string c;
    for (int n : made()) c += std::to_string(n) + ".";
    return c;
  };
  mt_seed(1 + kind);
  g_EffectManager.conditions = fx06::kPlayMode;
  fx06_feet_setup(t.object);
  s << int(kind) << ": o=";
  for (uint8_t n : t.orbs) s << int(n) << ".";
  s << " t=" << t.timer << " a=" << int(t.absorb_joint) << "(" << t.absorb_offset.x << ","
    << t.absorb_offset.y << "," << t.absorb_offset.z << ") p=";
  g_EffectManager.conditions = 0;
  TestEnemy& drawn = test_enemy(kind);
  for (int i = 0; i < 16; ++i) {
    fx06_feet_setup(drawn.object);
    s << std::hex << int(drawn.orbs[fx06::slot(2, true)] << 4 | drawn.orbs[fx06::slot(2, false)])
      << std::dec << ".";
  }
  // The bonus death of what the play modes' set-up gave, the stock bonus left out.
  g_EffectManager.conditions = fx06::kNoLargestStock;
  t.hit_flags = 0x2;
  fx06_spawn_feet(t.object);
  s << " d=" << counts();
  if (!orbs().empty())
    s << " life=" << orb(orbs().front()).life << " j=" << joint_of(orbs().front());
  clear();
  g_EffectManager.conditions = 0;
  t.hit_flags = 0;
  s << " stock=";
  for (uint8_t stock = 0; stock < 6; ++stock) {
    rec().player.stock = stock;
    int largest = 0;
    for (int i = 0; i < 32; ++i) {
      std::fill(std::begin(t.orbs), std::end(t.orbs), 0);
      fx06_spawn_feet(t.object);
      largest += made()[fx06::slot(3, true)];
      clear();
    }
    s << largest << ".";
  }
  rec().player.stock = 0;
  int three = 0;
  for (int i = 0; i < 64; ++i) {
    fx06_spawn_three(t.object);
    three += int(orbs().size());
    clear();
  }
  s << " three=" << three << " e=";
  for (uint8_t entry = 0; entry < fx06::orb_row(kind)->entry_count; ++entry) {
    s << "[" << fx06_spawn_kind_joint(t.object, entry) << ":" << counts();
    if (!orbs().empty()) s << "j" << joint_of(orbs().front());
    s << "]";
    clear();
  }
  return s.str();
}

TEST_F(KindDrops, EveryKindDropsWhatItsTraceHolds) {
  std::string all;
  for (uint8_t k = 0; k < fx06::kOrbKinds; ++k) all += kind_drops(k) + "\n";
  EXPECT_EQ(all, kKindDrops);
}

}  // namespace
}  // namespace fx06test
