// em1c: its set-up, the counter, the guard's cycle, the catch outside the grab window, the story
// flags of a defeat, the grab test and the grabs' timing, and its weapon's chain.
#include "game/special/em1c.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class/c_jchain.h"
#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "special_harness.h"

namespace {

using enemytest::g_seams;
using specialtest::FlagWatch;
using specialtest::SpecialHit;

// Each case builds a fresh em1c on a plain 23-joint model, puts it into a chosen state by hand,
// then either calls one em1c routine directly or runs single frames, and reads the result from the
// enemy's fields. Cases that loop over a table usually destroy the enemy at the end of a pass,
// while the player and the game flags carry over from pass to pass and have to be set or reset by
// the case itself.
class Em1c : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    // A defeat picks its story flag by what is already set, so each case has to begin with neither
    // flag set.
    game_flag_clear(369);
    game_flag_clear(370);
    // The joints form one unbranched chain: joint 0 has 255 in place of a parent, and joint j
    // hangs from j - 1 at an offset of 5, so joint 22 hangs from 21.
    for (uint32_t j = 0; j < 23; ++j)
      spec_.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, j == 0 ? 0.0f : 5.0f, 0, 0});
  }
  // May return null, so callers assert before using the result. A non-null enemy has already run
  // one frame, so its work, volumes and weapon can be read at once.
  EnemyObject* make(uint8_t difficulty = 0, uint16_t area = 0x209) {
    Make m{kEm1cKind};
    m.area = area;
    m.difficulty = difficulty;
    m.position = {1000, 0, 1000, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);  // the class routine's init
    return e;
  }
  // A long move motion runs, so neither the think nor a new action starts one in a case's frames.
  static void hold_still(EnemyObject* e) {
    // Step 1 puts the enemy past the state's first step. It is written after the state is set, so
    // that it holds whatever step the state change leaves.
    enemy_state_set(e, 0, 0, 0);
    e->step = 1;
    e->busy = 1;
  }
  // The top byte of the state word is the step, which moves on while an action runs. Masking it
  // off lets a case compare only state, sub-state and parameter.
  static uint32_t low_word(const GameObject* e) { return state_word(e) & 0xffffff; }
  // Packs the fields in the order low_word leaves them: word(2, 7, 0) is 0x000702 and word(1, 0,
  // 4) is 0x040001. Each argument must stay below 256, or it spills into the next field.
  static constexpr uint32_t word(uint32_t s, uint32_t sub, uint32_t p) {
    return s | sub << 8 | p << 16;
  }
  static HitVolume* volume(EnemyObject* e, uint32_t i) { return e->hit_volumes[i].get(); }
  fixture::ModelChunkSpec spec_;
};

TEST_F(Em1c, SetUpGivesThreeVolumesOneSphereAndHitPointsByDifficulty) {
  const int32_t hp[4] = {8000, 10000, 12800, 15000};
  for (uint8_t d = 0; d < 4; ++d) {
    EnemyObject* e = make(d);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->hp, hp[d]);
    EXPECT_EQ(e->hp_max, hp[d]);
    // Only the hit points are compared at every difficulty; the rest of the set-up is checked
    // once, on the first pass.
    if (d == 0) {
      ASSERT_NE(em1c_work(e), nullptr);
      EXPECT_EQ(e->hit_volume_count, 3);
      EXPECT_EQ(e->sphere_count, 1);
      EXPECT_FLOAT_EQ(volume(e, 0)->start_radius, 25.0f);
      EXPECT_EQ(volume(e, 1)->flags & 0x80000000u, 0x80000000u);
      EXPECT_FLOAT_EQ(volume(e, 2)->start_radius, 80.0f);
      EXPECT_EQ(e->effect_params[0], 30);
      EXPECT_NE(e->effect_data[0].get(), nullptr);
      EXPECT_EQ(e->think_mode, 1);
      EXPECT_EQ(e->number, 0);
      EXPECT_NE(part_find(e, 0x90, 0), nullptr) << "the chain weapon from the equipment list";
    }
    // Without both calls the enemy of this pass would live on beside the one the next pass makes.
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// Under a distance of 350 the counter is certain from difficulty 2, whatever the draw. Below that
// one draw decides: at difficulty 0 a draw of 0 counters and a draw of 1 falls back to the guard.
// At exactly 350 even difficulty 2 only guards.
TEST_F(Em1c, ACounterMarkedHitNearByCountersByDifficultyAndDraw) {
  struct Case {
    uint8_t difficulty;
    uint32_t draw;
    float distance;
    bool countered;
  } cases[] = {
      {2, 0, 300, true},  {2, 1, 300, true},  {3, 0xffffffff, 300, true}, {0, 0, 300, true},
      {0, 1, 300, false}, {1, 3, 300, false}, {2, 0, 350, false},
  };
  specialtest::RandomScript random;
  for (const Case& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    hold_still(e);
    e->stun = 500;
    e->target_hdist = c.distance;
    receive(e, SpecialHit{player, 100, 5, 0, 0, 0, 0, 4});
    // 0x8 alone is enough for a guard, as the guard case shows; the added 0x10 is what makes a
    // counter possible.
    volume(e, 0)->flags |= 0x18;  // this frame's guard and counter marks
    // Scripted even where no draw is expected, so that a needless draw shows up in the count. The
    // count checked below starts again with this call.
    random.rand({c.draw});
    EXPECT_NE(em1c_hit_handler(e), 0);
    const std::string at = std::to_string(c.difficulty) + " draw " + std::to_string(c.draw) +
                           " at " + std::to_string(c.distance);
    if (c.countered) {
      EXPECT_EQ(low_word(e), word(2, 7, 0)) << at;
    } else {
      EXPECT_EQ(e->state, 3) << at << ": the guard instead";
      EXPECT_EQ(e->sub_state, 33) << at;
    }
    // The stun is cleared on every near hit, including the ones that end in a guard, so the
    // clearing does not depend on the draw. The far row is left out of both checks.
    if (c.distance < 350.0f) {
      EXPECT_EQ(e->stun, 0) << at;
      EXPECT_EQ(random.rand_draws(), c.difficulty >= 2 ? 0u : 1u) << at;
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// The direction is the same for all three hits, so the run 1, 2, 0 comes from the repeats alone:
// the parameter steps up by one and wraps after 2.
TEST_F(Em1c, GuardsInARowCycleTheirParameterFromTheHitDirection) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  hold_still(e);
  std::vector<uint32_t> params;
  // The enemy is neither remade nor held still again between hits, so the second and third hits
  // reach it while it is still in the guard.
  for (int n = 0; n < 3; ++n) {
    receive(e, SpecialHit{player, 100, 5, 0, 0, 0, 0, 4});
    // Set after the hit is delivered, so the handler reads 4 whatever direction the hit itself
    // brought.
    e->last_hit.direction = 4;
    volume(e, 0)->flags |= 0x8;
    const int32_t hp = e->hp;
    EXPECT_EQ(em1c_hit_handler(e), -1);
    EXPECT_EQ(e->hp, hp) << "a guarded hit takes nothing";
    ASSERT_EQ(e->state, 3);
    ASSERT_EQ(e->sub_state, 33);
    params.push_back(e->parameter);
  }
  EXPECT_EQ(params, (std::vector<uint32_t>{1, 2, 0}));
}

// The same hit, with reaction 6, gives sub-state 6 while the window is open and sub-state 0 while
// it is shut. Both are flinches in state 3, so only the sub-state tells them apart.
TEST_F(Em1c, ACatchOutsideTheGrabWindowBecomesAPlainFlinch) {
  for (uint8_t open : {0, 1}) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    hold_still(e);
    receive(e, SpecialHit{player, 100, 6, 0, 0, 0, 0, 4});
    // The window is forced by hand, which spares the case from playing the action that would open
    // it.
    em1c_work(e)->grab_open = open;
    EXPECT_NE(em1c_hit_handler(e), 0);
    EXPECT_EQ(e->state, 3);
    EXPECT_EQ(e->sub_state, open ? 6 : 0) << "grab window " << int(open);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em1c, ADefeatSetsTheFirstStoryFlagOnceAndALaterEm1cTheSecond) {
  EnemyObject* first = make();
  ASSERT_NE(first, nullptr);
  hold_still(first);
  // One hit point against 500 damage takes the count below zero, which is what marks the defeat
  // here.
  first->hp = 1;
  FlagWatch watch;
  receive(first, SpecialHit{player, 500, 5, 0, 0, 0, 0, 4});
  EXPECT_NE(em1c_hit_handler(first), 0);
  ASSERT_LT(first->hp, 0);
  EXPECT_EQ(watch.set(), (std::vector<uint32_t>{369}));
  // A second hit lands in the dead flinch's hit-stop, before the volumes are shut.
  watch.mark();
  // Flag 369 is set by now, so counting this hit as another defeat would set 370. The empty list
  // rules that out.
  receive(first, SpecialHit{player, 500, 5, 0, 0x80, 0, 0, 4});
  em1c_hit_handler(first);
  EXPECT_TRUE(watch.set().empty()) << "one defeat tells the story once";
  obj_destroy(first);
  obj_remove_marked_all();

  // SetUp does not run again inside a case, so 369 is still set from the first enemy, and that is
  // what sends this defeat to 370.
  EnemyObject* second = make();
  ASSERT_NE(second, nullptr);
  hold_still(second);
  second->hp = 1;
  watch.mark();
  receive(second, SpecialHit{player, 500, 5, 0, 0, 0, 0, 4});
  em1c_hit_handler(second);
  EXPECT_EQ(watch.set(), (std::vector<uint32_t>{370}));
}

// The player stands `distance` ahead of the enemy, which faces it; played as character `kind`.
void player_ahead(EnemyObject* e, GameObject* player, uint8_t kind, float distance) {
  player->kind = kind;
  // The position has to be written before the angle is worked out from it. Both stand at the same
  // height, so the plain and the horizontal distance below are equal.
  player->position = {e->position.x, e->position.y, e->position.z + distance, 1};
  e->angles.y = uint16_t(obj_angle_to_point(e, player->position.x, player->position.z));
  target_set(e, player);
  e->target_distance = e->target_hdist = distance;
}

// The reach passed in is 300, so 299 is grabbed and 301 is not. The last row puts character 0 at
// 10 to show that closeness does not make up for the wrong character.
TEST_F(Em1c, OnlyCharacterOneCanBeGrabbedAndOnlyWithinReachAhead) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  struct Case {
    uint8_t kind;
    float distance;
    bool grabbed;
  } cases[] = {{1, 100, true},  {1, 299, true},  {1, 301, false}, {0, 100, false},
               {2, 100, false}, {3, 100, false}, {4, 100, false}, {0, 10, false}};
  for (const Case& c : cases) {
    player_ahead(e, player, c.kind, c.distance);
    EXPECT_EQ(em1c_grab_possible(e, 300.0f), c.grabbed)
        << "character " << int(c.kind) << " at " << c.distance;
  }
  player_ahead(e, player, 1, 100);
  // Angles run to 4096 a turn, so 0x400 is a quarter turn and the mask wraps the sum. The distance
  // of 100 is well within reach, which leaves the facing as the only reason to refuse.
  e->angles.y = uint16_t((e->angles.y + 0x400) & 0xfff);
  EXPECT_FALSE(em1c_grab_possible(e, 300.0f)) << "a player off to the side";
}

TEST_F(Em1c, GrabLungeBTriesItsGrabOnlyAtFrame70AndWithoutAWeaponHit) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  enemytest::FakeMotion motion({{87, 100, {}}, {88, 60, {}}, {24, 40, {}}});
  ASSERT_TRUE(motion.install(e));
  player_ahead(e, player, 1, 100);
  // The action starts from its first step and plays motion 87 itself; parameter 2 is how the case
  // recognises that the grab took hold.
  enemy_state_set(e, 2, 6, 0);
  e->busy = 1;
  int32_t grabbed_at = -1;
  for (int f = 0; f < 120 && e->parameter < 2; ++f) {
    // Placed again before every frame, so the player stays in reach and ahead even if the lunge
    // moves the enemy. The frame of the grab then depends on timing alone.
    player_ahead(e, player, 1, 100);
    // Read before the frame runs, because running it can advance the motion or swap it for the
    // next one.
    const int32_t frame = act::motion_frame(e);
    run_frames(e, 1);
    if (e->parameter == 2) grabbed_at = frame;
  }
  EXPECT_EQ(grabbed_at, 70);
  EXPECT_EQ(e->kind_word, 260) << "grab B's damage at difficulty 0";
  // The grab must also tie the player to this enemy, not just change the enemy's own state.
  EXPECT_EQ(pl_interact_object(player), e);
}

TEST_F(Em1c, TheChainGrabStrikesEightTimesOnItsTimeline) {
  EnemyObject* e = make(2);
  ASSERT_NE(e, nullptr);
  enemytest::FakeMotion motion({{96, 600, {}}, {24, 40, {}}});
  ASSERT_TRUE(motion.install(e));
  player_ahead(e, player, 1, 300);
  // The action is entered at parameter 2, past the part that would start motion 96, so the case
  // starts it by hand.
  ASSERT_TRUE(motion.start(e, 96));
  enemy_state_set(e, 2, 4, 2);
  e->busy = 1;
  g_seams.damage.clear();
  std::vector<int32_t> frames;
  // The limit of 620 leaves room for the 600 frames of the motion to run out, so that busy can
  // drop to 0 by itself.
  for (int f = 0; f < 620 && e->busy != 0; ++f) {
    const int32_t frame = act::motion_frame(e);
    const size_t before = g_seams.damage.size();
    run_frames(e, 1);
    // A strike is noticed by the damage list growing during the frame, and is logged under the
    // motion frame read before it.
    if (g_seams.damage.size() != before) frames.push_back(frame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{55, 121, 308, 325, 339, 353, 362, 392}));
  for (const auto& d : g_seams.damage) {
    EXPECT_EQ(d.amount, 60);
    EXPECT_EQ(d.flags, 0u);
  }
  EXPECT_EQ(e->busy, 0) << "ended with its motion";
  EXPECT_EQ(e->number, 0);
}

// The two thinks' choices, with the draws scripted: each case lists the draws its rules take in
// order (the line rule's first, then the band's). The target stands ahead unless `turn` puts it
// that far off the facing (a turn step toward a positive offset is negative).
TEST_F(Em1c, TheThinksChooseByBandAndDraw) {
  // A row with a turn lists one draw, because the turn is chosen before any band draw is taken.
  // For example, calm at 500 with an offset of 1000 takes one draw and gives word(1, 0, 3), while
  // straight ahead at 500 the draws 0 and 1 give word(2, 5, 2).
  struct Case {
    uint8_t form;
    float distance;
    int32_t turn;
    std::vector<uint32_t> draws;
    uint32_t word;
  } cases[] = {
      {0, 700, 0, {1, 1}, word(2, 3, 0)},  {0, 700, 0, {0, 0}, word(1, 0, 0)},
      {0, 620, 0, {0, 0}, word(2, 2, 0)},  {0, 500, 0, {0, 1}, word(2, 5, 2)},
      {0, 500, 0, {0, 2}, word(2, 3, 0)},  {0, 300, 0, {0, 1}, word(2, 3, 0)},
      {0, 300, 0, {0, 0}, word(2, 5, 1)},  {0, 100, 0, {0, 2}, word(2, 0, 2)},
      {0, 100, 0, {0, 3}, word(2, 5, 0)},  {0, 500, 1000, {0}, word(1, 0, 3)},
      {0, 500, -1000, {0}, word(1, 0, 2)}, {1, 620, 0, {0, 1}, word(1, 0, 4)},
      {1, 620, 0, {0, 0}, word(0, 1, 0)},  {1, 500, 0, {0, 1}, word(2, 4, 0)},
      {1, 500, 0, {0, 0}, word(2, 5, 0)},  {1, 300, 0, {0, 0}, word(2, 4, 0)},
      {1, 100, 0, {0, 2}, word(2, 0, 3)},  {1, 500, 1000, {0}, word(1, 0, 7)},
      {1, 500, -1000, {0}, word(1, 0, 6)},
  };
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  specialtest::RandomScript random;
  for (const Case& c : cases) {
    player_ahead(e, player, 0, c.distance);
    // player_ahead does not write the target angle, so it is set here. The mask keeps a negative
    // offset in range: from a facing of 0, -1000 becomes 3096.
    e->target_angle = uint16_t((e->angles.y + c.turn) & 0xfff);
    e->think_sub = c.form;
    // Parameter 9 is in none of the expected words, so a think that leaves the state untouched
    // cannot pass.
    enemy_state_set(e, 0, 0, 9);
    if (c.draws.size() == 1)
      random.rand({c.draws[0]});
    else
      random.rand({c.draws[0], c.draws[1]});
    if (c.form == 0)
      em1c_think_calm(e);
    else
      em1c_think_roused(e);
    EXPECT_EQ(low_word(e), c.word) << int(c.form) << " at " << c.distance << " turn " << c.turn;
    // Pins the number of draws as well as the choice, since an extra or a missing draw would shift
    // every later random result.
    EXPECT_EQ(random.rand_draws(), c.draws.size()) << int(c.form) << " at " << c.distance;
    EXPECT_EQ(e->target_level, 3);
  }
}

TEST_F(Em1c, ABlockedLineOfSightSendsItSideStepping) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  flat_floor(0);
  specialtest::RandomScript random;
  // The open pass has to come first, because the wall stays in place once added. The draws are the
  // same in both passes, so only the wall can change the choice.
  for (bool wall : {false, true}) {
    // The enemy is at x 1000, z 1000 and the player at z 1500, so a box over x 900 to 1100 and z
    // 1200 to 1250 cuts the line between them.
    if (wall) wall_box(900, 1200, 1100, 1250);  // between the enemy and the player
    player_ahead(e, player, 0, 500);
    e->target_angle = e->angles.y;
    random.rand({1, 1});
    em1c_think_calm(e);
    EXPECT_EQ(low_word(e), wall ? word(1, 1, 3) : word(2, 5, 2)) << (wall ? "wall" : "open");
  }
}

// The chain's timing by the running motion: its own row, or the defaults without one.
TEST_F(Em1c, TheChainFollowsTheMotionsTimingRowOrTheDefaults) {
  // The weapon model has to be registered before make, which is when the enemy gets its weapon.
  ASSERT_TRUE(class_model(4, 0x90, chain_spec(12)));  // a chain weapon long enough for its chain
  // Key 0x10 sets the chain's mode and link length, key 0x40 only the springs. Mode 0xff marks a
  // spring row and -1 a value the row does not check. The length is a total shared by 9 links: 180
  // / 9 gives 20 a link for motion 90.
  struct Case {
    uint16_t motion;
    uint32_t keys;
    uint32_t mode;
    float length;
    uint16_t length_frames;
    float spring;
  } cases[] = {
      {90, 0x10, 9, 180.0f / 9, 20, -1}, {80, 0x10, 9, 230.0f / 9, 9, -1},
      {92, 0x10, 9, 250.0f / 9, 0, -1},  {90, 0x40, 0xff, -1, 0, 0.95f},
      {80, 0x40, 0xff, -1, 0, 0.85f},    {93, 0x40, 0xff, -1, 0, 1.0f},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    JointChain* chain = em1c_chain(e);
    ASSERT_NE(chain, nullptr);
    // The key sits on all 60 frames, so it is current whichever frame the motion has reached after
    // the run below.
    enemytest::FakeMotion motion({{c.motion, 60, std::vector<uint32_t>(60, c.keys)}});
    ASSERT_TRUE(motion.install(e));
    hold_still(e);
    ASSERT_TRUE(motion.start(e, c.motion));
    run_frames(e, 1);
    ASSERT_EQ(act::motion_keys(e), c.keys);
    // Taken after the frame has run, so the comparison covers only the direct call that follows.
    const uint32_t mode_before = chain->mode;
    em1c_chain_control(e);
    const ChainLink& link = chain->joints[1];
    if (c.mode != 0xff) {
      EXPECT_EQ(chain->mode, c.mode) << c.motion;
      // With no frames to spread it over, the new length applies at once; otherwise it is stored
      // as the goal that the link moves to over length_total frames.
      EXPECT_FLOAT_EQ(c.length_frames == 0 ? link.length : link.length_to, c.length) << c.motion;
      if (c.length_frames != 0) EXPECT_EQ(link.length_total, c.length_frames) << c.motion;
    } else {
      EXPECT_EQ(chain->mode, mode_before) << c.motion;
      EXPECT_FLOAT_EQ(link.spring, c.spring) << c.motion;
      EXPECT_FLOAT_EQ(chain->tip.spring, c.spring) << c.motion;
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// The weapon's hit on the player: repelled by a guarding or special player, turned into grab
// lunge B from the dodge's swing, else orbs knocked out of the player by the attack's row.
TEST_F(Em1c, TheWeaponsHitOnAGuardingOrSpecialPlayerIsRepelled) {
  // A guard, struck flag 0x8, repels an attack without flags, but not one carrying 0x400 or
  // 0x2000. Character 4 and player flag 0x80 repel a 0x400 attack even with no guard. An attack
  // with 0x2000 against a guard becomes grab lunge B in motion 82 and changes nothing in motion
  // 80.
  struct Case {
    uint8_t kind;
    uint32_t player_flags, attack_flags, struck_flags;
    uint16_t motion;
    int32_t result;
    uint32_t word;  // 0: left as it was
  } cases[] = {
      {0, 0, 0, 0x8, 80, -1, word(3, 32, 0)},
      {4, 0, 0x400, 0, 80, -1, word(3, 32, 0)},
      {0, 0x80, 0x400, 0, 80, -1, word(3, 32, 0)},
      {0, 0, 0x2000, 0x8, 82, 1, word(2, 6, 0)},
      {0, 0, 0x2000, 0x8, 80, 0, 0},
      {0, 0, 0x2400, 0x8, 80, 0, 0},
      {0, 0, 0x400, 0x8, 80, 0, 0},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    enemytest::FakeMotion motion({{c.motion, 60, {}}});
    ASSERT_TRUE(motion.install(e));
    hold_still(e);
    ASSERT_TRUE(motion.start(e, c.motion));
    auto* w = static_cast<PartObject*>(part_find(e, 0x90, 0));
    ASSERT_NE(w, nullptr);
    const Vec4 strike{1010, 50, 1100, 1};
    specialtest::PartsFake::strike(w, 1, strike);
    w->struck = player;
    w->attack.attack_flags = c.attack_flags;
    w->struck_volume_flags = c.struck_flags;
    player->kind = c.kind;
    pl_block_of(player)->player_flags = c.player_flags;
    // Rows with word 0 must leave the state alone, so they are compared with this value.
    const uint32_t before = low_word(e);
    g_seams.sounds.clear();
    EXPECT_EQ(em1c_hit_handler(e), c.result)
        << std::hex << c.attack_flags << " kind " << int(c.kind);
    EXPECT_EQ(low_word(e), c.word != 0 ? c.word : before) << std::hex << c.attack_flags;
    if (c.word == word(3, 32, 0)) {
      EXPECT_FLOAT_EQ(e->last_hit.attacker_position.z, strike.z) << "faces the strike";
      bool sound = false;
      // Other sounds may play in the same call, so the list is searched instead of compared whole.
      for (const auto& snd : g_seams.sounds) sound |= snd.id == 0x1c02u;
      EXPECT_TRUE(sound);
    }
    // The player outlives the pass, and a flag left set would reach whatever runs next.
    pl_block_of(player)->player_flags = 0;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

uint32_t orbs_alive() {
  uint32_t n = 0;
  // Walks the live effects and counts those with 6 in bits 16 to 23 of their id: 0x00060001
  // counts, 0x00070001 does not.
  for (EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr; i = i->next.get())
    n += (i->id >> 16 & 0xff) == 6;
  return n;
}

TEST_F(Em1c, AWeaponHitKnocksOrbsOutOfThePlayerByItsAttacksRow) {
  area_effects({1});  // the orbs' bank
  // Each row's count byte (by the column drawn) gives orbs of type 0x80 (high nibble) and of
  // type 0 (low).
  struct Case {
    // The attack picks the row and the draw the column, so attack 2 gives one orb on a draw of 1
    // and none on a draw of 2.
    uint8_t attack;
    uint32_t draw;
    uint32_t orbs;
  } cases[] = {{19, 5, 2}, {9, 0, 1}, {2, 1, 1}, {2, 2, 0}, {10, 7, 1}, {0, 3, 0}, {4, 0, 0}};
  specialtest::RandomScript random;
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    hold_still(e);
    auto* w = static_cast<PartObject*>(part_find(e, 0x90, 0));
    ASSERT_NE(w, nullptr);
    specialtest::PartsFake::strike(w, 1, player->position);
    w->struck = player;
    // With these flags, no guard and character 0, the hit is not repelled, and the held enemy is
    // not in the dodge's swing, so the handler gets as far as the orbs.
    w->attack.attack_flags = 0x2000;
    w->struck_volume_flags = 0;
    player->kind = 0;
    e->hit_param = c.attack;
    random.rand({c.draw});
    // Orbs from earlier rows may still be alive, so only the increase is checked.
    const uint32_t before = orbs_alive();
    EXPECT_EQ(em1c_hit_handler(e), 0);
    EXPECT_EQ(orbs_alive() - before, c.orbs) << "attack " << int(c.attack);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// A side step: a hit on the wide volume in a motion that allows it, toward the free side.
TEST_F(Em1c, ADodgeableHitSideStepsTowardAFreeSide) {
  // Calm and at 200 the step is word(2, 1, side); at 300, or when roused, it is word(1, 1, side).
  // Side 0 gives parameter 0 and side 2 gives 1. Hit flags 0x1 and 0x2 each prevent the step, but
  // 0x10001 allows it again. Without motion key 0x800000 the hit ends in a flinch.
  struct Case {
    uint8_t form;
    float distance;
    uint8_t side;
    uint32_t flags;
    uint32_t key;
    uint32_t word;  // 0: no side step
  } cases[] = {
      {0, 200, 0, 0, 0x800000, word(2, 1, 0)},
      {0, 200, 2, 0, 0x800000, word(2, 1, 1)},
      {0, 300, 0, 0, 0x800000, word(1, 1, 0)},
      {1, 200, 2, 0, 0x800000, word(1, 1, 1)},
      {0, 200, 0, 0, 0, 0},
      {0, 200, 0, 0x2, 0x800000, 0},
      {0, 200, 0, 0x1, 0x800000, 0},
      {0, 200, 0, 0x10001, 0x800000, word(2, 1, 0)},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    enemytest::FakeMotion motion({{24, 60, std::vector<uint32_t>(60, c.key)}});
    ASSERT_TRUE(motion.install(e));
    hold_still(e);
    ASSERT_TRUE(motion.start(e, 24));
    run_frames(e, 1);
    // The frame above is needed to make the motion's key current, but it may also alter the state,
    // so the enemy is held still a second time.
    hold_still(e);
    e->number = c.form;
    e->target_hdist = c.distance;
    receive(e, SpecialHit{player, 100, 5, 0, c.flags, 2, c.side, 4});
    // The guard and counter marks would lead to a different answer to the hit, so they are taken
    // off.
    volume(e, 0)->flags &= ~0x18u;
    // Makes the hit count as one on the wide volume, which the side step needs.
    volume(e, 2)->record_count = 1;
    // Starts above zero so that the 0 checked below proves the side step cut the hit-stop short.
    e->hit_stop = 5;
    const int32_t r = em1c_hit_handler(e);
    if (c.word != 0) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(low_word(e), c.word) << int(c.form) << " at " << c.distance << " side "
                                     << int(c.side) << std::hex << " flags " << c.flags;
      EXPECT_EQ(e->hit_stop, 0);
    } else {
      EXPECT_EQ(e->state, 3) << std::hex << c.flags << " key " << c.key << ": a flinch instead";
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// The rousing flinches rouse it at once; the stun, the counter, the dodge chain and the calm-down
// stand calm it down.
TEST_F(Em1c, ItsMoodChangesOnTheFirstStepOfTheActionsThatChangeIt) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  // Rows such as {3, 5} and {2, 0} keep the mood they start with, and {3, 5} is tried from both
  // moods, so a flinch that always set the same one would fail.
  struct Case {
    uint8_t state, sub;
    uint8_t form_before, form_after;
  } cases[] = {{3, 2, 0, 1}, {3, 13, 0, 1}, {3, 6, 1, 0}, {3, 5, 1, 1}, {3, 5, 0, 0},
               {2, 7, 1, 0}, {2, 1, 1, 0},  {0, 1, 1, 0}, {2, 0, 1, 1}};
  for (const Case& c : cases) {
    e->number = e->think_sub = c.form_before;
    enemy_state_set(e, c.state, c.sub, 0);
    e->busy = 1;  // as the hit handler and the think leave an action
    // One enemy serves all the rows, so a hit-stop left by an earlier one is cleared before the
    // next.
    e->hit_stop = 0;
    run_frames(e, 1);
    EXPECT_EQ(e->number, c.form_after) << int(c.state) << "," << int(c.sub);
    EXPECT_EQ(e->think_sub, c.form_after) << int(c.state) << "," << int(c.sub);
  }
}

// Released, the think chooses in the same frame (a new state word); held, the wait goes on.
TEST_F(Em1c, BusyTwoEndsOnceTheTargetIsUpAndNotInAFrameAHitTookOver) {
  // Target bits 0x8, 0x20 and 0x40 each keep the wait going, while 0x4 does not.
  struct Case {
    uint32_t target_hit_state;
    bool hit;
    bool released;
  } cases[] = {{0, false, true},     {0x8, false, false}, {0x40, false, false},
               {0x20, false, false}, {0x4, false, true},  {0, true, false}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    enemytest::FakeMotion motion({{24, 200, {}}, {128, 200, {}}});
    ASSERT_TRUE(motion.install(e));
    player_ahead(e, player, 0, 600);
    // Half a turn away, so a released think has to pick a turn, and state 1 then tells a release
    // from a wait that goes on.
    e->angles.y = uint16_t((e->angles.y + 0x800) & 0xfff);  // facing away: the think turns
    ASSERT_TRUE(motion.start(e, 24));
    enemy_state_set(e, 0, 0, 0);
    e->step = 1;
    e->busy = 2;
    pl_block_of(player)->hit_state = c.target_hit_state;
    // Delivered before the frame, so the same frame both handles the hit and could end the wait.
    // The flinch must keep its own busy value.
    if (c.hit) receive(e, SpecialHit{player, 10, 5, 0, 0, 0, 0, 2});
    run_frames(e, 1);
    const std::string at = std::to_string(c.target_hit_state) + (c.hit ? " hit" : "");
    if (c.released) {
      EXPECT_EQ(e->state, 1) << at << ": the think chose a turn";
    } else if (c.hit) {
      EXPECT_EQ(e->state, 3) << at;
      EXPECT_NE(e->busy, 0) << at;
    } else {
      EXPECT_EQ(e->busy, 2) << at;
      // Only the step byte is set: still state 0, sub-state 0, step 1, just as the case left it.
      EXPECT_EQ(state_word(e), 0x01000000u) << at;
    }
    pl_block_of(player)->hit_state = 0;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em1c, ItLooksAtThePlayerOnlyInStatesZeroAndOne) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  // The expected aim joint is 13, so the player needs a model with more than 13 joints.
  ASSERT_NE(give_model(player, 16), nullptr);  // the player's head joint to look at
  for (uint8_t s : {0, 1, 2, 4}) {
    enemy_state_set(e, s, 0, 0);
    e->step = 1;
    e->busy = 1;
    // Cleared on each pass, or the joint aimed at in state 1 would still be there when state 2 is
    // checked.
    e->look_at = LookAtBlock{};
    run_frames(e, 1);
    EXPECT_EQ(e->look_at.aim_joint, s <= 1 ? 13 : 0) << "state " << int(s);
  }
}

}  // namespace
