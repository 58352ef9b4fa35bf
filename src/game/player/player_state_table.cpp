// Each character type's table of state routines and the two routine tables the rows index.
#include <iterator>

#include "game/player/player_states.h"

namespace {

// Tables of the routines the rows name, in index order. Not const: the test seam swaps entries.
PlStateFn g_choices[kPlChoiceCount] = {
    pl_st_no_choice, pl_st0_choice,  pl_st1_choice,  pl_st2_choice,    pl_st3_choice,
    pl_st4_choice,   pl_st5_choice,  pl_st7_choice,  pl_st8_choice,    pl_st9_choice,
    pl_st10_choice,  pl_st11_choice, pl_st19_choice, pl01_st18_choice, pl00_st23_choice,
};
// Entries are found by position, so their order must follow PlStepId exactly: kPlStepSt16 is 15
// and picks pl_st16_step, because states 14 and 15 have no step of their own. The array takes its
// size from kPlStepCount, so a forgotten entry still compiles and leaves a null at the end.
PlStateFn g_steps[kPlStepCount] = {
    pl_st_idle_return, pl_st0_step,   pl_st1_step,   pl_st2_step,    pl_st3_step,    pl_st4_step,
    pl_st5_step,       pl_st6_step,   pl_st7_step,   pl_st8_step,    pl_st9_step,    pl_st10_step,
    pl_st11_step,      pl_st12_step,  pl_st13_step,  pl_st16_step,   pl_st19_step,   pl_st20_step,
    pl_st22_step,      pl02_st0_step, pl02_st1_step, pl01_st18_step, pl00_st23_step,
};

// The shared rows, state 0 to 22.
constexpr PlayerStateRow kShared[] = {
    {kPlChoiceSt0, kPlStepSt0, 1},         {kPlChoiceSt1, kPlStepSt1, 1},
    {kPlChoiceSt2, kPlStepSt2, 1},         {kPlChoiceSt3, kPlStepSt3, 1},
    {kPlChoiceSt4, kPlStepSt4, 1},         {kPlChoiceSt5, kPlStepSt5, 1},
    {kPlChoiceNone, kPlStepSt6, 0},        {kPlChoiceSt7, kPlStepSt7, 1},
    {kPlChoiceSt8, kPlStepSt8, 0},         {kPlChoiceSt9, kPlStepSt9, 0},
    {kPlChoiceSt10, kPlStepSt10, 0},       {kPlChoiceSt11, kPlStepSt11, 0},
    {kPlChoiceNone, kPlStepSt12, 0},       {kPlChoiceNone, kPlStepSt13, 0},
    {kPlChoiceNone, kPlStepIdleReturn, 0}, {kPlChoiceNone, kPlStepIdleReturn, 0},
    {kPlChoiceNone, kPlStepSt16, 0},       {kPlChoiceNone, kPlStepIdleReturn, 0},
    {kPlChoiceNone, kPlStepIdleReturn, 0}, {kPlChoiceSt19, kPlStepSt19, 0},
    {kPlChoiceNone, kPlStepSt20, 0},       {kPlChoiceNone, kPlStepIdleReturn, 0},
    {kPlChoiceNone, kPlStepSt22, 0},
};
// A row's position is its state number, so a dropped or added row would shift the states after it;
// the forced row also relies on landing at index 23.
static_assert(std::size(kShared) == 23);
constexpr PlayerStateRow kForcedRow = {kPlChoicePl00St23, kPlStepPl00St23, 0};

// N is deduced from the array, so the bound follows the table's size. An id past the end writes
// nothing and answers null.
template <uint32_t N>
PlStateFn swap(PlStateFn (&table)[N], uint32_t id, PlStateFn fn) {
  if (id >= N) return nullptr;
  PlStateFn old = table[id];
  table[id] = fn;
  return old;
}

}  // namespace

void pl_state_table_build(int32_t type, PlayerStateTable* table) {
  table->count = std::size(kShared);
  // The shared rows go in first because the cases below patch single fields of them. Only count
  // rows are written, so with 23 rows the last slot keeps its former contents.
  for (uint32_t i = 0; i < table->count; ++i) table->rows[i] = kShared[i];
  switch (type) {
    case 1:
      table->rows[18] = {kPlChoicePl01St18, kPlStepPl01St18, 0};
      break;
    case 2:
      // Only the step changes here; the choice and the free mark stay as copied from the shared
      // row.
      table->rows[kPlStIdle].step = kPlStepPl02St0;
      table->rows[kPlStLockStand].step = kPlStepPl02St1;
      table->rows[21].step = kPlStepIdleReturn;
      break;
    case 3:
      break;
    default:  // types 0 and 4 alone have the forced state
      // count is 23 here, so the row lands at index kPlStForced and count becomes 24.
      table->rows[table->count++] = kForcedRow;
      break;
  }
}

PlStateFn pl_choice_routine(uint32_t id) { return id < kPlChoiceCount ? g_choices[id] : nullptr; }
PlStateFn pl_step_routine(uint32_t id) { return id < kPlStepCount ? g_steps[id] : nullptr; }
PlStateFn pl_choice_routine_swap(uint32_t id, PlStateFn fn) { return swap(g_choices, id, fn); }
PlStateFn pl_step_routine_swap(uint32_t id, PlStateFn fn) { return swap(g_steps, id, fn); }
