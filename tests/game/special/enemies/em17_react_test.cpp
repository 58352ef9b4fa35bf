// em17's damage model: hits on its parts, the crack and the break, the drive to the break near
// the end, the reaction classes, the stagger counters and the times it lies stunned.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "em17_world.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/special/em17.h"
#include "game/special/em17_internal.h"
#include "game/special/em17_layout.h"
#include "special_harness.h"

namespace {

using em17test::Em17;
using enemytest::g_seams;
using specialtest::FlagWatch;
using specialtest::SpecialHit;

class Em17Damage : public Em17 {
 protected:
  void SetUp() override {
    Em17::SetUp();
    part_models();
  }
  // A plain hit of the player on one volume (no reaction class, no stagger of its own).
  void strike(EnemyObject* e, uint8_t volume, int32_t damage, uint32_t flags = 0, uint8_t sub = 0) {
    SpecialHit h;
    h.attacker = obj_player();
    h.volume = volume;
    h.damage = damage;
    h.flags = flags;
    h.reaction_sub = sub;
    receive(e, h);
    run_frames(e, 1);
  }
  size_t sounds_of(uint32_t id) const {
    size_t n = 0;
    for (const auto& s : g_seams.sounds) n += s.id == id;
    return n;
  }
};

TEST_F(Em17Damage, OnlyABrokenPartLetsTheDamageThroughToTheBody) {
  struct Case {
    uint8_t part_state;
    int16_t part_hp;
    uint16_t down_timer;
    int32_t damage;
    int32_t hp_loss;
    int16_t part_hp_after;
  } const cases[] = {
      {0, 2800, 0, 100, 0, 2700},  // intact
      {1, 1000, 0, 100, 0, 900},   // cracked
      {2, -1, 0, 101, 101, -1},    // broken
      {2, -1, 40, 101, 151, -1},   // broken while em17 lies: d + d/2
      {0, 2800, 40, 101, 0, 2649},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(0x302);
    ASSERT_NE(e, nullptr);
    Em17Work& w = em17_layout(e)->work;
    w.part_state[2] = c.part_state;
    w.part_hp[2] = c.part_hp;
    w.down_timer = c.down_timer;
    const int32_t hp = e->hp;
    strike(e, 3, c.damage);
    EXPECT_EQ(hp - e->hp, c.hp_loss) << int(c.part_state) << " " << c.down_timer;
    EXPECT_EQ(w.part_hp[2], c.part_hp_after) << int(c.part_state) << " " << c.down_timer;
    EXPECT_EQ(w.hit_now, 1);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em17Damage, AHitOnNoVolumeOrAnIgnoredAttackDoesNothing) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  const int16_t part = w.part_hp[0];
  strike(e, 200, 500);  // no volume of em17's
  EXPECT_EQ(w.part_hp[0], part);
  EXPECT_NE(e->state, 3);
  EXPECT_EQ(w.hit_now, 1);
  for (uint8_t sub : {0x44, 0x79}) {
    strike(e, 0, 500, 0, sub);
    EXPECT_EQ(w.part_hp[0], part) << int(sub);
    EXPECT_EQ(w.hit_now, 0) << int(sub);
  }
}

TEST_F(Em17Damage, ImmuneEm17TakesNoDamageAndStartsNoReaction) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  w.damage_immune = 1;
  const size_t before = sounds_of(0x11001702);
  strike(e, 6, 300, 0x2);  // a lethal hit reacts by itself
  EXPECT_EQ(w.part_hp[4], 1800);
  EXPECT_NE(e->state, 3);
  EXPECT_EQ(sounds_of(0x11001702), before + 1) << "the part's hit sound still plays";
}

// In the arena at difficulty 0 part 2 starts at 2000: it cracks below 1000 and breaks below 0;
// a broken rear part speeds em17 up.
TEST_F(Em17Damage, ArenaPartsCrackBelowHalfAndBreakBelowZero) {
  EnemyObject* e = make(0x70b, 0);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  ASSERT_EQ(w.part_hp[2], 2000);
  const uint32_t debris = obj_count(5, 0xc7, kObjMatchAny);
  strike(e, 2, 1000);
  EXPECT_EQ(w.part_hp[2], 1000);
  EXPECT_EQ(w.part_state[2], 0) << "at exactly half the part holds";
  EXPECT_FALSE(hidden(e, 8));
  const size_t cracks = sounds_of(0x24001702);
  strike(e, 2, 1);
  EXPECT_EQ(w.part_state[2], 1);
  EXPECT_TRUE(hidden(e, 8));
  EXPECT_FALSE(hidden(e, 20));
  EXPECT_EQ(sounds_of(0x24001702), cracks + 1);
  EXPECT_EQ(obj_count(5, 0xc7, kObjMatchAny), debris + 1) << "the crack's debris";
  EXPECT_EQ(e->hp, e->hp_max);

  w.part_state[3] = 1;
  w.part_hp[3] = 10;
  FlagWatch flags;
  strike(e, 5, 11);
  EXPECT_EQ(w.part_state[3], 2);
  EXPECT_TRUE(hidden(e, 21));
  EXPECT_EQ(w.turn_speed, 14);
  EXPECT_EQ(w.speed_bonus, 8);
  EXPECT_EQ(flags.set(), std::vector<uint32_t>{758});
}

TEST_F(Em17Damage, RearBreaksRaiseTheSpeedBonusToAtMost320) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  w.speed_bonus = 316;
  w.part_state[5] = 1;
  w.part_hp[5] = -1;
  em17_part_hit(e, 5, 15, 23, 5);
  EXPECT_EQ(w.speed_bonus, 320);
  EXPECT_EQ(w.turn_speed, 14);
  w.part_state[1] = 1;
  w.part_hp[1] = -1;
  em17_part_hit(e, 1, 7, 19, 15);
  EXPECT_EQ(w.turn_speed, 14) << "a front part does not speed em17 up";
  EXPECT_EQ(w.part_state[1], 2);
}

// With hp at 1 a hit that starts a reaction takes an intact part through its crack to its break
// in the same frame.
TEST_F(Em17Damage, NearTheEndAReactingHitBreaksAnIntactPart) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  e->hp = 1;
  FlagWatch flags;
  strike(e, 6, 10, 0, 0x7a);
  EXPECT_EQ(w.part_state[4], 2);
  EXPECT_EQ(w.part_hp[4], -1);
  EXPECT_EQ(flags.set(), std::vector<uint32_t>{759});
  EXPECT_EQ(e->state, 3) << "the reaction started";
  EXPECT_EQ(e->parameter, 4) << "the reaction code of part 4";
  // The same hit with hp to spare only costs the part its hit points.
  game_flag_clear(759);
  EnemyObject* f = make(0x302);
  ASSERT_NE(f, nullptr);
  strike(f, 6, 10, 0, 0x7a);
  EXPECT_EQ(em17_layout(f)->work.part_state[4], 0);
  EXPECT_EQ(em17_layout(f)->work.part_hp[4], 1790);
}

TEST_F(Em17Damage, DownTimeByDifficultyAndHitPointBand) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  e->hp_max = 8000;
  struct Case {
    uint8_t difficulty;
    int32_t hp;
    uint16_t frames;
  } const cases[] = {
      {0, 8000, 210}, {0, 3999, 240}, {0, 1000, 300}, {1, 2000, 170},
      {2, 1999, 140}, {3, 1000, 110}, {3, 999, 60},   {3, -1, 60},
  };
  const uint8_t d = game_record().difficulty;
  for (const Case& c : cases) {
    game_record().difficulty = c.difficulty;
    e->hp = c.hp;
    EXPECT_EQ(em17_down_time(e), c.frames) << int(c.difficulty) << " " << c.hp;
  }
  game_record().difficulty = d;
}

TEST_F(Em17Damage, ReactionClassByAttackAndItsZeroCases) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  const auto hit = [&](uint8_t sub, uint32_t flags, uint8_t source, uint32_t flags2) {
    SpecialHit h;
    h.attacker = obj_player();
    h.reaction_sub = sub;
    h.flags = flags;
    receive(e, h);
    e->last_hit.owner_class = source;
    e->last_hit.second_flags = flags2;
    e->hits_taken = 0;
    return em17_reaction_class(e);
  };
  struct Case {
    uint8_t sub;
    uint8_t cls;
  } const cases[] = {{0x00, 4}, {0x06, 4}, {0x07, 4}, {0x08, 0}, {0x09, 5}, {0x0b, 1}, {0x1f, 1},
                     {0x20, 3}, {0x21, 0}, {0x25, 2}, {0x26, 2}, {0x2b, 6}, {0x37, 6}, {0x38, 0},
                     {0x39, 7}, {0x3b, 8}, {0x6b, 7}, {0x6c, 0}, {0x6d, 9}, {0x6e, 0}, {0xff, 0}};
  for (const Case& c : cases) EXPECT_EQ(hit(c.sub, 0x1, 0, 0), c.cls) << std::hex << int(c.sub);
  EXPECT_EQ(hit(0x00, 0x0, 0, 0), 0) << "not the player's own strike";
  EXPECT_EQ(hit(0x00, 0x1, 1, 0), 0) << "a companion's hit";
  w.glow_side = 1;
  EXPECT_EQ(hit(0x00, 0x1, 0, 0x80000), 0) << "the glowing rush shrugs it off";
  EXPECT_EQ(hit(0x00, 0x1, 0, 0), 4);
  w.glow_side = 0;
  // A hit on volume 1 while standing names front part 1.
  w.struck_volume_index = 1;
  w.hit_code = 15;
  hit(0x00, 0x1, 0, 0);
  EXPECT_EQ(w.hit_code, 1);
}

TEST_F(Em17Damage, FlankChoiceOfTheChainWeapon) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  GameObject* pl = obj_player();
  ASSERT_NE(pl, nullptr);
  pl_block_of(pl)->weapon_type = 2;
  e->angles.y = 0;
  struct Case {
    uint16_t target_angle;
    int16_t player_yaw;
    uint8_t code;
    uint8_t skip_rise;
  } const cases[] = {
      {0, 1423, 12, 1}, {0, 2672, 12, 1}, {0, 1422, 16, 0},
      {0, 2673, 16, 0}, {1024, 0, 14, 0}, {3072, 0, 13, 0},
  };
  for (const Case& c : cases) {
    SpecialHit h;
    h.attacker = pl;
    h.reaction_sub = 0x1f;
    h.flags = 0x1;
    receive(e, h);
    e->hits_taken = 0;
    e->target_angle = c.target_angle;
    pl->angles.y = c.player_yaw;
    w.struck_volume_index = 2;
    w.hit_code = 2;
    w.skip_rise = 0;
    EXPECT_EQ(em17_reaction_class(e), 1);
    EXPECT_EQ(w.hit_code, c.code) << c.target_angle << " " << c.player_yaw;
    EXPECT_EQ(w.skip_rise, c.skip_rise) << c.target_angle << " " << c.player_yaw;
  }
  pl_block_of(pl)->weapon_type = 0;
  w.hit_code = 2;
  em17_reaction_class(e);
  EXPECT_EQ(w.hit_code, 2) << "no flank choice for another weapon";
}

// The 8-bit combo counter gains 40 a hit in a combo window: it passes 200 at difficulty 0 on the
// sixth hit, and it can never pass 300 at difficulties 2 and 3.
TEST_F(Em17Damage, StaggerComboWrapsAtEightBits) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  GameObject* blade = specialtest::parts_fake.part("blade", obj_player(), 0xf4);
  ASSERT_NE(blade, nullptr);
  static_cast<PartObject*>(blade)->attack_level = 1;
  const auto window = [&](uint32_t keys) {
    ASSERT_TRUE(scripted(e, 200, keys));
    em17_play(e, 0);
    act::motion_advance(e);
  };
  const auto hit = [&] {
    SpecialHit h;
    h.attacker = blade;
    receive(e, h);
    e->hits_taken = 0;
    return em17_stagger_test(e, 4);
  };
  const uint8_t d = game_record().difficulty;
  window(0x800000);
  ASSERT_TRUE(act::motion_keys(e) & 0x800000);
  game_record().difficulty = 0;
  for (int n = 1; n <= 5; ++n) EXPECT_FALSE(hit()) << n;
  EXPECT_TRUE(hit());
  EXPECT_EQ(w.stagger_combo, 0);
  game_record().difficulty = 2;
  w.part_stagger[4] = 0;
  for (int n = 1; n <= 40; ++n) EXPECT_FALSE(hit()) << n;
  // Outside the window the part's own stagger counts: 1000 at difficulty 2 for part 4.
  window(0);
  w.part_stagger[4] = 0;
  for (int n = 1; n <= 25; ++n) EXPECT_FALSE(hit()) << n;
  EXPECT_TRUE(hit());
  EXPECT_EQ(w.part_stagger[4], 0);
  game_record().difficulty = d;
}

TEST_F(Em17Damage, ABrokenFrontPartCountsItsOwnCombo) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  game_flag_set(755);
  const auto hit = [&](uint32_t flags) {
    SpecialHit h;
    h.attacker = obj_player();
    h.flags = flags;
    receive(e, h);
    e->hits_taken = 0;
    return em17_stagger_test(e, 0);
  };
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(hit(0x40000000)) << n;
  w.hit_code = 0;
  EXPECT_TRUE(hit(0x40000000));
  EXPECT_EQ(w.hit_code, 15);
  EXPECT_EQ(w.combo_front_a, 0);
  hit(0x40000000);
  EXPECT_FALSE(hit(0x20000000));
  EXPECT_EQ(w.combo_front_a, 0) << "the other strike restarts the count";
  w.glow_side = 1;
  for (int n = 1; n <= 6; ++n) EXPECT_FALSE(hit(0x40000000));
  EXPECT_EQ(w.combo_front_a, 0);
}

}  // namespace

namespace {

using em17test::Em17;

class Em17Actions : public Em17 {
 protected:
  void SetUp() override {
    Em17::SetUp();
    part_models();
  }
  static uint32_t w_seq(GameObject* e) { return em17_layout(e)->work.seq_first; }
  // em17 standing in the fight with bank 0's motions 20 frames long.
  EnemyObject* fighting() {
    EnemyObject* e = make(0x302);
    if (e == nullptr || !scripted(e, 20)) return nullptr;
    return e;
  }
  // Frames until the state word's low 16 bits read `word`, at most `most`; the frames taken.
  uint32_t until(EnemyObject* e, uint32_t word, uint32_t most = 400) {
    uint32_t n = 0;
    while ((state_word(e) & 0xffff) != word && n < most) {
      run_frames(e, 1);
      ++n;
    }
    return n;
  }
};

// A reaction while em17 still lies hands over to the stun's lying step; the down time runs out
// and em17 gets up, its action over.
TEST_F(Em17Actions, AReactionWhileDownLiesOnAndGetsUp) {
  EnemyObject* e = fighting();
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  w.down_timer = 30;
  w.downed = 1;
  e->busy = 1;
  enemy_state_set(e, 3, 5, 10);
  run_frames(e, 1);
  EXPECT_EQ(e->hit_state & 0x8u, 0x8u);
  EXPECT_EQ(w.seq_first, 2u * (24 + 10));
  const uint32_t n = until(e, 0x2103);
  ASSERT_LT(n, 400u);
  EXPECT_EQ(e->parameter, 6);
  EXPECT_EQ(e->busy, 1);
  EXPECT_GE(e->step, 2);
  EXPECT_EQ(w.down_timer, 30 - (e->step == 3 ? 1 : 0)) << "the running down time is kept";
  uint32_t frames = 0;
  while (e->busy != 0 && frames < 200) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(w.downed, 0);
  EXPECT_EQ(w.down_timer, 0);
  EXPECT_GE(frames, 29u) << "it lay out its down time";
}

// A face-to-face flank hit goes straight to lying: the down time is the table's.
TEST_F(Em17Actions, SkipRiseLiesAtOnceForTheTablesDownTime) {
  EnemyObject* e = fighting();
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  w.skip_rise = 1;
  e->busy = 1;
  enemy_state_set(e, 3, 5, 12);
  run_frames(e, 1);
  EXPECT_EQ(e->step, 2);
  uint32_t frames = 0;
  while (w.downed == 0 && frames < 100) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_EQ(w.down_timer, em17_down_time(e));
  EXPECT_EQ(w.down_timer, 210) << "difficulty 0 at full hit points";
}

// The stun of a rush into a wall: its motion, lying for the down time, then up.
TEST_F(Em17Actions, StunLiesForTheDownTimeThenGetsUp) {
  EnemyObject* e = fighting();
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  e->busy = 1;
  enemy_state_set(e, 3, 33, 12);
  run_frames(e, 1);
  EXPECT_EQ(w.seq_first, 2u * 30);
  uint32_t frames = 0;
  while (w.downed == 0 && frames < 100) {
    run_frames(e, 1);
    ++frames;
  }
  ASSERT_EQ(w.downed, 1);
  EXPECT_EQ(e->busy, 1);
  run_frames(e, 1);
  EXPECT_EQ(w.seq_first, 2u * 31) << "the lying motion";
  EXPECT_EQ(w.down_timer, em17_down_time(e) - 1);
  frames = 0;
  while (e->busy != 0 && frames < 400) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(w.downed, 0);
  EXPECT_GE(frames, 209u);
}

// The collapse plays its reaction motion, then the body's death starts.
TEST_F(Em17Actions, CollapseEndsInTheDeathPath) {
  EnemyObject* e = fighting();
  ASSERT_NE(e, nullptr);
  e->busy = 1;
  enemy_state_set(e, 3, 32, 4);
  run_frames(e, 1);
  EXPECT_EQ(em17_layout(e)->work.seq_first, 2u * 28);
  uint32_t frames = 0;
  while (e->routine == 1 && frames < 100) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_EQ(e->routine, 2);
}

// The death: its motion without blend, then the disposal of the body (which the headless world
// never completes: its vertex copy waits for the drawn frames), then the free routine with
// flag 3079.
TEST_F(Em17Actions, DeathDisposesTheBodyThenFreesItWithItsFlag) {
  EnemyObject* e = fighting();
  ASSERT_NE(e, nullptr);
  FlagWatch flags;
  e->busy = 1;
  enemy_state_set(e, 3, 34);
  run_frames(e, 1);
  EXPECT_EQ(e->flags & 0x200u, 0u);
  EXPECT_EQ(e->busy, 1);
  EXPECT_EQ(w_seq(e), 2u * 1);
  uint32_t frames = 0;
  while (e->step < 2 && frames < 100) {
    run_frames(e, 1);
    ++frames;
  }
  ASSERT_EQ(e->step, 2);
  run_frames(e, 3);
  EXPECT_NE(e->dispose.phase, 0) << "the disposal runs";
  EXPECT_TRUE(flags.set().empty());
  e->step = 3;  // as the disposal's end leaves it
  em17_program().sub_states[3].entries[34](e);
  EXPECT_EQ(e->routine, 3);
  EXPECT_EQ(state_word(e), 0u);
  EXPECT_EQ(flags.set(), std::vector<uint32_t>{3079});
}

}  // namespace
