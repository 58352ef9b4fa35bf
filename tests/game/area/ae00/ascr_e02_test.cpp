// Area 0xE02, the target course: the spawn script's timing, the timer held by the pause, the
// grading and its outcomes, and the course's targets with their blasts and chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "class/c_pad.h"
#include "class/c_system.h"
#include "fixtures/fixtures.h"
#include "game/area/ascr_stageE.h"
#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/object/collision_world.h"
#include "game/object/object_manager.h"
#include "game/object/object_services.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stage_objects.h"
#include "game/stageobj/target_course.h"
#include "stage_e_fixture.h"

namespace {

// kSecondHitSound is requested by the first of the two hits a kind 4 target takes, and kBurstSound
// by the hit that breaks it.
constexpr uint32_t kSecondHitSound = 0x1206080f, kBurstSound = 0x1006080f;

// Runs the course through the area's own load and frame. The results can kill the player, who is a
// global object, so SetUp keeps a copy and TearDown puts back the hp, routine and state. The pad
// button that one test holds down is released there too.
class Course : public areatest::StageEArea {
 protected:
  Course() : StageEArea({}) {}
  void SetUp() override {
    StageEArea::SetUp();
    // Every target kind and both variants of post and marker must be registered before start,
    // because the area's load and the spawn script create them.
    for (uint8_t k = 0; k <= 4; ++k) stage_object_set(5, kTargetKind, k);
    for (uint8_t v = 0; v <= 1; ++v) {
      stage_object_set(5, kPostKind, v);
      stage_object_set(5, kMarkerKind, v);
    }
    player_ = game_player();
  }
  void TearDown() override {
    g_Pad.views[0].game_pressed = 0;
    ActorObject& p = game_player();
    p.hp = player_.hp;
    p.routine = player_.routine;
    p.state = player_.state;
    StageEArea::TearDown();
  }
  void start(uint16_t course) {
    // The course number has to be set before the load, which picks the posts and the music from
    // it.
    g_Challenge.challenge_number = course;
    enter(0xe02);
    load();
  }
  // A frame of the game: the course's, then the screen fade's step.
  void tick(uint32_t n = 1) {
    for (uint32_t i = 0; i < n; ++i) {
      frame();
      fade_draw();
    }
  }
  // The first frame after the intro (its set-up frame and 60 countdown frames).
  void past_intro() { tick(61); }
  // The n-th live target in the manager's order, null for none.
  static GameObject* nth_target(uint32_t n) {
    // The count goes down only for objects of the target kind, since the second half of the
    // condition is not evaluated for others. Posts and markers are therefore passed over without
    // being counted.
    for (GameObject* o = obj_first(5); o; o = obj_next())
      if (o->kind == kTargetKind && n-- == 0) return o;
    return nullptr;
  }
  // Moved by the next course frame once the manager has run its init.
  float z_after_a_move(uint32_t n) {
    GameObject* o = nth_target(n);
    // A missing target gives 0, which none of the callers expects, so the test fails instead of
    // crashing.
    if (o == nullptr) return 0.0f;
    stage_obj_dispatch(o);
    tick();
    return o->position.z;
  }
  std::vector<areatest::ObjectRow> targets() const {
    std::vector<areatest::ObjectRow> out;
    for (const areatest::ObjectRow& r : objects())
      if (r.cls == 5 && r.kind == kTargetKind) out.push_back(r);
    return out;
  }

 private:
  CharacterObject player_;
};

TEST_F(Course, Course0sFirstTargetComesRightAfterTheIntroAndTheSecond600FramesLater) {
  start(0);
  past_intro();
  EXPECT_TRUE(targets().empty());
  tick();
  ASSERT_EQ(targets().size(), 1u);
  EXPECT_EQ(targets()[0].position.x, 750.0f);
  EXPECT_EQ(targets()[0].position.z, 2300.0f);
  EXPECT_EQ(z_after_a_move(0), 2300.0f - 3.0f);  // speed 300 at scale 256: 3 a frame
  // The move above already took one frame, so these bring it to 599 since the first target, and
  // the next tick is the 600th.
  tick(598);
  EXPECT_EQ(targets().size(), 1u);
  tick();
  ASSERT_EQ(targets().size(), 2u);
  EXPECT_EQ(targets()[1].position.x, 450.0f);
}

TEST_F(Course, EachCoursesScriptHoldsItsEntriesAndTargets) {
  const uint32_t entries[kCourses] = {115, 131, 196, 206, 209, 161, 222, 264};
  const uint32_t lanes[kCourses] = {40, 47, 92, 96, 108, 70, 117, 125};
  for (uint16_t c = 0; c < kCourses; ++c) {
    SCOPED_TRACE(c);
    start(c);
    const CourseScriptEntry* e = target_course().scripts[c];
    uint32_t n = 0, targets = 0;
    // Types 1 to 4 are targets and -1 ends the script. The limit of 300 is above the longest
    // script's 264 entries, so a lost terminator fails the count instead of reading on for ever.
    for (; e[n].type != -1 && n < 300; ++n) targets += e[n].type >= 1 && e[n].type <= 4;
    // The expected totals include the terminator, hence the extra one.
    EXPECT_EQ(n + 1, entries[c]);
    EXPECT_EQ(targets, lanes[c]);
  }
}

TEST_F(Course, WaitsOf0ReadOnSoTheLaneEntriesAfterThemComeInOneFrame) {
  // Three waits of 0 or none at all separate the first three targets, so they come together. The
  // wait of 50 then holds the fourth back, and the -1 after it ends the script.
  static const CourseScriptEntry kScript[] = {{0, 0, 0},   {1, 0, 300}, {0, 0, 0},   {2, 2, 250},
                                              {3, 1, 300}, {0, 0, 50},  {4, 0, 300}, {-1, 0, 0}};
  static const CourseScriptEntry* const kTable[kCourses] = {kScript};
  start(0);
  // The table is swapped in before the intro is over, because the first entry is read on the frame
  // after it. Only course 0 has a script here; the other entries are null.
  target_course().scripts = kTable;
  past_intro();
  tick();
  const std::vector<areatest::ObjectRow> made = targets();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[1].sub, 2);
  EXPECT_EQ(made[1].position.z, -300.0f);
  EXPECT_EQ(z_after_a_move(1), -300.0f + 2.5f);  // speed 250 keeps its fraction, toward +z
  // One frame went on the move above, so this makes 49 since the three targets appeared. The
  // fourth comes on the 50th.
  tick(48);
  EXPECT_EQ(targets().size(), 3u);
  tick();
  EXPECT_EQ(targets().size(), 4u);
  // The terminator is read in the same frame as the fourth target, straight after it.
  EXPECT_EQ(target_course().spawn_delay, -1);
}

TEST_F(Course, TheTimeLeftHoldsWhileThePauseIsOnAndTheResultsComeAfterIt) {
  start(0);
  past_intro();
  tick();
  EXPECT_EQ(target_course().time_left, kCourseTime - 1);
  // With one frame left, the next frame that is not paused must end the course, so a timer or step
  // that ignored the pause would show at once.
  target_course().time_left = 1;
  pause_source_set(kPauseP, kPaused);
  tick(3);
  EXPECT_EQ(target_course().time_left, 1);
  EXPECT_EQ(target_course().step, 1);
  pause_source_clear(kPauseP, kPaused);
  tick();
  // The timer reaches 0 and the course moves to its results step in the same frame.
  EXPECT_EQ(target_course().time_left, 0);
  EXPECT_EQ(target_course().step, 2);
}

TEST_F(Course, TheChainBannerShowsForChainTimes20Plus50FramesAndHoldsWhilePaused) {
  start(0);
  TargetCourseRecord& r = target_course();
  g_Challenge.level = 1;  // a chain of one shows nothing
  ascr_e02_hud_draw();
  EXPECT_EQ(r.chain_timer, 0);
  g_Challenge.level = 3;
  ascr_e02_hud_draw();
  EXPECT_EQ(r.chain_shown, 3);
  // The draw that starts the banner also counts its first frame: 3 * 20 + 50 = 110, so 109 are
  // left.
  EXPECT_EQ(r.chain_timer, 3 * 20 + 50 - 1);
  ascr_e02_hud_draw();  // the same chain does not start it again
  EXPECT_EQ(r.chain_timer, 3 * 20 + 50 - 2);
  pause_source_set(kPauseP, kPaused);
  ascr_e02_hud_draw();
  EXPECT_EQ(r.chain_timer, 3 * 20 + 50 - 2);
  pause_source_clear(kPauseP, kPaused);
  // A shorter chain starts the banner again as well, so what matters is that the chain differs
  // from the one shown, not that it grew. The timer becomes 90 - 1 = 89.
  g_Challenge.level = 2;
  ascr_e02_hud_draw();
  EXPECT_EQ(r.chain_shown, 2);
  EXPECT_EQ(r.chain_timer, 2 * 20 + 50 - 1);
}

TEST_F(Course, TargetsHoldStillWhileTheTargetFreezeBitIsSet) {
  start(0);
  past_intro();
  tick();
  GameObject* o = nth_target(0);
  ASSERT_NE(o, nullptr);
  // The init is run by hand first, so that the freeze, and not a target still waiting for its
  // init, accounts for the lack of movement.
  stage_obj_dispatch(o);
  pause_source_set(kPauseM, 0x200000);
  tick(5);
  EXPECT_EQ(o->position.z, 2300.0f);
  pause_source_clear(kPauseM, 0x200000);
  tick();
  EXPECT_EQ(o->position.z, 2297.0f);
}

TEST_F(Course, TheScoreIsGradedAgainstTheCoursesThresholds) {
  // Rank 0 is the best and 4 is a fail. A pass pays 60 less 10 for each rank, so rank 1 gives 50
  // and rank 3 gives 30, while a fail pays nothing. For course 3, 2399 and 2400 sit on either side
  // of the pass mark.
  struct Case {
    uint16_t course;
    uint32_t score;
    int32_t rank, bonus;
  } cases[] = {
      {3, 3700, 1, 50}, {3, 2399, 4, 0}, {3, 4300, 0, 60}, {3, 2400, 3, 30}, {0, 849, 2, 40}};
  start(0);
  for (const Case& c : cases) {
    g_Challenge.challenge_number = c.course;
    g_Challenge.score = c.score;
    // The grading adds the score to the total, so the total is reset for each case: 1000 + 3700 =
    // 4700 in the first.
    g_Challenge.total = 1000;
    target_course().step = 2;
    // Going back to the first results step makes the single call below do the grading again for
    // this case.
    target_course().results_step = 0;
    EXPECT_EQ(ascr_e02_results_step(), 0);
    const CourseResults& r = course_results();
    EXPECT_EQ(r.rank, c.rank) << c.score;
    EXPECT_EQ(r.bonus, c.bonus) << c.score;
    EXPECT_EQ(r.failed, c.rank == 4) << c.score;
    EXPECT_EQ(g_Challenge.total, 1000 + c.score);
    // The course number counts from 0, but the one shown to the player counts from 1.
    EXPECT_EQ(r.shown_course, c.course + 1);
  }
}

TEST_F(Course, TheResultsEndInTheNextCourseTheGamesEndOrTheKill) {
  struct Case {
    const char* name;
    uint16_t course;
    uint32_t score;
  } cases[] = {{"pass below 7", 2, 3700}, {"pass 7", 7, 7800}, {"fail", 4, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.course);
    past_intro();
    // State 3 acts as a marker: only passing the last course may replace it, and the other two
    // outcomes must leave it alone.
    game_record().state = 3;
    g_AreaState.next_area = 0;
    g_Challenge.score = c.score;
    target_course().time_left = 1;
    // The button is held down for the whole run so that no results screen is left waiting for a
    // press.
    g_Pad.views[0].game_pressed = 1;
    tick(2000);
    const bool failed = c.score == 100;
    if (failed) {
      EXPECT_EQ(game_player().hp, -1);
      EXPECT_EQ(game_player().routine, kRoutineEnd);
      // Giving the player hp again and running 60 more frames shows that the kill is not repeated
      // every frame.
      game_player().hp = 5;
      tick(60);
      EXPECT_EQ(game_player().hp, 5);  // killed once
      EXPECT_EQ(game_current_mode(), 0);
      EXPECT_EQ(game_record().state, 3);
    } else if (c.course < 7) {
      EXPECT_EQ(game_current_mode(), 7);
      // The next course is the same area entered again with the course number raised by one.
      EXPECT_EQ(g_AreaState.next_area, 0xe02);
      EXPECT_EQ(g_AreaState.next_door, 0);
      EXPECT_EQ(g_Challenge.challenge_number, c.course + 1);
      EXPECT_EQ(game_record().state, 3);
    } else {
      EXPECT_EQ(game_record().state, kGameStateEnd);
      EXPECT_EQ(game_record().step, 0);
      EXPECT_EQ(game_record().sub_step, 0);
      EXPECT_NE(game_current_mode(), 7);
    }
    game_end_mode();
    // The failed case leaves the player dead and in the end routine, so both are put right before
    // another course starts.
    game_player().hp = 5;
    game_player().routine = kRoutineMain;
  }
}

TEST_F(Course, SetUpHangsTheMarkerOverThePlayerAndMakesTheCoursesPosts) {
  struct Case {
    uint16_t course;
    std::vector<float> post_z;
    uint8_t post_variant;
    uint32_t music_variant;
  } cases[] = {{0, {}, 0, 1},
               {2, {1150}, 0, 3},
               {5, {662}, 1, 8},
               {6, {1310, 700}, 0, 9},
               {7, {1100, 550}, 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.course);
    start(c.course);
    EXPECT_NE(state_word_a() & kCourseMode, 0u);
    EXPECT_EQ(bgm_area_flag_byte(0xe02) & 0xf, c.music_variant);
    std::vector<areatest::ObjectRow> posts, markers;
    for (const areatest::ObjectRow& r : objects()) {
      if (r.kind == kPostKind) posts.push_back(r);
      if (r.kind == kMarkerKind) markers.push_back(r);
    }
    ASSERT_EQ(posts.size(), c.post_z.size());
    // One marker belongs to the player and comes first, then there is one for each post, in the
    // posts' order. Course 6 with two posts therefore has three.
    ASSERT_EQ(markers.size(), 1 + c.post_z.size());
    const Vec4 p = player_position();
    EXPECT_EQ(markers[0].sub, 1);
    EXPECT_EQ(markers[0].position.y, p.y + 165.0f);
    EXPECT_EQ(markers[0].position.z, 1000.0f);
    for (size_t i = 0; i < posts.size(); ++i) {
      EXPECT_EQ(posts[i].sub, c.post_variant);
      EXPECT_EQ(posts[i].position.x, 1100.0f);
      EXPECT_EQ(posts[i].position.z, c.post_z[i]);
      EXPECT_EQ(markers[i + 1].sub, 0);
      EXPECT_EQ(markers[i + 1].position.y, 310.0f - 75.0f);
    }
    // The bit is cleared after each case so that the next start has to set it itself.
    state_word_a() &= ~kCourseMode;
  }
}

TEST_F(Course, TheBonusIsPaidOneItemEveryFourFramesWhileBelow99) {
  // From 10 the whole bonus fits and gives 60. From 97 it would give 147, so the count stops at
  // 99.
  for (int32_t before : {10, 97}) {
    SCOPED_TRACE(before);
    start(3);
    item(251, before);
    g_Challenge.score = 3700;  // bonus 50
    target_course().step = 2;
    target_course().results_step = 0;
    // Fifty items at one every four frames take about 200 frames, and the limit of 400 leaves room
    // for the steps around them. The loop stops once the results have moved past step 12.
    for (int i = 0; i < 400 && target_course().results_step <= 12; ++i) tick();
    EXPECT_EQ(course_results().shown_bonus, 50);
    EXPECT_EQ(item_get(251, game_player().kind), before + 50 > 99 ? 99 : before + 50);
  }
}

// The targets, stepped by their class's dispatcher as the object manager steps them.
class Targets : public Course {
 protected:
  GameObject* target(uint8_t kind) {
    GameObject* o = target_course_spawn(1, kind, 300);
    // The fatal form of this check cannot be used in a function that returns a value, so the
    // callers test for null themselves.
    EXPECT_NE(o, nullptr);
    if (o) stage_obj_dispatch(o);  // its init
    return o;
  }
  // One frame of the object: the game's frame count moves on with it.
  static void step(GameObject* o) {
    ++g_System.frame_count;
    stage_obj_dispatch(o);
  }
  static void blast_at(GameObject* o) {
    // The blast is centred on the target itself, so after the three steps the target is well
    // within reach.
    ASSERT_TRUE(target_blast_add(o->position));
    for (int i = 0; i < 3; ++i) target_blasts_step();  // -80, the wait, then 80
  }
};

TEST_F(Targets, AKind4TargetNeedsTwoHitsTheFirstOnlySoundsAndHoldsItsVolume) {
  start(0);
  GameObject* o = target(4);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(target_work(o), nullptr);
  EXPECT_EQ(target_work(o)->hit_points, 2);
  // Writing hits_taken by hand stands for a shot landing; the target reads it on its next step.
  o->hits_taken = 1;
  step(o);
  // The sound requests are counted as the game's frame passes, so one has to run before they are
  // checked.
  frame();
  EXPECT_EQ(o->state, 0);
  EXPECT_EQ(target_work(o)->hit_points, 1);
  EXPECT_EQ(target_work(o)->hit_timer, 8);
  EXPECT_EQ(requests(kSecondHitSound, 0, 0), 1u);
  EXPECT_EQ(requests(kBurstSound, 0, 0), 0u);
  o->hits_taken = 1;
  step(o);
  frame();
  EXPECT_EQ(o->state, 1);  // its pieces fly
  EXPECT_EQ(requests(kBurstSound, 0, 0), 1u);
  // The count covers both hits, so a total still at 1 means the second hit did not ask for this
  // sound again.
  EXPECT_EQ(requests(kSecondHitSound, 0, 0), 1u);
}

TEST_F(Targets, OnlyATargetCaughtByABlastWithoutADirectHitRaisesTheChain) {
  struct Case {
    const char* name;
    bool blast, direct;
    uint32_t chain;
  } cases[] = {{"blast", true, false, 1}, {"direct", false, true, 0}, {"both", true, true, 0}};
  start(0);
  for (const Case& c : cases) {
    // Blasts and the chain outlive a single target, so both are cleared or a case would inherit
    // them from the one before.
    target_blasts_clear();
    g_Challenge.level = 0;
    GameObject* o = target(0);
    ASSERT_NE(o, nullptr);
    if (c.blast) blast_at(o);
    EXPECT_EQ(target_work(o)->caught, c.blast ? 1 : 0) << c.name;
    if (c.direct) o->hits_taken = 1;
    step(o);
    EXPECT_EQ(o->state, 1) << c.name;
    // A direct hit takes precedence: in the last case the target is also caught by a blast, yet
    // the chain stays at 0.
    EXPECT_EQ(g_Challenge.level, c.chain) << c.name;
  }
}

TEST_F(Targets, ABlastCatchesWithinItsRadiusPlus70AndIsFreedAfterGrowing) {
  start(0);
  target_blasts_clear();
  GameObject* near = target(0);
  GameObject* far = target(0);
  ASSERT_TRUE(near && far);
  // The far target is 189 away. A radius of 80 reaches 80 + 70 = 150 and misses it, and the next
  // radius of 120 reaches 190 and just catches it.
  far->position.x = near->position.x + 149.0f + 40.0f;  // beyond 80 + 70 at first, inside later
  ASSERT_TRUE(target_blast_add(near->position));
  EXPECT_EQ(g_TargetBlasts.count, 1u);
  // The first step puts the radius at -80, and even the target at the very centre is not caught
  // until it becomes 80.
  target_blasts_step();
  EXPECT_EQ(g_TargetBlasts.entries[0].radius, -80.0f);
  EXPECT_EQ(target_work(near)->caught, 0);
  target_blasts_step();
  target_blasts_step();
  EXPECT_EQ(g_TargetBlasts.entries[0].radius, 80.0f);
  EXPECT_EQ(target_work(near)->caught, 1);
  EXPECT_EQ(target_work(far)->caught, 0);
  target_blasts_step();
  EXPECT_EQ(target_work(far)->caught, 1);
  // The radius is 120 here and grows by 40 a step, through 160, 200, 240 and 280 to 320, where the
  // entry is given up. The radius can still be read after that.
  for (int i = 0; i < 5; ++i) target_blasts_step();
  EXPECT_EQ(g_TargetBlasts.entries[0].radius, 80.0f + 6 * 40.0f);
  EXPECT_EQ(g_TargetBlasts.entries[0].active, 0);
  EXPECT_EQ(g_TargetBlasts.count, 0u);
}

TEST_F(Targets, ADestroyedKind1TargetLeavesABlast180BelowIt) {
  start(0);
  target_blasts_clear();
  GameObject* o = target(1);
  ASSERT_NE(o, nullptr);
  o->hits_taken = 1;
  step(o);
  ASSERT_EQ(g_TargetBlasts.count, 1u);
  EXPECT_EQ(g_TargetBlasts.entries[0].position.y, o->position.y - 180.0f);
}

}  // namespace

namespace {

class CourseObjects : public Targets {};

TEST_F(CourseObjects, ASwingingPostTurnsAtItsLimitAndAStillOneStands) {
  start(0);
  // The last two arguments are the speed limit and the change of speed per step; a limit of 0
  // makes a post that stands still.
  GameObject* swinging = target_course_post(Vec4{1100, 310, 1100, 1}, 6.0f, 0.1f);
  GameObject* still = target_course_post(Vec4{1100, 310, 700, 1}, 0.0f, 0.1f);
  ASSERT_TRUE(swinging && still);
  float lowest = 0, highest = 0;
  // At 0.1 a step, going from one limit to the other takes about 120 steps, so 400 take in both
  // ends of the swing.
  for (int i = 0; i < 400; ++i) {
    step(swinging);
    step(still);
    lowest = std::min(lowest, post_work(swinging)->velocity);
    highest = std::max(highest, post_work(swinging)->velocity);
  }
  EXPECT_GT(highest, 6.0f);
  // The post turns only after passing its limit, so the speed may exceed 6 by one step of 0.1. The
  // last term allows for float rounding.
  EXPECT_LT(highest, 6.0f + 0.1f + 1e-4f);
  EXPECT_LT(lowest, -6.0f);
  EXPECT_GT(lowest, -6.0f - 0.1f - 1e-4f);
  EXPECT_EQ(still->position.z, 700.0f);
  // Its marker keeps to the post's z, 15 below it.
  GameObject* marker = post_work(swinging)->marker.get();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->position.z, swinging->position.z);
  EXPECT_EQ(marker->position.y, 310.0f - 15.0f);
}

TEST_F(CourseObjects, AHitPostSoundsOnce) {
  start(0);
  GameObject* post = target_course_post(Vec4{1100, 310, 1100, 1}, 0.0f, 0.1f);
  ASSERT_NE(post, nullptr);
  step(post);
  post->hits_taken = 1;
  // This step takes the hit and clears it, and the one after it must stay silent.
  step(post);
  step(post);
  frame();
  EXPECT_EQ(post->hits_taken, 0);
  EXPECT_EQ(requests(0x1306080f, 0, 0), 1u);
}

TEST_F(CourseObjects, ATargetsMarkerRisesAndFadesOnceItsTargetIsGone) {
  start(0);
  GameObject* o = target(0);
  ASSERT_NE(o, nullptr);
  // The marker is fetched now because the target drops its reference to it when it is destroyed.
  GameObject* marker = target_work(o)->marker.get();
  ASSERT_NE(marker, nullptr);
  step(marker);  // its init: the shining sprite's byte
  EXPECT_EQ(marker->step, 128);
  o->hits_taken = 1;
  step(o);
  EXPECT_EQ(marker->state, 1);
  EXPECT_EQ(target_work(o)->marker.get(), nullptr);
  const float y = marker->position.y;
  float rise = 0;
  // The climb gets faster by 0.5 a step, so after 31 steps the marker is 0.5 * 496 = 248 higher.
  for (int i = 1; i <= 31; ++i) {
    step(marker);
    rise += 0.5f * float(i);
  }
  EXPECT_EQ(marker->routine, kRoutineMain);
  EXPECT_EQ(marker->position.y, y + rise);
  // The fade takes 4 a step from 128, which leaves 4 after 31 steps. The 32nd brings it to 0 and
  // ends the marker.
  EXPECT_EQ(marker->step, 128 - 31 * 4);
  step(marker);
  EXPECT_EQ(marker->routine, kRoutineEnd);
}

TEST_F(CourseObjects, TheWingsFlapInAPhaseKeptWithinPlusMinusPi) {
  start(0);
  GameObject* o = target(0);
  GameObject* marker = target_work(o)->marker.get();
  step(marker);
  double p = 0;
  for (int i = 0; i < 7; ++i) {
    step(marker);
    // The phase only ever grows, so just the upper bound needs wrapping. The first step gives
    // 4.2399 - 6.2832 = -2.0433.
    p += 4.2399282;
    while (p > 3.14159265) p -= 2 * 3.14159265;
    EXPECT_NEAR(marker_work(marker)->phase, p, 1e-4) << i;
  }
  pause_source_set(kPauseM, 0x200000);  // the targets hold still
  // The expected phase is not moved on here, since the freeze that holds the targets must hold the
  // wings too.
  step(marker);
  EXPECT_NEAR(marker_work(marker)->phase, p, 1e-4);
  pause_source_clear(kPauseM, 0x200000);
}

TEST_F(CourseObjects, TheDebrisWaits20FramesThenFadesOutOverThe128Next) {
  start(0);
  GameObject* o = target(2);
  ASSERT_NE(o, nullptr);
  o->hits_taken = 1;
  step(o);
  ASSERT_EQ(o->state, 1);
  // The alpha stays at 128 for these 20 steps and then loses 1 a step, so it is 1 after 127 more.
  // The 148th step ends the target.
  for (int i = 0; i < 20; ++i) step(o);
  EXPECT_EQ(target_work(o)->fade_alpha, 128);
  for (int i = 0; i < 127; ++i) step(o);
  EXPECT_EQ(target_work(o)->fade_alpha, 1);
  EXPECT_EQ(o->routine, kRoutineMain);
  step(o);
  EXPECT_EQ(o->routine, kRoutineEnd);
}

}  // namespace

namespace {

// The course on a flat background floor at height 0 (1024-unit cells over 0-8192).
class DebrisOnTheFloor : public Targets {
 protected:
  void SetUp() override {
    Targets::SetUp();
    fixture::CollisionChunkSpec spec;
    // An exponent of 10 means cells of 2 to the 10th, 1024 units, and it has to agree with the
    // grid values that floor() puts into the area state.
    spec.grid_exp = 10;
    spec.vertices = {{0, 0, 0}, {0, 0, 8192}, {8192, 0, 8192}, {8192, 0, 0}};
    fixture::CollisionTriSpec a, b;
    // The two triangles share the diagonal from corner 0 to corner 2 and list their corners in the
    // same sense, so together they cover the whole square and face the same way.
    a.v[0] = 0, a.v[1] = 1, a.v[2] = 2, a.flags = 1;
    b.v[0] = 0, b.v[1] = 2, b.v[2] = 3, b.flags = 1;
    spec.triangles = {a, b};
    bytes_ = fixture::collision_chunk(spec);
  }
  void TearDown() override {
    collision_world_reset();
    Targets::TearDown();
  }
  // After the area's load, which sets its own background up.
  void floor() {
    g_AreaState.grid_exp = 10;
    g_AreaState.grid_size = 1024;
    // The loader takes a 32-bit console address, so the chunk is copied out of the host vector
    // into console memory.
    void* at = emu::console_static_bytes(uint32_t(bytes_.size()), 16);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, bytes_.data(), bytes_.size());
    // The area's own collision is dropped first, so that the flat floor is the only one the pieces
    // can meet.
    collision_world_reset();
    collision_data_load(emu::to_addr(at), uint32_t(bytes_.size()));
    ASSERT_NE(collision_world(), nullptr);
  }

 private:
  fixture::Bytes bytes_;
};

TEST_F(DebrisOnTheFloor, PiecesLandBounceThreeTimesAndKeepSpinningUntilTheFadeEnds) {
  start(0);
  floor();
  GameObject* o = target(0);
  ASSERT_NE(o, nullptr);
  o->position = Vec4{4000, 310, 4000, 1};  // where its pieces cannot fly off the floor
  o->hits_taken = 1;
  step(o);
  ASSERT_EQ(o->state, 1);
  // Stopping short of the 148th step keeps the target and its pieces there to be examined.
  for (int i = 0; i < 140; ++i) step(o);  // the fade ends at 148
  const TargetWork& w = *target_work(o);
  EXPECT_EQ(w.settled, kTargetDebrisParts);
  for (const TargetDebrisPart& p : w.debris) {
    // The field counts the bounces still to come, so 0 means that a piece has used up all three.
    EXPECT_EQ(p.bounces, 0);
    EXPECT_GE(p.position.y, 0.0f);
  }
  const int16_t before = w.debris[0].angles[0];
  // These two steps make 142, still inside the fade, so pieces that have settled must go on
  // turning.
  step(o);
  step(o);
  EXPECT_NE(w.debris[0].angles[0], before);
  EXPECT_EQ(o->routine, kRoutineMain);
}

// The verdict banner starts 60 frames into step 13; step 14 then counts from 0 by 16 a frame
// and sounds the verdict on the frame it reaches 112.
TEST_F(Course, TheVerdictSoundsOnTheSeventhFrameAfterTheBannerStarts) {
  start(3);
  g_Challenge.score = 3700;  // passed
  target_course().step = 2;
  target_course().results_step = 0;
  // The results step is called directly, so no other part of the frame adds to the sound requests
  // or empties them.
  for (int i = 0; i < 2000 && target_course().results_step != 14; ++i) ascr_e02_results_step();
  ASSERT_EQ(target_course().results_step, 14);
  EXPECT_EQ(course_results().verdict_alpha, 128);
  SoundManager& m = sound_manager();
  uint32_t frames = 0;
  bool sounded = false;
  while (target_course().results_step == 14 && frames < 50) {
    // The queue is emptied before each call, so a request found afterwards was made by that very
    // call.
    m.request_count = 0;
    ascr_e02_results_step();
    ++frames;
    for (uint32_t i = 0; i < m.request_count; ++i) sounded |= m.requests[i].id == 0x1706080fu;
    // The sound and the move to step 15 must fall on the same frame. At 16 a frame the count
    // reaches 112 on the seventh, since 7 * 16 = 112.
    EXPECT_EQ(sounded, target_course().results_step == 15) << frames;
  }
  EXPECT_EQ(frames, 7u);
  EXPECT_TRUE(sounded);
  // The requests left by the last call are dropped so that the next test does not find them.
  m.request_count = 0;
}

}  // namespace
