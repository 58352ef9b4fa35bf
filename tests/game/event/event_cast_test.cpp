// Casting the actors at the start and giving the world back at the end.
#include <functional>

#include "class/c_pause.h"
#include "event_world.h"
#include "box_recorder.h"
#include "class/c_model.h"
#include "game/flow/fade.h"

namespace eventtest {
namespace {

using CastTest = EventWorld;

fixture::EventBlockSpec with_actors(std::vector<fixture::EventActorSpec> actors) {
  fixture::EventBlockSpec s;
  s.actors = std::move(actors);
  s.script = op_wait(100);
  return s;
}

GameObject* slot(uint32_t n) { return emu::to_ptr<GameObject>(progress().actor_slots[n]); }

// A found object is cast; bit 7 forces a new one, and an object cast by an earlier record is not
// taken again.
TEST_F(CastTest, FoundObjectsAreCastOnceAndBit7MakesNew) {
  GameObject* found = make(2, 1);
  ASSERT_NE(found, nullptr);
  add_block(with_actors({{1, 2, 1, 0, 9}, {2, 2, 1, 0, 0}, {0x83, 2, 1, 0, 0}}));
  request(0, 0);
  event_player_frame();
  EXPECT_EQ(slot(1), found);
  EXPECT_EQ(found->number, 9);
  EXPECT_TRUE(found->flags & kObjEventActor);
  ASSERT_EQ(creations().made.size(), 2u);
  EXPECT_EQ(slot(2), creations().made[0]);
  EXPECT_EQ(slot(3), creations().made[1]);
  EXPECT_EQ(progress().actor_count, 4);
}

// A creation that fails leaves the slot as it was, and a slot of 32 or more casts nobody.
TEST_F(CastTest, FailedCreationAndHighSlotsLeaveSlotsAlone) {
  GameObject* before = make(3, 2);
  progress().actor_slots[4] = emu::to_addr(before);
  creations().fail = true;
  add_block(with_actors({{4, 2, 3, 0, 0}, {0x20, 3, 2, 0, 0}, {0x7f, 3, 2, 0, 0}}));
  request(0, 0);
  event_player_frame();
  EXPECT_EQ(slot(4), before);
  EXPECT_FALSE(before->flags & kObjEventActor);
  EXPECT_EQ(progress().actor_count, 1);
}

// The world's other actors hide while the event plays and show again after it; the slots 1-31
// are emptied and the area's event number set.
TEST_F(CastTest, EndRestoresHiddenObjectsAndEmptiesTheSlots) {
  GameObject* bystander = make(2, 2);
  GameObject* companion_kept = make(1, 3);
  GameObject* actor = make(3, 1);
  for (GameObject* o : {bystander, companion_kept, actor}) o->flags |= kObjVisible;
  fixture::EventBlockSpec s = with_actors({{5, 3, 1, 0, 0}});
  s.script = cat({op_wait(1), op_end()});
  add_block(s);
  add_block(s);
  request(0, 1);
  event_player_frame();
  EXPECT_FALSE(bystander->flags & kObjVisible);
  EXPECT_FALSE(companion_kept->flags & kObjVisible);
  EXPECT_TRUE(actor->flags & kObjVisible);
  EXPECT_EQ(slot(5), actor);
  EXPECT_EQ(run_to_idle(), 2u);
  EXPECT_TRUE(bystander->flags & kObjVisible);
  EXPECT_TRUE(companion_kept->flags & kObjVisible);
  for (uint32_t i = 1; i < kEventActorSlots; ++i) EXPECT_EQ(progress().actor_slots[i], 0u);
  EXPECT_EQ(g_AreaState.event, 2);
  EXPECT_EQ(state_word_a() & (kEventRequest | kEventScene), 0u);
  EXPECT_EQ(pause_source(kPauseM) & kEventCameraPause, 0u);
  EXPECT_EQ(pause_source(kPauseE) & kEventWorldPause, kEventWorldPause);
  EXPECT_FALSE(game_flag_test(0));
}

// The end's area-change rules: flag 129 sets the cut bit of the game record's flag word (and is
// cleared), with flag 138 the white-fade bit instead; a 'T' event's number counts from 17.
TEST_F(CastTest, EndLeadsToTheAreaChangeTheFlagsAsk) {
  struct Case {
    bool flag129, flag138, t;
    uint32_t flag_word;
    uint8_t event;
  } cases[] = {{false, false, false, 0, 1},
               {true, false, false, kFlagCutToBlack, 1},
               {true, true, true, kFlagFadeWhite, 17}};
  for (const Case& c : cases) {
    SetUp();
    add_block(fixture::EventBlockSpec{}, c.t);
    if (c.flag129) game_flag_set(129);
    if (c.flag138) game_flag_set(138);
    request(c.t ? 1 : 0, 0);
    run_to_idle();
    EXPECT_EQ(game_record().flag_word & (kFlagCutToBlack | kFlagFadeWhite), c.flag_word);
    EXPECT_EQ(g_AreaState.event, c.event);
    EXPECT_EQ(game_flag_test(129), c.flag129 && c.flag138);
    EXPECT_FALSE(game_flag_test(138));
  }
}

// A request for a letter past the slots, or for an empty slot, is refused before anything
// starts.
TEST_F(CastTest, RequestsWithoutABlockAreRefused) {
  fixture::EventBlockSpec bad;
  add_block(bad);
  event_add_e_block(0, 0);  // an empty slot 1
  for (uint8_t letter : {1, 8, 200}) {
    request(0, letter);
    event_player_frame();
    EXPECT_EQ(state_word_a() & kEventRequest, 0u) << int(letter);
    EXPECT_EQ(progress().player_state, kEventIdle);
    EXPECT_FALSE(game_flag_test(0));
  }
  request(1, 0);  // no T block at all
  event_player_frame();
  EXPECT_EQ(progress().player_state, kEventIdle);
}

// A refused request gives back a screen the area load left covered for the event, as the
// event's end would; a fade still counting, or a screen not covered, is left alone.
TEST_F(CastTest, ARefusedRequestFadesInACoveredScreen) {
  struct Case {
    const char* what;
    void (*screen)();
    uint32_t direction, frames_left;
  } cases[] = {
      {"covered", [] { fade_out(0, 0, 0, 0, -1); }, kFadeDirIn, 10},
      {"fading out", [] { fade_out(30, 0, 0, 0, -1); }, kFadeDirOut, 30},
      {"shown", [] { fade_in(0, 0, 0, 0, -1); }, kFadeDirIn, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    fade_init();  // the system's start-up carves the fade's record
    c.screen();
    request(0, 3);  // no block in that slot
    event_player_frame();
    EXPECT_EQ(progress().player_state, kEventIdle) << c.what;
    EXPECT_EQ(screen_fade()->direction, c.direction) << c.what;
    EXPECT_EQ(fade_frames_left(), c.frames_left) << c.what;
  }
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

// Opcode 16 on a cast actor: each sub-command takes its operands (the flag record behind the
// list still runs) and does its work.
TEST_F(CastTest, ActorCommandsTakeTheirOperands) {
  auto i32 = [](int32_t v) {
    return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  struct Case {
    const char* what;
    uint8_t cls, kind;
    Bytes commands;
    std::function<void(GameObject*)> check;
  } cases[] = {
      {"place", 2, 1, cat({{2}, i32(100), i32(-20), i32(7), i32(0x12345)}),
       [](GameObject* o) {
         EXPECT_FLOAT_EQ(o->position.x, 100);
         EXPECT_FLOAT_EQ(o->prev_position.y, -20);
         EXPECT_FLOAT_EQ(o->position.z, 7);
         EXPECT_EQ(uint16_t(o->angles.y), 0x2345);
       }},
      {"end the actor",
       2,
       1,
       {4, 1},
       [](GameObject* o) {
         EXPECT_EQ(o->routine, kRoutineFree);
         EXPECT_EQ(progress().actor_slots[1], 0u);
       }},
      {"end the actor, then place it",  // operand bytes 0xff are no end mark
       2, 1, cat({{4, 1, 2}, i32(-1), i32(-20), i32(7), i32(0)}),
       [](GameObject* o) {
         EXPECT_EQ(o->routine, kRoutineFree);
         EXPECT_EQ(progress().actor_slots[1], 0u);
         EXPECT_FLOAT_EQ(o->position.x, -1);
       }},
      {"flag 0x80", 3, 1, {4, 2}, [](GameObject* o) { EXPECT_TRUE(o->flags & 0x80); }},
      {"order byte",
       1,
       2,
       {3, 0, 2, 3, 0, 1},
       [](GameObject* o) { EXPECT_EQ(static_cast<ActorObject*>(o)->order_byte, 1); }},
      {"part bit, mode 0 and another mode; unknown subs",
       2,
       1,
       {5, 3, 0, 2, 5, 3, 1, 9, 0, 0, 0},
       [](GameObject* o) { EXPECT_EQ(o->routine, kRoutineInit); }},
      {"motion without a controller",  // the program's class-6 rows have none
       6,
       1,
       {1, 1, 2, 3, 4, 5, 6, 7, 8, 6, 2},
       [](GameObject* o) { EXPECT_EQ(o->motion_links.motion_current.addr, 0u); }},
  };
  for (const Case& c : cases) {
    SetUp();
    GameObject* o = make(c.cls, c.kind);
    ASSERT_NE(o, nullptr) << c.what;
    fixture::EventBlockSpec s = with_actors({{1, c.cls, c.kind, 0, 0}});
    s.script = cat({{16, 1}, c.commands, {0xff}, op_flag(3, 4, true), op_wait(5)});
    add_block(s);
    request(0, 0);
    event_player_frame();
    EXPECT_TRUE(game_flag_test(260)) << c.what;
    EXPECT_EQ(progress().player_state, kEventRunning) << c.what;
    c.check(o);
  }
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

// Sub-command 5 takes its part index from the script: an index past the model's parts changes
// no record behind them and reports once.
TEST_F(CastTest, PartBitStaysInsideTheModelsParts) {
  GameObject* o = make(2, 1);
  ASSERT_NE(o, nullptr);
  Model* m = emu::console_static<Model>(1);
  ModelPart* parts = emu::console_static<ModelPart>(3);  // two parts and the record behind them
  ASSERT_NE(m, nullptr);
  ASSERT_NE(parts, nullptr);
  *m = Model{};
  m->part_count = 2;
  m->parts = emu::to_addr(parts);
  o->model = m;
  fixture::EventBlockSpec s = with_actors({{1, 2, 1, 0, 0}});
  s.script = cat({{16, 1, 5, 1, 0, 2, 5, 2, 0, 2, 5, 200, 0, 2, 0xff}, op_wait(5)});
  add_block(s);
  test::BoxRecorder boxes;
  request(0, 0);
  event_player_frame();
  EXPECT_EQ(progress().player_state, kEventRunning);
  EXPECT_EQ(parts[0].flags, 0u);
  EXPECT_EQ(parts[1].flags, 0x8000000u);
  EXPECT_EQ(parts[2].flags, 0u) << "the record past the parts";
  EXPECT_EQ(boxes.count(), 1u);
}

}  // namespace
}  // namespace eventtest
