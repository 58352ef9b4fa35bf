// Stage 1's battle room 0x103, the movie junction 0x108 and the small rooms 0x109 and 0x10F,
// loaded and run as the program does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "area_harness.h"
#include "class/c_model.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage1.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/pl00_state.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

using areatest::AreaHarness;
using areatest::TriggerRow;

// Loads stage 1 rooms through the area harness, then drives their scripts by hand: a test writes
// the event frame or script status into the progress record, calls a controller or acceptance
// function directly, and reads back what changed. Flags, costume options, actor slots and the
// movie player are global and outlive a test, so the fixture resets them around each of its tests.
// Actors are bare zeroed objects reached through the progress record's slots, which is where the
// controllers look for them. Rooms must be entered before they are loaded, and flags or options
// that steer the load must be set before it.
class Stage1Small : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    for (uint32_t f : {257u, 334u, 368u, 433u, 295u, 301u, 438u}) flag(f, false);
    for (uint8_t& o : game_record().options) o = 0;
    for (uint32_t& slot : progress().actor_slots) slot = 0;
  }
  // The slots hold addresses of a test's own actors, and the movie player may be this file's
  // recorder; neither may be left for the next test. A script status of 3, set to skip an event,
  // would likewise carry over.
  void TearDown() override {
    progress().script_status = 0;
    for (uint32_t& slot : progress().actor_slots) slot = 0;
    ascr_108_set_movie_player(nullptr);
    AreaHarness::TearDown();
  }
  // A bare actor in event slot n.
  GameObject* actor(uint32_t slot) {
    // The zero fill matters: tests take a position.x of 0 as proof that no row has moved the actor
    // yet.
    auto* o = static_cast<GameObject*>(emu::console_static_bytes(sizeof(GameObject), 16));
    std::memset(o, 0, sizeof(GameObject));
    o->class_id = 3;
    o->kind = 0x40;
    progress().actor_slots[slot] = emu::to_addr(o);
    return o;
  }
};

// ---- 0x103

TEST_F(Stage1Small, Room103WaitsForTheArrivalFlagToSetItsEnemySet) {
  flag(257);
  // Cleared before the load so that the bits read afterwards come from this load. With flag 257
  // set the low two bits end as 2; with it clear, as in the next test, bit 0 is set.
  progress().mask_a = 0;
  enter(0x103);
  load();
  EXPECT_EQ(triggers(), (std::vector<TriggerRow>{{0, 0, 0, 0, kAccept103E103a},
                                                 {0, 1, 0, 0, kAccept103E103b},
                                                 {1, 0x100, 0, 0, kAccept103Flag3072},
                                                 {1, 0x100, 0, 0, kAccept103Flag3073}}));
  EXPECT_EQ(progress().mask_a & 0x3, 0x2);
  // Three frames without flag 334 hold the script at step 1 with enemy set 0; a single frame after
  // the flag is set moves both on.
  frame(3);
  EXPECT_EQ(g_AreaState.step, 1);
  EXPECT_EQ(g_AreaState.emset, 0);
  flag(334);
  frame();
  EXPECT_EQ(g_AreaState.step, 2);
  EXPECT_EQ(g_AreaState.emset, 1);
}

TEST_F(Stage1Small, ACostumeWithoutBattleDataIsReportedOnceAndTheHookGoesOn) {
  game_record().options[0] = 4;
  enter(0x103);
  testing::internal::CaptureStderr();
  load();
  // The second load repeats the failed lookup, so a count of one shows that the report is held
  // back the second time. The mask bit and the four triggers show that the rest of the load still
  // ran.
  load();
  const std::string err = testing::internal::GetCapturedStderr();
  size_t reports = 0;
  for (size_t p = err.find("ascr_103"); p != std::string::npos; p = err.find("ascr_103", p + 1))
    ++reports;
  EXPECT_EQ(reports, 1u) << err;
  EXPECT_EQ(progress().mask_a & 0x1, 0x1);
  EXPECT_EQ(triggers().size(), 4u);
}

TEST_F(Stage1Small, ABattleRowWithAnEmptySlotLeavesTheOtherRowsOfItsFrameActing) {
  enter(0x103);
  load();
  GameObject* a7 = actor(7);
  GameObject* a19 = actor(19);
  GameObject* a21 = actor(21);  // slot 5 stays empty
  ControllerState s{1, 0, 0};
  // One frame before the rows are due, so nothing may move. At 5450 slots 7, 19 and 21 are placed
  // although slot 5, due on the same frame, is empty.
  progress().event_frame = 5449;
  E103A_BATTLE_CONTROL(&s);
  EXPECT_EQ(a7->position.x, 0.0f);
  progress().event_frame = 5450;
  E103A_BATTLE_CONTROL(&s);
  EXPECT_EQ(a7->position, (Vec4{3170, 135, 4170, 1}));
  EXPECT_EQ(a7->angles.y, 1425);
  EXPECT_EQ(a19->position, (Vec4{2830, 135, 3800, 1}));
  EXPECT_EQ(a21->position, (Vec4{3500, 135, 3990, 1}));
  // E103B plays the same rows 2504 frames earlier on its own slots.
  GameObject* b22 = actor(22);
  // 5450 - 2504 = 2946, and slot 22 receives the position that slot 21 had in E103A.
  progress().event_frame = 2946;
  E103B_BATTLE_CONTROL(&s);
  EXPECT_EQ(b22->position, (Vec4{3500, 135, 3990, 1}));
}

TEST_F(Stage1Small, OnlyE103aRunsTheVariantBodyStepAfterFrame5653) {
  enter(0x103);
  load();
  game_record().options[0] = 2;
  game_player().kind = 0;
  ControllerState s{1, 0, 0};
  // The hinge, closed and ready, with the event pad's toggle held: the first step asks for the
  // toggle and starts the opening, the second opens it by one step.
  Pl00State& h = pl00_state();
  h.hinge_state = 0;
  h.hinge_flags = 1;
  h.hinge_angle = 0;
  g_Pad.views[0].buttons = 0x100;
  // Both controllers see the same three frames, so a step taken by E103B, or one on 5653 itself,
  // would open the hinge further than expected.
  for (uint16_t f : {uint16_t(5653), uint16_t(5654), uint16_t(5655)}) {
    progress().event_frame = f;
    E103A_BATTLE_CONTROL(&s);
    E103B_BATTLE_CONTROL(&s);
  }
  g_Pad.views[0].buttons = 0;
  EXPECT_EQ(h.hinge_state, 1);
  // Angles wrap at 4096: one step of 128 down from 0 gives 3968. One more step of that size would
  // give 3840.
  EXPECT_EQ(h.hinge_angle, 4096 - 128);
}

TEST_F(Stage1Small, SkippingE103aPutsThePlayersWeaponBack) {
  enter(0x103);
  load();
  CharacterObject& player = game_player();
  // A model of 23 parts, part 22 shown.
  auto* model = static_cast<Model*>(emu::console_static_bytes(sizeof(Model), 16));
  std::memset(model, 0, sizeof(Model));
  auto* parts = static_cast<ModelPart*>(emu::console_static_bytes(23 * sizeof(ModelPart), 16));
  std::memset(parts, 0, 23 * sizeof(ModelPart));
  model->part_count = 23;
  model->parts = emu::to_addr(parts);
  // The player object is global and the fixture does not restore its model, so the test puts it
  // back itself at the end.
  const auto saved_model = player.model;
  player.model = model;
  CharacterBlock* b = pl_block_of(&player);
  // Nonzero values here, with a rank of 0 and no hit points, make each reset by the skip visible.
  b->deferred_weapon_flag = b->deferred_weapon_kind = b->deferred_weapon_level = 1;
  b->deferred_rank_flag = 1;
  b->deferred_rank = 0;
  player.hp = 0;
  ControllerState s{1, 0, 0};
  progress().event_frame = 1;
  E103A_WEAPON_CONTROL(&s);
  EXPECT_EQ(parts[22].flags & kPartHidden, 0u);
  EXPECT_EQ(EventWeaponControl, 2u);
  // Status 3 makes the controller take its skip path: it hides part 22 again, refills the hit
  // points, clears the deferred requests and returns EventWeaponControl from 2 to 0.
  progress().script_status = 3;
  E103A_WEAPON_CONTROL(&s);
  EXPECT_NE(parts[22].flags & kPartHidden, 0u);
  EXPECT_EQ(player.hp, player.hp_max);
  EXPECT_EQ(b->deferred_weapon_flag | b->deferred_weapon_kind | b->deferred_weapon_level |
                b->deferred_rank_flag,
            0);
  EXPECT_EQ(b->deferred_rank, 4);
  EXPECT_EQ(EventWeaponControl, 0u);
  player.model = saved_model;
}

TEST_F(Stage1Small, TheShadowControlTakesAndGivesBackTheCrowdsShadows) {
  enter(0x103);
  load();
  GameObject* crowd = actor(13);
  GameObject* lead = actor(8);  // not one of the crowd's slots
  crowd->flags = lead->flags = kObjCastsShadow;
  ControllerState s{1, 0, 0};
  for (uint16_t f = 1; f <= 1027; ++f) {
    progress().event_frame = f;
    E103B_SHADOW_CONTROL(&s);
    // The crowd's shadow is gone by frame 2 and still gone at 1026; the check after the loop shows
    // that frame 1027 gives it back. Slot 8 keeps its flag at both points.
    if (f == 2 || f == 1026) {
      EXPECT_EQ(crowd->flags & kObjCastsShadow, 0) << f;
      EXPECT_EQ(lead->flags & kObjCastsShadow, kObjCastsShadow) << f;
    }
  }
  EXPECT_EQ(crowd->flags & kObjCastsShadow, kObjCastsShadow);
}

// ---- 0x108

std::vector<int32_t> g_movies;
int32_t record_movie(int32_t n) {
  g_movies.push_back(n);
  return 0;
}

TEST_F(Stage1Small, ADoorWhoseMovieWasPlayedPlaysNothing) {
  g_movies.clear();
  ascr_108_set_movie_player(record_movie);
  // Flag 433 marks door 1's movie as played, so its acceptance refuses. Those of movies 2 and 6
  // refuse because the player came through door 1.
  flag(433);
  game_player().position = Vec4{5, 5, 5, 1};
  enter(0x108, 1);
  load();
  EXPECT_EQ(player_position(), (Vec4{0, 0, 0, 1}));
  EXPECT_EQ(ascr_108_accept_movie1(), 0);
  for (auto accept : {ascr_108_accept_movie2, ascr_108_accept_movie6}) EXPECT_EQ(accept(), 0);
  EXPECT_TRUE(g_movies.empty());
  EXPECT_EQ(triggers().size(), 6u);
}

TEST_F(Stage1Small, Door6PlaysTheCostumesMovieAfterAFadeToWhite) {
  g_movies.clear();
  ascr_108_set_movie_player(record_movie);
  GameRecord& r = game_record();
  r.options[0] = 3;
  r.options[1] = 1;
  r.options[2] = 1;
  // This bit and the skippable bit start clear, so the first is seen to be set by the acceptance
  // and the second to be left alone.
  r.flag_word &= ~1u;
  state_word_0() &= ~kS0MovieSkippable;
  enter(0x108, 6);
  load();
  EXPECT_EQ(ascr_108_accept_movie6(), 1);
  EXPECT_EQ(g_movies, (std::vector<int32_t>{18}));
  ASSERT_NE(screen_fade(), nullptr);
  EXPECT_EQ(screen_fade()->colour & 0xffffff, 0xffffffu);
  EXPECT_EQ(screen_fade()->direction, kFadeDirOut);
  EXPECT_TRUE(game_flag_test(295));
  EXPECT_TRUE(game_flag_test(301));
  EXPECT_EQ(r.flag_word & 1u, 1u);
  EXPECT_EQ(state_word_0() & kS0MovieSkippable, 0u);  // never seen in an earlier game
  EXPECT_EQ(ascr_108_accept_movie6(), 0);             // once
}

// The first costume picks 7, 7, 8 or 9; a second costume of 1 adds 3 and a third of 1 adds 6,
// while a 2 in either adds nothing. So 3, 1, 1 gives 9 + 3 + 6 = 18.
TEST(Stage1Movies, TheVariantMovieFollowsTheThreeCostumes) {
  struct Case {
    uint8_t c0, c1, c2;
    int32_t movie;
  } cases[] = {{0, 0, 0, 7},  {1, 0, 0, 7},  {2, 0, 0, 8},  {3, 0, 0, 9}, {0, 1, 0, 10},
               {2, 1, 0, 11}, {0, 0, 1, 13}, {3, 1, 1, 18}, {0, 2, 2, 7}};
  GameRecord& r = game_record();
  for (const Case& c : cases) {
    r.options[0] = c.c0;
    r.options[1] = c.c1;
    r.options[2] = c.c2;
    EXPECT_EQ(ascr_108_variant_movie(), c.movie) << int(c.c0) << int(c.c1) << int(c.c2);
  }
}

// Every list of files the rooms hand the loader names files of the table.
TEST_F(Stage1Small, EveryFileTheRoomsAskForIsInTheFileTable) {
  ascr_108_set_movie_player(record_movie);
  // Reports are made once per run, so a bad file already reported by an earlier test would stay
  // silent here without this.
  DbgReportOnceForgetAll();
  testing::internal::CaptureStderr();
  for (bool seen : {false, true}) {
    flag(334, seen);
    flag(339, seen);
    ascr_100_prefetch_0();
    for (uint8_t costume = 0; costume < 3; ++costume) {
      game_record().options[0] = costume;
      ascr_101_prefetch_0();
      ascr_101_prefetch_1();
      ascr_101_prefetch_2();
    }
  }
  for (auto controller : {E102B_NEXT_AREA_READ, E102D_NEXT_AREA_READ, E102G_NEXT_AREA_READ,
                          E102H_END_MESSAGE, E103A_NEXT_AREA_READ, E103B_SHADOW_CONTROL}) {
    ControllerState s{1, 0, 0};
    for (uint16_t f = 1; f <= 5; ++f) {
      progress().event_frame = f;
      controller(&s);
    }
  }
  using Accept = int32_t (*)();
  const Accept accepts[] = {ascr_108_accept_movie1, ascr_108_accept_movie2, ascr_108_accept_movie3,
                            ascr_108_accept_movie4, ascr_108_accept_movie5};
  for (uint8_t door = 1; door <= 5; ++door) {
    g_AreaState.door = door;
    // A set flag would make the door's acceptance return 0 before it asks for its files.
    for (uint32_t f = 433; f <= 437; ++f) flag(f, false);
    EXPECT_EQ(accepts[door - 1](), 1) << int(door);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("ascr_file_list"), std::string::npos) << err;
}

// ---- 0x109, 0x10F

// Class 5 kind 0x10 falls back to the hit shell; the program's table gives it the shell's row.
TEST_F(Stage1Small, Room109PlacesItsTwoObjectsOnceHoweverLongItRuns) {
  stage_object_set(5, 0x10);
  enter(0x109);
  load();
  frame(10);
  const auto placed = objects();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].kind, 0x10);
  EXPECT_EQ(placed[0].position, (Vec4{258, 729, 1470, 1}));
  EXPECT_EQ(placed[1].number, 1);
  EXPECT_EQ(placed[1].position, (Vec4{1022, 729, 2195, 1}));
  frame(20);
  EXPECT_EQ(objects().size(), 2u);
}

TEST_F(Stage1Small, Room10FLoadsItsEventPartsByFlag438AndHasNoTriggers) {
  progress().mask_a = 0;
  progress().mask_b = 0;
  enter(0x10f);
  load();
  EXPECT_EQ(progress().mask_a & 1, 1);
  EXPECT_EQ(progress().mask_b & 1, 1);
  EXPECT_TRUE(triggers().empty());
  EXPECT_EQ(player_position(), (Vec4{410, 99, 730, 1}));
  flag(438);
  // Bit 0 is still set from the first load; only after clearing it can the second load show that
  // flag 438 keeps it off.
  progress().mask_a = 0;
  load();
  EXPECT_EQ(progress().mask_a & 1, 0);
}

}  // namespace
