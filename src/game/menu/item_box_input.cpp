// The item box screen's input states: the three buttons, the two columns, the amount selector
// and the confirmations, the move into the box and the take-back, and the hand-over question.
#include <algorithm>
#include <iterator>

#include "class/c_pad.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/item_box.h"
#include "game/menu/menu_services.h"
#include "game/sound/sound_services.h"

namespace {

// Handles one frame of the item box screen's input: list_screen_input reads the pad once and calls
// the function for input_state, which sets the state for a later frame. The buttons (1) lead to
// the list (2) or the hand-over question (9), and 2 and 3 are the two columns. From the list, the
// amount (4) or a confirmation (5, 6) leads to the move (7); from the box, a confirmation (8)
// takes an item back. Items change hands at once in 7 and 8, which then return to the buttons,
// while the hand-over itself only sets the result.
constexpr uint32_t kCursor = 0x30f, kBack = 0x100030f, kDecide = 0x200030f, kRefused = 0x300030f,
                   kClose = 0x500030f, kColumn = 0x1600030f;
constexpr uint32_t kExtraLeft = 0x2000000, kExtraRight = 0x4000000;
// Start plus eight steps is exactly the full value, as the alpha goes from 0 to 0x80 in steps of
// 0x10. state_amount tests for equality, so the three must be changed together.
constexpr uint32_t kAmountStart = 0x00808080, kAmountFull = 0x80808080, kAmountStep = 0x10000000;
constexpr uint32_t kCounted = 0x8000;
constexpr int32_t kSlotMax = 99, kNoCount = 255;
constexpr int32_t kQuestion = 33;
constexpr uint32_t kQuestionFlags = 0x08000000;

void sound(uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); }

struct Pad {
  uint32_t pressed, repeat, held;
};
Pad pad() {
  const PadInput& p = g_Pad.views[0];
  return Pad{p.game_pressed, p.game_repeat, p.game_held};
}

// Advances the shared phase and writes the colour of the one element that is active; the others
// keep what they were last given.
void pulse(ListScreen& s, uint32_t& colour) {
  s.pulse_phase = uint8_t((s.pulse_phase + 1) & 63);
  colour = item_box_pulsing(s);
}
// Keeps only the alpha byte, so that the confirmation states can add their own grey to it.
uint32_t pulse_value(const ListScreen& s) { return item_box_pulsing(s) & 0xff000000; }

// State 0 makes list_screen_input do nothing from then on, and the higher step lets the screen's
// run go on to its end.
void end_screen(ListScreen& s) {
  s.input_state = 0;
  s.step += 1;
}

bool counted(int32_t kind) { return uint32_t(ingame_menu_world().item_flags(kind)) & kCounted; }

void choices_off() {
  g_ListScreenLayout.choice[0].active = g_ListScreenLayout.choice[1].active = 0;
}

int16_t list_entry(const ListScreen& s) { return int16_t(s.list[s.list_cursor.index]); }
int16_t box_entry(const ListScreen& s) { return int16_t(s.box_slots[s.box_cursor.index].kind); }

// Up and down over a column of `visible` rows.
bool move(ListScreenCursor& c, const Pad& p, int32_t visible) {
  if (p.repeat & kGameUp) {
    sound(kCursor);
    if (--c.index < 0) {
      // Going up from the first entry wraps to the last; list_view_fit then works out the row and
      // the top for it.
      c.index = int8_t(c.count - 1);
      list_view_fit(&c, visible);
    } else if (--c.row < 0) {
      // The cursor was on the top row, so the view scrolls and the cursor stays put: index 5 with
      // top 5 becomes index 4, top 4, row 0. The index remains top + row.
      --c.top;
      c.row = 0;
    }
    return true;
  }
  if (p.repeat & kGameDown) {
    sound(kCursor);
    if (++c.index >= c.count) {
      c.index = c.row = c.top = 0;
    } else if (++c.row > visible - 1) {
      // The same at the bottom: with nine rows, going down from index 8 on row 8 gives index 9,
      // top 1, row 8.
      ++c.top;
      c.row = int8_t(visible - 1);
    }
    return true;
  }
  return false;
}

void to_list(ListScreen& s) {
  list_screen_titles(0);
  s.pulse_phase = 0;
  s.list_colour = kItemBoxBright;
  s.menu_colour = s.box_colour = kItemBoxDim;
  s.input_state = 2;
  s.shown_kind = list_entry(s);
}

void state_menu(ListScreen& s, const Pad& p) {
  pulse(s, s.menu_colour);
  s.shown_kind = 0;
  const bool decide = p.pressed & kGameConfirm;
  // Cancel is tested first, so it wins when confirm is pressed on the same frame.
  if (p.pressed & kGameCancel) {
    sound(kBack), sound(kClose);
    moji_msg_close(0);
    s.lists_on = 0;
    s.result = kListCancelled;
    return end_screen(s);
  }
  if (decide && s.menu_choice == 2) {
    sound(kBack), sound(kClose);
    moji_msg_close(0);
    s.header_off = 1;
    s.result = kListCancelled;
    return end_screen(s);
  }
  if (decide && s.menu_choice == 1) {
    sound(kDecide);
    moji_msg_close(0);
    s.header_off = 1;
    s.input_state = 9;
    return;
  }
  if (s.menu_choice == 0 && (decide || (p.pressed & (kGameRight | kExtraRight)))) {
    sound(kColumn);
    s.lists_on = 1;
    s.header_off = 1;
    // Both columns start from their first entry each time they are entered, and the frames are
    // moved to match.
    s.list_cursor.index = s.list_cursor.row = s.list_cursor.top = 0;
    s.box_cursor.index = s.box_cursor.row = s.box_cursor.top = 0;
    list_screen_place_cursor(1, 0);
    list_screen_place_cursor(2, 0);
    list_screen_rows_v(0);
    to_list(s);
    return;
  }
  if (p.repeat & (kGameUp | kGameDown)) {
    sound(kCursor);
    // Adding 2 modulo 3 is one step back without going negative: from 0, up gives 2 and down gives
    // 1.
    s.menu_choice = uint8_t((s.menu_choice + ((p.repeat & kGameUp) ? 2 : 1)) % 3);
    list_screen_buttons(s.menu_choice);
    s.pulse_phase = 0;
  }
}

// With four used slots only a counted kind already lying in a slot below 99 may go on.
bool may_go_on(const ListScreen& s, int32_t kind) {
  if (s.box_cursor.count < kItemBoxSlots) return true;
  if (!counted(kind)) return false;
  // With a full box, a kind lying there at 98 may still be added to, but at 99 it is refused,
  // since the move could add nothing.
  return std::any_of(std::begin(s.box_slots), std::end(s.box_slots),
                     [&](const ItemBoxSlot& b) { return b.kind == kind && b.count < kSlotMax; });
}

void state_list(ListScreen& s, const Pad& p) {
  pulse(s, s.list_colour);
  if (p.pressed & kGameConfirm) {
    const int32_t kind = list_entry(s);
    // An empty list's one row holds no item: nothing to move.
    if (kind == 0 || !may_go_on(s, kind)) return sound(kRefused);
    sound(kDecide);
    s.pulse_phase = 0;
    s.menu_colour = s.list_colour = s.box_colour = kItemBoxDim;
    s.amount_colour = kAmountStart;
    g_ListScreenLayout.choice[0].active = 1;
    g_ListScreenLayout.choice[1].active = 0;
    // Position and length are noted here, before the move can shorten the list.
    s.list_cursor.saved_index = s.list_cursor.index;
    s.count_at_choice = s.list_cursor.count;
    s.chosen_kind = uint16_t(kind);
    if (counted(kind)) {
      s.held = uint8_t(ingame_menu_world().item_get(kind, s.character));
      s.amount = 1;
      // With a single one held there is no amount to choose, so the selector is skipped and 1 is
      // confirmed directly.
      s.input_state = s.held > 1 ? 4 : 5;
    } else {
      // A kind without a count carries 255 as its amount, which state_move stores in the slot
      // unchanged.
      s.amount = kNoCount;
      s.input_state = 6;
    }
    return;
  }
  if (p.pressed & (kGameCancel | kGameLeft | kExtraLeft)) {
    sound(kColumn);
    return list_screen_back_to_menu(0);
  }
  if (move(s.list_cursor, p, 9)) {
    list_screen_place_cursor(1, s.list_cursor.row);
    s.pulse_phase = 0;
    s.shown_kind = list_entry(s);
    return;
  }
  // Reached only if the cursor did not move, so up and down win over a column change on the same
  // frame.
  if (p.repeat & (kGameRight | kExtraRight)) {
    sound(kColumn);
    list_screen_titles(1);
    s.pulse_phase = 0;
    s.menu_colour = s.list_colour = kItemBoxDim;
    s.box_colour = kItemBoxBright;
    s.input_state = 3;
    s.shown_kind = box_entry(s);
  }
}

void state_box(ListScreen& s, const Pad& p) {
  pulse(s, s.box_colour);
  if (p.pressed & kGameConfirm) {
    // An empty slot has nothing to take back; the state stays as it is.
    if (box_entry(s) == 0) return sound(kBack);
    sound(kDecide);
    s.pulse_phase = 0;
    s.menu_colour = s.list_colour = s.box_colour = kItemBoxDim;
    s.amount_colour = kAmountStart;
    g_ListScreenLayout.choice[1].active = 1;
    g_ListScreenLayout.choice[0].active = 0;
    s.box_cursor.saved_index = s.box_cursor.index;
    s.input_state = 8;
    return;
  }
  if (p.pressed & kGameCancel) {
    sound(kColumn);
    return list_screen_back_to_menu(0);
  }
  if (move(s.box_cursor, p, 4)) {
    list_screen_place_cursor(2, s.box_cursor.row);
    s.pulse_phase = 0;
    s.shown_kind = box_entry(s);
    return;
  }
  // Left leads from the box to the list, and from the list to the buttons.
  if (p.repeat & (kGameLeft | kExtraLeft)) {
    sound(kColumn);
    list_screen_titles(0);
    s.pulse_phase = 0;
    s.list_colour = kItemBoxBright;
    s.menu_colour = s.box_colour = kItemBoxDim;
    s.input_state = 2;
    s.shown_kind = list_entry(s);
  }
}

// The list cursor is not touched, so giving up returns to the same entry. The choice boxes must be
// turned off here, because they are drawn whenever they are active.
void back_to_list(ListScreen& s) {
  s.pulse_phase = 0;
  choices_off();
  s.input_state = 2;
}

void state_amount(ListScreen& s, const Pad& p) {
  pulse(s, s.confirm_colour);
  // Replaces the colour pulse has just written with grey at a raised alpha: a pulse of 0x20 gives
  // 0x60808080. The call above is still needed to advance the phase.
  s.confirm_colour = pulse_value(s) + 0x40808080;
  // The pad is ignored until the box has faded in, which takes eight frames.
  if (s.amount_colour != kAmountFull) {
    s.amount_colour += kAmountStep;
    return;
  }
  const int32_t top = std::min<int32_t>(s.held, kSlotMax);
  if (p.pressed & kGameConfirm) {
    sound(kDecide);
    s.input_state = 7;
  } else if (p.pressed & kGameCancel) {
    sound(kBack);
    back_to_list(s);
  } else if (p.repeat & kGameUp) {
    sound(kCursor);
    // Going past the top wraps to 1: with 5 held, up goes from 4 to 5 and then to 1.
    s.amount = uint8_t(s.amount + 1 > top ? 1 : s.amount + 1);
  } else if (p.repeat & kGameDown) {
    sound(kCursor);
    s.amount = uint8_t(s.amount - 1 < 1 ? s.held : s.amount - 1);
  } else if (p.pressed & kGameLeft) {
    sound(kCursor);
    s.amount = 1;
  } else if (p.pressed & kGameRight) {
    sound(kCursor);
    s.amount = uint8_t(top);
  }
}

// Serves states 5 and 6, a counted kind with one held and a kind without a count; the amount is
// already set for both.
void state_confirm(ListScreen& s, const Pad& p) {
  pulse(s, s.confirm_colour);
  s.confirm_colour = pulse_value(s) + 0x40808080;
  if (p.pressed & kGameConfirm) {
    sound(kDecide);
    s.input_state = 7;
  } else if (p.pressed & kGameCancel) {
    sound(kBack);
    back_to_list(s);
  }
}

void state_move(ListScreen& s) {
  const IngameMenuWorld& w = ingame_menu_world();
  const int32_t kind = s.chosen_kind;
  ItemBoxSlot* slot = nullptr;
  // A slot already holding the kind is preferred over an empty one, so one kind does not spread
  // over several slots. The test on slot keeps the first match.
  for (ItemBoxSlot& b : s.box_slots)
    if (!slot && b.kind == kind) slot = &b;
  if (!slot)
    for (ItemBoxSlot& b : s.box_slots)
      if (!slot && b.kind == 0) {
        slot = &b;
        // The amount is added to the count further down, so a value left in the empty slot must
        // not be counted.
        b.count = 0;
      }
  // If no slot was found nothing is moved, but the screen still returns to the buttons below.
  if (slot) {
    slot->kind = uint16_t(kind);
    slot->owner = s.other_character;
    if (counted(kind)) {
      int32_t amount = s.amount;
      // The amount is cut to the room left: 95 in the slot and 10 chosen moves 4. The inventory
      // loses that same 4, so the other 6 stay with the character.
      if (slot->count + amount > kSlotMax) amount = kSlotMax - slot->count;
      slot->count = uint8_t(slot->count + amount);
      w.item_count_add(kind, s.character, -amount);
    } else {
      slot->count = uint8_t(s.amount);
      item_box_world().item_remove(s.character, kind);
    }
  }
  // The cursor is corrected only after the list has been collected from the changed inventory.
  list_screen_collect();
  list_screen_keep_in_range(false);
  choices_off();
  list_screen_back_to_menu(0);
}

void state_take_back(ListScreen& s, const Pad& p) {
  pulse(s, s.confirm_colour);
  s.confirm_colour = pulse_value(s) + 0x808080;
  if (p.pressed & kGameConfirm) {
    sound(kDecide);
    ItemBoxSlot& b = s.box_slots[s.box_cursor.index];
    // Kind and count have to be read before the slot is emptied on the next statement.
    item_box_world().item_add(s.character, b.kind, b.count);
    b = ItemBoxSlot{0, 0, 0};
    list_screen_collect();
    list_screen_keep_in_range(true);
    choices_off();
    list_screen_back_to_menu(0);
  } else if (p.pressed & kGameCancel) {
    sound(kBack);
    s.pulse_phase = 0;
    choices_off();
    // Giving up goes back to the box column, where the take-back was started.
    s.input_state = 3;
  }
}

void state_question(ListScreen& s) {
  // Called on each frame of this state, with the answer read straight after. Any answer other than
  // those tested below leaves the state alone, so the question goes on waiting.
  moji_msg_open_bank2(kQuestion, kQuestionFlags, 0, 0);
  const int32_t answer = moji_msg_choice_now();
  if (answer == 1) {
    moji_msg_close(1);
    sound(kClose);
    // The items already lie in the box slots, so handing over moves nothing more.
    s.result = kListChosen;
    s.header_off = 1;
    end_screen(s);
  } else if (answer == 2 || answer == kChoiceCancelled) {
    moji_msg_close(1);
    // Declining keeps the box as it is and returns with the hand-over button still chosen.
    list_screen_back_to_menu(1);
  }
}

}  // namespace

void list_screen_input() {
  ListScreen& s = g_ListScreen;
  // One copy of the pad serves the whole frame. The switch runs one state only, so a press that
  // changes the state is not also handled by the new one in the same call.
  const Pad p = pad();
  switch (s.input_state) {
    case 1:
      return state_menu(s, p);
    case 2:
      return state_list(s, p);
    case 3:
      return state_box(s, p);
    case 4:
      return state_amount(s, p);
    case 5:
    case 6:
      return state_confirm(s, p);
    case 7:
      return state_move(s);
    case 8:
      return state_take_back(s, p);
    case 9:
      return state_question(s);
    default:
      return;
  }
}
