// The in-game menu in the made area: START opens it on its made sheet, its pages open and go
// back, START closes it, and nothing is reported on the way (the sheet, the item picture and
// the texts are all found).
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "demo_area_program.h"
#include "demo_ingame_menu.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/ingame_menu_draw.h"
#include "game/record/game_modes.h"
#include "game/state/area_modes.h"
#include "platform/os/message_box.h"

namespace {

using namespace demo_area_test;
using demo_test::at;
using demo_test::kScreenH;
using demo_test::kScreenW;
using demo_test::Rgb;
namespace dik = input::dik;

// The sheet's colours as the window shows them (the screen shows a texel at twice its value).
bool grid_tile(const Rgb& c) { return c.r < 60 && c.g > 40 && c.g < 90 && c.b > 110 && c.b < 170; }
bool frame_fill(const Rgb& c) {
  return c.r > 50 && c.r < 130 && c.g > 110 && c.g < 170 && c.b > 220;
}
// The panel's translucent shade over the grid: darker than a bare tile.
bool panel_shade(const Rgb& c) { return c.r < 30 && c.g < 45 && c.b < 100; }
bool picture_plate(const Rgb& c) { return c.r > 200 && c.g < 110 && c.b < 110; }
bool picture_emblem(const Rgb& c) { return c.r > 200 && c.g > 180 && c.b < 160; }
bool ink(const Rgb& c) { return std::min({c.r, c.g, c.b}) > 180; }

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
  // The share of the window's pixels in the screen rectangle (x, y, w, h) that pass `test`.
  static double share(const gpu::Picture& shot, double x, double y, double w, double h,
                      bool (*test)(const Rgb&)) {
    const double sx = shot.width / kScreenW, sy = shot.height / kScreenH;
    int hit = 0, all = 0;
    for (int py = int(y * sy); py < int((y + h) * sy); ++py)
      for (int px = int(x * sx); px < int((x + w) * sx); ++px) {
        if (px < 0 || py < 0 || px >= int(shot.width) || py >= int(shot.height)) continue;
        ++all;
        hit += test(at(shot, uint32_t(px), uint32_t(py)));
      }
    return all ? double(hit) / all : 0;
  }
  struct Spot {
    const char* what;
    double x, y, w, h;
    bool (*test)(const Rgb&);
    double least;
  };
  void expect_spots(const gpu::Picture& shot, std::initializer_list<Spot> spots) {
    for (const Spot& s : spots)
      EXPECT_GE(share(shot, s.x, s.y, s.w, s.h, s.test), s.least)
          << s.what << " at (" << s.x << ", " << s.y << ")";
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

// The menu's picture: the grid behind everything, the panel's shaded columns, the labels and
// the lists' row frames with their texts over it, and on the items page the item picture.
TEST_F(DemoAreaMenu, TheMenuShowsItsPanelLabelsListsAndPictureOverTheGrid) {
  new_game();
  draw_from_here();
  frames(60);
  press_in_next_frame(dik::kSpace);
  until_page(kPageTop, 200);
  frames(20);  // the labels have slid in, the lists faded up
  const gpu::Picture top = shown();
  ASSERT_GT(top.width, 0u);
  const IngameMenuLayout& t = g_IngameMenuLayout;
  const LayoutRow20& label = t.top_labels[5];  // the last entry, never the lit one here
  const LayoutRow& row = t.frames8[1];
  const double border = 3;
  expect_spots(top,
               {
                   // Below the lists in the panel's clear middle, inside one tile.
                   {"the grid", 236, 400, 40, 30, grid_tile, 0.9},
                   // The right shaded column, below where a page's picture and texts go.
                   {"the panel's shade", 420, 400, 60, 30, panel_shade, 0.9},
                   // The right end of a label's cell, past its word.
                   {"a label's fill", label.x + 80.0, label.y + 8.0, 14, 14, frame_fill, 0.9},
                   // The right half of a list row's frame, past its text.
                   {"a list row's fill", row.x + 140.0, row.y + 6.0, 40, 14, frame_fill, 0.9},
                   // The row's item name, light on the fill.
                   {"a list row's text", row.x + border + 6.0, row.y + border, 90, 20.0, ink, 0.08},
               });

  press_in_next_frame(dik::kDown);
  frame();
  press_in_next_frame(dik::kReturn);
  until_page(kPageItems);
  frames(20);  // the item picture is read, unpacked and registered
  const gpu::Picture items = shown();
  // The picture's sprite: 154 x 104 at (334, 116), the plate round a diamond in its middle.
  expect_spots(items, {
                          {"the item picture's plate", 345, 125, 30, 20, picture_plate, 0.9},
                          {"the item picture's emblem", 405, 160, 10, 12, picture_emblem, 0.9},
                      });
}

}  // namespace
