// Area 0x403, the made folder's second area: an area change from 0x209 loads it with no box on
// the way, the player stands at its first entry, every object its script places stands on the
// floor with the model the area's file brings under the object's own id, and the save point's
// square asks the save question, whose YES opens the save screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "class/c_asset.h"
#include "class/c_model.h"
#include "demo_area403.h"
#include "demo_area_children.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_load.h"
#include "game/menu/text_system.h"
#include "game/object/object_manager.h"
#include "game/player/player_object.h"
#include "game/record/game_modes.h"
#include "game/state/area_modes.h"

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

class DemoSecondArea : public DemoAreaChildren {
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
  // The window types its text a glyph every other frame; its answers take a press only once
  // it has reached the question.
  void until_question() {
    for (int i = 0; i < 300 && !(g_TextSystem.window->flags & msgflag::kQuestion); ++i) frame();
    ASSERT_TRUE(g_TextSystem.window->flags & msgflag::kQuestion) << "no question was asked";
    frames(5);
  }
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
// round it. Walking right from the entry the player enters it and stops facing the post; the
// act button asks the question.
TEST_F(DemoSecondArea, TheSavePointsSquareAsksTheSaveQuestionAndYesOpensTheSaveScreen) {
  new_game(7);
  test::BoxRecorder boxes;
  go_to_second_area();
  frames(30);
  key(true, input::dik::kRight);
  for (int i = 0; i < 200 && position().x < 7545.0f; ++i) frame();
  key(false, input::dik::kRight);
  ASSERT_GE(position().x, 7535.0f) << "the walk never reached the save point's square";
  frames(20);
  EXPECT_NE(game_record().mode, kModeSavePoint) << "asked before the act button";
  press_in_next_frame();  // facing the post: the act button
  for (int i = 0; i < 120 && game_record().mode != kModeSavePoint; ++i) frame();
  ASSERT_EQ(game_record().mode, kModeSavePoint);
  until_question();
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

namespace {

using namespace demo_area_test;

constexpr uint8_t kSlotChoiceState = 1, kSlotChoiceStep = 6;  // the save screens' "CHOOSE A SLOT"

class DemoSaveAndLoad : public DemoSecondArea {
 protected:
  static bool at_slot_choice() {
    return g_SaveLoad.screen.sub_state == kSlotChoiceState &&
           g_SaveLoad.sub_step == kSlotChoiceStep;
  }
  void until_slot_choice(const char* what) {
    for (int i = 0; i < 1200 && !at_slot_choice(); ++i) frame();
    ASSERT_TRUE(at_slot_choice()) << what << ": the slot choice never came";
    frames(20);
  }
  void until_area(uint16_t area, const char* what) {
    for (int i = 0; i < 3000; ++i) {
      if (game_record().state == kGameStateInArea && g_AreaState.area == area &&
          game_record().mode == 0)
        return;
      frame();
    }
    FAIL() << what << ": never back in area " << std::hex << area;
  }
  // From the first entry: the chest, then back to the entry's row and right into the save
  // point's square, the act button, YES, the first slot, YES to save; the slot list again.
  void save_after_the_chest() {
    open_the_chest();
    ASSERT_TRUE(chest_opened());
    // Back to the entry's row, then right into the save point's square.
    key(true, input::dik::kDown);
    for (int i = 0; i < 200 && position().z < 7880.0f; ++i) frame();
    key(false, input::dik::kDown);
    key(true, input::dik::kRight);
    for (int i = 0; i < 300 && position().x < 7560.0f; ++i) frame();
    key(false, input::dik::kRight);
    frames(20);
    press_in_next_frame();  // facing the post: the act button
    for (int i = 0; i < 120 && game_record().mode != kModeSavePoint; ++i) frame();
    ASSERT_EQ(game_record().mode, kModeSavePoint) << "at " << position().x << ", " << position().z;
    until_question();
    press_in_next_frame();  // SAVE THE GAME: YES
    for (int i = 0; i < 120 && game_record().mode != kModeSave; ++i) frame();
    ASSERT_EQ(game_record().mode, kModeSave);
    until_slot_choice("save");
    press_in_next_frame();  // the first slot
    until_question();
    press_in_next_frame(input::dik::kUp);  // the question offers NO first: up to YES
    frames(10);
    press_in_next_frame();
    until_slot_choice("after the save");
    EXPECT_NE(g_SaveLoad.saved_game, 0) << "nothing was saved";
  }
};

// The whole round: the chest, the save point's save into slot 1, quitting to the title, LOAD
// GAME, and the area back with the chest open and its item held.
TEST_F(DemoSaveAndLoad, ASaveAtTheSavePointLoadsBackWithTheChestOpenAndItsItemHeld) {
  new_game(7);
  test::BoxRecorder boxes;
  go_to_second_area();
  frames(30);
  save_after_the_chest();
  press_in_next_frame(input::dik::kEscape);  // leave the save screen
  until_area(kSecondArea, "after the save screen");

  // Quit from the pause menu, as a player does.
  frames(30);
  press_in_next_frame(input::dik::kP);
  for (int i = 0; i < 60 && !(game_current_mode() == kModePauseMenu && game_record().step == 2);
       ++i)
    frame();
  ASSERT_EQ(game_current_mode(), kModePauseMenu) << "the pause menu did not open";
  press_in_next_frame(input::dik::kDown);
  press_in_next_frame();
  for (int i = 0; i < 200 && game_record().state == kGameStateInArea; ++i) {
    if (i % 20 == 19) press_in_next_frame();
    frame();
  }
  ASSERT_EQ(game_record().state, kGameStateEnd) << "the game did not end";
  g_TitleChunks.address = nullptr;
  open_menu();
  ASSERT_EQ(title()->cursor, 1) << "the menu does not open on LOAD GAME";
  press_in_next_frame();
  until_slot_choice("load");
  press_in_next_frame();  // the saved slot
  until_question();
  press_in_next_frame();  // LOAD THIS GAME: YES
  until_area(kSecondArea, "after the load");
  frames(30);
  EXPECT_TRUE(chest_opened());
  EXPECT_EQ(item_count(0, kChestItem), 1);
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
}

}  // namespace

namespace {

using namespace demo_area_test;
namespace fs = std::filesystem;

constexpr const char* kSaveCopyVariable = "VDR3_SAVE_COPY";

std::map<std::string, std::vector<char>> files_under(const fs::path& root) {
  std::map<std::string, std::vector<char>> out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[fs::relative(e.path(), root).string()] =
        std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// Two runs, each from its start with the same seed and the same keys, save the same bytes.
TEST_F(DemoSaveAndLoad, TheSameSeedAndKeysSaveTheSameBytes) {
  if (const char* copy = std::getenv(kSaveCopyVariable)) {
    new_game(7);
    go_to_second_area();
    frames(30);
    save_after_the_chest();
    fs::copy(folder_ / "save", copy, fs::copy_options::recursive);
    return;
  }
  const fs::path a = folder_ / "a", b = folder_ / "b";
  for (const program_run::Result& r :
       run_children({{{kSaveCopyVariable, a.string()}}, {{kSaveCopyVariable, b.string()}}}, 2, 600))
    ASSERT_EQ(r.exit_code, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
  const auto first = files_under(a), second = files_under(b);
  ASSERT_FALSE(first.empty()) << "the first run saved nothing";
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : first) {
    ASSERT_TRUE(second.count(name)) << name;
    EXPECT_TRUE(bytes == second.at(name)) << name << " differs";
  }
}

}  // namespace
