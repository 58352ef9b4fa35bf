// The pages after the list: the confirm question, the first visit's explanation and the level
// choice, and the banner over them.
#include "class/c_draw2d.h"
#include "class/c_draw2d_util.h"
#include "game/menu/warp_record.h"
#include "game/special/special_area.h"
#include "game/special/special_internal.h"

using namespace special;

namespace {

constexpr uint32_t kFadeOn = 16, kFadeChosen = 40;
constexpr int32_t kMessageConfirm = 131, kMessageExplain = 135;
constexpr int32_t kStringTitle = 38, kStringDescription = 39, kStringExplain = 100;
constexpr int32_t kStringLevel = 4;
constexpr int32_t kExplainLines = 7;
constexpr int32_t kTitleY = 27, kDescriptionY = 204, kExplainY = 116, kRow = 32;
constexpr int32_t kLevelBarX = 160, kLevelBarY = 164, kLevelRow = 40, kLevelTextY = 170;
constexpr int32_t kAlpha = 128, kAlphaShut = 96;

enum State : uint8_t { kWait, kRun, kChosen, kBack };

// Shared ending of the confirm and level pages: keeps them running until the fade-out begun with
// the answer is over, then reports which answer it was.
int32_t ended(const WarpRecord& w) {
  if (fading()) return kPageRunning;
  return w.page_state == kChosen ? kPageChosen : kPageBack;
}

// Titles and descriptions alternate in the text bank, hence the factor 2: stage 3 has title 44 and
// description 45.
void title(int32_t stage) { print_string(kStringTitle + 2 * stage, kTitleY, 0, kAlpha); }

// The confirm question comes before the stage is taken from the floor: it names the floor's.
int32_t floor_stage(const WarpRecord& w) {
  // Outside the table the last stage taken stands in, so the title still has an index.
  return w.table_row < kWarpRows && w.floor < kWarpFloors ? kWarpStageTable[w.table_row][w.floor]
                                                          : w.stage;
}

// Each finished level opens the next: no bits give level 0, the first bit level 1, the second
// level 2. The third bit opens nothing.
int32_t highest_level(const WarpRecord& w) {
  if (progress(w, 1)) return 2;
  return progress(w, 0) ? 1 : 0;
}

void draw_levels(const WarpRecord& w) {
  title(w.stage);
  // The cursor is hidden until the fade-in is over. The subtraction wraps to set the top byte to
  // 0xff: pulse 0x80 gives 0x808080 - 0x1000000 = 0xff808080.
  if (w.page_state >= kRun)
    cursor(kLevelBarX, kLevelBarY + kLevelRow * w.level,
           uint32_t(w.cursor_pulse) * 0x10101u - 0x1000000u);
  // A level's text takes colour 1 when it is finished or still shut, and the lower alpha tells the
  // shut ones apart. With only b0 set, the first is finished, the second is open in colour 0, and
  // the third is shut and dim.
  const bool b0 = progress(w, 0), b1 = progress(w, 1), b2 = progress(w, 2);
  print_string(kStringLevel, kLevelTextY, b0 ? 1 : 0, kAlpha);
  print_string(kStringLevel + 1, kLevelTextY + kLevelRow, (!b0 || b1) ? 1 : 0,
               b0 ? kAlpha : kAlphaShut);
  print_string(kStringLevel + 2, kLevelTextY + 2 * kLevelRow, (!b1 || b2) ? 1 : 0,
               b1 ? kAlpha : kAlphaShut);
  bar(kLevelBarX, kLevelBarY, true);
  bar(kLevelBarX, kLevelBarY + kLevelRow, b0);
  bar(kLevelBarX, kLevelBarY + 2 * kLevelRow, b1);
}

}  // namespace

int32_t special_stage_confirm() {
  WarpRecord& w = record();
  int32_t result = kPageRunning;
  switch (w.page_state) {
    case kWait:
      // Each new confirm question puts the level cursor back on the first level, which is open for
      // every stage.
      w.level = 0;
      // Here the counter serves as the description's alpha; the explanation page uses the same
      // field as its phase.
      w.screen_counter = kAlpha;
      if (!fading()) {
        message_open(kMessageConfirm);
        w.page_state = kRun;
      }
      break;
    case kRun:
      if (!message_active()) {
        fade_out(kFadeOn);
        // The answer is read only after the window has closed, since message_choice reports on the
        // last closed window.
        w.page_state = message_choice() == 1 ? kChosen : kBack;
      }
      break;
    default:
      result = ended(w);
      break;
  }
  const int32_t s = floor_stage(w);
  title(s);
  // The description goes as soon as the question is answered, while the title stays through the
  // fade-out.
  if (w.page_state <= kRun)
    print_string_xy(kStringDescription + 2 * s, kDescriptionY, 0, w.screen_counter);
  return result;
}

// Runs in phases kept in screen_counter: 0 waits for the window to close, 1 waits for the
// fade-out. It then starts the fade-in and returns 1 once.
int32_t special_stage_explain() {
  WarpRecord& w = record();
  int32_t result = 0;
  if (w.page_state == kWait) {
    message_open(kMessageExplain);
    w.screen_counter = 0;
    w.page_state = kRun;
  } else if (w.screen_counter == 0) {
    if (!fading() && !message_active()) {
      // Must be set before the page ends: the caller goes back to the start page, which would
      // choose the explanation again while this bit is clear.
      bits_set(reinterpret_cast<uint32_t*>(&w.saved_word), kExplanationSeen);
      fade_out(kFadeOn);
      sound(kSoundChoose);
      w.screen_counter = 1;
    }
  } else if (!fading()) {
    fade_in(kFadeOn);
    result = 1;
  }
  if (w.page_state == kRun)
    for (int32_t i = 0; i < kExplainLines; ++i)
      print_string(kStringExplain + i, kExplainY + kRow * i, 0, kAlpha);
  special_banner_draw();
  return result;
}

int32_t special_level_choice() {
  WarpRecord& w = record();
  int32_t result = kPageRunning;
  switch (w.page_state) {
    case kWait:
      if (!fading()) {
        w.cursor_pulse = 0x80;
        w.pulse_step = 0;
        w.page_state = kRun;
      }
      break;
    case kRun: {
      pulse_step(w);
      const uint32_t r = repeat(), p = pressed();
      if (r & kButtonDown) {
        sound(kSoundCursor);
        w.cursor_pulse = 0x80;
        // The cursor stops at the highest open level, so a shut level cannot be chosen; the sound
        // and pulse restart even when it cannot move.
        if (w.level < highest_level(w)) ++w.level;
      } else if (r & kButtonUp) {
        sound(kSoundCursor);
        w.cursor_pulse = 0x80;
        if (w.level > 0) --w.level;
      }
      if (p & kButtonDecide) {
        sound(kSoundChoose);
        fade_out(kFadeChosen);
        w.page_state = kChosen;
      } else if (p & kButtonCancel) {
        sound(kSoundBack);
        fade_out(kFadeOn);
        w.page_state = kBack;
      }
      break;
    }
    default:
      result = ended(w);
      break;
  }
  // Runs before the drawing, which places the cursor by level.
  if (w.level < 0 || w.level > 2) w.level = 0;
  draw_levels(w);
  return result;
}

void special_banner_draw() {
  constexpr int32_t kX = 156, kW = 200, kH = 64, kExtraV = 168;
  // Both banners share one texture; extra mode takes the one that starts 168 texels down.
  draw2d_sprite_scaled(kX, 0, kDepth, kW, kH, 0x80808080u, record().banner_texture, 0, 0, 0,
                       extra_mode() ? kExtraV : 0, kW, kH, 0);
}
