// The in-game menu's mode-items page: the blink colour, making a complete mode item active or
// inactive, and powering one up a stage with kind 383, with the gauge rows' colour steps.
#include <algorithm>

#include "class/c_pad.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/menu_services.h"
#include "game/sound/sound_services.h"

namespace {

// Runs three linked pages that share m.item as the chosen mode item. The list page stores the
// entry, resets m.sub_step and moves to the active page for a complete item or to the power-up
// page for an incomplete one. Those two pages are small state machines over m.sub_step, advanced
// by repeated calls. start_power_up sets g_PowerUpStages and g_PowerUpRow, which the later
// power-up steps and the row helpers rely on.
constexpr const char* kModule = "ingame_menu_mode_items";

constexpr uint32_t kSoundBack = 0x100030f, kSoundDecide = 0x200030f, kSoundRefused = 0x300030f,
                   kSoundComplete = 0x1000030f;
constexpr int32_t kMsgMakeActive = 11, kMsgMakeInactive = 25, kMsgPowerUp = 26, kMsgInactive = 27,
                  kMsgComplete = 29, kMsgUsed = 14, kMsgActive = 39;
constexpr int32_t kPowerItem = 383, kComplete = 255;
constexpr uint32_t kCompleteMusicCommand = 0x100;
constexpr int32_t kCompleteMusicFile = 738;

// Blink colour: the alpha byte runs 0x50-0xF1 and back, its low bit telling the direction.
constexpr uint32_t kBlinkFalling = 0x1000000, kBlinkStep = 0x4000000;
constexpr uint32_t kBlinkLow = 0x50788000, kBlinkHigh = 0xf1788000;

// Gauge row colours.
constexpr uint32_t kRowLit = 0x81788000, kRowStart = 0x01788000, kRowPlain = 0x80788000,
                   kRowBright = 0xf1788000;
// Each step must land exactly on the alpha its page step compares with. Rise takes 0x01 to 0x81 in
// 16 calls and flash 0x81 to 0xf1 in 7. Dim is a wrapped subtraction of 0x10080800, taking 0xf1 to
// 0x01 in 15 without borrowing from the alpha.
constexpr uint32_t kRowRise = 0x08000000, kRowFlash = 0x10040400, kRowDim = 0xeff7f800;

uint8_t top(uint32_t colour) { return uint8_t(colour >> 24); }

// Rising from 0x50, 40 calls reach 0xf0, which is swapped for 0xf1 to set the falling bit; 40 more
// reach 0x51, which becomes 0x50.
void blink_step() {
  uint32_t& c = g_ModeItemBlinkColour;
  if (c & kBlinkFalling) {
    c -= kBlinkStep;
    if (top(c) == 0x51) c = kBlinkLow;
  } else {
    c += kBlinkStep;
    if (top(c) == 0xf0) c = kBlinkHigh;
  }
}

// Slot 0 is where shared items are counted, so this suits mode items but not the power item, which
// is held per character.
int32_t count_of(int32_t kind) { return ingame_menu_world().item_get(kind, 0); }

uint32_t* rows_of(int32_t kind) { return g_ModeGaugeColours + (kind - 1) * kModeGaugeRowsPerItem; }
// Covers g_PowerUpStages rows, so it is valid for the item start_power_up last prepared.
void rows_set(int32_t kind, uint32_t colour) {
  std::fill(rows_of(kind), rows_of(kind) + g_PowerUpStages, colour);
}
void rows_add(int32_t kind, uint32_t step) {
  std::for_each(rows_of(kind), rows_of(kind) + g_PowerUpStages, [&](uint32_t& c) { c += step; });
}

// A count below the item's first stage (a damaged save) would put the row outside its gauge.
bool power_up_allowed(int32_t kind, int32_t count) {
  const int32_t n = mode_item_stages(kind);
  // With 6 stages, counts from 249 pass. A kind outside the stage table has n 0 and is refused.
  if (n > 0 && count >= kComplete - n) return true;
  DbgReportOnce(kModule, __LINE__);
  return false;
}

bool decide_or_cancel() { return g_Pad.views[0].game_pressed & (kGameConfirm | kGameCancel); }

void back_to_page(IngameMenu& m) { m.page = kPageModeItems; }

// The question; true with the window closed on line 1, back to the page on cancel or line 2.
bool confirmed(IngameMenu& m, int32_t n) {
  // The question is requested again on every call until an answer arrives.
  const int32_t answer = ingame_ask(n, m.item);
  if (answer == kChoiceNone) return false;
  moji_msg_close(0);
  if (answer == 1) return true;
  back_to_page(m);
  return false;
}

void start_power_up(IngameMenu& m) {
  const IngameMenuWorld& w = ingame_menu_world();
  const int32_t e = m.item;
  const int32_t c = count_of(e);
  g_PowerUpStages = mode_item_stages(e);
  // Uses the count from before the increase: with 6 stages, 249 selects the item's row 0 and 254
  // its row 5.
  g_PowerUpRow = (e - 1) * kModeGaugeRowsPerItem + g_PowerUpStages + c - kComplete;
  w.item_count_add(kPowerItem, m.character, -1);
  w.item_count_add(e, 0, 1);
  // Lights the whole gauge before the next line resets the new row, so that row still fades in
  // from the start colour.
  if (count_of(e) == kComplete) rows_set(e, kRowLit);
  g_ModeGaugeColours[g_PowerUpRow] = kRowStart;
  m.sub_step = 1;
}

}  // namespace

void ingame_page_mode_items(IngameMenu& m) {
  m.page_blink = uint8_t((m.page_blink + 1) & 63);
  blink_step();
  const uint32_t pressed = g_Pad.views[0].game_pressed;
  if (pressed & kGameConfirm) {
    const int32_t e = ingame_entry(m, kListModeItems);
    m.item = uint16_t(e);
    // The page opened next begins at its step 0, so a value left by an earlier visit must not
    // survive.
    m.sub_step = 0;
    m.page_blink = 0;
    const int32_t c = count_of(e);
    if (e != 0 && c == kComplete) {
      ingame_sound(kSoundDecide);
      m.page = kPageModeActive;
    } else if (e != 0 && c != 0 && ingame_menu_world().item_get(kPowerItem, m.character) != 0 &&
               power_up_allowed(e, c)) {
      ingame_sound(kSoundDecide);
      m.page = kPagePowerUp;
    } else {
      ingame_sound(kSoundRefused);
    }
  } else if (pressed & (kGameCancel | kGameLeft)) {
    ingame_menu_to_top(m);
  } else {
    ingame_list_move(m, kListModeItems);
  }
}

// Works on the menu's own copy, m.mode_item; the player receives it when the menu closes. The
// active flag is recomputed on each call and flips once step 1 has toggled the copy, so the
// message has to be chosen in that same step.
void ingame_page_mode_active(IngameMenu& m) {
  const int32_t e = m.item;
  const bool active = e == m.mode_item;
  switch (m.sub_step) {
    case 0:
      if (confirmed(m, active ? kMsgMakeInactive : kMsgMakeActive)) m.sub_step = 1;
      return;
    case 1:
      ingame_message(active ? kMsgInactive : kMsgActive, e);
      m.mode_item = active ? 0 : uint8_t(e);
      m.sub_step = 2;
      return;
    default:
      if (moji_msg_active()) return;
      moji_msg_close(0);
      back_to_page(m);
      return;
  }
}

// The count is raised on leaving step 0, so from step 1 on, complete describes the new stage. An
// incomplete item ends after step 2; a complete one goes on to the flash, the dimming and a second
// message.
void ingame_page_power_up(IngameMenu& m) {
  const int32_t e = m.item;
  uint32_t& row = g_ModeGaugeColours[g_PowerUpRow];
  const bool complete = count_of(e) == kComplete;
  switch (m.sub_step) {
    case 0:
      if (confirmed(m, kMsgPowerUp)) start_power_up(m);
      return;
    case 1:
      row += kRowRise;
      if (top(row) != 0x81) return;
      if (complete)
        rows_set(e, kRowLit);
      else
        row = kRowPlain;
      m.sub_step = 2;
      return;
    case 2:
      ingame_message(kMsgUsed, kPowerItem);
      if (!decide_or_cancel()) return;
      moji_msg_close(0);
      ingame_sound(kSoundBack);
      if (!complete) return back_to_page(m);
      bgm_request_other(kCompleteMusicCommand, 0, kCompleteMusicFile);
      ingame_sound(kSoundComplete);
      m.sub_step = 3;
      return;
    case 3:
      rows_add(e, kRowFlash);
      if (top(row) != 0xf1) return;
      rows_set(e, kRowBright);
      m.sub_step = 4;
      return;
    case 4:
      rows_add(e, kRowDim);
      if (top(row) != 0x01) return;
      rows_set(e, kRowPlain);
      m.sub_step = 5;
      return;
    default:
      ingame_message(kMsgComplete, e);
      if (!decide_or_cancel()) return;
      moji_msg_close(0);
      ingame_sound(kSoundBack);
      // These languages go straight on to the question about making the item active; sub_step is
      // cleared because that page starts from 0.
      if (g_System.language_code >= 2 && g_System.language_code <= 7) {
        m.sub_step = 0;
        m.page_blink = 0;
        m.page = kPageModeActive;
      } else {
        back_to_page(m);
      }
      return;
  }
}
