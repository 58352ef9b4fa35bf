/*
 * Strikes enemies in a simulated game and checks what the blow does to them. The fixture's strike
 * fills in the hit record; a test then adjusts that record and the surroundings, and passes the
 * enemy to enemy_take_hit or to one of the narrower steps for sounds, grabs, death or lying down.
 * Results are read from the enemy itself, from the effect manager's active list and from the calls
 * logged in g_seams. Those globals are shared, so the table tests clear what they read between
 * cases and remove each enemy before the next. Adjustments to the record must follow the strike.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "enemy_harness.h"
#include "finisher_spy.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part_kinds.h"
#include "game/part/wp08_ring.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::FakeMotion;
using enemytest::g_seams;
using enemytest::KindSpec;

// Empty callbacks leave the enemy passive, so the changes a test sees come from the blow and not
// from the enemy's own behaviour.
void nothing(GameObject*) {}
const KindSpec kStill{0x00, nothing, nothing, nothing};

class EnemyDamage : public EnemyHarness {
 protected:
  void SetUp() override {
    EnemyHarness::SetUp();
    // The mode word is global and changes the damage rules, so it is cleared both before and after
    // each test.
    g_System.state_b = 0;
    attacker = obj_create(ObjectCreateParams{4, 0x10, 0, 1, 0, 0, 0});
    ASSERT_NE(attacker, nullptr);
  }
  void TearDown() override {
    g_System.state_b = 0;
    EnemyHarness::TearDown();
  }
  // A set-up enemy of the kind with that hp (and hp_max).
  EnemyObject* enemy(uint8_t kind, int32_t hp, const KindSpec& spec = kStill) {
    EnemyObject* e = make_enemy(kind, 0, &spec);
    // A helper that returns a value cannot use ASSERT, which returns void, so the failure is
    // recorded here and null goes back to the caller.
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    // The frame runs before hp is written, so the caller's value replaces whatever the kind's
    // set-up put there.
    frame();
    e->hp = e->hp_max = hp;
    return e;
  }
  // This records the blow and raises hits_taken but takes no hit points; those go when
  // enemy_take_hit applies the record.
  void strike(EnemyObject* e, int32_t damage, uint32_t flags, uint8_t reaction = 0,
              uint8_t attack_id = 0) {
    hit(e, {attacker, damage, reaction, attack_id, flags});
  }
  CharacterBlock* block() { return pl_block_of(player); }

  GameObject* attacker = nullptr;
};

struct HitCase {
  const char* name;
  uint8_t kind;
  uint32_t flags, attr;
  uint8_t source, difficulty;
  int32_t damage_in, hp;
  uint8_t reaction_in;
  // The surroundings a case needs: the game's mode word, the player's weapon-attribute byte and
  // action, and the enemy's kind flags, hit state and second class row.
  uint32_t mode = 0;
  uint8_t weapon_attr = 0, action = 0;
  uint32_t kind_flags = 0, hit_state = 0;
  uint8_t class_row2 = 0, hits = 1;
  bool player_dead = false;
  // Expected.
  int32_t damage = 0;
  uint8_t reaction = 0;
  int32_t armoured = 0;
};

// Fills the nine leading fields, which each case states, and leaves the surroundings and the
// expected results at the defaults of the struct.
HitCase hc(const char* name, uint8_t kind, uint32_t flags, uint32_t attr, uint8_t source,
           uint8_t difficulty, int32_t damage_in, int32_t hp, uint8_t reaction_in) {
  HitCase c{name, kind, flags, attr, source, difficulty, damage_in, hp, reaction_in};
  return c;
}

std::vector<HitCase> hit_cases() {
  std::vector<HitCase> v;
  // The tweak changes the surroundings first and the three expected values are written after it,
  // so a row reads as input, change, then damage, reaction and armour.
  auto add = [&](HitCase c, auto tweak, int32_t damage, uint8_t reaction, int32_t armoured) {
    tweak(c);
    c.damage = damage;
    c.reaction = reaction;
    c.armoured = armoured;
    v.push_back(c);
  };
  auto none = [](HitCase&) {};
  // Other bits of this blow would change it on their own: 0x2 kills outright, 0x10000000 applies a
  // percentage and attribute 0x4 multiplies by the 3 hits. Flag 0x4 overrides them and the 37
  // stands.
  add(
      hc("fixed damage ignores every other bit", 0x00, 0x2 | 0x4 | 0x10000000, 0x400 | 0x4, 0, 2,
         37, 100, 0),
      [](HitCase& c) { c.hits = 3; }, 37, 0, 0);
  // The damage of 5 is replaced by hp + 1. With 100 hp that is 101 and leaves -1, because an enemy
  // at exactly 0 still counts as alive.
  add(hc("finishing strike kills an ordinary enemy", 0x00, 0x2, 0, 0, 0, 5, 100, 0), none, 101, 0,
      0);
  // The percentage depends on the weapon attribute and the kind together: 100 becomes 120 here,
  // 200 for attribute 2 on kind 0x34 and 50 for attribute 7 on kind 0x1c.
  add(
      hc("weapon attribute 8 on kind 0x00", 0x00, 0x1, 0, 0, 0, 100, 500, 0),
      [](HitCase& c) { c.weapon_attr = 8; }, 120, 0, 0);
  add(
      hc("weapon attribute 2 on kind 0x34", 0x34, 0x1, 0, 0, 0, 100, 500, 0),
      [](HitCase& c) { c.weapon_attr = 2; }, 200, 0, 0);
  add(
      hc("a companion's special hit takes no weapon percentage", 0x00, 0x1, 0, 1, 0, 100, 500, 0),
      [](HitCase& c) { c.weapon_attr = 8; }, 100, 0, 0);
  // Flag 0x10000000 brings in a percentage of the kind itself, with no weapon attribute needed:
  // 300 percent for this plain hit, and 50 percent for the special hit on kind 0x0a below.
  add(hc("per-kind percentage of a plain hit", 0x00, 0x10000000, 0, 0, 0, 100, 500, 0), none, 300,
      0, 0);
  add(
      hc("weapon attribute 7 on kind 0x1c", 0x1c, 0x1, 0, 0, 0, 100, 500, 0),
      [](HitCase& c) { c.weapon_attr = 7; }, 50, 0, 0);
  add(hc("per-kind percentage of a special hit", 0x0a, 0x1 | 0x10000000, 0, 0, 0, 100, 500, 0),
      none, 50, 0, 0);
  // Attribute bit 0x4 makes the hit count a factor, so 7 damage with 3 hits gives 21.
  add(
      hc("repeated hits multiply", 0x00, 0, 0x4, 0, 0, 7, 500, 0), [](HitCase& c) { c.hits = 3; },
      21, 0, 0);
  // Fixed damage stops at the hp left: 500 against 40 takes 40 and leaves the enemy at 0, which is
  // not yet dead.
  add(hc("capped by the hp left", 0x00, 0x4, 0, 0, 0, 500, 40, 0), none, 40, 0, 0);
  // On a strong kind the finishing strike does not kill but takes a set amount in place of the
  // incoming 1. Out of 1500 hp it is 100 for action 9, and 214 for the other action in the next
  // case.
  add(
      hc("strong kind, the player's action 9 at difficulty 2", 0x00, 0x2, 0, 0, 2, 1, 1500, 0),
      [](HitCase& c) {
        c.kind_flags = 0x1;
        c.action = 9;
      },
      100, 0, 0);
  add(
      hc("strong kind, another action at difficulty 2", 0x00, 0x2, 0, 0, 2, 1, 1500, 0),
      [](HitCase& c) { c.kind_flags = 0x1; }, 214, 0, 0);
  // The damage is still reported as 500, but hp stops at 0 and does not go to -400, so the enemy
  // is not counted as killed.
  add(
      hc("the dead player leaves a killed enemy at 0", 0x00, 0, 0, 0, 0, 500, 100, 0),
      [](HitCase& c) { c.player_dead = true; }, 500, 0, 0);
  // Armour here needs hit state 0x4, an ordinary kind and a reaction that is not a knock-down. The
  // two cases that follow each change one of these and lose it. The hit points are taken in all
  // three.
  add(
      hc("armoured in the attack motion at difficulty 3", 0x00, 0, 0, 0, 3, 10, 100, 1),
      [](HitCase& c) { c.hit_state = 0x4; }, 10, 1, 1);
  add(
      hc("a knock-down breaks that armour", 0x00, 0, 0, 0, 3, 10, 100, 3),
      [](HitCase& c) { c.hit_state = 0x4; }, 10, 3, 0);
  add(
      hc("a strong kind is not armoured so", 0x00, 0, 0, 0, 3, 10, 100, 1),
      [](HitCase& c) {
        c.hit_state = 0x4;
        c.kind_flags = 0x1;
      },
      10, 1, 0);
  // The reaction that comes out need not be the one that went in: with second class row 3 a heavy
  // hit, reaction 2, turns into 0.
  add(
      hc("a heavy hit takes the remap of its row", 0x00, 0, 0, 0, 0, 10, 100, 2),
      [](HitCase& c) { c.class_row2 = 3; }, 10, 0, 0);
  add(
      hc("off the ground every reaction is heavy", 0x00, 0, 0, 0, 0, 10, 100, 5),
      [](HitCase& c) { c.hit_state = 0x1; }, 10, 2, 0);
  add(
      hc("reaction 9 on a down enemy knocks it down", 0x00, 0, 0, 0, 0, 10, 100, 9),
      [](HitCase& c) { c.hit_state = 0x40; }, 10, 3, 0);
  // The blow takes 50 hp to -50, and because it was a special hit that killed, reaction 4 is
  // replaced by 12.
  add(hc("a special hit that kills finishes", 0x00, 0x1, 0, 0, 0, 100, 50, 4), none, 100, 12, 0);
  // Under this rule a blow that does not qualify loses both its damage and its reaction. Reaction
  // 13 during the player's action 7 passes unchanged in the next case.
  add(
      hc("the challenge rule 0x200 keeps only its own blow", 0x00, 0, 0, 0, 0, 10, 100, 1),
      [](HitCase& c) { c.mode = 0x1000 | 0x200; }, 0, 0, 0);
  add(
      hc("the challenge rule 0x200 with reaction 13 in action 7", 0x00, 0, 0, 0, 0, 10, 100, 13),
      [](HitCase& c) {
        c.mode = 0x1000 | 0x200;
        c.action = 7;
      },
      10, 13, 0);
  // The cut to the hp left also drops the reaction: 500 against 40 becomes 40 with reaction 0. The
  // next case marks the boundary, where a blow equal to the hp is not cut and so keeps reaction 1.
  add(
      hc("rule 0x200 outside the challenge cannot kill", 0x00, 0, 0, 0, 0, 500, 40, 1),
      [](HitCase& c) { c.mode = 0x200; }, 40, 0, 0);
  add(
      hc("rule 0x200: a blow of exactly the hp left is not cut and keeps its reaction", 0x00, 0, 0,
         0, 0, 40, 40, 1),
      [](HitCase& c) { c.mode = 0x200; }, 40, 1, 0);
  // With mode 0x80 the size of the blow does not count. Knock-down reaction 3 raises 1 damage to
  // hp + 1, which is 101, while 50 damage with reaction 13 comes to nothing.
  add(
      hc("one blow: a knock-down kills", 0x00, 0, 0, 0, 0, 1, 100, 3),
      [](HitCase& c) { c.mode = 0x80; }, 101, 3, 0);
  add(
      hc("one blow: any other hit does nothing", 0x00, 0, 0, 0, 0, 50, 100, 13),
      [](HitCase& c) { c.mode = 0x80; }, 0, 0, 0);
  return v;
}

TEST_F(EnemyDamage, HitCasesGiveDamageReactionAndArmour) {
  for (const HitCase& c : hit_cases()) {
    EnemyObject* e = enemy(c.kind, c.hp);
    ASSERT_NE(e, nullptr);
    game_record().difficulty = c.difficulty;
    g_System.state_b = c.mode;
    block()->weapon_type = c.weapon_attr;
    player->action_code = c.action;
    player->hp = c.player_dead ? -1 : 100;
    e->kind_flags = c.kind_flags;
    e->hit_state = c.hit_state;
    e->class_row2 = c.class_row2;
    strike(e, c.damage_in, c.flags, c.reaction_in);
    // These three fields are set after strike, which would otherwise write over them with the
    // blow's own values.
    e->last_hit.second_flags = c.attr;
    e->last_hit.owner_class = c.source;
    e->hits_taken = c.hits;
    const int32_t armoured = enemy_take_hit(e, 1);
    // A dead player matters only for a blow larger than the hp, where the result stops at 0. For
    // other blows the subtraction stands and may go below zero.
    const int32_t hp_after = c.player_dead && c.damage > c.hp ? 0 : c.hp - c.damage;
    EXPECT_EQ(e->hp, hp_after) << c.name;
    EXPECT_EQ(hit_reaction(e), c.reaction) << c.name;
    EXPECT_EQ(armoured, c.armoured) << c.name;
    EXPECT_EQ(e->hits_taken, 0) << c.name;
    // The signal bit is the opposite of the armour result: set when the enemy is to react, clear
    // when its armour swallowed the blow. A blow reduced to nothing still sets it.
    EXPECT_EQ((e->signal_flags & 0x20000000) != 0, c.armoured == 0) << c.name;
    enemy_remove(e);
    frame(2);
  }
}

// The kind's own rule may return a negative amount. On the percentage path it is raised to 0, so
// such a blow cannot heal; without the percentage the -5 comes back as it is.
TEST_F(EnemyDamage, NegativeDamageFromTheKindsRuleDoesNothing) {
  EnemyObject* e = enemy(0x00, 100);
  e->damage_cb = enemy_damage_cb_register([](GameObject*, int32_t) { return -5; });
  strike(e, 10, 0x10000000);
  EXPECT_EQ(enemy_damage_amount(e), 0);
  strike(e, 10, 0);
  EXPECT_EQ(enemy_damage_amount(e), -5) << "without a percentage the rule's value stands";
}

// The hit sparks of a blow come only with hit points taken: a blow of no damage, or one the
// challenge's rule takes to nothing, throws none.
TEST_F(EnemyDamage, OnlyABlowThatTakesHitPointsThrowsItsHitSparks) {
  struct Case {
    const char* name;
    int32_t damage;
    uint32_t mode;
    bool sparks;
  };
  const Case cases[] = {
      {"no damage", 0, 0, false},
      {"one point", 1, 0, true},
      {"a killing blow", 500, 0, true},
      {"the challenge rule takes it to nothing", 10, 0x1000 | 0x200, false},
  };
  area_effects({0, 2});
  for (const Case& c : cases) {
    EnemyObject* e = enemy(0x00, 100);
    ASSERT_NE(e, nullptr);
    // Clears the effects of the previous blow, since the count below goes through everything still
    // active.
    effect_kill_mask(~0u);
    g_System.state_b = c.mode;
    strike(e, c.damage, 0, 1);
    enemy_take_hit(e, 1);
    g_System.state_b = 0;
    size_t sparks = 0;
    // The third byte of an effect id is its family, and the sparks looked for are those of family
    // 5. Their number is left open; it matters whether there are any.
    for (const EffectInstance* x = g_EffectManager.active_head.get(); x; x = x->next.get())
      sparks += ((x->id >> 16) & 0xff) == 5;
    EXPECT_EQ(sparks != 0, c.sparks) << c.name << ": " << sparks;
    enemy_remove(e);
    frame(2);
  }
}

struct StunCase {
  uint8_t row, stun, want;
};

// The row's resistance is taken off the stun and the result must stay sensible in one byte. Row 4
// takes off 1, so 10 becomes 9 while 0 stays 0 and does not wrap to 255. Row 0 acts as a
// resistance of -1 and lengthens 10 to 11, and row 1 changes nothing.
TEST_F(EnemyDamage, StunLessTheRowsResistanceInEightBits) {
  const StunCase cases[] = {{0, 10, 11}, {4, 10, 9}, {4, 0, 0}, {1, 10, 10}};
  for (const StunCase& c : cases) {
    EnemyObject* e = enemy(0x00, 100);
    e->class_row = c.row;
    game_record().difficulty = 3;
    e->hit_state = 0x4;  // armoured, so the stun becomes the hit stop
    strike(e, 1, 0, 1);
    hit_stun(e) = c.stun;
    EXPECT_EQ(enemy_take_hit(e, 1), 1);
    EXPECT_EQ(hit_stun(e), c.want) << "row " << int(c.row) << " stun " << int(c.stun);
    EXPECT_EQ(e->hit_stop, c.want);
    enemy_remove(e);
    frame(2);
  }
}

// A kind whose motion is armoured on every frame and whose main runs the common hit step.
FakeMotion* g_motion = nullptr;
// The set-up is a plain function without captures, so it reaches the scripted motion through
// g_motion. A test has to set that pointer before it makes the enemy, because the helper's first
// frame already runs this.
void armoured_init(GameObject* o) {
  ASSERT_TRUE(g_motion->install(o));
  ASSERT_TRUE(g_motion->start(o, 0x0000));
}
const EnemyStep kIdle[] = {nothing};
// One table for each of the four states; the count at the end of kArmouredFrame must agree with
// the length of this array.
const EnemyStepTable kStates[] = {enemy_steps(kIdle), enemy_steps(kIdle), enemy_steps(kIdle),
                                  enemy_steps(kIdle)};
const EnemyKindFrame kArmouredFrame{nullptr, enemy_hit_step, nullptr, enemy_steps(kIdle), kStates,
                                    4};
// With this main a blow is taken during frame(): enemy_kind_main finds enemy_hit_step in
// kArmouredFrame and runs it, so the test does not call enemy_take_hit itself.
void armoured_main(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  motion_ops(c).keep(c, 0);
  enemy_kind_main(o, kArmouredFrame);
}
const KindSpec kArmoured{0x00, armoured_init, armoured_main, nullptr};

// The same enemy is struck twice for 10 with a stun of 6, and just the reaction differs. Reaction
// 1 costs hp and gives a hit stop but leaves state and sub_state alone. Reaction 3 breaks through
// the armour and puts the enemy into the reaction state, with the reaction number as its
// sub_state.
TEST_F(EnemyDamage, ArmouredMotionSwallowsAHitButAKnockDownTakesOver) {
  FakeMotion motion({{0x0000, 60, std::vector<uint32_t>(60, 0x2000000), {}}});
  g_motion = &motion;
  EnemyObject* e = enemy(0x00, 100, kArmoured);
  e->coll_flags |= 1u;  // no floor probe: on the ground
  frame();
  // Values unlike those of a reaction, so that an unwanted change of state by the armoured hit
  // would be seen.
  enemy_state_set(e, 1, 2, 3);
  strike(e, 10, 0, 1);
  hit_stun(e) = 6;
  // Row 1 leaves the stun unchanged, so the hit stop expected below is the full 6.
  e->class_row = 1;
  frame();
  EXPECT_EQ(e->state, 1);
  EXPECT_EQ(e->sub_state, 2);
  EXPECT_EQ(e->hp, 90);
  EXPECT_EQ(e->hit_stop, 6);
  EXPECT_FALSE(e->signal_flags & 0x20000000);

  strike(e, 10, 0, 3);
  hit_stun(e) = 6;
  frame();
  EXPECT_EQ(e->state, kEnemyReactionState) << "the routine main ran the kind's hit step";
  EXPECT_EQ(e->sub_state, 3);
  EXPECT_TRUE(e->signal_flags & 0x20000000);
  // The motion is local to this test, so the global must not go on pointing at it.
  g_motion = nullptr;
}

// Two separate paths bring the count back to 0: the reset, which needs no hit to be taken, and
// enemy_take_hit, even when it is told not to apply the damage.
TEST_F(EnemyDamage, HitCountIsClearedByTheHitAndByEachPassOfTheHitTest) {
  EnemyObject* e = enemy(0x00, 100);
  strike(e, 1, 0);
  ASSERT_EQ(e->hits_taken, 1);
  hit_counters_reset();
  EXPECT_EQ(e->hits_taken, 0) << "a kind that skips the hit still reacts only once";
  strike(e, 1, 0);
  enemy_take_hit(e, 0);
  EXPECT_EQ(e->hits_taken, 0);
  EXPECT_EQ(e->hp, 100) << "apply 0 leaves hp alone";
}

// Some fields change meaning with the family. For family 25 variant says whether the blow is heavy
// and level holds the fountain's variant. For family 16 level is the effect's second parameter,
// except that 0x80 stands for a call to the finisher part. For family 19 the direction is what
// gets checked, and level is not.
struct StruckCase {
  const char* name;
  uint8_t source;
  uint32_t flags;
  uint8_t attack_id;
  uint8_t family, variant, level;  // family 0: none; family 25: (heavy, variant)
  int32_t shake;                   // x amplitude, 0 none
  bool rumble;
  uint8_t direction = 0;  // family 19: the slash's direction index
  int32_t shake_mode = 0;
};

// The attack id picks the effect, shake and rumble, and the source decides how much of that
// applies. Source 0 rumbles in each case listed; a companion, source 1, gets its own smaller set
// without rumble; source 5 gets nothing.
TEST_F(EnemyDamage, StruckEffectsByAttackAndSource) {
  const StruckCase cases[] = {
      {"id 0", 0, 0x1, 0, 16, 0, 0x40, 0, true},
      {"id 7", 0, 0x1, 7, 16, 0, 0x80, 0, true},
      {"id 10", 0, 0x1, 10, 18, 0, 0, 0, true},
      {"a companion's id 10", 1, 0x1, 10, 18, 0, 0, 0, false},
      {"id 13", 0, 0x1, 13, 19, 0, 1, 0, true, 6},
      {"id 26", 0, 0x1, 26, 19, 0, 4, 0, true, 5},
      {"id 30", 0, 0x1, 30, 19, 0, 8, 0, true, 8},
      {"id 40", 0, 0x1, 40, 21, 0, 0, 0, true},
      {"id 46", 0, 0x1, 46, 25, 1, 0, 0x300, true},
      {"id 48", 0, 0x1, 48, 25, 0, 1, 0, true},
      {"id 50", 0, 0x1, 50, 25, 1, 1, 0x480, true},
      {"id 55", 0, 0x1, 55, 25, 1, 2, 0x600, true, 0, 2},
      {"id 70 only rumbles", 0, 0x1, 70, 0, 0, 0, 0, true},
      {"a companion's id 3", 1, 0x1, 3, 16, 1, 2, 0, false},
      {"a companion's id 13", 1, 0x1, 13, 0, 0, 0, 0, false},
      {"another source", 5, 0x1, 0, 0, 0, 0, 0, false},
  };
  // Families 16, 18, 19, 21 and 25 make their effects: the pool and the data of banks 2, 5, 7
  // and 8 as an area lays them.
  g_System.resident_top = 0x1000000;
  effect_pool_build(256);
  const std::vector<uint8_t> blob = fixture::effect_blob(
      std::vector<std::vector<fixture::EffectFrame>>(14, {fixture::EffectFrame{0, 250}}));
  // The blob is copied into console memory for each bank because the registration takes a console
  // address, not a host pointer.
  for (uint8_t bank : {2, 5, 7, 8}) {
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    std::memcpy(at, blob.data(), blob.size());
    effect_register_data(emu::to_addr(at), bank, 0, uint32_t(blob.size()));
  }
  // The spy logs calls to the finisher part. The assertion below first makes sure that the part in
  // place is the expected one, since otherwise the log would say nothing about it.
  test::FinisherSpy spy;
  ASSERT_EQ(spy.installed().finisher_part, &wp08_spawn) << "the ring of pillars";
  for (const StruckCase& c : cases) {
    EnemyObject* e = enemy(0x00, 1000);
    g_seams.rumbles.clear();
    g_seams.shakes.clear();
    spy.calls().clear();
    // Effects of the last case would otherwise be counted again, as the loops below walk the whole
    // active list.
    effect_kill_mask(~0u);
    strike(e, 1, c.flags, 1, c.attack_id);
    e->last_hit.owner_class = c.source;
    // The value 5 comes back as the rumble strength, which shows that the strength is read from
    // the hit record.
    e->last_hit.param18 = 5;
    enemy_take_hit(e, 1);
    std::vector<const EffectInstance*> made;  // families 16, 18, 19 and 21
    // An effect id holds the bank in its low byte and the family in the third byte: 0x02120002 is
    // bank 2 and family 0x12, which is 18. Likewise 0x13 is 19, 0x15 is 21 and 0x19 is 25.
    for (const EffectInstance* x = g_EffectManager.active_head.get(); x; x = x->next.get())
      if (const uint8_t f = uint8_t(x->id >> 16); f == 16 || f == 18 || f == 19 || f == 21)
        made.push_back(x);
    // This one comes from the finisher part and not from the effect pool, so the call log must
    // have one entry and the effect list none.
    if (c.family == 16 && c.level == 0x80) {
      ASSERT_EQ(spy.calls().size(), 1u) << c.name;
      EXPECT_EQ(spy.calls()[0].struck, static_cast<GameObject*>(e)) << c.name;
      EXPECT_EQ(spy.calls()[0].flag, c.variant) << c.name;
      EXPECT_TRUE(made.empty()) << c.name;
    } else if (c.family == 16) {
      ASSERT_EQ(made.size(), 1u) << c.name;
      EXPECT_EQ(made[0]->id, 0x00100007u + c.variant) << c.name << ": bank 7 or 8, kind 0";
      EXPECT_EQ(made[0]->parameters[1], c.level) << c.name;
    } else if (c.family == 18) {
      ASSERT_EQ(made.size(), 1u) << c.name;
      EXPECT_EQ(made[0]->id, 0x02120002u) << c.name << ": the curved streak";
      EXPECT_EQ(made[0]->owner.get(), static_cast<GameObject*>(e)) << c.name;
    } else if (c.family == 25) {
      // Two flash rings on every hit; the fountain of the variant only on a heavy one.
      std::vector<const EffectInstance*> rings, fountains;
      for (const EffectInstance* x = g_EffectManager.active_head.get(); x; x = x->next.get()) {
        if (x->id == 0x08190002u) rings.push_back(x);
        if (x->id == 0x02190007u) fountains.push_back(x);
      }
      EXPECT_EQ(rings.size(), 2u) << c.name;
      // Attack 46 is heavy with variant 0, so it has one fountain whose parameter is 0. Attack 48
      // is light and has none, though its level field is 1.
      ASSERT_EQ(fountains.size(), c.variant ? 1u : 0u) << c.name;
      if (c.variant) {
        EXPECT_EQ(fountains[0]->parameters[2], c.level) << c.name;
        EXPECT_EQ(fountains[0]->owner.get(), static_cast<GameObject*>(e)) << c.name;
      }
    } else if (c.family == 19) {
      // Weapon mode 0: the slash's direction of the level (the finisher's first is 1).
      ASSERT_FALSE(made.empty()) << c.name;
      EXPECT_EQ(made[0]->id, 0x01130007u) << c.name;
      EXPECT_EQ(made[0]->parameters[2], c.direction) << c.name;
    } else if (c.family == 21) {
      ASSERT_EQ(made.size(), 1u) << c.name;
      EXPECT_EQ(made[0]->id, 0x07150002u) << c.name << ": the slash on the struck enemy";
      EXPECT_EQ(made[0]->owner.get(), static_cast<GameObject*>(e)) << c.name;
    } else {
      EXPECT_TRUE(made.empty()) << c.name;
    }
    ASSERT_EQ(g_seams.shakes.size(), c.shake ? 1u : 0u) << c.name;
    if (c.shake) {
      // As wide as high, for 8 frames.
      EXPECT_EQ(g_seams.shakes[0].x, c.shake) << c.name;
      EXPECT_EQ(g_seams.shakes[0].y, c.shake) << c.name;
      EXPECT_EQ(g_seams.shakes[0].frames, 8) << c.name;
      EXPECT_EQ(g_seams.shakes[0].mode, c.shake_mode) << c.name;
    }
    ASSERT_EQ(g_seams.rumbles.size(), c.rumble ? 1u : 0u) << c.name;
    if (c.rumble) {
      EXPECT_EQ(g_seams.rumbles[0].kind, 0u) << c.name;
      EXPECT_EQ(g_seams.rumbles[0].strength, 5u) << c.name;
    }
    enemy_remove(e);
    frame(2);
  }
}

// Follows one enemy through the pin: attack 59 sets hit state 0x400, a further hit swaps it for
// 0x800, and a killing hit on a freshly pinned enemy swaps it for 0x300.
TEST_F(EnemyDamage, PinnedEnemyStruckAndDeadEnemyFinished) {
  EnemyObject* e = enemy(0x00, 100);
  game_record().difficulty = 0;
  block()->weapon_level = 1;
  strike(e, 1, 0x1, 1, 59);
  enemy_take_hit(e, 1);
  EXPECT_TRUE(e->hit_state & 0x400);
  EXPECT_EQ(hit_reaction(e), 19);
  // The pin time is checked as a range, 240 up to 271, because up to 31 frames may be added to the
  // base.
  EXPECT_GE(e->down_timer, 240) << "difficulty 0, weapon level 1";
  EXPECT_LT(e->down_timer, 240 + 32);
  EXPECT_EQ(e->timer_vol4, 60);

  // Struck while pinned: the pin effect goes on and the pin is marked struck.
  strike(e, 1, 0, 1);
  enemy_take_hit(e, 1);
  EXPECT_EQ(e->hit_state & 0xc00, 0x800u);
  ASSERT_EQ(g_seams.pin_effects.size(), 1u);
  EXPECT_EQ(g_seams.pin_effects[0], 1);

  // A kill while pinned alive finishes the body.
  e->hit_state = 0x400;
  strike(e, 500, 0, 1);
  enemy_take_hit(e, 1);
  EXPECT_EQ(e->hit_state & 0x700, 0x300u);
  EXPECT_EQ(hit_reaction(e), 12);
  EXPECT_EQ(hit_attr_class(e), 9);
}

// Classes count up from bit 19: 0x80000 is bit 19 and gives 1, and 0x80000000 is bit 31 and gives
// 13. With bits 22 and 31 both set the lower one wins and gives 4. Bit 18 lies below the range and
// gives 0, like no bit at all.
TEST_F(EnemyDamage, AttributeClassIsTheFirstSetBit) {
  EnemyObject* e = enemy(0x00, 1000);
  const std::pair<uint32_t, uint8_t> cases[] = {
      {0, 0}, {0x80000, 1}, {0x80000000, 13}, {0x400000 | 0x80000000, 4}, {0x40000, 0}};
  for (const auto& [attr, want] : cases) {
    strike(e, 1, 0x1, 1, 70);
    e->last_hit.second_flags = attr;
    enemy_take_hit(e, 1);
    EXPECT_EQ(hit_attr_class(e), want) << std::hex << attr;
  }
}

// The cost is half the hp rounded down: 81 loses 40 and keeps 41. The strike comes from another
// object, so that object needs the player as its owner for the cost to reach him.
TEST_F(EnemyDamage, FinishingStrikeInTheWindowCostsThePlayerHalfItsHp) {
  EnemyObject* e = enemy(0x00, 100);
  enemytest::player_window_strike(true);
  attacker->owner = player;
  player->hp = 81;
  strike(e, 1, 0x2);
  enemy_take_hit(e, 1);
  EXPECT_EQ(player->hp, 41);
  enemytest::player_window_strike(false);
  strike(e, 1, 0x2);
  enemy_take_hit(e, 1);
  EXPECT_EQ(player->hp, 41) << "outside the window the strike is free";
  attacker->owner = nullptr;
}

struct SoundCase {
  const char* name;
  uint32_t flags;
  uint32_t hit_state;
  int64_t want;  // -1 none
};

// The low bytes 0x000102 stay the same for kind 1, and the top byte carries the variant: 0x0e
// plain, 0x22 heavy, 0x0f guard. Guard wins over heavy, flag 0x20000 silences even a guarded hit,
// and a pinned enemy makes no hit sound.
TEST_F(EnemyDamage, HitSoundByVariant) {
  const SoundCase cases[] = {
      {"plain", 0, 0, 0x0e000102},           {"heavy", 0x4000, 0, 0x22000102},
      {"guard", 0x1000, 0, 0x0f000102},      {"guard before heavy", 0x1000 | 0x4000, 0, 0x0f000102},
      {"no sound", 0x1000 | 0x20000, 0, -1}, {"pinned", 0, 0x400, -1},
  };
  for (const SoundCase& c : cases) {
    EnemyObject* e = enemy(0x01, 100);
    g_seams.sounds.clear();
    strike(e, 1, c.flags);
    e->hit_state = c.hit_state;
    enemy_se_hit(e);
    if (c.want < 0) {
      EXPECT_TRUE(g_seams.sounds.empty()) << c.name;
    } else {
      ASSERT_EQ(g_seams.sounds.size(), 1u) << c.name;
      EXPECT_EQ(g_seams.sounds[0].id, uint32_t(c.want)) << c.name;
    }
    enemy_remove(e);
    frame(2);
  }
}

// A sound plays only from a bank the area registered, found by the id's low three bytes: class
// 2, the kind and variant 0. Every kind's hit and voice sounds name such a bank: its own, or that
// of a kind whose own sounds come from it.
TEST_F(EnemyDamage, EveryKindsHitAndVoiceSoundsComeFromAKindsOwnBank) {
  // Masks off the top byte, which tells the sounds of one bank apart, and leaves the three bytes
  // that find the bank.
  constexpr uint32_t kKey = 0xffffff;
  const uint32_t variants[] = {0, 0x4000, 0x1000};  // plain, heavy, guard
  std::vector<std::vector<uint32_t>> keys(kEnemyKinds);
  // The keys of all kinds are gathered before any is checked, because a kind may borrow the bank
  // of one that comes later.
  for (uint32_t kind = 0; kind < kEnemyKinds; ++kind) {
    EnemyObject* e = enemy(uint8_t(kind), 100);
    ASSERT_NE(e, nullptr) << kind;
    g_seams.sounds.clear();
    for (uint32_t flags : variants) {
      strike(e, 1, flags);
      enemy_se_hit(e);
    }
    strike(e, 1, 0);
    enemy_se_voice(e, 0);
    // The voice is asked for once alive and once as a body, since the two use different sounds.
    e->hp = -1;
    enemy_se_voice(e, 0);
    for (const enemytest::SoundCall& s : g_seams.sounds) keys[kind].push_back(s.id & kKey);
    enemy_remove(e);
    frame(2);
  }
  // Kind 1 gives 0x000102. The way back is key >> 8, so comparing the two checks that the low byte
  // is 2.
  const auto own_bank = [&](uint32_t kind) { return kind << 8 | 2; };
  size_t sounds = 0;
  for (uint32_t kind = 0; kind < kEnemyKinds; ++kind) {
    for (uint32_t key : keys[kind]) {
      ++sounds;
      const uint32_t owner = key >> 8;
      ASSERT_EQ(key, own_bank(owner)) << "kind " << kind << std::hex << ": key " << key;
      // The owner must be a valid kind before it is used as an index into keys.
      ASSERT_LT(owner, kEnemyKinds) << "kind " << kind;
      const std::vector<uint32_t>& theirs = keys[owner];
      EXPECT_TRUE(std::find(theirs.begin(), theirs.end(), key) != theirs.end())
          << "kind " << kind << " plays from kind " << owner << "'s bank, which it never uses";
    }
  }
  // Guards against an empty pass: if no sounds were logged, the loop above would have nothing to
  // check.
  EXPECT_GT(sounds, 100u) << "most kinds have sounds";
}

TEST_F(EnemyDamage, VoiceAliveDeadAndTheAttackThatKeepsIt) {
  EnemyObject* e = enemy(0x01, 100);
  // Returns the first sound's id or -1 for silence, in 64 bits so that -1 cannot be mistaken for a
  // 32-bit id.
  const auto voice = [&](int32_t hp, uint32_t flags, uint8_t id) -> int64_t {
    g_seams.sounds.clear();
    e->hp = hp;
    strike(e, 1, flags, 0, id);
    enemy_se_voice(e, 0);
    return g_seams.sounds.empty() ? -1 : int64_t(g_seams.sounds[0].id);
  };
  // Alive and dead voices differ in the top byte, 0x0b against 0x0a. Flag 0x40000 silences the
  // voice, except for attack 79.
  EXPECT_EQ(voice(10, 0, 0), 0x0b000102);
  EXPECT_EQ(voice(-1, 0, 0), 0x0a000102);
  EXPECT_EQ(voice(10, 0x40000, 0), -1);
  EXPECT_EQ(voice(10, 0x40000, 79), 0x0b000102);
}

// The kill is counted at the start of the death, and a finishing strike, flag 0x2, adds to the
// special tally as well. Starting the same death again with kind flag 0x400 leaves the count where
// it was.
TEST_F(EnemyDamage, DeathStartCountsTheKill) {
  EnemyObject* e = enemy(0x00, 100);
  const uint32_t before = block()->defeated, special = block()->tally_special;
  strike(e, 1, 0x2);
  enemy_death_start(e);
  EXPECT_EQ(e->target_level, 0);
  EXPECT_EQ(e->no_hit_frames, 255);
  EXPECT_TRUE(e->body_flags & 1u);
  EXPECT_TRUE(e->trail_flags & 0x4);
  EXPECT_EQ(block()->defeated, before + 1);
  EXPECT_EQ(block()->tally_special, special + 1);
  e->kind_flags |= 0x400;
  enemy_death_start(e);
  EXPECT_EQ(block()->defeated, before + 1) << "kinds flagged 0x400 are not counted";
}

struct GrabCase {
  const char* name;
  uint32_t flags, hit_state, kind_flags;
  uint8_t reaction;
  bool refusing_cb;
  bool keeps_grab_mark;
};

// Each case is refused, so the result is 0 throughout and the difference lies in the grab mark,
// hit state 0x20, which is set beforehand. Reactions 8 and 10 leave the mark in place; the other
// refusals clear it.
TEST_F(EnemyDamage, GrabCheckRefusalsAndTheGrabMark) {
  const GrabCase cases[] = {
      {"a special attack", 0x1, 0, 0, 6, false, false},
      {"off the ground", 0, 0x2, 0, 6, false, false},
      {"a kind never held", 0, 0, 0x10, 6, false, false},
      {"reaction 8 keeps the mark", 0, 0, 0, 8, false, true},
      {"reaction 10 keeps the mark", 0, 0, 0, 10, false, true},
      {"another reaction clears it", 0, 0, 0, 1, false, false},
      {"the kind refuses", 0, 0, 0, 6, true, false},
  };
  // The callback is registered once and its handle shared by the cases; a handle of 0 means that
  // the kind has no rule of its own.
  const uint32_t refuse = enemy_grab_cb_register([](GameObject*) { return 0; });
  for (const GrabCase& c : cases) {
    EnemyObject* e = enemy(0x00, 100);
    strike(e, 1, c.flags, c.reaction);
    e->hit_state = c.hit_state | 0x20;
    e->kind_flags = c.kind_flags;
    e->grab_cb = c.refusing_cb ? refuse : 0;
    EXPECT_EQ(enemy_grab_check(e), 0) << c.name;
    EXPECT_EQ((e->hit_state & 0x20) != 0, c.keeps_grab_mark) << c.name;
    enemy_remove(e);
    frame(2);
  }
}

// Argument 0 lays the enemy down and 1 stands it up, and both replace the old hit state instead of
// adding to it. Laying down a body gives target level 0 where a live enemy gets 1.
TEST_F(EnemyDamage, DownAndUpTransitions) {
  EnemyObject* e = enemy(0x00, 100);
  auto* sparks = static_cast<uint8_t*>(emu::console_static_bytes(16, 16));
  ASSERT_NE(sparks, nullptr);
  e->hit_effect = sparks;
  e->hit_state = 0x8 | 0x4;
  enemy_hit_state_set(e, 0);
  EXPECT_EQ(e->hit_state, 0x40u) << "down leaves only the down mark";
  EXPECT_EQ(e->target_level, 1);
  enemy_hit_state_set(e, 1);
  EXPECT_EQ(e->hit_state, 0u);
  EXPECT_EQ(e->target_level, 3);
  e->hp = -1;
  enemy_hit_state_set(e, 0);
  EXPECT_EQ(e->target_level, 0);
  EXPECT_TRUE(e->body_flags & 1u);
  // One spark for each of the three calls above, including the one made on the body.
  ASSERT_EQ(g_seams.sparks.size(), 3u);
  EXPECT_EQ(g_seams.sparks[0].code, 0x10002u);
  EXPECT_EQ(enemy_hit_state_by_motion(e, 1), 0) << "no motion, no key";
}

struct ChallengeCase {
  const char* name;
  uint32_t mode, attr;
  uint8_t source, action, charge;
  int32_t first_takes;
  std::vector<uint8_t> triggers;
};

// In the challenge, mode 0x1000, a player's hit first fires trigger 0, and a second trigger chosen
// by the action follows only if the first did not take the hit. Action 10 depends on the charge as
// well: 3 gives trigger 10 and 1 gives trigger 5. A companion's hit with attribute 0x100 fires 13
// alone.
TEST_F(EnemyDamage, ChallengeHooksByActionAndSource) {
  const ChallengeCase cases[] = {
      {"no challenge", 0, 0x100, 0, 5, 0, 0, {}},
      {"action 5", 0x1000, 0, 0, 5, 0, 0, {0, 11}},
      {"action 10 charged", 0x1000, 0, 0, 10, 3, 0, {0, 10}},
      {"action 10 uncharged", 0x1000, 0, 0, 10, 1, 0, {0, 5}},
      {"action 22 without attribute 0x8", 0x1000, 0, 0, 22, 0, 0, {0}},
      {"action 7 has none", 0x1000, 0, 0, 7, 0, 0, {0}},
      {"trigger 0 took the hit", 0x1000, 0, 0, 5, 0, 1, {0}},
      {"a companion's hit with 0x100", 0x1000, 0x100, 1, 5, 0, 0, {13}},
      {"another source", 0x1000, 0x100, 5, 5, 0, 0, {}},
  };
  for (const ChallengeCase& c : cases) {
    EnemyObject* e = enemy(0x00, 1000);
    g_seams.challenge_triggers.clear();
    // Sets what the challenge seam answers; a 1 means that trigger 0 took the hit, which stops the
    // chain after it.
    g_seams.challenge_takes = c.first_takes;
    g_System.state_b = c.mode;
    player->action_code = c.action;
    block()->charge_level_at_attack = c.charge;
    strike(e, 1, 0, 1);
    e->last_hit.second_flags = c.attr;
    e->last_hit.owner_class = c.source;
    // Even with apply 0, which leaves hp alone, the triggers fire.
    enemy_take_hit(e, 0);
    EXPECT_EQ(g_seams.challenge_triggers, c.triggers) << c.name;
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
