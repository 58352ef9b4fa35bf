// Stage 5's later rooms: the hold of 0x508 found once, and the arena rooms' flags and exits by
// the enemies left.
#include <gtest/gtest.h>

#include "game/area/ascr_stage5.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/trigger/trigger_tables.h"
#include "game/trigger/triggers.h"
#include "stage4b_fixture.h"

namespace {

// Runs the area scripts of the later stage 5 rooms through the inherited harness, then checks the
// game flags and exit triggers they leave. The flags named in the constructor are cleared before
// and after each test, but not between the rooms of one loop, so a loop over rooms clears them
// itself.
class Stage5Late : public areatest::FlagsClearedArea {
 protected:
  Stage5Late() : FlagsClearedArea({1478, 3196, 3198, 3199}) {}
  // The exit record to that area passes its test.
  static bool exit_open(uint16_t to) {
    // Only the first type 1 record to the area is tried; its own acceptance test decides.
    for (const TriggerNode* n = g_MapTriggers.first.get(); n; n = n->next.get())
      if (const TriggerRecord* r = n->record.get(); r && r->type == 1 && r->param[0] == to)
        return trigger_accepts(r) != 0;
    // A missing exit is a failure in itself, so an expected "closed" can't pass merely because no
    // such trigger was made.
    ADD_FAILURE() << "no exit to " << std::hex << to;
    return false;
  }
};

TEST_F(Stage5Late, Area508MarksTheHoldOnItsFirstEntryOnly) {
  enter(0x508);
  load();
  EXPECT_TRUE(game_flag_test(1478));
  // A later visit finds it set and leaves it so.
  enter(0x508);
  load();
  EXPECT_TRUE(game_flag_test(1478));
}

TEST_F(Stage5Late, AnArenaRoomWithNoEnemyLeftOpensItsExits) {
  for (uint16_t area : {0x512, 0x513, 0x514, 0x515, 0x516}) {
    SCOPED_TRACE(area);
    // Without this, flag 3196 set for the previous room would already open the exit to 0x50a.
    clear_flags();
    enter(area);
    load();
    EXPECT_EQ(player_position(), (Vec4{1600, 1000, 1500, 1}));
    // 0x516 has no next room, so only its exit to 0x50a remains.
    EXPECT_EQ(triggers().size(), area == 0x516 ? 1u : 2u);
    GameObject* enemy = obj_create(ObjectCreateParams{2, 3, 0, 1, 0, 0, 0});
    ASSERT_NE(enemy, nullptr);
    frame();
    EXPECT_FALSE(game_flag_test(3199));
    EXPECT_FALSE(game_flag_test(3198));
    if (area != 0x516) EXPECT_FALSE(exit_open(uint16_t(area + 1)));
    obj_destroy(enemy);
    obj_remove_marked_all();
    ASSERT_EQ(obj_count(2, kObjMatchAny, kObjMatchAny), 0u);
    frame();
    EXPECT_TRUE(game_flag_test(3199));
    EXPECT_TRUE(game_flag_test(3198));
    if (area != 0x516) EXPECT_TRUE(exit_open(uint16_t(area + 1)));
    EXPECT_FALSE(exit_open(0x50a));  // not answered (3196)
    flag(3196);
    EXPECT_TRUE(exit_open(0x50a));
  }
}

TEST_F(Stage5Late, TheArenaFilterPassesTheRoomsParts) {
  const uint8_t parts[] = {3, 9};
  // Keys 0 and 2 give -1. Under key 1 a part passes only with second 0 and a place in the list, so
  // 9 gives 1 and 4 gives 0.
  struct Case {
    uint32_t key, second, part;
    int32_t result;
  } cases[] = {{0, 0, 3, -1}, {2, 0, 3, -1}, {1, 1, 3, 0},
               {1, 0, 3, 1},  {1, 0, 9, 1},  {1, 0, 4, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ascr_arena_filter(parts, 2, c.key, c.second, c.part), c.result)
        << c.key << " " << c.second << " " << c.part;
}

}  // namespace
