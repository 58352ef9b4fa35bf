// Pick-ups by key: locks with and without their puzzle, the tally of listed pick-ups, and the
// object that is not there.
#include "game/player/character_records.h"
#include "game/puzzle/puzzle_record.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

constexpr uint16_t kKey = 800, kOpen = 801, kItem = 120;

TEST_F(TriggerWorld, ALockWithAPuzzleFillsThePuzzleRecordAndWaitsForItsFlag) {
  ActorObject* lock = pickup(21, 2, kKey);
  set(4, {kKey, kOpen, kItem, 1, 0, 0x0305});
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(list.pickup_object.get(), lock);
  EXPECT_EQ(puzzle_record().type, 8);
  EXPECT_EQ(puzzle_record().parameter, 5);
  EXPECT_EQ(puzzle_record().flag, kOpen);
  EXPECT_EQ(game_current_mode(), 10);
  EXPECT_EQ(node->step, 2);
  EXPECT_EQ(pause_source(kPauseE) & 0x2ff00000, 0x2ff00000u);
  EXPECT_NE(state_word_a() & trig::kTriggerBusy, 0u);
  EXPECT_FALSE(game_flag_test(kOpen));  // the puzzle sets it when solved

  game_end_mode();
  game_flag_set(kOpen);
  EXPECT_EQ(call(), 0);  // the lock opens until it sets the pick-up flag
  EXPECT_EQ(node->step, 2);
  game_flag_set(kKey);
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(node->step, 3);
  EXPECT_EQ(run_out(), 1);
  // Released, but for the one-frame pause that the end of the frame lifts.
  EXPECT_EQ(pause_source(kPauseE) & (trig::kWorldBits & ~kPauseOneFrame), 0u);
  EXPECT_NE(state_word_a() & kSAOneFramePause, 0u);
  EXPECT_EQ(state_word_a() & trig::kTriggerBusy, 0u);
}

TEST_F(TriggerWorld, AnUnsolvedPuzzleReleasesTheWorldWithoutOpening) {
  pickup(21, 9, kKey);
  set(4, {kKey, kOpen, kItem, 1, 0, 2});
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(puzzle_record().type, 3);  // other sub bytes take type 3
  game_end_mode();
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(pause_source(kPauseE) & trig::kWorldBits, 0u);
  EXPECT_FALSE(game_flag_test(kKey));
}

TEST_F(TriggerWorld, ALocksRefusedPuzzleIsDoneAtOnce) {
  pickup(21, 1, kKey);
  set(4, {kKey, kOpen, kItem, 1, 0, 2});
  ASSERT_EQ(game_request_mode(5), 1);
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(node->step, 0);
  EXPECT_EQ(pause_source(kPauseE) & trig::kWorldBits, 0u);
}

TEST_F(TriggerWorld, ALockWithoutAPuzzleOpensAtOnce) {
  pickup(21, 1, kKey);
  set(4, {kKey, kOpen, 0xffff, 0, 0, 0});
  EXPECT_EQ(call(), 0);
  EXPECT_TRUE(game_flag_test(kOpen));
  EXPECT_EQ(game_current_mode(), 0);
  game_flag_set(kKey);
  state_word_a() &= ~kSAOneFramePause;
  EXPECT_EQ(call(), 1);  // no item: done when the object has opened
  EXPECT_NE(state_word_a() & kSAOneFramePause, 0u);
}

TEST_F(TriggerWorld, APickupWithoutItsObjectOrAlreadyTakenIsPassedOver) {
  set(4, {kKey, kOpen, kItem, 1});
  EXPECT_EQ(call(), -1);
  pickup(20, 0, kKey);
  game_flag_set(kKey);
  EXPECT_EQ(call(), -1);
}

TEST_F(TriggerWorld, AListedPickupAddsItsAmountToThePlayersTally) {
  struct Case {
    uint16_t key;
    uint32_t tally;
  } cases[] = {{1843, 10}, {1841, 30}, {1845, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    pl_block_of(&game_player())->tally_pickup = 5;
    list.run = 0;
    obj_manager_init();
    pickup(20, 0, c.key);
    set(4, {c.key, kOpen, kItem, 1});
    EXPECT_EQ(call(), 0);
    game_flag_set(c.key);
    call();
    EXPECT_EQ(run_out(), 1);
    EXPECT_EQ(pl_block_of(&game_player())->tally_pickup, 5 + c.tally);
  }
}

TEST_F(TriggerWorld, AnItemNotTakenClosesTheObjectAgain) {
  pickup(20, 0, kKey);
  set(4, {kKey, kOpen, kItem, 1});
  item_screen().result = -1;
  EXPECT_EQ(call(), 0);
  game_flag_set(kKey);
  call();
  EXPECT_EQ(node->step, 3);
  EXPECT_EQ(run_out(3), 0);
  EXPECT_EQ(node->step, 4);
  EXPECT_FALSE(game_flag_test(kKey));  // offered again on the next visit
  EXPECT_EQ(call(), 0);                // while the object closes
  game_flag_clear(kOpen);
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(pause_source(kPauseE) & trig::kWorldBits, 0u);
}

}  // namespace
}  // namespace trigtest
