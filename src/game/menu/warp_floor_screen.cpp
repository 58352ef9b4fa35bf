// The floor screen between the special area's stages: the stage reached, its item, and the
// question whether to go on.
#include "class/c_draw2d_util.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/menu/extras_link.h"
#include "game/menu/game_settings.h"
#include "game/menu/text_system.h"
#include "game/menu/warp_link.h"
#include "game/menu/warp_record.h"

namespace {

constexpr const char* kModule = "warp_floor";
constexpr uint32_t kFlagExtraMode = 0x1000, kS0ItemScreenHold = 0x800000;  // of state word 0
constexpr uint32_t kUnlockFinal = 0x04000000;                              // of unlock word 1
constexpr int32_t kExtraRow = 2;
constexpr uint32_t kWindowFlags = 0x10000000;
constexpr int32_t kMessageFloor = 135, kMessageGoOn = 133;
constexpr int32_t kFloorMusic = 595;
constexpr uint32_t kMusicStart = 0x100;
constexpr uint32_t kSoundOpen = 0x600030f, kSoundDecide = 0x200030f;
constexpr uint32_t kFadeIn = 16, kFadeOn = 16, kFadeLeave = 40, kFadeFinal = 24, kFadeClose = 32;
constexpr int32_t kStringTitle = 79, kStringStage = 80, kStringFloor = 38;
constexpr int32_t kCentreX = 256, kTitleY = 140, kStageY = 220, kLabelY = 27;
constexpr int32_t kGlyphHeight = 20, kAlpha = 128;

enum State : uint8_t { kStart, kOpen, kShow, kItem, kAsk, kOn, kLeave, kClose };

bool extra_mode() { return state_word_0() & kFlagExtraMode; }
// A missing query counts as no fade, so the states that wait on it go straight on.
bool fading() {
  const WarpLink& l = warp_link();
  return l.fade_frames_left && l.fade_frames_left() != 0;
}
void fade_in(uint32_t n) {
  if (warp_link().fade_in) warp_link().fade_in(n);
}
void fade_out(uint32_t n) {
  if (warp_link().fade_out) warp_link().fade_out(n);
}

int32_t glyph_width() {
  const uint8_t code = g_System.language_code;
  return code >= 3 && code <= 7 ? 16 : 20;
}

void print_centred(int32_t string, int32_t y) {
  // A string that is not found prints nothing.
  if (const uint8_t* text = moji_get_message(0, uint32_t(string)))
    moji_print_centred(g_TextSystem, kCentreX, y, 0, kAlpha, glyph_width(), kGlyphHeight, "%s",
                       text);
}

// The record's row and floor, or false (with a report) when either is outside the tables.
bool place_known(const WarpRecord* w) {
  // Both fields are unsigned, so the upper bounds alone keep the table lookups in range.
  if (w->table_row < kWarpRows && w->floor < kWarpFloors) return true;
  DbgReportOnce(kModule, __LINE__);
  return false;
}

// Draws the title and stage name each frame and decides nothing until the fade and the floor
// message are over. The item comes first, and its path leads on to the question without the
// final-stage test; extra mode never hands out an item.
void show(WarpRecord* w) {
  print_centred(kStringTitle, kTitleY);
  // Stage names follow one another: stage 9 uses string 89.
  print_centred(kStringStage + w->stage, kStageY);
  if (fading() || extras::message_active()) return;
  if (w->item_skip == 0 && !extra_mode()) {
    if (warp_link().item_get_screen_begin) warp_link().item_get_screen_begin();
    w->page_state = kItem;
  } else if (w->stage == kWarpFinalStage && !(g_Settings.unlock & kUnlockFinal)) {
    // Leaves without asking, because the final stage has no floor after it; the result records
    // that its unlock was not yet set.
    w->result = 2;
    extras::sound(kSoundDecide);
    fade_out(kFadeFinal);
    w->page_state = kLeave;
  } else {
    extras::sound(kSoundDecide);
    extras::message_open(kMessageGoOn, kWindowFlags);
    w->page_state = kAsk;
  }
}

void item(WarpRecord* w) {
  const WarpLink& l = warp_link();
  const WarpFloorItem it = kWarpFloorItems[w->character & 1][w->floor];
  // The item screen is stepped once per frame until it answers non-zero; without one the item
  // counts as done at once, so the screen cannot hang here.
  const bool done = !l.item_get_screen || l.item_get_screen(w->character, it.kind, it.count) != 0;
  // Set on the finishing frame too, and it stays set until warp_return clears it.
  state_word_0() |= kS0ItemScreenHold;
  if (!done) return;
  extras::message_open(kMessageGoOn, kWindowFlags);
  w->page_state = kAsk;
}

// One state; 0 while the screen runs.
int32_t step(WarpRecord* w) {
  switch (w->page_state) {
    case kOpen:
      fade_in(kFadeIn);
      extras::message_open(kMessageFloor, kWindowFlags);
      extras::music(kMusicStart, -1, kFloorMusic);
      extras::sound(kSoundOpen);
      w->page_state = kShow;
      // Falls through so that the title and stage are drawn in the same frame the fade in starts.
      [[fallthrough]];
    case kShow:
      show(w);
      return 0;
    case kItem:
      item(w);
      return 0;
    case kAsk:
      if (extras::message_active()) return 0;
      // Only choice 1 goes on; any other answer leaves.
      if (extras::message_choice() == 1) {
        fade_out(kFadeOn);
        w->page_state = kOn;
      } else {
        fade_out(kFadeLeave);
        w->page_state = kLeave;
      }
      return 0;
    case kOn:
      // The result is held back until the screen is black, 1 for going on here and 2 for leaving
      // below.
      return fading() ? 0 : 1;
    case kLeave:
      return fading() ? 0 : 2;
    case kClose:
      if (extras::message_active()) return 0;
      extras::sound(kSoundDecide);
      fade_out(kFadeClose);
      w->page_state = kLeave;
      return 0;
    default:
      DbgReportOnce(kModule, __LINE__);  // no such state: leave the screen
      return 2;
  }
}

}  // namespace

int32_t warp_floor_screen(WarpRecord* w) {
  // Comes first because the lookups by row and floor further down rely on it; a bad place leaves
  // the screen.
  if (!place_known(w)) return 2;
  if (w->page_state == kStart) {
    w->screen_counter = 0;
    // In extra mode, reaching a floor opens the stage of the next one: on floor 2 it is entry 3 of
    // the extra row, stage 16. The last floor has no next entry, hence the bound.
    if (extra_mode() && w->floor + 1 < kWarpFloors)
      bits_set(w->stage_bits, uint32_t(kWarpStageTable[kExtraRow][w->floor + 1]));
    w->page_state = kOpen;
    return 0;
  }
  const int32_t result = step(w);
  // The floor labels lie two strings apart: row 0, floor 2 is stage 6 and prints string 50. On the
  // frame that returns a result the label is not drawn.
  if (result == 0)
    print_centred(kStringFloor + 2 * kWarpStageTable[w->table_row][w->floor], kLabelY);
  return result;
}
