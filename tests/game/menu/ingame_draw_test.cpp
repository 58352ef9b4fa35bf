// The in-game menu's picture over the started program: the scroll bar's measures, the opening
// animation run by the menu's own steps, the item picture's requests and the frame's register
// packets around the picture.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/flow/item_inventory.h"
#include "game/menu/ingame_menu_draw.h"
#include "ingame_world.h"

namespace {

// The opening as the run's step 4 draws it, frame by frame.
struct Opening {
  std::vector<int32_t> panel_x, counter;
  std::vector<std::array<int32_t, 6>> label_x;
};

class IngameDraw : public ingame_test::IngameWorld {
 protected:
  void SetUp() override {
    IngameWorld::SetUp();
    frame();
  }
  void TearDown() override {
    g_System.freeze[0] = 0;
    IngameWorld::TearDown();
  }
  static Opening run_opening(bool hold_every_other) {
    IngameMenu& m = open_on_top();
    ingame_menu_layout_reset();
    m.view = 0;
    m.page = 0;
    m.step = 4;
    m.counter = 32;
    Opening o;
    for (int frame = 0; frame < 80 && m.step == 4; ++frame) {
      g_System.freeze[0] = hold_every_other && (frame & 1) == 0 ? 0x80000000u : 0;
      sys_arena_select();
      prim_list_clear(&g_PrimLists[kPrimListMain]);
      ingame_menu();
      o.panel_x.push_back(g_IngameMenuLayout.panel[m.layout_variant][0].x);
      o.counter.push_back(m.counter);
      std::array<int32_t, 6> xs;
      for (int k = 0; k < 6; ++k) xs[size_t(k)] = int16_t(g_IngameMenuLayout.top_labels[k].x);
      o.label_x.push_back(xs);
    }
    g_System.freeze[0] = 0;
    return o;
  }
  static void frame() {
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListMain]);
  }
};

TEST_F(IngameDraw, ScrollBarShrinksOnceTheListOutgrowsItsRows) {
  struct Case {
    int32_t count, first, y, height;
  };
  for (const Case& c : {Case{8, 0, 130, 216}, Case{5, 0, 130, 216}, Case{9, 1, 154, 192},
                        Case{10, 2, 130 + 43, 174}}) {
    SCOPED_TRACE(c.count);
    LayoutRow bar{};
    menu_scroll_bar_set(&bar, 8, c.count, c.first, 130, 216);
    EXPECT_EQ(bar.y, c.y);
    EXPECT_EQ(bar.height, c.height);  // 216 / 10 leaves a rest: 8 x 21.6 + 1.5
  }
}

TEST_F(IngameDraw, OpeningStandsStillOnHeldFramesAndTheLabelsStartInTurn) {
  const Opening held = run_opening(true);
  ASSERT_GT(held.panel_x.size(), 2u);
  for (size_t f = 0; f < held.panel_x.size(); f += 2) {
    const int32_t panel_before = f ? held.panel_x[f - 1] : 0;
    const int32_t counter_before = f ? held.counter[f - 1] : 32;
    EXPECT_EQ(held.panel_x[f], panel_before) << f;
    EXPECT_EQ(held.counter[f], counter_before) << f;
  }
  EXPECT_EQ(held.panel_x.back(), 512);
  EXPECT_EQ(g_IngameMenu.step, 5);

  // Label k first moves 6 - k frames in; each ends 109 pixels right of -93, then 5 up-left.
  game_player();  // the companion is absent: label 2 is off and 3-5 take 2-4's delays
  const Opening free = run_opening(false);
  auto first_move = [&](int k) {
    for (size_t f = 0; f < free.label_x.size(); ++f)
      if (free.label_x[f][size_t(k)] != -93) return int32_t(f);
    return -1;
  };
  EXPECT_EQ(first_move(0), 6);
  EXPECT_EQ(first_move(1), 5);
  EXPECT_EQ(first_move(5), first_move(0) - 4);  // took label 4's place
  for (int k : {0, 1, 3, 4, 5}) EXPECT_EQ(free.label_x.back()[size_t(k)], -93 + 109 - 5) << k;
}

TEST_F(IngameDraw, ItemPictureIsRequestedOnlyOnceNoDirectionIsHeld) {
  ASSERT_EQ(menu_draw_world().item_picture_load_step, &item_picture_load_step);  // start-up's
  static std::vector<std::pair<int32_t, int32_t>> calls;                         // (source, start)
  calls.clear();
  const MenuDrawWorld real = menu_draw_world();
  MenuDrawWorld rec = real;
  rec.item_picture_load_step = [](int32_t source, uint32_t, int32_t start, int32_t) {
    calls.emplace_back(source, start);
    return 0;
  };
  menu_draw_world_install(rec);
  IngameMenu& m = open_on_top();
  m.preview = 1;
  m.shown_item = 352;
  set_pads({.held = kGameDown});
  menu_page_draw();
  m.shown_item = 353;
  menu_page_draw();
  set_pads({});
  menu_page_draw();
  menu_page_draw();
  menu_draw_world_install(real);
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {352, 0}, {353, 0}, {353, 1}, {353, 0}};
  EXPECT_EQ(calls, expected);
}

TEST_F(IngameDraw, RegisterPacketsFrameThePicture) {
  IngameMenu& m = open_on_top();
  m.preview = 5;  // no grid, nothing else in bucket 1
  m.sub_step = 0;
  ingame_menu_draw();
  const PrimList& l = g_PrimLists[kPrimListMain];
  std::vector<std::pair<uint32_t, uint64_t>> regs;
  uint32_t link = emu::to_ptr<uint32_t>(l.current)[1];
  while (link && link != l.current + 8) {
    const auto* r = emu::to_ptr<uint8_t>(link);
    uint32_t control, next;
    uint64_t value;
    std::memcpy(&control, r + 4, 4);
    std::memcpy(&value, r + 8, 8);
    std::memcpy(&next, r, 4);
    if (prim_kind(control) == 1) regs.emplace_back(control & 0x7ff, value);
    link = next & 0x7fffffff;
  }
  // A bucket draws its last record first: the closing pair comes first in the chain.
  const std::vector<std::pair<uint32_t, uint64_t>> expected = {
      {0x14, 1}, {0x47, 0x5000f}, {0x14, 0x61}, {0x47, 0x517fd}};
  EXPECT_EQ(regs, expected);
}

TEST_F(IngameDraw, ViewerArrowsShowWhereTheScrollCanGoAndLightWhilePressed) {
  IngameMenu& m = open_on_top();
  m.flags = uint16_t((m.flags & 0xff00) | 0x10 | 0x01 | 0x80);  // up shown and pressed, right shown
  doc_viewer_draw();
  const PrimList& l = g_PrimLists[kPrimListMain];
  std::vector<std::pair<uint32_t, uint32_t>> faces;  // (colour, depth)
  uint32_t link = emu::to_ptr<uint32_t>(l.current)[1];
  while (link && link != l.current + 8) {
    const auto* r = emu::to_ptr<uint8_t>(link);
    uint32_t control, colour, depth, next;
    std::memcpy(&control, r + 4, 4);
    std::memcpy(&colour, r + 8, 4);
    std::memcpy(&depth, r + 28, 4);
    std::memcpy(&next, r, 4);
    if (prim_kind(control) == 19) faces.emplace_back(colour, depth);
    link = next & 0x7fffffff;
  }
  std::sort(faces.begin(), faces.end());
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {0x20000000, 0xfffb}, {0x20000000, 0xfffb}, {0x40304000, 0xfffc},
      {0x40304000, 0xfffc}, {0x80709000, 0xfffd}, {0x80c0f000, 0xfffd}};
  EXPECT_EQ(faces, expected);
}

// The top page's highlight bar and the list cursor never show together: entering a page moves
// the bar onto its list, every way back puts it on the top entry again.
TEST_F(IngameDraw, HighlightBarMovesOntoThePagesListAndBackToTheTopEntry) {
  struct Case {
    uint8_t entry;
    uint32_t leave;
  };
  const IngameMenuLayout& t = g_IngameMenuLayout;
  auto bar = [](const LayoutRow* rows) {
    const int on = rows[0].active + rows[1].active + rows[2].active;
    return on == 3 ? 'o' : on == 0 ? '-' : '?';
  };
  auto bars = [&] {
    frame();
    menu_page_draw();
    return std::string{bar(t.top_cursor), bar(t.list_cursor)};
  };
  for (const Case c : {Case{0, kGameCancel}, Case{0, kGameLeft}, Case{1, kGameCancel},
                       Case{2, kGameLeft}, Case{3, kGameCancel}, Case{4, kGameLeft}}) {
    SCOPED_TRACE(int(c.entry));
    IngameMenu& m = open_on_top();
    ingame_menu_layout_reset();
    m.top_cursor = c.entry;
    m.preview = c.entry;
    EXPECT_EQ(bars(), "o-");
    press(kGameConfirm);
    ASSERT_EQ(m.page, kPageEquipment + c.entry);
    EXPECT_EQ(bars(), "-o");
    EXPECT_EQ(t.list_cursor[0].y, (c.entry == 0 || c.entry == 3 ? t.frames8 : t.frames9)[0].y - 2);
    press(c.leave);
    ASSERT_EQ(m.page, kPageTop);
    EXPECT_EQ(bars(), "o-");
  }
}

}  // namespace
