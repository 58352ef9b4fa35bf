// Area 0x403, the made folder's second area: an area change from 0x209 loads it with no box on
// the way, the player stands at its first entry, every object its script places stands on the
// floor with the model the area's file brings under the object's own id, and the save point's
// square asks the save question, whose YES opens the save screen.
#include <gtest/gtest.h>

#include "box_recorder.h"
#include "class/c_asset.h"
#include "class/c_model.h"
#include "demo_area403.h"
#include "demo_area_program.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_load.h"
#include "game/object/object_manager.h"
#include "game/player/player_object.h"
#include "game/record/game_modes.h"

namespace {

using namespace demo_area_test;

constexpr uint16_t kSecondArea = 0x403;
constexpr int32_t kModeSavePoint = 4, kModeSave = 5, kModeLeaveArea = 7;
constexpr uint32_t kAreaChangeBit = 0x1000000;  // state word A: an area change is under way
// The chest's keys in the area's script: its opened flag and the item it gives.
constexpr uint32_t kChestOpenedFlag = 2320;
constexpr int32_t kChestItem = 364;

// The objects area 0x403's script places, with the positions it gives them.
struct Placed {
  uint8_t cls, kind, number;
  float x, z;
};
constexpr Placed kPlaced[] = {
    {5, 0x55, 0, 6700, 7000}, {5, 0x7f, 0, 6600, 8200}, {5, 0x7f, 1, 6900, 8200},
    {5, 0x4d, 0, 8200, 8200}, {5, 0x4e, 0, 8200, 7000}, {5, 0x56, 0, 7655, 7914},
    {5, 0x14, 0, 7005, 7400}, {5, 0xe7, 0, 7035, 6950}, {6, 0x0c, 0, 7800, 7000},
    {5, 0x5f, 0, 8100, 7600},
};

GameObject* placed(const Placed& p) {
  for (ObjectNode* n = obj_manager()->head[obj_list_of(p.cls)].get(); n; n = n->next.get()) {
    GameObject* o = n->object.get();
    if (!n->removed && o->class_id == p.cls && o->kind == p.kind && o->number == p.number) return o;
  }
  return nullptr;
}

class DemoSecondArea : public DemoArea {
 protected:
  // As an area-change trigger does: the next area and door, the leave-area mode and the change
  // bit; then the frames until the game's in-area frame runs there.
  void go_to_second_area() {
    g_AreaState.next_area = kSecondArea;
    g_AreaState.next_door = 0;
    ASSERT_TRUE(game_request_mode(kModeLeaveArea));
    state_word_a() |= kAreaChangeBit;
    for (int i = 0; i < 600; ++i) {
      if (game_record().state == kGameStateInArea && g_AreaState.area == kSecondArea) return;
      frame();
    }
    FAIL() << "the area change never reached area 0x403 (game state " << int(game_record().state)
           << ", step " << game_record().step << ")";
  }
  // From the first entry the chest stands straight ahead, 470 units off: walk up to its front
  // and press the act button (Enter) once; the lid opens and the item goes into the inventory.
  void open_the_chest() {
    key(true, input::dik::kUp);
    for (int i = 0; i < 200 && position().z > 7470.0f; ++i) frame();
    key(false, input::dik::kUp);
    frames(20);
    press_in_next_frame();
    for (int i = 0; i < 300 && !(chest_opened() && item_count(0, kChestItem) > 0); ++i) frame();
  }
  static bool chest_opened() { return game_flag_test(kChestOpenedFlag); }
};

TEST_F(DemoSecondArea, AnAreaChangeLoadsItWithEveryPlacedObjectStandingOnItsFloor) {
  new_game(7);
  test::BoxRecorder boxes;
  go_to_second_area();
  frames(60);
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
  // The first entry (7005, 900, 7870) lies a little above the floor: the player lands on it.
  EXPECT_NEAR(position().x, 7005.0f, 0.01f);
  EXPECT_NEAR(position().z, 7870.0f, 0.01f);
  EXPECT_NEAR(position().y, demo_area403::kFloorY, 0.5f);
  for (const Placed& p : kPlaced) {
    SCOPED_TRACE(testing::Message() << "class " << int(p.cls) << " kind " << std::hex << int(p.kind)
                                    << " number " << int(p.number));
    GameObject* o = placed(p);
    ASSERT_NE(o, nullptr);
    const uint32_t own = asset_find_data(p.cls, p.kind, 0, 0);
    ASSERT_NE(own, 0u);
    EXPECT_EQ(o->model_data, own);
    ASSERT_NE(o->model.get(), nullptr);
    EXPECT_FALSE(o->model->flags & kModelFlagHidden);
    EXPECT_NEAR(o->position.x, p.x, 0.01f);
    EXPECT_NEAR(o->position.z, p.z, 0.01f);
    EXPECT_NEAR(o->position.y, demo_area403::kFloorY, 0.5f);
  }
}

// The save point stands at (7655, 7914); the square of its script's trigger reaches 120 units
// round it. Walking right from the entry the player enters it, stops, and is asked.
TEST_F(DemoSecondArea, TheSavePointsSquareAsksTheSaveQuestionAndYesOpensTheSaveScreen) {
  new_game(7);
  test::BoxRecorder boxes;
  go_to_second_area();
  frames(30);
  key(true, input::dik::kRight);
  for (int i = 0; i < 200 && position().x < 7545.0f; ++i) frame();
  key(false, input::dik::kRight);
  ASSERT_GE(position().x, 7535.0f) << "the walk never reached the save point's square";
  for (int i = 0; i < 120 && game_record().mode != kModeSavePoint; ++i) frame();
  ASSERT_EQ(game_record().mode, kModeSavePoint);
  frames(30);
  EXPECT_TRUE(moji_msg_active()) << "the question's window is not open";
  press_in_next_frame();  // YES, the first answer
  for (int i = 0; i < 120 && game_record().mode != kModeSave; ++i) frame();
  EXPECT_EQ(game_record().mode, kModeSave);
  frames(60);
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
}

}  // namespace

// Enter in front of the chest: the player may act and asked to examine, so the chest's trigger
// fires; the lid opens, the opened flag is set and the item is held.
TEST_F(DemoSecondArea, EnterInFrontOfTheChestOpensItAndItsItemIsHeld) {
  new_game(7);
  test::BoxRecorder boxes;
  go_to_second_area();
  frames(30);
  ASSERT_EQ(item_count(0, kChestItem), 0);
  GameObject* chest = placed(kPlaced[6]);
  ASSERT_NE(chest, nullptr);
  open_the_chest();
  EXPECT_TRUE(chest_opened());
  EXPECT_EQ(item_count(0, kChestItem), 1);
  EXPECT_EQ(model_joint(chest->model.get(), 1)->angles[0], -1200) << "the lid is not open";
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
}
