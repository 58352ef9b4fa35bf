// The stage list: one entry per floor of the record's table row and a back entry below them.
#include "class/c_draw2d_util.h"
#include "game/menu/warp_record.h"
#include "game/special/special_area.h"
#include "game/special/special_internal.h"

using namespace special;

namespace {

// The last two states keep the outcome while the fade-out runs; to_page resets the state to 0,
// which is kWait.
enum State : uint8_t { kWait, kChoose, kChosen, kBack };
constexpr uint32_t kFadeChosen = 16, kFadeBack = 40;
constexpr int32_t kStringBack = 3, kStringClosed = 7, kStringFirstStage = 11;
constexpr int32_t kBarX = 160, kBarY = 99, kTextY = 105, kRow = 32, kBackDrop = 16;
constexpr int32_t kAlphaOpen = 128, kAlphaClosed = 80;

// The stage on a floor, or -1 when the row or floor lies outside the table; open() shows -1 as
// closed.
int32_t stage_of(const WarpRecord& w, int32_t floor) {
  return w.table_row < kWarpRows && floor >= 0 && floor < kWarpFloors
             ? kWarpStageTable[w.table_row][floor]
             : -1;
}
bool open(const WarpRecord& w, int32_t stage) {
  return stage >= 0 && bits_test(w.stage_bits, uint32_t(stage)) != 0;
}
// Tests the third of the stage's progress bits, the one the level choice reads for its last level.
bool cleared(const WarpRecord& w, int32_t stage) {
  return w.progress_bits && bits_test(w.progress_bits, special_progress_bit(stage) + 2) != 0;
}
// A count above the table's width is treated as 0, which leaves only the back entry.
int32_t count(const WarpRecord& w) { return w.list_count <= kWarpFloors ? w.list_count : 0; }

void choose(WarpRecord& w) {
  pulse_step(w);
  const uint32_t r = repeat();
  if (r & kButtonUp) {
    sound(kSoundCursor);
    w.cursor_pulse = 0x80;
    if (w.floor > 0) --w.floor;
  } else if (r & kButtonDown) {
    sound(kSoundCursor);
    w.cursor_pulse = 0x80;
    // The cursor may go one past the last stage: with 8 stages, floor 8 is the back entry.
    if (w.floor < count(w)) ++w.floor;
  }
  const uint32_t p = pressed();
  const bool on_back = w.floor >= count(w);
  // Cancel, or decide on the back entry, is handled before the stage lookup, so stage_of is not
  // asked for the back entry's floor here.
  if ((p & kButtonCancel) || ((p & kButtonDecide) && on_back)) {
    sound(kSoundBack);
    fade_out(kFadeBack);
    w.page_state = kBack;
  } else if (p & kButtonDecide) {
    if (open(w, stage_of(w, w.floor))) {
      sound(kSoundChoose);
      fade_out(kFadeChosen);
      // Only the state changes here; the caller hears of the choice once the fade-out has ended.
      w.page_state = kChosen;
    } else {
      sound(kSoundRefused);
    }
  }
}

void draw(const WarpRecord& w) {
  const int32_t n = count(w);
  // A list of 7 is one 32-pixel row shorter than one of 8, so it starts half a row lower: the
  // first bar is at 115 instead of 99, and the back bar at 355 instead of 371.
  const int32_t y0 = n == 7 ? 16 : 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t s = stage_of(w, i);
    if (open(w, s))
      print_string(kStringFirstStage + s, kTextY + kRow * i + y0, cleared(w, s) ? 1 : 0,
                   kAlphaOpen);
    else
      print_string(kStringClosed, kTextY + kRow * i + y0, 1, kAlphaClosed);
  }
  print_string(kStringBack, kTextY + kBackDrop + kRow * n + y0, 0, kAlphaOpen);
  const int32_t cursor_y = kBarY + kRow * w.floor + y0 + (w.floor >= n ? kBackDrop : 0);
  // Repeats the pulse in the three low bytes under a fixed top byte: pulse 0x80 gives 0x80808080.
  cursor(kBarX, cursor_y, 0x80000000u | uint32_t(w.cursor_pulse) * 0x10101u);
  for (int32_t i = 0; i < n; ++i) bar(kBarX, kBarY + kRow * i + y0, open(w, stage_of(w, i)));
  bar(kBarX, kBarY + kBackDrop + kRow * n + y0, true);
  special_banner_draw();
}

}  // namespace

int32_t special_stage_list() {
  WarpRecord& w = record();
  int32_t result = kPageRunning;
  switch (w.page_state) {
    case kWait:
      if (!fading()) {
        w.cursor_pulse = 0x80;
        w.pulse_step = 0;
        w.page_state = kChoose;
      }
      break;
    case kChoose:
      choose(w);
      break;
    case kChosen:
    case kBack:
      if (!fading()) result = w.page_state == kChosen ? kPageChosen : kPageBack;
      break;
    default:
      w.page_state = kWait;
      break;
  }
  // The floor is not reset with the page, so it can exceed a shorter list. Floor 8 in a list of 7
  // becomes 7, the back entry, before anything is drawn.
  if (w.floor > count(w)) w.floor = uint8_t(count(w));
  // Drawn in every state, so the list stays visible under the fades.
  draw(w);
  return result;
}
