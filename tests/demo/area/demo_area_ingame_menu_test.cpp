// The in-game menu in the made area: START opens it on its made sheet, its pages open and go
// back, START closes it, and nothing is reported on the way (the sheet, the item picture and
// the texts are all found).
#include <gtest/gtest.h>

#include <string>

#include "demo_area_program.h"
#include "game/menu/ingame_menu.h"
#include "game/record/game_modes.h"
#include "game/state/area_modes.h"
#include "platform/os/message_box.h"

namespace {

using namespace demo_area_test;
namespace dik = input::dik;

class DemoAreaMenu : public DemoArea {
 protected:
  static bool on_page(uint8_t page) {
    return game_current_mode() == kModeInGameMenu && g_IngameMenu.step == 5 &&
           g_IngameMenu.page == page;
  }
  void until_page(uint8_t page, int limit = 120) {
    for (int i = 0; i < limit && !on_page(page); ++i) frame();
    ASSERT_TRUE(on_page(page)) << "page " << std::hex << int(page) << " never came; on "
                               << int(g_IngameMenu.page) << " step " << int(g_IngameMenu.step);
  }
};

TEST_F(DemoAreaMenu, StartOpensTheMadeMenuItsPagesOpenAndStartClosesIt) {
  new_game();
  frames(60);
  const int boxes = os::message_box_count();
  testing::internal::CaptureStderr();
  press_in_next_frame(dik::kSpace);
  until_page(kPageTop, 200);
  EXPECT_NE(g_IngameMenu.menu_texture, nullptr) << "the menu's sheet is not in VRAM area 7";

  // The equipment page (the top entry) and the items page (one down), each left again.
  const uint8_t pages[2] = {kPageEquipment, kPageItems};
  for (int entry = 0; entry < 2; ++entry) {
    for (int d = 0; d < entry; ++d) {
      press_in_next_frame(dik::kDown);
      frame();
    }
    press_in_next_frame(dik::kReturn);
    until_page(pages[entry]);
    frames(10);
    press_in_next_frame(dik::kLeft);
    until_page(kPageTop);
  }

  press_in_next_frame(dik::kSpace);
  for (int i = 0; i < 120 && game_current_mode() != 0; ++i) frame();
  EXPECT_EQ(game_current_mode(), 0) << "the menu never closed";
  frames(30);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Error "), std::string::npos) << err;
  EXPECT_EQ(os::message_box_count(), boxes);
}

}  // namespace
