// Family 5's spawners: what an attack word makes on a struck object.
#include <cstring>
#include <map>

#include "game/effect/fx05_common.h"
#include "game/effect/fx05_world.h"
#include "hit_fixture.h"

namespace hittest {
namespace {

// Feeds attack words, built from a direction and flag bits, to the family's spawners, then reads
// back the live instances by kind, joint, roll, angle or category. The fixture replaces three of
// the world's hooks so that a test sets the game mode and records what is passed outward; TearDown
// puts the saved world back. Most checks run straight after the spawn, before an update pass can
// set up or end an instance. Tests that spawn repeatedly kill everything and update once in
// between, so that counts do not add up across cases.
constexpr uint32_t kDirection = 0x80000;  // bit 19: bits 16-18 hold the direction
// Bit 7 makes the word's low bits name the joint; without it the joint comes from the direction
// and effect_params.
constexpr uint32_t kFixedJoint = 0x80;
constexpr uint32_t kFixedRoll = 0x8000;

// d must be 0-7: dir(3) is 0xB0000, while 8 would land on bit 19 itself and read as direction 0.
uint32_t dir(uint32_t d) { return kDirection | d << 16; }

// The hook lambdas capture nothing, so what they return or record has to live at namespace scope;
// SetUp resets this word and the list below for each test.
uint32_t g_mode_word = 0;
std::vector<std::pair<uint32_t, uint32_t>> g_enemy_effects;

// Holds the last request only and is not reset by SetUp, so read it only after a hit that calls
// the follower hook.
Fx05Follower g_handed;

class SpawnTest : public HitFixture {
 protected:
  void SetUp() override {
    HitFixture::SetUp();
    saved_ = fx05_world();
    // Starts from a copy so that the hooks not replaced here keep working as before.
    Fx05World w = saved_;
    w.game_mode_word = [] { return g_mode_word; };
    w.enemy_hit_effect = [](uint32_t s, uint32_t v) { g_enemy_effects.emplace_back(s, v); };
    // The follower is recorded and counts as made: the drops are the family's, not the shell's.
    w.follower = [](Fx05Follower* r) {
      g_handed = *r;
      return true;
    };
    fx05_set_world(w);
    g_mode_word = 0;
    g_enemy_effects.clear();
    // Class 2, kind 3 with joints 0-11: a kind that takes the ordinary direction table. Tests
    // change kind or class_id in place to reach the exceptions.
    struck_ = make_object(2, 3, Vec4{500, 0, 500, 1}, 12);
    struck_->effect_params[3] = 4;  // joint of direction 0
    struck_->effect_params[2] = 7;  // joint of direction 4
  }
  void TearDown() override {
    fx05_set_world(saved_);
    // ObjectCategories leaves this bit set, and a failed ASSERT returns before a test's own
    // clean-up; left on, it would switch the next test to the event kinds.
    state_word_a() &= ~fx05::kEventBit;
    HitFixture::TearDown();
  }
  // Live family-5 instances by kind.
  static std::map<int, int> kinds() {
    // A kind with no live instance has no key, so comparing whole maps also proves that no other
    // kind was made.
    std::map<int, int> m;
    for (EffectInstance* e : live(5)) ++m[kind_of(e)];
    return m;
  }

  ActorObject* struck_ = nullptr;
  Fx05World saved_;
};

TEST_F(SpawnTest, DirectionTable) {
  struct Case {
    uint32_t word;
    int32_t result;
    std::map<int, int> made;
  };
  // The result leaves out the kind 35 drops: direction 0 returns 5 + 4 = 9 though 29 instances
  // live, and direction 2 returns the same 9 with 40 drops.
  const Case cases[] = {
      {0x0, 0, {}},
      {0x70000, 0, {}},  // direction bits without bit 19
      {dir(0), 9, {{0, 5}, {2, 4}, {35, 20}}},
      {dir(1), 12, {{6, 10}, {7, 2}}},
      {dir(2), 9, {{0, 5}, {2, 4}, {35, 40}}},
      {dir(3), 3, {{5, 3}}},
      {dir(4), 5, {{11, 5}}},
      {dir(5), 31, {{7, 1}, {9, 30}}},
      {dir(6), 10, {{0, 10}, {35, 20}}},
      {dir(7), 60, {{10, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    effect_kill_mask(0xffffffff);
    update();
    EXPECT_EQ(fx05_spawn_on_hit(struck_, nullptr, c.word), c.result);
    EXPECT_EQ(kinds(), c.made);
  }
}

TEST_F(SpawnTest, KindAndAreaExceptions) {
  g_AreaState.area = 0xC0C;
  // In this area five of kind 0 replace the sixty of kind 10 that direction 7 makes elsewhere.
  EXPECT_EQ(fx05_spawn_on_hit(struck_, nullptr, dir(7)), 5);
  EXPECT_EQ(kinds(), (std::map<int, int>{{0, 5}}));
  EXPECT_EQ(fx05_spawn_on_hit(struck_, nullptr, 0), 5);  // whatever the direction
  g_AreaState.area = 0x100;
  effect_kill_mask(0xffffffff);
  update();

  struck_->kind = 52;
  // The result is 1 for the whole effect, not a count: thirty drops of kind 42 are live. Bit 7
  // with low bits 3 puts them at joint 3.
  EXPECT_EQ(fx05_spawn_on_hit(struck_, nullptr, dir(7) | kFixedJoint | 3), 1);
  auto drops = live(5, 42);
  ASSERT_EQ(drops.size(), 30u);
  EXPECT_EQ(fx05::Fields{drops[0]}.joint(), 3);
  // The class 2 bit alone, without the 0x2000 that fx05_object_category adds.
  EXPECT_EQ(drops[0]->category, 0x40000u);
  EXPECT_EQ(kinds().size(), 1u);

  struck_->kind = 46;
  effect_kill_mask(0xffffffff);
  update();
  // Kind 46 passes its hit to the enemy_hit_effect hook and makes nothing in family 5. The word
  // needs no direction bit for this.
  EXPECT_EQ(fx05_spawn_on_hit(struck_, nullptr, kFixedRoll | 0x300), 1);
  ASSERT_EQ(g_enemy_effects.size(), 1u);
  EXPECT_EQ(g_enemy_effects[0].second, 3u);  // angle 0 x 256 + roll 3
  EXPECT_TRUE(live(5).empty());
}

TEST_F(SpawnTest, Kind13StruckAtItsRootTakesFlashesAndSparkLines) {
  struck_->kind = 13;
  struck_->effect_params[3] = 0;
  EXPECT_EQ(fx05_spawn_on_hit(struck_, nullptr, dir(0)), 6 + 2);  // roll 0: two lines
  // Nine instances live against a result of 8, because the seven flashes count as 6.
  EXPECT_EQ(kinds(), (std::map<int, int>{{12, 7}, {13, 2}}));
  effect_kill_mask(0xffffffff);
  update();
  // Direction 4 takes its joint from effect_params[2], still 7 here, so the result is the flashes'
  // 6 alone.
  EXPECT_EQ(fx05_spawn_on_hit(struck_, nullptr, dir(4)), 6);  // direction 4: no lines
  effect_kill_mask(0xffffffff);
  update();
  // Joint 10 without the kind's joint-10 count: the ordinary table.
  struck_->effect_params[3] = 10;
  EXPECT_EQ(fx05_spawn_on_hit(struck_, nullptr, dir(3)), 3);
  EXPECT_EQ(kinds(), (std::map<int, int>{{5, 3}}));
}

TEST_F(SpawnTest, NoHitEffectsInThatGameMode) {
  g_mode_word = kGameModeNoHitEffects;
  EXPECT_EQ(fx05_spawn_on_hit(struck_, nullptr, dir(7)), 0);
  EXPECT_EQ(fx05_spawn_on_hit_script(struck_, nullptr, dir(7), 0), 0);
  EXPECT_EQ(fx05_spawn_on_object(struck_, 0, 0), 0);
  EXPECT_TRUE(live(5).empty());
  EXPECT_EQ(fx05_spawn_on_hit(nullptr, nullptr, dir(7)), 0);
}

TEST_F(SpawnTest, JointAndRollOfTheAttackWord) {
  struct Case {
    uint32_t word;
    int kind;
    uint8_t joint, roll;
  };
  const Case cases[] = {
      {dir(0), 0, 4, 0},                                  // hit_joint_main
      {dir(4), 11, 7, 0},                                 // hit_joint_alt
      {dir(3), 5, 0, 0},                                  // others joint 0
      {dir(0) | kFixedJoint | 9, 0, 9, 0},                // bit 7 fixes it
      {dir(4) | 9, 11, 7, 0},                             // without bit 7 the joint bits wait
      {dir(0) | kFixedRoll | 0x500, 0, 4, 5},             // bit 15: roll from bits 8-11
      {dir(0) | 0x500, 0, 4, 0},                          // no attacker: roll 0
      {dir(6) | kFixedJoint | kFixedRoll | 0x302, 0, 2, 0},  // direction 6: roll 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    effect_kill_mask(0xffffffff);
    update();
    fx05_spawn_on_hit(struck_, nullptr, c.word);
    auto v = live(5, c.kind);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(fx05::Fields{v[0]}.joint(), c.joint);
    EXPECT_EQ(fx05::Fields{v[0]}.roll(), c.roll);
    // Without an attacker there is nothing to turn toward, so the angle stays 0 whatever the roll
    // or joint.
    EXPECT_EQ(v[0]->angle_y, 0);
  }
}

// The header of the player's and the companions' effect blocks: 30 joint points, then 12, and
// the joints of directions 4 and 0.
TEST_F(SpawnTest, DirectionsZeroAndFourStrikeTheHeadersLastTwoJoints) {
  // Overwrites the joints from SetUp: direction 4 reads byte 2, now 12, and direction 0 reads byte
  // 3, now 10.
  const uint8_t header[4] = {30, 12, 12, 10};
  std::memcpy(struck_->effect_params, header, sizeof header);
  struct Case {
    uint32_t word;
    int kind;  // the flash of the direction
    uint8_t joint;
  } cases[] = {{dir(0), 0, 10}, {dir(4), 11, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    effect_kill_mask(0xffffffff);
    update();
    fx05_spawn_on_hit(struck_, nullptr, c.word);
    // Look before any update: joint 12 lies past this model's joints 0-11, and a kind 11 instance
    // with such a joint ends on its set-up frame.
    const auto flashes = live(5, c.kind);
    ASSERT_FALSE(flashes.empty());
    for (EffectInstance* e : flashes) EXPECT_EQ(fx05::Fields{e}.joint(), c.joint);
  }
}

TEST_F(SpawnTest, HitAngleTurnsTowardTheAttackersOwner) {
  ActorObject* owner = make_object(0, 0, Vec4{1500, 0, 500, 1}, 1);  // on +x of the struck
  ActorObject* weapon = make_object(4, 1, Vec4{1500, 0, 500, 1}, 1);
  weapon->owner = owner;
  fx05_spawn_on_hit(struck_, weapon, dir(3));
  auto v = live(5, 5);
  ASSERT_EQ(v.size(), 3u);
  // A full turn is 4096 with 0 along +z, so +x is 1024; the tolerance allows for truncation to
  // 1023.
  EXPECT_NEAR(v[0]->angle_y, 1024, 1);
  // An attacker without an owner gives angle 0.
  effect_kill_mask(0xffffffff);
  update();
  // The weapon still stands on +x, so an angle of 0 now shows that the owner's position gave the
  // angle, not the weapon's.
  weapon->owner = nullptr;
  fx05_spawn_on_hit(struck_, weapon, dir(3));
  EXPECT_EQ(live(5, 5)[0]->angle_y, 0);
}

// Directions 1 and 2 send half of their kinds the opposite way: at the hit angle plus a half turn.
TEST_F(SpawnTest, DirectionsOneAndTwoSendHalfTheirKindsTheOtherWay) {
  ActorObject* owner = make_object(0, 0, Vec4{1500, 0, 500, 1}, 1);  // on +x: about 1024
  ActorObject* weapon = make_object(4, 1, Vec4{1500, 0, 500, 1}, 1);
  weapon->owner = owner;
  struct Case {
    uint32_t word;
    int ahead;                                // a kind made at the hit angle
    std::map<std::pair<int, int>, int> made;  // (kind, angle past the hit angle): count
  };
  const Case cases[] = {
      {dir(1), 6, {{{6, 0}, 5}, {{6, 2048}, 5}, {{7, 0}, 1}, {{7, 2048}, 1}}},
      {dir(2), 0, {{{0, 0}, 5}, {{2, 0}, 4}, {{35, 0}, 20}, {{35, 2048}, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    effect_kill_mask(0xffffffff);
    update();
    fx05_spawn_on_hit(struck_, weapon, c.word);
    ASSERT_FALSE(live(5, c.ahead).empty());
    // Takes the first listed instance as the reference. Direction 1 makes kind 6 both ways, so
    // this relies on one sent ahead being listed first.
    const int a = live(5, c.ahead)[0]->angle_y;
    EXPECT_NEAR(a, 1024, 1);
    std::map<std::pair<int, int>, int> made;
    // Measured from the actual hit angle, so a rounding to 1023 cannot shift the keys: 3071 - 1023
    // is still 2048.
    for (EffectInstance* e : live(5)) ++made[{kind_of(e), e->angle_y - a}];
    EXPECT_EQ(made, c.made);
  }
}

TEST_F(SpawnTest, EventModeTakesTheOtherKindOfEachPair) {
  state_word_a() |= fx05::kEventBit;
  EXPECT_EQ(fx05_spawn_on_hit(struck_, nullptr, dir(0)), 9);
  // The counts 5, 4 and 20 match direction 0 in the ordinary table; only the kinds differ, 14, 16
  // and 34 for 0, 2 and 35.
  EXPECT_EQ(kinds(), (std::map<int, int>{{14, 5}, {16, 4}, {34, 20}}));
  for (EffectInstance* e : live(5)) EXPECT_EQ(e->category, 2u);
  effect_kill_mask(0xffffffff);
  update();
  fx05_spawn_on_hit(struck_, nullptr, dir(7));
  EXPECT_EQ(kinds(), (std::map<int, int>{{24, 60}}));
  effect_kill_mask(0xffffffff);
  update();
  EXPECT_EQ(fx05_spawn_on_object(struck_, 0x203, 100), 1);
  EXPECT_EQ(fx05_spawn_on_object_three(struck_, Vec4{0, 0, 0, 1}), 0);
  EXPECT_EQ(kinds(), (std::map<int, int>{{28, 3}, {32, 1}}));
  state_word_a() &= ~fx05::kEventBit;
  effect_kill_mask(0xffffffff);
  update();
  fx05_spawn_on_object(struck_, 0x203, 100);
  fx05_spawn_on_object_three(struck_, Vec4{0, 0, 0, 1});
  EXPECT_EQ(kinds(), (std::map<int, int>{{29, 3}, {33, 1}}));
  EffectInstance* ring = live(5, 29)[0];
  EXPECT_EQ(ring->category, 0x40400u);  // class 2's bit, 0x2000 cleared, 0x400 set
  // Null gives 1 here and success gives 0, the reverse of the hit spawners, where 0 means nothing
  // was made.
  EXPECT_EQ(fx05_spawn_on_object_three(nullptr, Vec4{}), 1);
}

TEST_F(SpawnTest, ObjectCategories) {
  struct Case {
    uint8_t cls;
    uint32_t category;
  };
  // Classes 0-3 add 0x10000 shifted left by the class to the common 0x2000. Class 5 takes the next
  // bit, 0x100000, so the shift does not hold for it, and classes 4 and 7 add nothing.
  for (const Case c : {Case{0, 0x12000}, Case{1, 0x22000}, Case{2, 0x42000}, Case{3, 0x82000},
                       Case{5, 0x102000}, Case{4, 0x2000}, Case{7, 0x2000}}) {
    struck_->class_id = c.cls;
    EXPECT_EQ(fx05_object_category(struck_), c.category) << int(c.cls);
  }
  state_word_a() |= fx05::kEventBit;
  EXPECT_EQ(fx05_object_category(struck_), 2u);
}

TEST_F(SpawnTest, FollowerIsHandedTheHitAndTheWeaponFlag) {
  ActorObject* owner = make_object(0, 0, Vec4{500, 0, 1500, 1}, 1);  // on +z: angle 0
  ActorObject* weapon = make_object(4, 1, Vec4{500, 0, 1500, 1}, 1);
  weapon->owner = owner;
  fx05_spawn_on_hit(struck_, weapon, dir(6) | kFixedJoint | kFixedRoll | 0x302);
  const Fx05Follower& f = g_handed;
  EXPECT_EQ(f.struck, emu::to_addr(struck_));
  // The word 0xE8382 loses its direction and its two fixing flags, leaving joint 2 and roll 3. The
  // follower gets that roll even though direction 6 gives its own instances roll 0.
  EXPECT_EQ(f.hit_value, 0x10302u);  // the full value with bit 16
  EXPECT_EQ(f.angle, 0);
  EXPECT_EQ(f.weapon_flag, 0);  // the player carries no kind-18 part in slot 3
  auto drops = live(5, 35);
  ASSERT_EQ(drops.size(), 20u);
  EXPECT_EQ(fx05::Fields{drops[0]}.word(), 0u);

  // A follower that cannot be made, and a struck kind 15, stop the drops.
  Fx05World w = fx05_world();
  w.follower = [](Fx05Follower*) { return false; };
  fx05_set_world(w);
  // The first hit's twenty drops must go, or the emptiness check below would find them.
  effect_kill_mask(0xffffffff);
  update();
  fx05_spawn_on_hit(struck_, nullptr, dir(0));
  EXPECT_TRUE(live(5, 35).empty());
  // The hook can write back into the request: the variant it sets here ends up in the drops.
  w.follower = [](Fx05Follower* r) {
    r->variant = 1;
    return true;
  };
  fx05_set_world(w);
  fx05_spawn_on_hit(struck_, nullptr, dir(0));
  drops = live(5, 35);
  // No kill is needed before this hit, since the refused one left no kind 35 behind.
  ASSERT_EQ(drops.size(), 20u);
  EXPECT_EQ(fx05::Fields{drops[0]}.variant(), 1);
  effect_kill_mask(0xffffffff);
  update();
  struck_->kind = 15;
  fx05_spawn_on_hit(struck_, nullptr, dir(0));
  EXPECT_TRUE(live(5, 35).empty());
}

TEST_F(SpawnTest, ScriptSpawnerTakesItsAngleAndSkipsTheExceptions) {
  struck_->kind = 52;
  // An ordinary hit on kind 52 would make thirty of kind 42 and return 1; the script spawner
  // follows the direction table instead.
  EXPECT_EQ(fx05_spawn_on_hit_script(struck_, nullptr, dir(3), 300), 3);
  auto v = live(5, 5);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0]->angle_y, 300);
  effect_kill_mask(0xffffffff);
  update();
  // Bit 23 with bits 20-22: the spark lines alone, one for roll 2.
  EXPECT_EQ(fx05_spawn_on_hit_script(struck_, nullptr, dir(0) | 0x900000 | kFixedRoll | 0x200,
                                     300),
            1);
  // 0x900000 is bits 23 and 20. Direction 0's usual kinds are absent, and roll 2 makes one line
  // where roll 0 made two on kind 13.
  EXPECT_EQ(kinds(), (std::map<int, int>{{13, 1}}));
}

TEST_F(SpawnTest, OtherSpawners) {
  EXPECT_EQ(fx05_spawn_on_enemy(struck_, 3, 4, 1.5f), 4);
  auto drops = live(5, 8);
  ASSERT_EQ(drops.size(), 4u);
  EXPECT_EQ(fx05::Fields{drops[3]}.index(), 3);
  EXPECT_EQ(fx05::Fields{drops[3]}.timer(), 3);
  EXPECT_FLOAT_EQ(fx05::Fields{drops[3]}.speed(), 1.5f);
  EXPECT_EQ(fx05_spawn_pair(Vec4{100, 0, 100, 1}, 5, 0, 0x400), 0);
  EXPECT_EQ(fx05_spawn_pair(Vec4{100, 0, 100, 1}, 3, 0, 0x402), 0);
  fx05_spawn_root_small(struck_);
  fx05_spawn_root_large(struck_);
  // Nothing is cleared between the calls, so this one map covers all the spawners above, including
  // the four drops of kind 8.
  EXPECT_EQ(kinds(), (std::map<int, int>{{8, 4}, {36, 2}, {37, 1}, {38, 20}, {39, 2}}));
  // The object itself stands at y 0, so 100 shows that the height came from the joint.
  EXPECT_FLOAT_EQ(live(5, 39)[0]->position.y, 100.0f);  // joint 0
}

}  // namespace
}  // namespace hittest
