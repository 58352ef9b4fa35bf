// What the handlers decide: who a message is for, area changes accepted and refused, answers
// that set flags, items once, items held, and the acceptance functions.
#include "game/flow/item_inventory.h"
#include "game/flow/trigger_accept_index.h"
#include "game/puzzle/puzzle_record.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

// Word 1 of the record names the character the message is for, and 0xffff fits any. A message for
// 1 while kind 0 plays answers -1, with no mode requested and flag 3 left clear.
TEST_F(TriggerWorld, AMessageForOneCharacterIsPassedOverForTheOthers) {
  struct Case {
    uint16_t for_character;
    uint8_t playing;
    int32_t result;
  } cases[] = {{1, 0, -1}, {0xffff, 0, 0}, {0xffff, 3, 0}, {1, 1, 0}, {3, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.for_character << " / " << int(c.playing));
    // An accepted message leaves mode 2 behind, so without this reset the passed-over case {3, 2}
    // would not find mode 0.
    game_end_mode();
    list.run = 0;
    game_player().kind = c.playing;
    set(2, {5, c.for_character});
    EXPECT_EQ(call(), c.result);
    EXPECT_EQ(game_current_mode(), c.result == 0 ? 2 : 0);
    EXPECT_EQ(game_flag_test(3), c.result == 0);
    game_flag_clear(3);
  }
}

TEST_F(TriggerWorld, AMessageByCharacterTakesTheCharactersLine) {
  struct Case {
    uint8_t playing;
    int32_t message;
  } cases[] = {{2, 7}, {3, 8}};
  for (const Case& c : cases) {
    game_end_mode();
    list.run = 0;
    // A fresh window drops the opens recorded for the case before, so the count of one below
    // belongs to this case alone.
    window() = Window{};
    game_player().kind = c.playing;
    set(2, {0x100, 0xffff});
    call();
    ASSERT_EQ(window().opened.size(), 1u);
    EXPECT_EQ(window().opened[0].bank, 2);
    EXPECT_EQ(window().opened[0].message, c.message);
  }
}

// The destination is written even when the mode request is refused. The handler answers 0 until a
// later call gets mode 7, and only then is bit 0x1000000 set.
TEST_F(TriggerWorld, AnAreaChangeIsDoneWhenLeavingIsAcceptedAndWaitsWhenRefused) {
  g_AreaState.area = 0xb03;
  set(1, {0x20a, 0x105});
  ASSERT_EQ(game_request_mode(5), 1);  // another mode holds the frame
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(state_word_a() & 0x1000000, 0u);
  EXPECT_EQ(g_AreaState.next_area, 0x20a);
  // The record's 0x105 gives door 5: its high byte does not reach next_door.
  EXPECT_EQ(g_AreaState.next_door, 5);
  game_end_mode();
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(game_current_mode(), 7);
  EXPECT_NE(state_word_a() & 0x1000000, 0u);
  EXPECT_NE(game_record().flag_word & kFlagFadeWhite, 0u);
}

TEST_F(TriggerWorld, OnlyStageBLeavesThroughWhite) {
  // The stage is the area number's high byte, so 0xa03 is stage A, while 0xb03 in the test above
  // is stage B.
  g_AreaState.area = 0xa03;
  set(1, {0x20a, 1});
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(game_record().flag_word & kFlagFadeWhite, 0u);
}

// Answer n picks word n of the record, counted from 0: with {5, 601, 0, 603}, answer 1 sets 601,
// answer 3 sets 603, and answer 2 finds 0, which names no flag.
TEST_F(TriggerWorld, AQuestionsAnswerSetsTheFlagTheRecordNamesForIt) {
  struct Case {
    int32_t answer;
    uint32_t window_flags;
    int32_t flag_set;  // -1: none
  } cases[] = {
      {1, 0x10000000, 601}, {3, 0x10000000, 603}, {2, 0x10000000, -1},  // answer 2 names none
      {-1, 0x10000000, -1}, {1, 0, -1},                                 // cancelled; no question
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << " " << c.window_flags);
    for (uint32_t f : {601u, 603u}) game_flag_clear(f);
    // The pause bit is checked below as the sign that an answer set a flag, so one left by an
    // earlier case must go first.
    state_word_a() &= ~kSAOneFramePause;
    game_end_mode();
    list.run = 0;
    set(18, {5, 601, 0, 603});
    call();
    game_end_mode();
    window().choice = c.answer;
    window().flags = c.window_flags;
    EXPECT_EQ(call(), 1);
    EXPECT_EQ(game_flag_test(601), c.flag_set == 601);
    EXPECT_EQ(game_flag_test(603), c.flag_set == 603);
    EXPECT_EQ((state_word_a() & kSAOneFramePause) != 0, c.flag_set >= 0);
    EXPECT_FALSE(game_flag_test(3));
  }
}

TEST_F(TriggerWorld, ATalksAnswerSetsItsFlag) {
  ActorObject* npc = actor(3, 1);
  node->object = npc;
  set(12, {7, 0, 640, 0, 0, 1});
  // The talk takes three calls: one before the talk byte becomes 2, one after it, and one with the
  // answer in, which sets the flag and answers 1.
  call();
  trig::talk_byte(npc) = 2;
  call();
  answer(2);
  EXPECT_EQ(call(), 1);
  EXPECT_TRUE(game_flag_test(640));
}

// Flag -1 leaves nothing to remember the visit by, so the screen begins twice. With flag 450 the
// second visit answers -1 and the screen is not begun again.
TEST_F(TriggerWorld, AnItemOnceWithoutAFlagIsOfferedOnEveryVisit) {
  struct Case {
    int16_t flag;
    int32_t second_visit;
    int32_t begins;
  } cases[] = {{-1, 1, 2}, {450, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    item_screen() = ItemScreen{};
    game_player().kind = 1;
    set(3, {uint16_t(c.flag), 0, 120, 0x0203});
    EXPECT_EQ(call(), 0);
    EXPECT_EQ(pause_source(kPauseE) & trig::kWorldBits, trig::kWorldBits);
    EXPECT_EQ(run_out(), 1);
    EXPECT_EQ(pause_source(kPauseE) & trig::kWorldBits, 0u);
    EXPECT_EQ(item_screen().character, 1);
    EXPECT_EQ(item_screen().kind, 120);
    // The amount is the low byte of 0x0203.
    EXPECT_EQ(item_screen().amount, 3);
    EXPECT_EQ(run_out(), c.second_visit);
    EXPECT_EQ(item_screen().begins, c.begins);
  }
}

TEST_F(TriggerWorld, AnItemMessageShowsNothingForAnItemNotHeldOrWithoutAMessage) {
  set(8, {0x8005, 120, 0, 0xffff});
  EXPECT_EQ(call(), 1);  // the item is not held: done at once
  item_add(0, 120, 1);
  // 0x8005 counts as no message, whereas a plain 5 in the same word opens message 5 in the next
  // test.
  EXPECT_EQ(call(), -1);  // held, but the message is none
  game_flag_set(77);
  set(8, {5, 120, 0, 77});
  EXPECT_EQ(call(), -1);  // its flag is set
  EXPECT_TRUE(window().opened.empty());
}

TEST_F(TriggerWorld, AnItemMessageForAHeldItemHoldsTheWorldUntilItCloses) {
  item_add(0, 120, 1);
  set(8, {5, 120, 0, 0xffff});
  EXPECT_EQ(call(), 0);
  ASSERT_EQ(window().opened.size(), 1u);
  EXPECT_EQ(window().opened[0].message, 5);
  EXPECT_NE(state_word_a() & trig::kTriggerBusy, 0u);
  // The window double stays active until the test closes it, so this call must keep waiting.
  EXPECT_EQ(call(), 0);
  window().active = false;
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(state_word_a() & trig::kTriggerBusy, 0u);
  EXPECT_EQ(pause_source(kPauseE) & (trig::kWorldBits & ~kPauseOneFrame), 0u);
}

TEST_F(TriggerWorld, APuzzleTriggerAsksForThePuzzleScreenUntilItIsAccepted) {
  set(9, {0x0104});
  ASSERT_EQ(game_request_mode(5), 1);
  // A refused puzzle trigger answers 0 and asks again, unlike a lock pick-up, which is done at
  // once when its puzzle is refused.
  EXPECT_EQ(call(), 0);
  game_end_mode();
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(puzzle_record().type, 4);
  EXPECT_EQ(game_current_mode(), 10);
}

TEST_F(TriggerWorld, EventTriggersRequestTheirKindAndLetter) {
  for (int32_t type : {0, 5}) {
    // Clearing the word keeps the request bit raised by type 0 from passing for type 5's.
    state_word_a() = 0;
    set(type, {0x0203});
    EXPECT_EQ(call(), 1);
    EXPECT_NE(state_word_a() & 0x40000000, 0u);
    EXPECT_EQ(progress().event_kind, type == 0 ? 0 : 1);
    EXPECT_EQ(progress().event_letter, 3);
  }
}

TEST_F(TriggerWorld, AFlagOnceSetsItsFlagAndANegativeFlagNothing) {
  set(19, {1200});
  EXPECT_EQ(call(), 1);
  EXPECT_TRUE(game_flag_test(1200));
  set(19, {0xffff});
  EXPECT_EQ(call(), 1);
}

TEST_F(TriggerWorld, AcceptanceFunctionsByIndex) {
  struct Case {
    uint32_t index;
    std::vector<uint32_t> flags;
    int32_t accepted;
  } cases[] = {
      {kAcceptFlag6, {}, 0},           {kAcceptFlag6, {6}, 1},
      {kAccept3199Not3196, {3199}, 1}, {kAccept3199Not3196, {3199, 3196}, 0},
      {kAccept3199And3196, {3199}, 0}, {kAccept3199And3196, {3199, 3196}, 1},
      {kAcceptFlag3198, {3198}, 1},    {kAcceptFlag3198b, {3198}, 1},
      {kAcceptFlag3198c, {3198}, 1},   {kAcceptFlag3198c, {3088}, 0},
      {kAcceptFlag3088, {3088}, 1},
  };
  // The enumerators index the table directly, so its size must match their count. Entry
  // kAcceptNone is null and must not be called.
  ASSERT_EQ(kTriggerAcceptTableSize, uint32_t(kAcceptCount));
  EXPECT_EQ(TriggerAcceptTable[kAcceptNone], nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Flags of the case before must not carry over: 3196 left set would make the case with 3199
    // alone pass kAccept3199And3196.
    progress_init();
    for (uint32_t f : c.flags) game_flag_set(f);
    EXPECT_EQ(TriggerAcceptTable[c.index](), c.accepted);
  }
}

}  // namespace
}  // namespace trigtest
