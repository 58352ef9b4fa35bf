// em05 on the program's kind table: the shield's guard, the attack slots that keep it off, the
// strike window of its two window motions and the ends of a dying em05's trails and weapon.
#include <gtest/gtest.h>

#include <algorithm>

#include "class/c_jbody.h"
#include "emu/memory/console_memory.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em05.h"
#include "game/object/hit_volume.h"
#include "game/object/targeting.h"
#include "kinds_fixture.h"

namespace {

using kindtest::FakeMotion;
using kindtest::HitSpec;
using kindtest::KindHarness;
using kindtest::script_rand;
using enemytest::g_seams;

class Em05Kind : public KindHarness {
 protected:
  void struck(EnemyObject* e, int32_t damage, uint8_t reaction, uint32_t flags = 0) {
    hit(e, HitSpec{player, damage, reaction, 0, flags});
    e->last_hit.param20 = uint32_t(-1);
  }
  static bool sounded(uint32_t id) {
    return std::any_of(g_seams.sounds.begin(), g_seams.sounds.end(),
                       [id](const enemytest::SoundCall& s) { return s.id == id && !s.stop; });
  }
};

TEST_F(Em05Kind, AGuardedFrontHitIsBlockedByTheShieldedFormAndTakenByTheOther) {
  for (uint8_t kind : {uint8_t(0x20), uint8_t(0x05)}) {
    EnemyObject* e = make(kind);
    ASSERT_NE(e, nullptr);
    e->hp = 100;
    e->hit_volumes[0]->flags |= 0x8;
    struck(e, 40, 0);
    g_seams.sounds.clear();
    const int32_t r = em05_hit_step(e);
    if (kind == 0x20) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(e->state, 3);
      EXPECT_EQ(e->sub_state, 33);
      EXPECT_EQ(e->hp, 100);
      EXPECT_TRUE(sounded(0x29000502));
    } else {
      EXPECT_EQ(r, 1);
      EXPECT_NE(e->sub_state, 33);
      EXPECT_LT(e->hp, 100);
      EXPECT_FALSE(sounded(0x29000502));
    }
    enemy_remove(e);
    frame(2);
  }
}

// Set on another enemy, it keeps that target while the enemy stands (on a draw not 0 mod 8), and
// takes a new one (here the player) once the enemy is off its feet.
TEST_F(Em05Kind, ItDropsAnEnemyTargetOnlyOnceThatEnemyIsOffItsFeet) {
  struct Case {
    uint8_t level;
    bool player;
  };
  for (const Case c : {Case{3, false}, Case{2, true}}) {
    EnemyObject* e = make(0x05);
    EnemyObject* other = make(0x05);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(other, nullptr);
    other->target_level = c.level;
    e->target = other;
    e->target_point = &other->position;
    script_rand({1, 1, 1, 1, 1, 1, 1, 1});
    em05_think(e);
    EXPECT_EQ(e->target.get(), c.player ? static_cast<GameObject*>(player) : other)
        << "level " << int(c.level);
    enemy_remove(e);
    enemy_remove(other);
    frame(2);
  }
}

// Kind 0x05 without the group flag holds one slot: from the third it keeps off, circling or
// backing away; without a slot it circles by row 2.
TEST_F(Em05Kind, BeyondItsSlotLimitKind05KeepsOffAndNeverAttacks) {
  EnemyObject* e = make(0x05);
  ASSERT_NE(e, nullptr);
  player->position = Vec4{0.0f, 0.0f, -400.0f, 1.0f};
  aim_at_player(e);
  TargetTable* table = target_table();
  table->player.victim = player;
  for (auto& s : table->player.slots) s.attacker = nullptr;
  table->player.slots[2].attacker = e;
  for (uint32_t half : {0u, 1u}) {
    for (uint32_t r = 0; r < 8; ++r) {
      script_rand({half, r});
      em05_choose(e);
      EXPECT_EQ(e->state, 1) << "half " << half << " r " << r;
      if (half) {
        EXPECT_EQ(e->think_param, 1);
        EXPECT_EQ(e->think_word, 1);
      } else {
        EXPECT_EQ(e->think_param, 3);
        EXPECT_EQ(e->parameter, 1) << "backs away";
      }
    }
  }
  table->player.slots[2].attacker = nullptr;
  const uint8_t row2[8] = {0, 1, 2, 3, 2, 2, 3, 3};
  for (uint32_t r = 0; r < 8; ++r) {
    script_rand({r});
    em05_choose(e);
    EXPECT_EQ(e->think_param, 1);
    EXPECT_EQ(e->think_word, 2);
    EXPECT_EQ(e->state, 1);
    EXPECT_EQ(e->parameter, row2[r]) << "r " << r;
  }
}

// Near its target but turned away from it, kind 0x05 stands on a draw of 0 mod 4, steps ahead
// on 1 and turns by its side on 2 and 3.
TEST_F(Em05Kind, TurnedAwayFromItsTargetItStandsStepsOrTurnsByTheDraw) {
  EnemyObject* e = make(0x05);
  ASSERT_NE(e, nullptr);
  player->position = Vec4{0.0f, 0.0f, -400.0f, 1.0f};
  aim_at_player(e);
  obj_set_yaw_matrix(e, (kindtest::kTowardOrigin + 1024) & 0xfff);
  enemy_target_measure(e);
  struct Case {
    uint32_t draw;
    uint8_t state, parameter;
  };
  const Case cases[] = {{0, 0, 0}, {4, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    script_rand({c.draw});
    em05_choose(e);
    EXPECT_EQ(e->think_param, 8) << "draw " << c.draw;
    EXPECT_EQ(e->state, c.state) << "draw " << c.draw;
    EXPECT_EQ(e->parameter, c.parameter) << "draw " << c.draw;
  }
}

TEST_F(Em05Kind, TheWindowMotionsGiveTheStrikeCodeItsAnswerByCharacterType) {
  const uint32_t window = enemy_window_motion_bit();
  FakeMotion motion({{0x54, 60, std::vector<uint32_t>(60, window), {}},
                     {0x56, 60, {}, {}},
                     {0x59, 60, std::vector<uint32_t>(60, window), {}}});
  EnemyObject* e = make(0x05);
  ASSERT_TRUE(motion.install(e));
  const uint8_t own_type = player->kind;
  enemytest::player_window_strike(true);
  const struct {
    uint16_t motion;
    uint8_t type;
    uint8_t want;
  } cases[] = {{0x54, 0, 2}, {0x54, 1, 1}, {0x54, 3, 1}, {0x54, 2, kWindowStrike},
               {0x56, 1, 1}, {0x59, 0, kWindowStrike}};
  for (const auto& c : cases) {
    ASSERT_TRUE(motion.start(e, c.motion));
    frame();
    player->kind = c.type;
    EXPECT_EQ(enemy_strike_window(e), c.want) << "motion " << c.motion << " type " << int(c.type);
    player->kind = own_type;
  }
  // A shut window stays shut in the window motions too.
  enemytest::player_window_strike(false);
  ASSERT_TRUE(motion.start(e, 0x56));
  frame();
  EXPECT_EQ(enemy_strike_window(e), kWindowNone);
}

TEST_F(Em05Kind, ADyingHitEndsBothTrailsAndReaction13ThrowsTheWeaponsBodiesLoose) {
  for (uint8_t reaction : {uint8_t(0), uint8_t(13)}) {
    EnemyObject* e = make(0x05);
    ASSERT_NE(e, nullptr);
    // The weapon part with two of its three joints able to break loose.
    GameObject* weapon = enemy_part_create(e, kEm05WeaponPart, 0);
    ASSERT_NE(weapon, nullptr);
    Model* m = give_model(weapon, 3);
    auto* set = static_cast<JointBodySet*>(emu::console_static_bytes(sizeof(JointBodySet), 16));
    auto* records =
        static_cast<JointBodyRecord*>(emu::console_static_bytes(3 * sizeof(JointBodyRecord), 16));
    ASSERT_TRUE(set != nullptr && records != nullptr);
    *set = JointBodySet{};
    for (uint32_t j = 0; j < 3; ++j) records[j] = JointBodyRecord{};
    records[1].hull_count = records[2].hull_count = 8;
    set->model = m;
    set->records = records;
    weapon->joint_bodies = set;
    e->trail_flags = 0;
    e->hp = 10;
    struck(e, 100000, reaction);
    em05_hit_step(e);
    ASSERT_LT(e->hp, 0);
    EXPECT_EQ(e->trail_flags & 0xc, 0xcu) << "reaction " << int(reaction);
    const uint8_t kicked = reaction == 13 ? 1 : 0;
    EXPECT_EQ(records[0].start_request, 0) << "a joint without a hull stays";
    EXPECT_EQ(records[1].start_request, kicked) << "reaction " << int(reaction);
    EXPECT_EQ(records[2].start_request, kicked) << "reaction " << int(reaction);
    weapon->joint_bodies = nullptr;
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace

namespace {

// The shielded form guards on its motion's guard key while the target lies within 568 of its
// facing (the turn step's window: from -568 up to 567), and drops the guard outside it.
TEST_F(Em05Kind, TheShieldGuardsOnItsKeyOnlyWithinItsWindowOfTheFacing) {
  EnemyObject* e = make(0x20);
  ASSERT_NE(e, nullptr);
  auto* c = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->kind, 1);
  MotionLayer* track = motion_track_layer(c, 0);
  ASSERT_NE(track, nullptr);
  struct Case {
    int32_t offset;
    bool key, guards;
  };
  const Case cases[] = {{0, true, true},     {567, true, true},   {568, true, false},
                        {-568, true, true},  {-569, true, false}, {0, false, false}};
  for (const Case& k : cases) {
    e->no_hit_frames = 0;
    e->target_angle = int16_t((e->angles.y + k.offset) & 0xfff);
    track->event = k.key ? 0x10000000u : 0u;
    em05_draw(e);
    EXPECT_EQ((e->hit_volumes[0]->flags & 0x18u) == 0x18u, k.guards)
        << "offset " << k.offset << " key " << k.key;
  }
}

}  // namespace
