/*
 * Holds the tables that tie unlock bits to the extras menu's rows and choices, and turns an unlock
 * word into g_MenuAvailability, which the menu's input and drawing read. The two tables must
 * agree: a choice row's offer joins the bits of its locked choices, so the row opens as soon as
 * one of them does. Rows 5-9 reach the title record's options through choice_get and choice_set.
 */
#include "game/menu/extras_menu_rows.h"

#include "game/menu/title_task.h"

namespace extras {

namespace {
constexpr uint32_t b(int n) { return 1u << n; }
constexpr uint32_t kEveryBit = 0xffffffff;
}  // namespace

const MenuRow kMenuRows[kRows] = {
    {26, 0, 0},
    {13, b(31), 2},
    {14, b(30), 3},
    {15, b(29), 4},
    {16, b(28), 5},
    {27, b(21) | b(20) | b(19), 0},
    {28, b(23) | b(22), 0},
    {23, b(27) | b(26), 0},
    {24, b(25), 0},
    {25, b(24), 0},
    {12, kEveryBit, 1},
};

// Each fallback must point at a choice whose offer is 0, since the menu takes it without testing
// it.
const ChoiceRow kChoiceTable[kChoiceRows] = {
    {4, {17, 18, 19, 20}, {b(21), 0, b(20), b(19)}, 1},
    {3, {29, 22, 21, 0}, {0, b(23), b(22), 0}, 0},
    {3, {29, 31, 32, 0}, {0, b(27), b(26), 0}, 0},
    {2, {29, 30, 0, 0}, {0, b(25), 0, 0}, 0},
    {2, {29, 30, 0, 0}, {0, b(24), 0, 0}, 0},
};

MenuAvailability g_MenuAvailability;

int32_t choice_get(const TitleRecord* t, int32_t row) {
  switch (row) {
    case 5:
      return t->opt_difficulty;
    case 6:
      return t->opt_special;
    case 7:
      return t->opt_costume0;
    case 8:
      return t->opt_costume1;
    default:
      return t->opt_costume2;
  }
}

void choice_set(TitleRecord* t, int32_t row, int32_t value) {
  switch (row) {
    case 5:
      t->opt_difficulty = value;
      break;
    case 6:
      t->opt_special = uint8_t(value);
      break;
    case 7:
      t->opt_costume0 = value;
      break;
    case 8:
      t->opt_costume1 = value;
      break;
    default:
      t->opt_costume2 = value;
      break;
  }
}

void availability_build(uint32_t unlock) {
  MenuAvailability& a = g_MenuAvailability;
  a = MenuAvailability{};
  a.nothing_unlocked = 1;
  for (int32_t r = 0; r < kRows; ++r) {
    a.row[r] = r == kRowBack || (unlock & kMenuRows[r].offer) != 0;
    if (r >= 1 && r < kRowBack && a.row[r]) a.nothing_unlocked = 0;
  }
  // With only bit 20 set, row 5 opens and its four choices become 0, 1, 1, 0.
  for (int32_t c = 0; c < kChoiceRows; ++c)
    for (int32_t i = 0; i < kChoiceTable[c].count; ++i)
      a.choice[c][i] = kChoiceTable[c].offer[i] == 0 || (unlock & kChoiceTable[c].offer[i]) != 0;
}

}  // namespace extras
