// Companion kinds sb01 and sb03 run from the kind table the start-up installs: their inits by
// variant and area, sb01's placement pose and weapon, sb03's duel timer and fight choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pchain.h"
#include "class/c_system.h"
#include "companion_world.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/player_motion.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb01.h"
#include "game/player/sb03.h"
#include "game/player/sb_react.h"
#include "game/stage/area_state.h"
#include "hero_double_world.h"

namespace {

using sbtest::CompanionWorld;

// Drives companions of kinds 1 and 3 either by whole frames or by calling one routine directly
// after setting the state word, timers and distances it reads. Most tests swap the motion starter
// for a recorder, so they check which motion was asked for without playing it; tests that depend
// on motion frames swap in null and install a FakeMotion instead. Random choices are scripted,
// which makes each run draw the same values. Area, difficulty and the starter are shared globals,
// so they are saved and put back.
struct MotionStart {
  GameObject* object;
  uint32_t id;
  uint32_t blend;
};
std::vector<MotionStart> g_starts;
// Returns 1 like a start that worked, but plays nothing, so the character's current motion does
// not change while this is installed.
uint32_t record_start(GameObject* o, uint32_t id, uint32_t blend, uint32_t, uint32_t) {
  g_starts.push_back({o, id, blend});
  return 1;
}

class CompanionKinds : public CompanionWorld {
 protected:
  void SetUp() override {
    CompanionWorld::SetUp();
    g_starts.clear();
    // The swap hands back the starter it replaces. TearDown puts that one back even when a test
    // has meanwhile swapped in null for itself.
    previous_ = pl_motion_start_swap(record_start);
    area_ = g_AreaState.area;
  }
  void TearDown() override {
    pl_motion_start_swap(previous_);
    g_AreaState.area = area_;
    CompanionWorld::TearDown();
  }
  // The defaults of 0xff serve for tests that care about neither the create word nor the weapon. A
  // failed creation comes back as null, which callers assert on before they step.
  SbWork* placed(uint8_t kind, uint8_t variant, uint32_t word = 0xff, uint8_t weapon = 0xff) {
    SbCreateParams p{};
    p.kind = kind;
    p.variant = variant;
    p.weapon = weapon;
    p.place_word = word;
    GameObject* o = sb_create(&p);
    return o ? sb_of(o) : nullptr;
  }
  // A duel opponent past its init in the area.
  SbWork* duelist(uint16_t area) {
    // The area has to be set before the first step, because the init run by that step picks the
    // hit points and the time limit by it.
    g_AreaState.area = area;
    SbWork* w = placed(3, 1, 0);
    if (w != nullptr) step(w);
    return w;
  }
  std::vector<uint32_t> starts_of(GameObject* o) const {
    std::vector<uint32_t> v;
    for (const MotionStart& s : g_starts)
      if (s.object == o) v.push_back(s.id);
    return v;
  }

 private:
  PlMotionStartFn previous_ = nullptr;
  uint16_t area_ = 0;
};

TEST_F(CompanionKinds, ARoomPlacedSb01OfVariantTwoStartsItsPoseOnceOnItsFirstMainFrame) {
  SbWork* posed = placed(1, 2);
  SbWork* plain = placed(1, 0);
  ASSERT_TRUE(posed && plain);
  step(posed);
  step(plain);
  EXPECT_TRUE(starts_of(posed).empty()) << "the init starts no pose";
  // The first step ran the init, so this is the first main frame. The create word 0xff has bank 0
  // and motion 255; setting the bank's lowest bit gives 0x1ff.
  step(posed);
  EXPECT_EQ(starts_of(posed), (std::vector<uint32_t>{0x1ff})) << "bank 1, motion 255";
  EXPECT_EQ(g_starts.back().blend, 8u) << "the pose blends in over eight frames";
  EXPECT_EQ(posed->busy, 1);
  EXPECT_EQ(sb_block(posed)->collide_flags, 3u);
  step(posed, 5);
  step(plain, 6);
  EXPECT_EQ(starts_of(posed).size(), 1u);
  EXPECT_TRUE(starts_of(plain).empty());
}

TEST_F(CompanionKinds, ThePoseBankKeepsTheCreateWordsBankWithItsLowestBitSet) {
  // Bank 2 in the high byte and motion 4 in the low one: 2 with its lowest bit set is 3, so the
  // pose becomes 0x0304. A bank simply replaced by 1 would give 0x0104 and fail.
  SbWork* w = placed(1, 2, 0x0204);
  ASSERT_NE(w, nullptr);
  step(w, 2);
  EXPECT_EQ(starts_of(w), (std::vector<uint32_t>{0x0304}));
}

TEST_F(CompanionKinds, AnSb01WhoseWeaponPartCannotBeMadeStandsWithoutOneAndRuns) {
  // No asset of part kind 16 is registered: the part's creation fails as with a full pool.
  SbWork* w = placed(1, 2, 0xff, 16);
  ASSERT_NE(w, nullptr);
  // Read before the first step, so the later comparison shows that the failed weapon left bank 1
  // alone. The pose must still start once, as it does not depend on the weapon.
  const uint32_t bank = w->motion_banks[1];
  step(w, 3);
  EXPECT_EQ(part_find(w, 16, 0), nullptr);
  EXPECT_EQ(w->motion_banks[1], bank);
  EXPECT_EQ(w->routine, kRoutineMain);
  EXPECT_EQ(starts_of(w).size(), 1u);
}

TEST_F(CompanionKinds, Sb01sChainsFollowItsJointsWithoutWritingThemBack) {
  // A skeleton long enough for the chain rows of its kind (joints 23 to 26 swing).
  ASSERT_TRUE(class_model(kSbClass, 1, chain_spec(27)));
  SbWork* w = placed(1, 0);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->point_chains.get(), nullptr);
  Model* m = w->model.get();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->joint_count, 27u);
  for (int f = 0; f < 30; ++f) {
    // Carried to and fro, so that points left to swing would lag behind the body.
    w->position.x += (f / 5) % 2 ? -40.0f : 40.0f;
    // The shift above is +40 on frames 0 to 4 and -40 on frames 5 to 9, so the body is carried up
    // to 200 units out and back every ten frames.
    obj_step(w);
    // The swinging joints keep the pose the skeleton gives them: turned as their parent, one
    // unit along its second axis.
    for (uint32_t j = 23; j <= 26; ++j) {
      SCOPED_TRACE(testing::Message() << "frame " << f << " joint " << j);
      const Mat4& world = *model_world_matrix(m, j);
      const Mat4& parent = *model_world_matrix(m, j - 1);
      for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(world.row[r].x, parent.row[r].x, 1e-3f);
        EXPECT_NEAR(world.row[r].y, parent.row[r].y, 1e-3f);
        EXPECT_NEAR(world.row[r].z, parent.row[r].z, 1e-3f);
      }
      EXPECT_NEAR(world.row[3].x, parent.row[3].x + parent.row[1].x, 1e-3f);
      EXPECT_NEAR(world.row[3].y, parent.row[3].y + parent.row[1].y, 1e-3f);
      EXPECT_NEAR(world.row[3].z, parent.row[3].z + parent.row[1].z, 1e-3f);
    }
    // The checks inside the loops do not stop the test, so leaving at the first bad frame keeps
    // one fault from being reported again for each later frame.
    if (HasFailure()) return;
  }
}

TEST_F(CompanionKinds, TheDuelOpponentsHitPointsAndTimeLimitGoByArea) {
  struct Case {
    uint16_t area;
    int32_t hp;
    uint16_t limit;
  };
  // Area 0x907 has its own values, while 0x504 and 0x300 share the lower pair. Both hp and hp_max
  // are checked, since the init has to set the two alike.
  for (const Case& c : {Case{0x907, 3500, 7200}, Case{0x504, 2200, 4200}, Case{0x300, 2200, 4200}}) {
    g_AreaState.area = c.area;
    SbWork* w = placed(3, 1, 0);
    ASSERT_NE(w, nullptr);
    step(w);
    EXPECT_EQ(w->hp, c.hp) << std::hex << c.area;
    EXPECT_EQ(w->hp_max, c.hp) << std::hex << c.area;
    ASSERT_NE(sb03_work(w), nullptr);
    EXPECT_EQ(sb03_work(w)->duel_time_limit, c.limit) << std::hex << c.area;
    destroy_class(kSbClass);
  }
  SbWork* plain = placed(3, 0, 0);
  ASSERT_NE(plain, nullptr);
  step(plain);
  EXPECT_EQ(plain->hp, 128) << "variant 0 keeps its creation's hit points";
}

TEST_F(CompanionKinds, TheDuelOpponentsGuardWindowGoesByDifficultyToItsOwnGuardWindow) {
  // The difficulty is a global, so it is kept here and put back after the loop for the tests that
  // follow.
  const uint8_t kept = game_difficulty;
  for (const uint8_t d : {0, 1, 3}) {
    game_difficulty = d;
    SbWork* w = duelist(0x300);
    ASSERT_NE(w, nullptr);
    // 9 is none of the expected results, so a copy that did nothing would show. Difficulty 0 must
    // give 2, and difficulties 1 and 3 must give 1.
    sb_block(w)->hit.guard_window = 9;
    sb03_duel_guard_window_copy(w);
    EXPECT_EQ(sb_block(w)->hit.guard_window, d == 0 ? 2 : 1) << int(d);
    destroy_class(kSbClass);
  }
  game_difficulty = kept;
}

TEST_F(CompanionKinds, TheDuelOpponentFollowsItsAllyWhileThePlayerReelsInStateTenOrEleven) {
  SbWork* w = duelist(0x300);
  ASSERT_NE(w, nullptr);
  GameObject* player = obj_player();
  ASSERT_NE(player, nullptr);
  const uint8_t kept = player->state;
  for (const uint8_t state : {9, 10, 11, 12}) {
    // Cleared on each pass, or the 1 set for state 10 could still be there when state 12 is tried.
    // States 9 and 12 are the neighbours that must not trigger the following.
    w->sb.follow_ally = 0;
    w->hits_taken = 0;
    player->state = state;
    sb03_main(w);
    EXPECT_EQ(w->sb.follow_ally, state == 10 || state == 11 ? 1 : 0) << int(state);
  }
  player->state = kept;
}

TEST_F(CompanionKinds, AnActionStartsWithTheMotionBlendAndHitKindOfItsFirstRow) {
  struct Case {
    uint8_t action;
    uint32_t motion, blend;
    uint8_t hit_kind;
  };
  const Case cases[] = {{0, 0x167, 8, 34}, {1, 0x100, 8, 20}, {5, 0x10b, 5, 70}, {6, 0x100, 4, 20}};
  for (const Case& c : cases) {
    SbWork* w = duelist(0x300);
    ASSERT_NE(w, nullptr);
    // State 2 sits in the low byte, the action in the next, and the step in the top byte is 0, so
    // the routine begins at the action's first row. Action 5 gives 0x502 and must start motion
    // 0x10b with blend 5 and hit kind 70.
    pl_state_word_set(w, 2 | uint32_t(c.action) << 8);
    g_starts.clear();
    sb03_action_step(w);
    // front() on an empty vector is undefined, so the test has to stop here if nothing was
    // started.
    ASSERT_FALSE(g_starts.empty()) << int(c.action);
    EXPECT_EQ(g_starts.front().id, c.motion) << int(c.action);
    EXPECT_EQ(g_starts.front().blend, c.blend) << int(c.action);
    EXPECT_EQ(w->action_code, c.hit_kind) << int(c.action);
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionKinds, AFinishedActionStaysBusyThroughItsWaitAndIsFreeOnTheFrameAfterIt) {
  // The wait follows the last row: at step 2, or at step 3 for the dash and the catch.
  struct Case {
    uint8_t action, wait_step;
  };
  for (const Case& c : {Case{1, 2}, Case{4, 3}, Case{9, 3}}) {
    SbWork* w = duelist(0x300);
    ASSERT_NE(w, nullptr);
    // Puts the action directly in its wait. For action 4 with wait step 3 the word is 0x03000402.
    pl_state_word_set(w, 2 | uint32_t(c.action) << 8 | uint32_t(c.wait_step) << 24);
    sb_block(w)->move_timer = 3;
    w->busy = 1;
    int frames = 0;
    // With a timer of 3 the action is still busy after three calls and free after the fourth,
    // hence 4. The cap of 10 turns a wait that does not end into a failed check instead of a hang.
    while (w->busy != 0 && frames < 10) {
      sb03_action_step(w);
      ++frames;
    }
    EXPECT_EQ(frames, 4) << int(c.action);
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionKinds, TheGuardDecisionReachesFartherForTheChainCharacterAndHoldsEightFrames) {
  SbWork* w = duelist(0x300);
  ASSERT_NE(w, nullptr);
  CharacterBlock* b = sb_block(w);
  CharacterBlock* pb = pl_block_of(player);
  const uint8_t type = player->kind;
  w->sb.enemy = player;
  w->sb.ally = nullptr;
  struct Case {
    uint8_t type;
    float dist;
    uint32_t hit_state;
    uint8_t result;
  };
  // For player kind 0 the reach lies between 170 and 190, for kind 1 between 290 and 310. The last
  // row is well inside the reach but has no 0x4 in hit_state, so there is nothing to guard
  // against.
  const Case cases[] = {
      {0, 170.0f, 0x4, 1}, {0, 190.0f, 0x4, 0}, {1, 290.0f, 0x4, 1},
      {1, 310.0f, 0x4, 0}, {1, 100.0f, 0x0, 0},
  };
  for (const Case& c : cases) {
    player->kind = c.type;
    pb->hit_state = c.hit_state;
    w->target_distance = c.dist;
    // A count left from the row before would make the decision answer 2, as the check after the
    // loop shows, so each row starts from 0.
    b->guard_frames = 0;
    EXPECT_EQ(sb_guard_decide(w), c.result) << int(c.type) << " " << c.dist;
    EXPECT_EQ(b->guard_frames, c.result ? 8 : 0);
  }
  // A decision still running answers 2 whatever the distance.
  w->target_distance = 5000.0f;
  b->guard_frames = 3;
  EXPECT_EQ(sb_guard_decide(w), 2);
  player->kind = type;
  pb->hit_state = 0;
}

TEST_F(CompanionKinds, TheStaggerTakesItsRowByTheFacingAndEndsLyingDown) {
  // Takes the recorder out, because the stagger has to play through its motion to reach the lying
  // state.
  pl_motion_start_swap(nullptr);
  std::vector<uint8_t> facings;
  for (const float ahead : {100.0f, -100.0f}) {
    SbWork* w = duelist(0x300);
    ASSERT_NE(w, nullptr);
    enemytest::FakeMotion motions({{144, 6, {}}, {145, 6, {}}, {176, 50, {}}});
    ASSERT_TRUE(motions.install(w));
    w->last_hit = LastHitBlock{};
    // Puts the attacker 100 units to one side or the other along z, so that the two passes are
    // struck from opposite directions.
    w->last_hit.attacker_position = Vec4{w->position.x, 0, w->position.z + ahead, 1};
    const int16_t yaw = w->angles.y;
    w->busy = 1;
    pl_state_word_set(w, 0x70a);
    step(w);
    const uint8_t facing = sb_block(w)->hit.react_side;
    EXPECT_EQ(pl_current_motion(w), facing ? 145u : 144u) << ahead;
    EXPECT_EQ(sb_block(w)->hit_state & 0x28, 0x28u);
    facings.push_back(facing);
    if (facing) {
      EXPECT_EQ(w->angles.y & 0xfff, yaw & 0xfff) << "already facing: no turn";
    }
    // The motions 144 and 145 are given a length of 6, so 12 steps are enough to leave sub-state
    // 7. The limit stops a stagger that never ends from looping.
    for (int i = 0; i < 12 && w->sub_state == 7; ++i) step(w);
    EXPECT_EQ(w->state, 10);
    EXPECT_EQ(w->sub_state, 4) << "the stagger ends lying down";
    EXPECT_EQ(w->last_hit.param17, 0);
    destroy_class(kSbClass);
  }
  // Sorting drops the order of the two passes: the test asks only that opposite attackers give the
  // two different sides, not which one gives which.
  std::sort(facings.begin(), facings.end());
  EXPECT_EQ(facings, (std::vector<uint8_t>{0, 1}));
}

// The duel opponent's turn-round plays its motion to frame 20, then faces the other way and is
// free.
TEST_F(CompanionKinds, TheDuelOpponentsTurnRoundFacesTheOtherWayAtFrame20) {
  pl_motion_start_swap(nullptr);
  SbWork* w = duelist(0x300);
  ASSERT_NE(w, nullptr);
  enemytest::FakeMotion motions({{0x31, 40, {}}});
  ASSERT_TRUE(motions.install(w));
  w->angles.y = 100;
  w->busy = 1;
  // State 1, sub-state 2, with step 0, so the next state step starts the turn-round from its
  // beginning.
  pl_state_word_set(w, 0x201);
  sb03_state_step(w);
  MotionLayer* l = motion_track_layer(pl_layers(w), 0);
  ASSERT_NE(l, nullptr);
  // The layer position keeps the frame above eight fraction bits, so 19 << 8 is frame 19 exactly.
  // One frame short of the turn, the opponent must still be busy and keep its yaw of 100.
  l->position = 19 << 8;
  sb03_state_step(w);
  sb03_state_step(w);
  EXPECT_NE(w->busy, 0);
  EXPECT_EQ(w->angles.y, 100);
  l->position = 20 << 8;
  sb03_state_step(w);
  sb03_state_step(w);
  EXPECT_EQ(w->busy, 0);
  // A full turn is 4096 units, so half of one is 2048 and 100 becomes 2148. The mask drops
  // whatever lies beyond one turn.
  EXPECT_EQ(w->angles.y & 0xfff, 2148);
  destroy_class(kSbClass);
}

TEST_F(CompanionKinds, ADefeatedDuelOpponentWaitsForThePlayersReactionToEnd) {
  for (const uint16_t area : {uint16_t(0x907), uint16_t(0x300)}) {
    g_AreaState.area = area;
    // The flag is global and may still be set from elsewhere. Clearing it on each pass means that
    // a set flag below was raised by this opponent's defeat.
    game_flag_clear(3072);
    SbWork* w = placed(3, 1, 0);
    ASSERT_NE(w, nullptr);
    step(w);
    w->hp = 0;
    // With no hit points left the check still returns true while the player is in state 10 or 19.
    // Only at state 0 does it return false, and in area 0x907 alone it then raises flag 3072.
    player->state = 10;
    EXPECT_TRUE(sb03_timer_check(w));
    player->state = 19;
    EXPECT_TRUE(sb03_timer_check(w));
    EXPECT_FALSE(game_flag_test(3072));
    player->state = 0;
    EXPECT_FALSE(sb03_timer_check(w));
    EXPECT_EQ(game_flag_test(3072), area == 0x907) << std::hex << area;
    EXPECT_NE(sb_block(w)->player_flags & 0x100000, 0u);
    // The end's one-time effects are not repeated on the frames after it.
    game_flag_clear(3072);
    EXPECT_FALSE(sb03_timer_check(w));
    EXPECT_FALSE(game_flag_test(3072));
    player->state = 0;
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionKinds, TheDuelEndsAtItsTimeLimitWhateverTheHitPoints) {
  SbWork* w = duelist(0x504);
  ASSERT_NE(w, nullptr);
  // One short of the limit of 4200 that area 0x504 gives: the first check still passes and the
  // second ends the duel. The hit points are left untouched, so only the time can be the cause.
  w->sb.kind_word = 4199;
  EXPECT_TRUE(sb03_timer_check(w));
  EXPECT_FALSE(sb03_timer_check(w));
  EXPECT_TRUE(game_flag_test(3072));
}

TEST_F(CompanionKinds, TheDashLungeSlidesFromFrameTwelveUntilItsForwardSpeedIsSpent) {
  pl_motion_start_swap(nullptr);
  SbWork* w = placed(3, 1, 0);
  ASSERT_NE(w, nullptr);
  step(w);
  enemytest::FakeMotion motions({{0x032, 100, {}}, {0x113, 60, {}}});
  ASSERT_TRUE(motions.install(w));
  player->position = Vec4{0, 0, 150.0f, 1};  // near enough: the run gives way to the lunge
  w->busy = 1;
  // State 2, sub-state 4 is the dash. It opens with the run, motion 0x032, and changes to the
  // lunge, motion 0x113.
  pl_state_word_set(w, 0x40402);
  float slid = 0.0f;
  bool lunging = false;
  for (int i = 0; i < 40 && w->state == 2 && w->sub_state == 4; ++i) {
    // Position, speed, motion and frame are all read before the step, since the step moves the
    // body by the speed it finds and then lowers it. Read afterwards, the speed would belong to
    // the next frame.
    const Vec4 before = w->position;
    const float speed = w->destination.z;
    const bool was_lunge = pl_current_motion(w) == 0x113;
    const int32_t f = pl_track_frame(w);  // the frame the state step sees
    step(w);
    const float dx = w->position.x - before.x, dz = w->position.z - before.z;
    const float moved = std::sqrt(dx * dx + dz * dz);
    if (!was_lunge) continue;
    lunging = true;
    // No movement is allowed before frame 12, nor once the speed has reached zero or less, so the
    // slide must not run backwards.
    if (f < 12 || !(speed > 0.0f)) {
      EXPECT_FLOAT_EQ(moved, 0.0f) << "frame " << f << " speed " << speed;
    } else {
      EXPECT_NEAR(moved, speed, 1e-3f) << "frame " << f;
    }
    slid += moved;
  }
  EXPECT_TRUE(lunging);
  EXPECT_LE(w->destination.z, 0.0f);
  // The speeds run 14, 12.8, 11.6 and so on down to 0.8, which is twelve positive terms: 12 * 14 -
  // 1.2 * 66 = 88.8. A thirteenth would be -0.4 and is not taken.
  EXPECT_NEAR(slid, 88.8f, 1e-2f) << "14 less 1.2 a frame while it is positive";
}

TEST_F(CompanionKinds, TheGeneralRulesFireTheRunBetweenItsDistancesAndJumpOverRuleNine) {
  SbWork* w = duelist(0x300);
  ASSERT_NE(w, nullptr);
  // Keeps the ally far off, so that its own rules do not mix with the general ones.
  w->sb.ally_dist = 5000.0f;
  struct Seen {
    uint32_t fired = 0, run = 0, rule9 = 0;
  };
  auto pick_many = [&](float dist) {
    Seen seen;
    w->target_distance = dist;
    for (uint32_t i = 0; i < 400; ++i) {
      // Multiplying by this odd constant, with unsigned wrap-around, spreads the small counter
      // over all 32 bits. The 400 draws therefore vary widely and are still the same in each run.
      enemytest::script_fast_random(i * 2654435761u);
      // 0x11 is not a word the rules write, so finding it unchanged after a false return shows
      // that a failed pick leaves the state alone.
      pl_state_word_set(w, 0x11);
      if (!sb03_rule_pick(w)) {
        EXPECT_EQ(pl_state_word(w), 0x11u);
        continue;
      }
      ++seen.fired;
      seen.run += pl_state_word(w) == 0x40402;
      seen.rule9 += pl_state_word(w) == 0x60602;
    }
    return seen;
  };
  const Seen far = pick_many(500.0f);
  EXPECT_GT(far.run, 0u);
  EXPECT_EQ(far.run, far.fired) << "between 350 and 600 only the run fires";
  // 650 and 349 lie just outside the two ends of the run's range. At 650 no rule fires at all,
  // while at 349 other rules may, so there only the run is ruled out.
  EXPECT_EQ(pick_many(650.0f).fired, 0u);
  EXPECT_EQ(pick_many(349.0f).run, 0u);
  const Seen near = pick_many(300.0f);
  EXPECT_GT(near.fired, 0u);
  EXPECT_EQ(near.rule9, 0u) << "the jump moves two or three rules ahead";
}

// In the duel area an ally within 350 brings its own rules when the target is far: the ally
// rules' three actions and the far target's, each by its chance, and nothing else.
TEST_F(CompanionKinds, TheDuelAreasAllyRulesFireTheirActionsWithAFarTarget) {
  SbWork* w = duelist(kSbDuelArea);
  ASSERT_NE(w, nullptr);
  w->target_distance = 600.0f;
  struct Case {
    float ally_dist;
    std::vector<uint32_t> words;
  } cases[] = {{300.0f, {0x40402, 0x60602, 0x80802, 0xa0a02}}, {5000.0f, {0x40402}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ally_dist);
    w->sb.ally_dist = c.ally_dist;
    // A map keeps its keys in ascending order, so the words gathered from it can be compared
    // directly with the sorted lists above. The counts themselves are not checked, only that each
    // action came up in 2000 draws.
    std::map<uint32_t, uint32_t> fired;
    for (uint32_t i = 0; i < 2000; ++i) {
      enemytest::script_fast_random(i * 2654435761u);
      pl_state_word_set(w, 0x11);
      if (sb03_rule_pick(w)) ++fired[pl_state_word(w)];
    }
    std::vector<uint32_t> words;
    for (const auto& [word, n] : fired) words.push_back(word);
    EXPECT_EQ(words, c.words);
  }
}

// The jump rule takes two or three rules ahead, drawing again while its draw falls short: the
// rules past it fire about as often as the rule before it with the same chance (rule 5, whose
// failures are what reach the jump), never half as often as a jump off the list's end would let.
TEST_F(CompanionKinds, AShortJumpDrawIsDrawnAgainSoTheRulesPastItFire) {
  SbWork* w = duelist(0x300);
  ASSERT_NE(w, nullptr);
  w->sb.ally_dist = 5000.0f;
  w->target_distance = 300.0f;
  uint32_t before = 0, past = 0;
  for (uint32_t i = 0; i < 10000; ++i) {
    enemytest::script_fast_random(i * 2654435761u);
    pl_state_word_set(w, 0x11);
    if (!sb03_rule_pick(w)) continue;
    const uint32_t word = pl_state_word(w);
    before += word == 0x10102;                   // rule 5
    past += word == 0xb0b02 || word == 0xc0c02;  // rules 10 and 11
  }
  // With too few hits on rule 5 the ratio below would be mostly chance, so the sample must be
  // large enough first.
  ASSERT_GT(before, 200u);
  // Asks for more than seven tenths in whole numbers: with 300 hits on rule 5, rules 10 and 11
  // together need at least 211.
  EXPECT_GT(past * 10, before * 7);
}

TEST_F(CompanionKinds, WithinTwoHundredLessTheRandomReachTheDuelOpponentSideSteps) {
  struct Case {
    uint32_t draw;  // bits 8-9 give r = 0, 30, 60 or 90
    float dist;
    uint32_t word;
  };
  // The limit is 200 - r. Draw 0x100 gives r = 30 and a limit of 170, so 169 side-steps; draw
  // 0x300 gives r = 90 and a limit of 110, so 109 side-steps and 111 does not. Draw 0 leaves the
  // full 200, which 201 misses.
  const Case cases[] = {
      {0x000, 199.0f, 0x50001}, {0x100, 169.0f, 0x50001}, {0x300, 109.0f, 0x50001},
      {0x300, 111.0f, 0u},      {0x000, 201.0f, 0u},
  };
  for (const Case& c : cases) {
    SbWork* w = placed(3, 1, 0);
    ASSERT_NE(w, nullptr);
    step(w);
    w->sb.mode = 1;
    w->sb.engaged = 1;
    w->sb.enemy_ready = 1;
    w->target_distance = c.dist;
    w->sb.goal_angle = uint16_t(w->angles.y & 0xfff);  // facing the target
    pl_state_word_set(w, 0x11);
    enemytest::script_fast_random(c.draw);
    sb03_fight(w);
    if (c.word != 0) {
      EXPECT_EQ(pl_state_word(w), c.word) << c.draw << " " << c.dist;
    } else {
      // Out of reach, another rule may still fire and change the word, so only the three side-step
      // words are ruled out.
      const uint32_t s = pl_state_word(w);
      EXPECT_TRUE(s != 0x50001 && s != 0x60001 && s != 0x70001) << c.draw << " " << c.dist;
    }
    // Turned away from the target the side-step takes the side of the turn.
    w->sb.goal_angle = uint16_t((w->angles.y + 1024) & 0xfff);
    // The goal now lies 1024 units from the yaw, a quarter turn. A draw of 0 gives r = 0, so the
    // distance of 100 set below is well within the limit of 200.
    enemytest::script_fast_random(0);
    w->target_distance = 100.0f;
    sb03_fight(w);
    EXPECT_TRUE(pl_state_word(w) == 0x60001 || pl_state_word(w) == 0x70001);
    destroy_class(kSbClass);
  }
}

}  // namespace

namespace {

struct StartCall {
  GameObject* object;
  uint32_t id;
  uint32_t frame;
  uint32_t blend;
};
std::vector<StartCall> g_frames;
// The starter receives the blend before the frame, while StartCall holds the frame first, so the
// two change places in the push.
uint32_t record_frame(GameObject* o, uint32_t id, uint32_t blend, uint32_t frame, uint32_t) {
  g_frames.push_back({o, id, frame, blend});
  return 1;
}

// Installs no recorder of its own: each test swaps one in just around the call it watches, so
// motions started during creation or the init are not recorded.
class CompanionThrow : public CompanionWorld {};

// The swing's time running out lets the player go: both take their release motion from its
// first frame.
TEST_F(CompanionThrow, TheSwingsLastFrameStartsBothReleaseMotionsFromTheirFirstFrame) {
  SbWork* w = make_sb(3);
  ASSERT_NE(w, nullptr);
  const Sb03GrabTables* t = sb03_grab_tables();
  ASSERT_NE(t, nullptr);
  // The sequence finds the opponent's motions through the table address held in this field, so it
  // has to be filled before the call.
  w->sb.grab_partner.addr = emu::to_addr(t->throw_motions);
  CharacterBlock* hb = pl_block_of(player);
  hb->interact_object = static_cast<GameObject*>(w);
  player->sub_state = 3;
  player->parameter = 1;
  // The timer's storage is used here as a signed swing speed, which needs the cast because the
  // speed can be negative.
  reinterpret_cast<int16_t&>(sb_block(w)->move_timer) = 10;
  // One frame of swing left, so the single call below is the one that ends it and moves the player
  // on to sub-state 10.
  sb_block(w)->countdown_w1 = 1;
  g_frames.clear();
  const PlMotionStartFn previous = pl_motion_start_swap(record_frame);
  sb_throw_sequence(player);
  pl_motion_start_swap(previous);
  EXPECT_EQ(player->sub_state, 10);
  ASSERT_EQ(g_frames.size(), 2u);
  EXPECT_EQ(g_frames[0].object, player);
  EXPECT_EQ(g_frames[0].id, 38u);
  EXPECT_EQ(g_frames[0].frame, 0u);
  EXPECT_EQ(g_frames[1].object, static_cast<GameObject*>(w));
  EXPECT_EQ(g_frames[1].id, t->throw_motions[5]);
  EXPECT_EQ(g_frames[1].frame, 0u);
  // Unties the player from the companion, so that it does not keep pointing at it after the test.
  hb->interact_object = nullptr;
}

TEST_F(CompanionThrow, AFlinchPlaysItsMotionFromTheFirstFrame) {
  SbWork* w = make_sb(3);
  ASSERT_NE(w, nullptr);
  step(w);
  w->last_hit = LastHitBlock{};
  w->busy = 1;
  // State 10, sub-state 8. The init has already run in the step before, so the next frame acts on
  // this reaction.
  pl_state_word_set(w, 0x80a);
  g_frames.clear();
  const PlMotionStartFn previous = pl_motion_start_swap(record_frame);
  step(w);
  pl_motion_start_swap(previous);
  ASSERT_FALSE(g_frames.empty());
  EXPECT_EQ(g_frames[0].object, static_cast<GameObject*>(w));
  EXPECT_EQ(g_frames[0].id, 144u);
  EXPECT_EQ(g_frames[0].frame, 0u);
  EXPECT_EQ(g_frames[0].blend, 0u) << "the flinch cuts to its motion without a blend";
}

TEST_F(CompanionThrow, TheSwingSpeedStaysInItsRangeAndEachSignChangeFlipsTheSwing) {
  SbWork* w = make_sb(3);
  ASSERT_NE(w, nullptr);
  const Sb03GrabTables* t = sb03_grab_tables();
  ASSERT_NE(t, nullptr);
  w->sb.grab_partner.addr = emu::to_addr(t->throw_motions);
  CharacterBlock* hb = pl_block_of(player);
  hb->interact_object = static_cast<GameObject*>(w);
  player->sub_state = 3;
  player->parameter = 1;
  int16_t& swing = reinterpret_cast<int16_t&>(sb_block(w)->move_timer);
  swing = -1;
  // The stick list below has 110 entries, fewer than these 150 frames, so the swing does not run
  // out of time during the test.
  sb_block(w)->countdown_w1 = 150;
  g_frames.clear();
  const PlMotionStartFn previous = pl_motion_start_swap(record_frame);
  // The stick turned for 40 frames, left alone for 40, turned again for 30.
  std::vector<uint8_t> stick(40, 1);
  stick.insert(stick.end(), 40, 0);
  stick.insert(stick.end(), 30, 1);
  int flips = 0;
  for (const uint8_t turned : stick) {
    if (player->sub_state != 3) break;
    hb->hit.stick_turned = turned;
    // Speed, direction and number of starts are taken before the call, so a flip can be told by
    // comparing them with the values after it.
    const int16_t before = swing;
    const uint8_t dir = player->parameter;
    const size_t starts = g_frames.size();
    sb_throw_sequence(player);
    EXPECT_GE(swing, -64);
    EXPECT_LE(swing, 64);
    // Zero counts as positive here: going from -1 to 0 is a flip, going from 1 to 0 is not.
    if ((before < 0) != (swing < 0)) {
      ++flips;
      EXPECT_NE(player->parameter, dir);
      ASSERT_GE(g_frames.size(), starts + 2);
      // Chosen by the direction after the flip: parameter 1 pairs the player's motion 37 with
      // entry 1 of the table, parameter 0 pairs 39 with entry 2. Both start at the same frame, so
      // the two bodies stay in step.
      const uint32_t held = player->parameter ? 37 : 39;
      const uint32_t own = t->throw_motions[player->parameter ? 1 : 2];
      EXPECT_EQ(g_frames[starts].object, player);
      EXPECT_EQ(g_frames[starts].id, held);
      EXPECT_EQ(g_frames[starts + 1].object, static_cast<GameObject*>(w));
      EXPECT_EQ(g_frames[starts + 1].id, own);
      EXPECT_EQ(g_frames[starts].frame, g_frames[starts + 1].frame);
    } else if (player->sub_state == 3) {
      EXPECT_EQ(player->parameter, dir);
    }
  }
  pl_motion_start_swap(previous);
  EXPECT_EQ(flips, 3) << "up, down after the stick was let go, up again";
  hb->interact_object = nullptr;
}

}  // namespace

namespace {

// The duel opponent with its weapon part (kind 40) made, its motion starts recorded.
class CompanionCatch : public sbtest::HeroDoubleWorld {
 protected:
  void SetUp() override {
    HeroDoubleWorld::SetUp();
    // Kind 40 must have a model before a duelist is made, or there would be no weapon part whose
    // hits the catch could read.
    weapon_models({40});
    g_starts.clear();
    previous_ = pl_motion_start_swap(record_start);
    area_ = g_AreaState.area;
    g_AreaState.area = 0x300;
  }
  void TearDown() override {
    pl_motion_start_swap(previous_);
    g_AreaState.area = area_;
    HeroDoubleWorld::TearDown();
  }
  SbWork* duelist() {
    SbWork* w = double_of(3, 40, 0, 0, false, 1);
    if (w != nullptr) step(w);
    return w;
  }
  std::vector<uint32_t> starts_of(GameObject* o) const {
    std::vector<uint32_t> v;
    for (const MotionStart& st : g_starts)
      if (st.object == o) v.push_back(st.id);
    return v;
  }

 private:
  PlMotionStartFn previous_ = nullptr;
  uint16_t area_ = 0;
};

// The catch holds its weapon's first volume open until the weapon strikes; the strike plays the
// catch's hit row (bank-1 motion 20, blend 4) and gives the weapon that row's hit kind, 33.
TEST_F(CompanionCatch, TheCatchsStrikeTurnsToItsHitRowWithItsHitKind) {
  for (const uint32_t hits : {0u, 1u}) {
    SCOPED_TRACE(hits);
    SbWork* w = duelist();
    ASSERT_NE(w, nullptr);
    PartObject* weapon = sb03_weapon_part(w);
    ASSERT_NE(weapon, nullptr);
    pl_state_word_set(w, 2 | 9u << 8 | 1u << 24);  // the catch, holding its volume open
    // Cleared so that a 33 afterwards can only come from the hit row, and a 0 shows that the
    // waiting catch wrote nothing.
    w->action_code = 0;
    // This count is what the catch looks at: with 0 it stays at step 1 and starts no motion, with
    // 1 it goes on to step 2.
    weapon->hits_dealt = hits;
    g_starts.clear();
    sb03_action_step(w);
    if (hits != 0) {
      ASSERT_FALSE(g_starts.empty());
      EXPECT_EQ(g_starts.front().id, 0x114u);
      EXPECT_EQ(g_starts.front().blend, 4u);
      EXPECT_EQ(w->action_code, 33);
      EXPECT_EQ(w->step, 2);
    } else {
      EXPECT_TRUE(starts_of(w).empty());
      EXPECT_EQ(w->action_code, 0);
      EXPECT_EQ(w->step, 1);
    }
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

}  // namespace
