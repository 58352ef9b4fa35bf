// A companion's received hit: the guard decision and the guard state words, the damage, the
// struck effects, the reaction state words and the counts of hits in a row; the duel opponent's
// chance tables.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "companion_world.h"
#include "finisher_spy.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_fields.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/part/wp08_ring.h"
#include "game/player/pl_hit_record.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_react.h"
#include "game/stage/area_state.h"

namespace {

using sbtest::CompanionWorld;

class CompanionReact : public CompanionWorld {
 protected:
  void SetUp() override {
    CompanionWorld::SetUp();
    // Families 16, 19 and 25 make their effects: the pool and the data of banks 2, 5 and 7 as an
    // area lays them.
    g_System.resident_top = 0x1000000;
    effect_pool_build(256);
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(14, {fixture::EffectFrame{0, 250}}));
    for (uint8_t bank : {2, 5, 7}) {
      auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
      std::memcpy(at, blob.data(), blob.size());
      effect_register_data(emu::to_addr(at), bank, 0, uint32_t(blob.size()));
    }
  }
  // The live instances of the family.
  static std::vector<const EffectInstance*> made(uint8_t family) {
    std::vector<const EffectInstance*> out;
    for (const EffectInstance* x = g_EffectManager.active_head.get(); x; x = x->next.get())
      if (uint8_t(x->id >> 16) == family) out.push_back(x);
    return out;
  }
  // A character past its init, standing idle.
  SbWork* ready(uint8_t kind) {
    SbWork* w = make_sb(kind);
    if (w == nullptr) return nullptr;
    step(w);
    pl_state_word_set(w, 0);
    return w;
  }
  // The attack as the hit reception leaves it in the received-hit record.
  static void attack(SbWork* w, uint32_t attr, uint8_t reaction = 0, uint8_t sub = 0xff,
                     int32_t damage = 10) {
    LastHitBlock& h = w->last_hit;
    h = LastHitBlock{};
    h.attack_flags = attr;
    h.param19 = reaction;
    h.attack_id = sub;
    h.damage = damage;
    h.param20 = uint32_t(pl_hit::kNoSound);
  }
  // A kind-0 character whose guard decision is still running (an enemy and guard frames left).
  SbWork* guarding_kind0() {
    SbWork* w = ready(0);
    if (w == nullptr) return nullptr;
    w->sb.enemy = player;
    sb_block(w)->guard_frames = 5;
    return w;
  }
};

TEST_F(CompanionReact, AGuardedKindZeroHitTakesTheGuardWordByTheStaggerAndTheAttack) {
  struct Case {
    uint16_t stagger;
    uint32_t attr;
    uint32_t word;
    uint16_t stagger_after;
  };
  const Case cases[] = {
      {621, 0x0, 0x309, 0},   {621, 0x8, 0x409, 0},    {620, 0x0, 0x109, 620},
      {620, 0x8, 0x309, 620}, {621, 0x10, 0x409, 621},  // already the heaviest: the stagger is kept
  };
  for (const Case& c : cases) {
    SbWork* w = guarding_kind0();
    ASSERT_NE(w, nullptr);
    pl_hit::stagger_accum(w) = c.stagger;
    attack(w, c.attr);
    const int32_t hp = w->hp;
    sb_hit_react(w);
    EXPECT_EQ(pl_state_word(w), c.word) << c.stagger << " " << c.attr;
    EXPECT_EQ(pl_hit::stagger_accum(w), c.stagger_after) << c.stagger << " " << c.attr;
    EXPECT_EQ(w->hp, hp) << "a guarded hit does no damage";
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionReact, OnlyKindsZeroAndTwoGuardByTheirRunningGuardDecision) {
  // Each with a decision running and without the guard bit the other kinds guard by.
  for (const uint8_t kind : {0, 2, 3, 5}) {
    SbWork* w = ready(kind);
    ASSERT_NE(w, nullptr);
    w->sb.enemy = player;
    sb_block(w)->guard_frames = 5;
    sb_block(w)->player_flags2 = 0;
    attack(w, 0x0);
    const int32_t hp = w->hp;
    sb_hit_react(w);
    const bool guards = kind == 0 || kind == 2;
    EXPECT_EQ(pl_state_word(w) & 0xff, guards ? 9u : 10u) << int(kind);
    EXPECT_EQ(w->hp == hp, guards) << int(kind);
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionReact, AGuardedHitAsksNoReactionOfACharacterThatTakesNone) {
  SbWork* w = guarding_kind0();
  ASSERT_NE(w, nullptr);
  w->sb.hit_no_react = 1;
  attack(w, 0x8);
  sb_hit_react(w);
  EXPECT_EQ(pl_state_word(w), 2u);
}

TEST_F(CompanionReact, AStrikeBelowTheStaggerLimitWithNoReactionAskedOnlyHurts) {
  for (const uint16_t stagger : {600, 700}) {
    SbWork* w = ready(0);
    ASSERT_NE(w, nullptr);
    pl_hit::stagger_accum(w) = stagger;
    attack(w, 0x1 | kAtkNoReactionBelowLimit, 0, 3, 12);
    pl_state_word_set(w, 0x30001);
    const int32_t hp = w->hp;
    sb_hit_react(w);
    EXPECT_EQ(w->hp, hp - 12);
    const std::vector<const EffectInstance*> bursts = made(16);
    ASSERT_EQ(bursts.size(), 1u) << stagger;
    EXPECT_EQ(bursts[0]->parameters[1], 2);
    effect_kill_mask(~0u);
    if (stagger == 600) {
      EXPECT_EQ(pl_state_word(w), 0x30001u) << "no reaction below the limit";
      EXPECT_EQ(pl_hit::stagger_accum(w), 600);
    } else {
      EXPECT_EQ(pl_state_word(w), 0x10au) << "reaction 0 raised to 1 past the limit";
      EXPECT_EQ(pl_hit::stagger_accum(w), 0);
    }
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionReact, AStunnedCompanionStruckGoesToTheThirdReactionSubState) {
  SbWork* w = ready(2);
  ASSERT_NE(w, nullptr);
  pl_state_word_set(w, 19);
  attack(w, 0x1, 5);
  sb_hit_react(w);
  EXPECT_EQ(pl_state_word(w), 0x30au);
}

TEST_F(CompanionReact, TheReactionKindGivesTheStateWordByKind) {
  struct Case {
    uint8_t kind, reaction;
    uint32_t word;
  };
  const Case cases[] = {
      {2, 1, 0x10a},  {2, 2, 0x20a},  {2, 5, 0x50a},  {2, 6, 0x40a},  {2, 7, 0x60a},
      {2, 8, 0x80a},  {2, 10, 0x70a}, {2, 15, 0x40a}, {3, 15, 0x20a}, {2, 16, 0x40a},
      {0, 16, 0x50a}, {3, 16, 0x20a}, {5, 16, 0x11},  {2, 4, 0x00a},  {2, 17, 0x00a},
  };
  for (const Case& c : cases) {
    SbWork* w = ready(c.kind);
    ASSERT_NE(w, nullptr);
    pl_state_word_set(w, 0x11);
    attack(w, 0x400, c.reaction);
    sb_hit_react(w);
    EXPECT_EQ(pl_state_word(w), c.word) << int(c.kind) << " " << int(c.reaction);
    if (c.reaction == 5) {
      EXPECT_EQ(w->sb.down_timer, 60);
    }
    destroy_class(kSbClass);
  }
}

// Character 3's stance makes an unguardable blow only rock it; a blow it guards by chance ends
// the stance, so the next one knocks it back.
TEST_F(CompanionReact, AGuardByChanceEndsCharacterThreesStance) {
  for (const bool guarded_first : {false, true}) {
    SCOPED_TRACE(guarded_first);
    SbWork* w = ready(kSbDuelKind);
    ASSERT_NE(w, nullptr);
    w->target = player;
    pl_state_word_set(w, 0x11);
    w->sb.stance_flag = 1;
    if (guarded_first) {
      attack(w, 0x8);
      w->last_hit.owner_class = 0;
      w->last_hit.owner_kind = 1;
      Vec4& from = w->last_hit.attacker_position;
      from = Vec4{w->position.x, 0, w->position.z + 100.0f, 1};
      obj_set_yaw_matrix(w, obj_angle_to_point(w, from.x, from.z));  // facing the attacker
      enemytest::script_fast_random(0);
      ASSERT_TRUE(sb_guard_chance(w));
    }
    attack(w, 0x400, 15);
    sb_hit_react(w);
    EXPECT_EQ(pl_state_word(w), guarded_first ? 0x20au : 0x11u);
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionReact, GuardedAndUnguardedHitsInARowCountEachOtherDown) {
  SbWork* w = ready(5);
  ASSERT_NE(w, nullptr);
  CharacterBlock* b = sb_block(w);
  auto guarded = [&] {
    b->player_flags2 |= kPl2Guarding;
    attack(w, 0x0);
    sb_hit_react(w);
  };
  for (int i = 0; i < 3; ++i) guarded();
  EXPECT_EQ(w->sb.guard_count, 3);
  EXPECT_EQ(w->sb.evade_count, 0);
  attack(w, kAtkUnguardable);
  sb_hit_react(w);
  EXPECT_EQ(w->sb.guard_count, 0);
  EXPECT_EQ(w->sb.evade_count, 1);
  for (int i = 0; i < 40; ++i) guarded();
  EXPECT_EQ(w->sb.guard_count, 31);
  EXPECT_EQ(w->sb.evade_count, 0);
}

TEST_F(CompanionReact, TheDamageIsTripledMultipliedCappedAndReplacedInThatOrder) {
  struct Case {
    int32_t damage;
    uint32_t attr_lo, attr_hi, hit_state;
    uint8_t hits;
    int32_t hp, hp_max, expected;
  };
  const Case cases[] = {
      {10, 0x0, 0, 0x0, 1, 100, 128, 10},  {10, 0x0, 0, 0x1, 1, 100, 128, 30},
      {10, 0x0, 0, 0x2, 1, 100, 128, 30},  {10, 0x0, 0x4, 0x0, 3, 100, 128, 30},
      {10, 0x4, 0x4, 0x2, 3, 50, 128, 50}, {10, 0x4, 0, 0x1, 1, 25, 128, 25},
      {10, 0x2, 0, 0x0, 1, 100, 128, 18},  {999, 0x6, 0x4, 0x1, 2, 5, 128, 18},
  };
  for (const Case& c : cases) {
    SbWork* w = ready(2);
    ASSERT_NE(w, nullptr);
    attack(w, c.attr_lo, 0, 0xff, c.damage);
    w->last_hit.second_flags = c.attr_hi;
    sb_block(w)->hit_state = c.hit_state;
    w->hits_taken = c.hits;
    w->hp = c.hp;
    w->hp_max = c.hp_max;
    EXPECT_EQ(sb_damage_amount(w), c.expected) << c.damage << " " << c.attr_lo;
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionReact, TheStrikesSubKindChoosesItsStruckEffect) {
  struct Call {
    uint8_t family, variant, level;
  };
  struct Case {
    uint8_t sub;
    std::vector<Call> calls;  // family 25's struck effect as (25, heavy, variant)
    // Family 16: the burst's level (0x80: the finisher part only); family 19: the first
    // slash's direction index (weapon mode 0). 0xfe: neither family.
    uint8_t fx16_level = 0xfe, fx19_direction = 0xfe;
  };
  const std::vector<Case> cases = {
      {0, {}, 0x40},      {1, {}, 0},         {7, {}, 0x80},      {11, {}, 0xfe, 0xff},
      {13, {}, 0xfe, 6},  {17, {}, 0xfe, 6},  {20, {}, 0xfe, 5},  {21, {}, 0xfe, 0},
      {25, {}, 0xfe, 7},  {26, {}, 0xfe, 5},  {29, {}, 0xfe, 6},  {31, {}, 0xfe, 1},
      {44, {{25, 0, 0}}}, {46, {{25, 1, 0}}}, {48, {{25, 0, 1}}}, {50, {{25, 1, 1}}},
      {52, {{25, 0, 2}}}, {55, {{25, 1, 2}}}, {107, {}},          {8, {}},
      {10, {}},           {32, {}},           {37, {}},           {42, {}},
      {56, {}},           {108, {}},
  };
  test::FinisherSpy spy;
  ASSERT_EQ(spy.installed().finisher_part, &wp08_spawn) << "the ring of pillars";
  for (const Case& c : cases) {
    SbWork* w = ready(2);
    ASSERT_NE(w, nullptr);
    spy.calls().clear();
    effect_kill_mask(~0u);
    attack(w, 0x1, 0, c.sub);
    sb_hit_react(w);
    const std::vector<Call>& fire = c.calls;
    std::vector<const EffectInstance*> rings, fountains;
    for (const EffectInstance* x : made(25)) {
      if (x->id == 0x08190002u) rings.push_back(x);
      if (x->id == 0x02190007u) fountains.push_back(x);
    }
    EXPECT_EQ(rings.size(), fire.empty() ? 0u : 2u) << int(c.sub);
    const bool heavy = !fire.empty() && fire[0].variant != 0;
    ASSERT_EQ(fountains.size(), heavy ? 1u : 0u) << int(c.sub);
    if (heavy) {
      EXPECT_EQ(fountains[0]->parameters[2], fire[0].level) << int(c.sub);
      EXPECT_EQ(fountains[0]->owner.get(), static_cast<GameObject*>(w));
    }
    const std::vector<const EffectInstance*> bursts = made(16), slashes = made(19);
    if (c.fx16_level == 0x80) {
      ASSERT_EQ(spy.calls().size(), 1u) << int(c.sub);
      EXPECT_EQ(spy.calls()[0].struck, static_cast<GameObject*>(w));
      EXPECT_EQ(spy.calls()[0].flag, 0);
      EXPECT_TRUE(bursts.empty()) << int(c.sub);
    } else if (c.fx16_level != 0xfe) {
      ASSERT_EQ(bursts.size(), 1u) << int(c.sub);
      EXPECT_EQ(bursts[0]->id, 0x00100007u) << int(c.sub);
      EXPECT_EQ(bursts[0]->parameters[1], c.fx16_level) << int(c.sub);
      EXPECT_EQ(bursts[0]->owner.get(), static_cast<GameObject*>(w));
    } else {
      EXPECT_TRUE(bursts.empty()) << int(c.sub);
    }
    if (c.fx19_direction != 0xfe) {
      ASSERT_FALSE(slashes.empty()) << int(c.sub);
      EXPECT_EQ(slashes[0]->id, 0x01130007u) << int(c.sub);
      EXPECT_EQ(slashes[0]->parameters[2], c.fx19_direction) << int(c.sub);
    } else {
      EXPECT_TRUE(slashes.empty()) << int(c.sub);
    }
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionReact, TheLightningWeaponsHitMakesTheStruckBurstOnTheCompanion) {
  SbWork* w = ready(2);
  ASSERT_NE(w, nullptr);
  // The player's chain part of kind 0x15, where the struck burst takes the chain's tip.
  auto* part = new (emu::console_static_bytes(sizeof(PartObject), 16)) PartObject();
  part->alive = 1;
  part->class_id = 4;
  part->kind = 0x15;
  part->part_key = 0;
  obj_player()->children[kObjChildSlots - 1] = part;
  effect_kill_mask(~0u);
  attack(w, 0x1, 0, 107);
  sb_hit_react(w);
  const std::vector<const EffectInstance*> bursts = made(23);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0]->id, 0x03170007u);
  EXPECT_EQ(bursts[0]->owner.get(), static_cast<GameObject*>(w));
  obj_player()->children[kObjChildSlots - 1] = nullptr;
  destroy_class(kSbClass);
}

TEST_F(CompanionReact, AnAttackerOfAnotherClassSpawnsNoStruckEffect) {
  SbWork* w = ready(2);
  ASSERT_NE(w, nullptr);
  attack(w, 0x1, 0, 3);
  w->last_hit.owner_class = 2;
  sb_hit_react(w);
  EXPECT_TRUE(made(16).empty());
}

TEST_F(CompanionReact, BothCounterTablesEndInWholeWordsWithoutAShiftPastTheWord) {
  EXPECT_EQ(sb_counter_mask(0, 0), 0x1fffu);
  EXPECT_EQ(sb_counter_mask(0, 15), 0xfffffffu);
  EXPECT_EQ(sb_counter_mask(0, 16), 0x1ffffffu);
  EXPECT_EQ(sb_counter_mask(0, 20), 0x1fffffffu);
  EXPECT_EQ(sb_counter_mask(1, 0), 0x1ffu);
  EXPECT_EQ(sb_counter_mask(1, 22), 0x7fffffffu);
  EXPECT_EQ(sb_counter_mask(1, 24), 0x1fffffffu);
  for (uint32_t table : {0u, 1u})
    for (uint32_t row : {23u, 27u, 31u}) EXPECT_EQ(sb_counter_mask(table, row), 0xffffffffu);
}

TEST_F(CompanionReact, TheCounterChanceTestsOnItsFirstCallAndThenEverySixteenth) {
  SbWork* w = make_sb(3);
  ASSERT_NE(w, nullptr);
  w->sub = kSbDuelVariant;
  w->sb.guard_count = 31;  // an all-ones row: every test succeeds
  std::vector<int> hits;
  for (int i = 0; i < 33; ++i)
    if (sb_counter_chance(w)) hits.push_back(i);
  EXPECT_EQ(hits, (std::vector<int>{0, 16, 32}));
  // Fewer than three guarded hits, or a character held, never tests and never counts.
  w->sb.chance_tick = 0;
  w->sb.guard_count = 2;
  EXPECT_FALSE(sb_counter_chance(w));
  EXPECT_EQ(w->sb.chance_tick, 0);
  w->sub = 0;
  w->sb.guard_count = 31;
  EXPECT_FALSE(sb_counter_chance(w)) << "only the duel opponent counters";
}

// The orbs live, in the order made.
std::vector<EffectInstance*> live_orbs() {
  std::vector<EffectInstance*> v;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (uint8_t(e->id >> 16) == fx06::kFamily && uint8_t(e->id >> 24) == fx06::kOrb) v.push_back(e);
  return v;
}

// Type and size of each orb live, in the order made ("21": a large orb of type 2).
std::string made_orbs() {
  std::string s;
  for (EffectInstance* e : live_orbs()) {
    if (!s.empty()) s += ' ';
    s += char('0' + fx06::orb(e).type);
    s += char('0' + fx06::orb(e).size);
  }
  return s;
}

TEST_F(CompanionReact, ASecondHitKnocksOrbsOutOfTheDuelOpponentByTheDrawAndTheArea) {
  // The duel's own area takes the first row of counts, every other area the second; the kind
  // of each orb is drawn after the count.
  struct Case {
    uint16_t area;
    uint32_t draw;  // the count's draw; its low three bits pick the count
    const char* made;
  };
  const Case cases[] = {
      {kSbDuelArea, 0, "21 20 00 20 20"},
      {kSbDuelArea, 3, "20 10 00 20 20 20"},
      {kSbDuelArea, 7, "20 10 00 20 20 20 20"},
      {kSbLongDuelArea, 0, "21 20 00 20 20 20"},
      {kSbLongDuelArea, 6, "20 20 00 20 20 20 20 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.area << " " << c.draw);
    area_effects({fx06::kOrbBank, fx06::kGlowBank, fx06::kSparkBank, fx06::kLineBank}, 1024);
    g_AreaState.area = c.area;
    SbWork* w = ready(kSbDuelKind);
    ASSERT_NE(w, nullptr);
    w->sub = kSbDuelVariant;
    attack(w, 0x2);
    enemytest::script_fast_random(c.draw);
    sb_hit_react(w);
    EXPECT_EQ(made_orbs(), c.made);
    // Once per reaction: a second hit before it ends knocks out no more.
    attack(w, 0x2);
    sb_hit_react(w);
    EXPECT_EQ(made_orbs(), c.made);
    destroy_class(kSbClass);
  }
  g_AreaState.area = 0;
}

TEST_F(CompanionReact, TheKnockedOutOrbsTimeOutAfterTenSeconds) {
  area_effects({fx06::kOrbBank, fx06::kGlowBank, fx06::kSparkBank, fx06::kLineBank}, 1024);
  SbWork* w = ready(kSbDuelKind);
  ASSERT_NE(w, nullptr);
  w->sub = kSbDuelVariant;
  w->position = Vec4{3000, 0, 3000, 1};  // far from the player, who takes none
  attack(w, 0x2);
  sb_hit_react(w);
  const std::vector<EffectInstance*> orbs = live_orbs();
  ASSERT_FALSE(orbs.empty());
  // The first update sets the orbs up; then 600 frames of life, the last of them still wandering.
  for (int i = 0; i < 601; ++i) effect_update_all(0);
  for (EffectInstance* e : orbs) EXPECT_NE(e->state[0], fx06::kTimedOut);
  effect_update_all(0);
  for (EffectInstance* e : orbs) EXPECT_EQ(e->state[0], fx06::kTimedOut);
}

}  // namespace

namespace {

TEST_F(CompanionReact, ABlownCompanionsBodyStrikesUntilItComesDown) {
  SbWork* w = ready(3);
  ASSERT_NE(w, nullptr);
  pl_state_word_set(w, 0x60a);
  sb_react_step(w);
  EXPECT_EQ(w->body_attack_on, 1);
  EXPECT_EQ(w->countdown, 2);
  EXPECT_EQ(w->target_class, 3);
  EXPECT_NE(part_find(w, 0xff, kPartKeyAny), nullptr);
  // Blown away (state 10, sub-state 6) until its motion ends.
  for (int i = 0; i < 400 && w->state == 10 && w->sub_state == 6; ++i) {
    EXPECT_EQ(w->body_attack_on, 1);
    sb_react_step(w);
  }
  EXPECT_FALSE(w->state == 10 && w->sub_state == 6);
  EXPECT_EQ(w->body_attack_on, 0);
  EXPECT_EQ(w->countdown, 0);
}

TEST_F(CompanionReact, AGuardHitOrPushThatEndsReturnsToTheHeldGuardStance) {
  // Back in the stance already held: its motion without the raising step.
  for (const uint32_t word : {0x109u, 0x209u, 0x309u, 0x409u}) {
    SCOPED_TRACE(word);
    SbWork* w = ready(0);
    ASSERT_NE(w, nullptr);
    w->sb.enemy = player;
    pl_state_word_set(w, word);
    int frames = 0;
    while (w->sub_state != 0 && frames < 300) {
      sb_guard_step(w);
      ++frames;
    }
    ASSERT_LT(frames, 300);
    EXPECT_EQ(pl_state_word(w) & 0xffffff, 0x10009u);
    sb_guard_step(w);
    EXPECT_EQ(w->parameter, 3) << "held: no raising step";
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

// A guarded hit recoils away from where it came: the front (directions 0, 3, ...) plays bank-1
// motion 99, the two sides 98 and 97.
TEST_F(CompanionReact, AGuardedHitsRecoilPlaysTheMotionOfItsDirection) {
  struct Case {
    uint8_t direction;
    uint32_t motion;
    uint8_t side;
  };
  const Case cases[] = {{0, 99, 3}, {1, 98, 2}, {2, 97, 0}, {3, 99, 3}, {5, 97, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.direction));
    SbWork* w = ready(0);
    ASSERT_NE(w, nullptr);
    enemytest::FakeMotion motions({{0x161, 10, {}}, {0x162, 10, {}}, {0x163, 10, {}}});
    ASSERT_TRUE(motions.install(w));
    w->sb.enemy = player;
    w->last_hit.direction = c.direction;
    pl_state_word_set(w, 0x109);
    sb_guard_step(w);
    EXPECT_EQ(pl_current_motion(w), 0x100u | c.motion) << "of bank 1";
    EXPECT_EQ(pl_hit::side(w), c.side);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

}  // namespace
