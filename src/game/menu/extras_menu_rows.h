#pragma once
// The rows of the extras menu: what unlocks each row and each choice (bits of unlock word 1;
// the same bits of unlock word 2 are their unseen marks), and the availability the menu
// rebuilds when it starts.
#include <cstdint>

struct TitleRecord;

namespace extras {

inline constexpr int32_t kRows = 11, kRowBack = 10;
inline constexpr int32_t kFirstChoiceRow = 5, kChoiceRows = 5, kMaxChoices = 4;

struct MenuRow {
  int32_t label;   // string of group 0 of the main bank
  uint32_t offer;  // offered when any of these bits is set
  int32_t result;  // rows 1-4: what confirm returns
};
extern const MenuRow kMenuRows[kRows];

struct ChoiceRow {
  int32_t count;
  int32_t strings[kMaxChoices];
  uint32_t offer[kMaxChoices];  // 0: always offered
  int32_t fallback;             // the value a choice no longer offered falls back to
};
extern const ChoiceRow kChoiceTable[kChoiceRows];

struct MenuAvailability {
  uint8_t row[kRows];
  uint8_t choice[kChoiceRows][kMaxChoices];
  uint8_t nothing_unlocked;
};
extern MenuAvailability g_MenuAvailability;

// Rows 5-9: the record's value that the row edits.
int32_t choice_get(const TitleRecord* t, int32_t row);
void choice_set(TitleRecord* t, int32_t row, int32_t value);
// From unlock word 1; row 10 is always offered, row 0 never.
void availability_build(uint32_t unlock);

}  // namespace extras
