// Stage 4's geyser run: area 0x404 calls out the run counter's marks and moves its light with
// the lift, area 0x405 scores the run by the counter; loaded and run as the program does.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/message_window_double.h"
#include "game/area/ascr_stage4b.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/wp_traps.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/stageobj_area_link.h"
#include "game/trigger/trigger_tables.h"
#include "game/trigger/triggers.h"
#include "stage4b_fixture.h"

namespace {

// Plays areas 0x404 and 0x405 around one shared value, the record's challenge_timer. Tests write
// the counter, flag 5 (the run is on) and the player's hp, then load an area or step a frame, and
// read the outcome from messages, sounds, triggers, objects and flags. In 0x404 the counter is
// watched frame by frame; in 0x405 it is judged during the load, so counter and flags must be set
// before enter_area. The counter and the message window double outlive a test, so SetUp resets
// both.
class GeyserRun : public areatest::FlagsClearedArea {
 protected:
  GeyserRun() : FlagsClearedArea({5, 290, 291, 1486, 1487, 1488, 2326, 3072}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    // Drops the messages recorded by earlier tests, since the mark test compares the whole list of
    // opened messages.
    fixture::message_window() = {};
    game_record().challenge_timer = 0;
    game_player().hp = 100;
  }
  void TearDown() override {
    game_record().challenge_timer = 0;
    FlagsClearedArea::TearDown();
  }
  void enter_area(uint16_t area, uint8_t door = 0) {
    enter(area, door);
    load();
  }
  // Sounds of that id since the load.
  uint32_t sound_count(uint32_t id) const {
    uint32_t n = 0;
    for (const areatest::SoundRow& s : sounds) n += s.id == id;
    return n;
  }
  static const SceneEffectItem* items() {
    // A zero address means the scene has no item table, so it becomes a null pointer the tests can
    // check for.
    const uint32_t at = stage_scene()->items;
    return at ? emu::to_ptr<const SceneEffectItem>(at) : nullptr;
  }
  // The first trigger of that type and first parameter passes its test.
  static bool passes(int32_t type, uint16_t first) {
    // Only the first match counts, even if a later trigger of the same kind would pass. Finding
    // none is reported as a failure, so a missing trigger can't pass for one that refuses.
    for (const TriggerNode* n = g_MapTriggers.first.get(); n; n = n->next.get()) {
      const TriggerRecord* r = n->record.get();
      if (r && r->type == type && r->param[0] == first) return trigger_accepts(r);
    }
    ADD_FAILURE() << "no trigger " << type << " " << first;
    return false;
  }
};

// ---- Area 0x404.

TEST_F(GeyserRun, Area404CallsOutEachMarkOnceAsTheCounterPassesIt) {
  enter_area(0x404);
  flag(5);
  struct Mark {
    uint32_t count;
    int32_t message;
    uint32_t sound;
  } marks[] = {{1900, 10, 0x1906080f}, {3800, 11, 0x1a06080f}, {5700, 12, 0x1b06080f},
               {7600, 14, 0x1c06080f}, {9500, 15, 0x1d06080f}, {11400, 18, 0x1e06080f}};
  // Grows by one message per mark, because the double keeps everything opened since SetUp; a mark
  // called twice or out of order would break the comparison.
  std::vector<int32_t> expected;
  for (const Mark& m : marks) {
    SCOPED_TRACE(m.count);
    // The counter held on the mark for a few frames (an in-area mode) calls it out once.
    for (uint32_t c : {m.count - 1, m.count, m.count, m.count, m.count + 1}) {
      game_record().challenge_timer = c;
      frame();
    }
    expected.push_back(m.message);
    EXPECT_EQ(fixture::message_window_opened(0), expected);
    EXPECT_EQ(fixture::message_window().opened.back().flags, 0x10000000u);
    EXPECT_EQ(sound_count(m.sound), 1u);
  }
}

TEST_F(GeyserRun, Area404CallsNothingOutWithoutTheRunOrWithThePlayerDown) {
  enter_area(0x404);
  struct Case {
    bool run;
    int32_t hp;
  } cases[] = {{false, 100}, {true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    flag(5, c.run);
    game_player().hp = c.hp;
    game_record().challenge_timer = 1900;
    frame();
    EXPECT_TRUE(fixture::message_window_opened(0).empty());
    EXPECT_EQ(sound_count(0x1906080f), 0u);
  }
  // A later run calls the mark out again.
  game_player().hp = 100;
  flag(5);
  // The counter still stands at 1900 from the last case, so this frame makes the first call.
  // Dropping to 10 and coming back to 1900 makes the second, hence two sounds.
  frame();
  game_record().challenge_timer = 10;
  frame();
  game_record().challenge_timer = 1900;
  frame();
  EXPECT_EQ(sound_count(0x1906080f), 2u);
}

TEST_F(GeyserRun, Area404MovesItsLightWithTheLiftAndPlacesItsGeysers) {
  // The object and effect data have to be in place before the load, which creates the lift and the
  // geysers.
  stage_object_set(5, 0x55);
  effect_data(0x25, 2);
  enter_area(0x404);
  EXPECT_EQ(g_AreaState.water_level, 670.0f);
  std::vector<EffectInstance*> geysers;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == 0x05ff0225) geysers.push_back(e);
  ASSERT_EQ(geysers.size(), 11u);
  EXPECT_EQ(geysers[0]->position, (Vec4{12524, 1085, 8070, 1}));
  EXPECT_EQ(geyser_fx(geysers[0]).yaw, 0);
  for (EffectInstance* e : geysers) EXPECT_EQ(geyser_fx(e).strength, 5.0f);
  EXPECT_EQ(triggers().size(), 7u);

  GameObject* lift = obj_find(5, 0x55, 0);
  ASSERT_NE(lift, nullptr);
  EXPECT_EQ(lift->position.x, 8700.0f);
  frame();
  ASSERT_NE(items(), nullptr);
  // The light keeps a fixed distance from the lift: 8700 + 2450 = 11150 for its position and 8700
  // + 2050 = 10750 for its target. With the lift at 9000 the position becomes 11450.
  EXPECT_EQ(items()[0].pos[0], 11150.0f);
  EXPECT_EQ(items()[0].target[0], 10750.0f);
  lift->position.x = 9000;
  frame();
  EXPECT_EQ(items()[0].pos[0], 11450.0f);
}

// The run's two ends: door 0 at the lift's end facing along the run, door 1 at its far end
// facing back; and the two doors of the scoring room after it.
TEST_F(GeyserRun, Areas404And405DoorsPlaceThePlayer) {
  // The yaws of the first two doors, 0x400 and 0xc00, are 0x800 apart, half of a 0x1000 turn.
  const struct {
    uint16_t area;
    uint8_t door;
    Vec4 at;
    uint16_t yaw;
  } cases[] = {{0x404, 0, {8600, 600, 8226, 1}, 0x400},
               {0x404, 1, {16380, 600, 8200, 1}, 0xc00},
               {0x405, 0, {6420, 652, 8200, 1}, 0x400},
               {0x405, 1, {7300, 900, 6950, 1}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.area << " door " << int(c.door));
    enter_area(c.area, c.door);
    const Vec4 at = player_position();
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
    EXPECT_EQ(at.z, c.at.z);
    EXPECT_EQ(player_yaw(), c.yaw);
  }
}

TEST_F(GeyserRun, StageObjectsReachTheRoomsTwoRoutinesThroughTheirLink) {
  enter_area(0x404);
  const auto* bytes = reinterpret_cast<const uint8_t*>(items());
  ASSERT_NE(bytes, nullptr);
  stageobj_area_404_param_set(3);
  EXPECT_EQ(bytes[55], 80);
  stageobj_area_404_param_set(0);
  EXPECT_EQ(bytes[55], 0);

  // Bits count from the top of each word: 33 is word 1, second bit from the top. Bit 640 is set in
  // a 21st word, yet the answer must be 0, since the routine takes numbers below 640 only; the
  // extra word would expose a read past that range.
  uint32_t words[21] = {};
  words[20] = 0x80000000u;  // bit 640
  words[1] = 0x40000000u;   // bit 33
  struct Case {
    int32_t n;
    int32_t bit;
  } cases[] = {{640, 0}, {33, 1}, {32, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(stageobj_flag_bit_test(words, c.n), c.bit) << c.n;
}

// Key 1 is answered with -1 whatever else is passed here; under key 0 the model number decides, 2
// for model 1 and 0 for model 0.
TEST_F(GeyserRun, TheSceneFilterOfArea404) {
  EXPECT_EQ(ascr_404_scene_filter(1, 0, 5), -1);
  EXPECT_EQ(ascr_404_scene_filter(0, 1, 5), 2);
  EXPECT_EQ(ascr_404_scene_filter(0, 0, 5), 0);
}

// ---- Area 0x405.

TEST_F(GeyserRun, Area405ScoresTheRunByTheCounterOnce) {
  // 11400 is the last count that wins scorer 17 and flag 1486; 11401 gives 18 and 1487. A flag
  // from an earlier score outranks the counter for the scorer, but the event triggers still go by
  // the counter: 11401 with 1486 preset keeps 17 while the event is refused.
  struct Case {
    uint32_t count;
    uint32_t preset;  // a flag of an earlier score, 0 none
    uint8_t number;
    uint32_t flag_set;
    bool event_passes;
  } cases[] = {{11400, 0, 17, 1486, true},
               {11401, 0, 18, 1487, false},
               {11401, 1486, 17, 1486, false},
               {100, 1487, 18, 1487, true}};
  stage_object_set(3, 2);
  stage_object_set(4, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    clear_flags();
    flag(5);
    if (c.preset) flag(c.preset);
    game_record().challenge_timer = c.count;
    enter_area(0x405);
    // Loading the scoring room ends the run by clearing flag 5.
    EXPECT_FALSE(game_flag_test(5));
    GameObject* scorer = obj_find(3, 2, 0);
    ASSERT_NE(scorer, nullptr);
    EXPECT_EQ(scorer->number, c.number);
    EXPECT_EQ(scorer->position, (Vec4{7370.4f, 901, 7063.2f, 1}));
    EXPECT_EQ(scorer->angles.y, 0x800);
    EXPECT_TRUE(game_flag_test(c.flag_set));
    // A preset score must not gain the other flag beside it.
    EXPECT_EQ(game_flag_test(1486) + game_flag_test(1487), 1);
    EXPECT_EQ(passes(0, 0), c.event_passes);
    EXPECT_EQ(passes(2, 1), !c.event_passes);
    EXPECT_EQ(triggers().size(), 21u);
    // Takes this case's scorer away, or the next obj_find could return it instead of the new one.
    obj_end_class(3);
    obj_remove_marked_all();
  }
}

TEST_F(GeyserRun, Area405MakesNoScorerOnceItsEventWasSeen) {
  stage_object_set(3, 2);
  flag(290);
  // This count would score 1486 if flag 290 did not stop the scoring.
  game_record().challenge_timer = 100;
  enter_area(0x405);
  EXPECT_EQ(obj_find(3, 2, 0), nullptr);
  EXPECT_FALSE(game_flag_test(1486));
  EXPECT_EQ(progress().mask_a & 1, 0);
}

TEST_F(GeyserRun, Area405sEventSendsTheRunsEnemiesAway) {
  enter_area(0x405);
  GameObject* enemy = obj_create(ObjectCreateParams{2, 3, 0, 1, 0, 0, 0});
  ASSERT_NE(enemy, nullptr);
  enemy->flags |= kObjActive;
  enemy->state = 5;
  // The acceptance test has a side effect, so the refusal is tried first: at 11401 it returns 0
  // and leaves the enemy in its init routine. At 100 it returns 1 and frees the enemy, marks it
  // taken away and resets the state from 5 to 0.
  game_record().challenge_timer = 11401;
  EXPECT_EQ(ascr_405_accept_e405a(), 0);
  EXPECT_EQ(enemy->routine, kRoutineInit);
  game_record().challenge_timer = 100;
  ASSERT_EQ(ascr_405_accept_e405a(), 1);
  EXPECT_EQ(enemy->routine, kRoutineFree);
  EXPECT_NE(enemy->flags & kObjTakenAway, 0);
  EXPECT_EQ(enemy->state, 0);
}

TEST_F(GeyserRun, E405aSpawnsItsDescriptionAtFrame1495) {
  effect_data(4, 0);
  enter_area(0x405);
  evop_controller_on(0);
  event_to(1494);
  EXPECT_EQ(effect_count(0x24030004), 0u);
  // The area is entered again so that the controller starts afresh rather than going on from frame
  // 1494.
  enter_area(0x405);
  evop_controller_on(0);
  event_to(1495);
  EXPECT_EQ(effect_count(0x24030004), 1u);
}

}  // namespace
