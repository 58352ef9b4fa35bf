// The item box screen over the started program: an inventory written entry by entry, the
// screen's input states driven by scripted pad words, and the box, the inventory and the sounds
// read back.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/flow/item_inventory.h"
#include "game/menu/item_box.h"
#include "game/menu/text_system.h"
#include "ingame_world.h"
#include "item_box_layout_trace.h"

namespace {

constexpr uint16_t kStorable = 0x800;
constexpr uint32_t kRefused = 0x300030f;

class ItemBox : public ingame_test::IngameWorld {
 protected:
  // A kind of 352-511 with (or without) a count in the item table.
  static int32_t kind_with(bool counted, int32_t after = 0) {
    for (int32_t k = 352; k < 512; ++k)
      if (k > after && bool(item_attribute(k).attributes & kItemCounted) == counted) return k;
    ADD_FAILURE() << "no such kind";
    return 0;
  }
  static void store(int32_t kind, uint8_t count) { hold(kind, 0, count, kStorable); }
  // The screen as run step 4 leaves it: on the three buttons.
  static ListScreen& start() {
    list_screen_init();
    ListScreen& s = g_ListScreen;
    s.input_state = 1;
    s.step = 5;
    return s;
  }
  static void frame(const ingame_test::Pads& p = {}) {
    set_pads(p);
    list_screen_input();
    set_pads({});
  }
  static void idle(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // From the buttons into the list, the cursor on the list's entry `index`.
  static void to_list_entry(int32_t index) {
    frame({.pressed = kGameConfirm});
    for (int32_t i = 0; i < index; ++i) frame({.repeat = kGameDown});
  }
  static void put_in_box(ListScreen& s, int32_t slot, int32_t kind, uint8_t count) {
    s.box_slots[slot] = ItemBoxSlot{uint16_t(kind), count, 1};
    list_screen_collect();
  }
};

TEST_F(ItemBox, CountedKindFillsTheSlotTo99AndKeepsTheRest) {
  const int32_t k = kind_with(true);
  store(k, 10);
  ListScreen& s = start();
  put_in_box(s, 0, k, 95);
  to_list_entry(0);
  frame({.pressed = kGameConfirm});
  ASSERT_EQ(s.input_state, 4);
  idle(8);  // the amount box fades in; buttons wait
  frame({.pressed = kGameRight});
  EXPECT_EQ(s.amount, 10);
  frame({.pressed = kGameConfirm});
  frame();  // the move
  EXPECT_EQ(s.box_slots[0].count, 99);
  EXPECT_EQ(s.box_slots[0].owner, 1);
  EXPECT_EQ(item_get(k, 0), 6);
  EXPECT_EQ(s.input_state, 1);
}

TEST_F(ItemBox, KindWithoutACountMovesWholeAndComesBackWhole) {
  const int32_t k = kind_with(false);
  store(k, 255);
  ListScreen& s = start();
  to_list_entry(0);
  frame({.pressed = kGameConfirm});
  ASSERT_EQ(s.input_state, 6);
  frame({.pressed = kGameConfirm});
  frame();
  EXPECT_EQ(s.box_slots[0].kind, k);
  EXPECT_EQ(s.box_slots[0].count, 255);
  EXPECT_EQ(item_get(k, 0), 0);
  // Back through the box column.
  frame({.pressed = kGameConfirm});
  frame({.repeat = kGameRight});
  ASSERT_EQ(s.input_state, 3);
  frame({.pressed = kGameConfirm});
  ASSERT_EQ(s.input_state, 8);
  frame({.pressed = kGameConfirm});
  EXPECT_EQ(s.box_slots[0].kind, 0);
  EXPECT_EQ(item_get(k, 0), 255);
}

TEST_F(ItemBox, CancellingTheMenuGivesEverySlotBack) {
  const int32_t a = kind_with(true), b = kind_with(true, a);
  store(a, 3);
  ListScreen& s = start();
  s.box_slots[0] = {uint16_t(a), 7, 1};
  s.box_slots[1] = {uint16_t(b), 2, 1};
  frame({.pressed = kGameCancel});
  EXPECT_EQ(s.result, kListCancelled);
  EXPECT_EQ(s.step, 6);
  s.step = 8;  // the fade-out steps give back the arena; nothing reserved here
  EXPECT_EQ(list_screen(), kListCancelled);
  EXPECT_EQ(item_get(a, 0), 10);
  EXPECT_EQ(item_get(b, 0), 2);
  for (const ItemBoxSlot& slot : s.box_slots) EXPECT_EQ(slot.kind, 0);
}

// The collect closes the box up in a single pass from slot 0: each empty slot takes its
// neighbour's contents, so a gap that the pass itself opens stays until the next collect.
TEST_F(ItemBox, CollectClosesTheBoxUpInOnePass) {
  const int32_t a = kind_with(true), b = kind_with(true, a);
  ListScreen& s = start();
  s.box_slots[1] = {uint16_t(a), 7, 1};
  s.box_slots[3] = {uint16_t(b), 2, 1};
  const auto kinds = [&] {
    std::vector<int32_t> v;
    for (const ItemBoxSlot& slot : s.box_slots) v.push_back(slot.kind);
    return v;
  };
  list_screen_collect();
  EXPECT_EQ(kinds(), (std::vector<int32_t>{a, 0, b, 0}));
  EXPECT_EQ(s.box_slots[0].count, 7);
  EXPECT_EQ(s.box_slots[0].owner, 1);
  EXPECT_EQ(s.box_slots[3].owner, 255);  // an emptied slot is meant for no one
  EXPECT_EQ(s.box_cursor.count, 2);
  list_screen_collect();
  EXPECT_EQ(kinds(), (std::vector<int32_t>{a, b, 0, 0}));
  EXPECT_EQ(s.box_slots[1].count, 2);
}

TEST_F(ItemBox, AFullBoxTakesOnlyMoreOfACountedKindBelow99) {
  const int32_t in_box = kind_with(true), full = kind_with(true, in_box),
                other = kind_with(true, full), whole = kind_with(false);
  struct Case {
    const char* what;
    int32_t kind;
    bool goes_on;
  };
  for (const Case& c :
       {Case{"counted, slot at 50", in_box, true}, Case{"counted, slot at 99", full, false},
        Case{"counted, not in the box", other, false},
        Case{"no count, in the box", whole, false}}) {
    SCOPED_TRACE(c.what);
    std::memset(g_ItemInventory.entries, 0, sizeof g_ItemInventory.entries);
    store(c.kind, c.kind == whole ? 255 : 5);
    ListScreen& s = start();
    s.box_slots[0] = {uint16_t(in_box), 50, 1};
    s.box_slots[1] = {uint16_t(full), 99, 1};
    s.box_slots[2] = {uint16_t(whole), 255, 1};
    s.box_slots[3] = {uint16_t(kind_with(true, other)), 1, 1};
    list_screen_collect();
    ASSERT_EQ(s.box_cursor.count, 4);
    to_list_entry(0);
    clear_sounds();
    frame({.pressed = kGameConfirm});
    EXPECT_EQ(s.input_state != 2, c.goes_on);
    EXPECT_EQ(played(kRefused), !c.goes_on);
  }
}

TEST_F(ItemBox, EmptyListsKindZeroRowRefusesAndChangesNothing) {
  ListScreen& s = start();
  ASSERT_EQ(s.list_cursor.count, 1);
  EXPECT_EQ(s.list[0], 0);
  to_list_entry(0);
  clear_sounds();
  frame({.pressed = kGameConfirm});
  EXPECT_TRUE(played(kRefused));
  EXPECT_EQ(s.input_state, 2);
  EXPECT_EQ(s.box_slots[0].kind, 0);
}

TEST_F(ItemBox, HandOverAnsweredNoReturnsWithButton1Chosen) {
  ListScreen& s = start();
  frame({.repeat = kGameDown});
  frame({.pressed = kGameConfirm});
  ASSERT_EQ(s.input_state, 9);
  frame();
  ASSERT_TRUE(moji_msg_active());
  answer(2);
  frame();
  EXPECT_EQ(s.input_state, 1);
  EXPECT_EQ(s.menu_choice, 1);
  EXPECT_EQ(g_ListScreenLayout.menu_rows[1].u, 92);  // button 1 shown chosen
  EXPECT_EQ(g_ListScreenLayout.menu_rows[0].v, 101);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(g_ListScreenLayout.highlight[i].active, i / 4 == 1) << i;
  EXPECT_EQ(s.result, 0);
}

TEST_F(ItemBox, HandOverAnsweredYesEndsHandedOver) {
  ListScreen& s = start();
  frame({.repeat = kGameDown});
  frame({.pressed = kGameConfirm});
  frame();
  answer(1);
  frame();
  EXPECT_EQ(s.result, kListChosen);
  EXPECT_EQ(s.input_state, 0);
  EXPECT_EQ(s.step, 6);
}

TEST_F(ItemBox, AmountWrapsBetween1AndTheHeldCount) {
  const int32_t k = kind_with(true);
  store(k, 5);
  ListScreen& s = start();
  to_list_entry(0);
  frame({.pressed = kGameConfirm});
  idle(8);
  frame({.pressed = kGameRight});
  ASSERT_EQ(s.amount, 5);
  frame({.repeat = kGameUp});
  EXPECT_EQ(s.amount, 1);
  frame({.repeat = kGameDown});
  EXPECT_EQ(s.amount, 5);
}

TEST_F(ItemBox, ListKeepsTheFirst80StorableKinds) {
  for (int32_t k = 352; k < 352 + 85; ++k) store(k, 1);
  ListScreen& s = start();
  EXPECT_EQ(s.list_cursor.count, 80);
  EXPECT_EQ(s.list[0], 352);
  EXPECT_EQ(s.list[79], 352 + 79);
}

TEST_F(ItemBox, ScrollThumbFollowsTheListCount) {
  struct Case {
    int32_t count, top, y, height;
  };
  ListScreen& s = start();
  for (const Case& c : {Case{8, 0, 112, 244}, Case{9, 0, 112, 245}, Case{10, 1, 136, 221}}) {
    SCOPED_TRACE(c.count);
    s.list_cursor.count = int8_t(c.count);
    s.list_cursor.top = int8_t(c.top);
    list_screen_scrollbar();
    EXPECT_EQ(g_ListScreenLayout.scroll[3].y, c.y);
    EXPECT_EQ(g_ListScreenLayout.scroll[3].height, c.height);
  }
}

TEST_F(ItemBox, InitSeedsTheSecondRandomWord) {
  g_System.fast_random[1] = 0;
  start();
  EXPECT_EQ(g_System.fast_random[1], 0xa24f8f04u);
}

// The rows name their kinds from group 0 of the secondary bank: changing group 1 leaves a list
// row's text as it was, changing group 0 changes it.
TEST_F(ItemBox, ARowNamesItsKindFromTheFirstGroupOfTheSecondaryBank) {
  const int32_t kind = kind_with(false);
  store(kind, 1);
  const uint32_t name = uint32_t(item_name_text_id(kind));
  const fixture::Bytes a = {0x82, 0x60, 0x82, 0x61}, b = {0x82, 0x70}, c = {0x82, 0x62, 0x82, 0x63};
  auto row_bytes = [&](const fixture::Bytes& first, const fixture::Bytes& second) {
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(0x8000, 16));
    const fixture::Bytes bank = fixture::message_bank(
        {fixture::MessageGroupSpec(name + 1, first), fixture::MessageGroupSpec(name + 1, second)});
    EXPECT_LE(bank.size(), 0x8000u);
    std::memcpy(at, bank.data(), std::min<size_t>(bank.size(), 0x8000));
    moji_set_secondary_bank(emu::to_addr(at), uint32_t(bank.size()));
    start();
    TextSystem& ts = g_TextSystem;
    ts.queue_write = ts.print_queue;
    std::memset(ts.print_queue, 0, sizeof ts.print_queue);
    list_screen_texts();
    return std::vector<uint8_t>(ts.print_queue, ts.queue_write);
  };
  const std::vector<uint8_t> shown = row_bytes(a, b);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(row_bytes(a, c), shown);
  EXPECT_NE(row_bytes(c, b), shown);
}

// Every piece of the screen as its start lays it out (the buttons, the lists' and box's rows and
// cursors, the highlight, the scroll bar, the panels, the amount box and the backdrop), value for
// value: a moved cell or position of any one piece shows here.
std::string row_line(const char* name, size_t i, std::initializer_list<int64_t> values) {
  std::string line = std::string(name) + "[" + std::to_string(i) + "]";
  for (int64_t v : values) line += " " + std::to_string(v);
  return line + "\n";
}
std::string row_line(const char* name, size_t i, const LayoutRow20& r) {
  return row_line(name, i, {r.active, r.depth, r.x, r.y, r.u, r.v, r.width, r.height});
}
std::string row_line(const char* name, size_t i, const LayoutRow& r) {
  return row_line(name, i,
                  {r.active, r.depth, r.x, r.y, r.u, r.v, r.width, r.height, r.texture_width,
                   r.texture_height});
}
std::string row_line(const char* name, size_t i, const LayoutRowColouredScaled& r) {
  return row_line(name, i,
                  {r.active, r.depth, r.x, r.y, r.u, r.v, r.width, r.height, r.texture_width,
                   r.texture_height, r.colour});
}
template <typename Row, size_t N>
void trace_rows(std::string& out, const char* name, const Row (&rows)[N]) {
  for (size_t i = 0; i < N; ++i) out += row_line(name, i, rows[i]);
}

TEST_F(ItemBox, TheScreenStartsWithEveryPieceWhereItsTraceHolds) {
  start();
  const ListScreenLayout& t = g_ListScreenLayout;
  std::string trace;
  trace_rows(trace, "list", t.list_rows);
  trace_rows(trace, "box", t.box_rows);
  trace_rows(trace, "menu", t.menu_rows);
  trace_rows(trace, "highlight", t.highlight);
  trace_rows(trace, "list_cursor", t.list_cursor);
  trace_rows(trace, "box_cursor", t.box_cursor);
  trace_rows(trace, "scroll", t.scroll);
  trace_rows(trace, "panel", t.panel);
  trace_rows(trace, "choice", t.choice);
  trace_rows(trace, "amount", t.amount_box);
  trace_rows(trace, "background", t.background);
  EXPECT_EQ(trace, kLayoutTrace);
}

}  // namespace
