// The helpers the special area's files share.
#include "class/c_draw2d.h"
#include "class/c_draw2d_util.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/menu/text_system.h"
#include "game/menu/warp_link.h"
#include "game/menu/warp_record.h"
#include "game/record/game_modes.h"
#include "game/special/special_area.h"
#include "game/special/special_internal.h"
#include "game/special/special_link.h"
#include "game/stage/area_state.h"
#include "game/stage/background.h"

namespace special {

namespace {
constexpr int32_t kGlyphHeight = 20;
constexpr uint32_t kBarOpen = 0x50606060, kBarClosed = 0x30303030;
constexpr int32_t kBarW = 192, kBarH = 32, kBarV = 80, kCursorV = 128;
constexpr uint8_t kPulseTop = 0x80, kPulseBottom = 0x2f;
constexpr int8_t kPulseBy = 3;

// A negative number means no text, and the print helpers then draw nothing.
const uint8_t* text(int32_t n) { return n < 0 ? nullptr : moji_get_message(0, uint32_t(n)); }
}  // namespace

WarpRecord& record() { return g_WarpRecord; }
bool extra_mode() { return state_word_0() & kFlagExtraMode; }

// The link's hooks may be unset; this wrapper and those below test them, so callers needn't. A
// missing hook makes an action do nothing and a question answer false or 0.
void sound(uint32_t id) {
  if (special_link().sound) special_link().sound(id);
}
void fade_in(uint32_t frames) {
  if (warp_link().fade_in) warp_link().fade_in(frames);
}
void fade_out(uint32_t frames) {
  if (warp_link().fade_out) warp_link().fade_out(frames);
}
bool fading() { return warp_link().fade_frames_left && warp_link().fade_frames_left() != 0; }
void message_open(int32_t message) {
  if (special_link().message_open) special_link().message_open(message);
}
bool message_active() {
  return special_link().message_active && special_link().message_active() != 0;
}
// Without a hook the answer is 0, which the stage controller takes as a refusal, since it tests
// for 1.
int32_t message_choice() {
  return special_link().message_choice ? special_link().message_choice() : 0;
}

uint32_t pressed() { return g_Pad.views[0].game_pressed; }
uint32_t repeat() { return g_Pad.views[0].game_repeat; }

// The message goes in through "%s", so a percent sign in it isn't read as a format.
void print_string(int32_t n, int32_t y, int32_t colour, int32_t alpha) {
  if (const uint8_t* t = text(n))
    moji_print_centred(g_TextSystem, kCentreX, y, colour, alpha, record().glyph_width, kGlyphHeight,
                       "%s", t);
}
void print_string_xy(int32_t n, int32_t y, int32_t colour, int32_t alpha) {
  if (const uint8_t* t = text(n))
    moji_print_centred_xy(g_TextSystem, kCentreX, y, colour, alpha, record().glyph_width,
                          kGlyphHeight, "%s", t);
}

// n is the level counted from 0, added to the stage's first bit. With no progress bits attached
// nothing counts as cleared, and progress_set stores nothing.
bool progress(const WarpRecord& w, uint32_t n) {
  return w.progress_bits && bits_test(w.progress_bits, special_progress_bit(w.stage) + n) != 0;
}
void progress_set(WarpRecord& w, uint32_t n) {
  if (w.progress_bits) bits_set(w.progress_bits, special_progress_bit(w.stage) + n);
}

// Swings the value between the two limits by turning the step once a limit is reached or passed:
// 0x7e goes to 0x81, the step becomes -3, and the next frame gives 0x7e again. The small overshoot
// stays well inside the byte.
void pulse_step(WarpRecord& w) {
  w.cursor_pulse = uint8_t(w.cursor_pulse + w.pulse_step);
  if (w.cursor_pulse >= kPulseTop) w.pulse_step = -kPulseBy;
  if (w.cursor_pulse <= kPulseBottom) w.pulse_step = kPulseBy;
}

// Open and closed bars share one piece of the banner texture and differ only in colour.
void bar(int32_t x, int32_t y, bool open) {
  draw2d_sprite(x, y, kDepth, kBarW, kBarH, open ? kBarOpen : kBarClosed, record().banner_texture,
                0, 0, 0, kBarV, 0);
}
void cursor(int32_t x, int32_t y, uint32_t colour) {
  draw2d_sprite_alpha_test(x, y, kDepth, kBarW, kBarH, colour, record().banner_texture, 0, 0, 0,
                           kCursorV, 0);
}

// visit_mode is stored after warp_leave and tells the next arrival which page to show; changing it
// from kVisitStage also stops the stage controller. The page and step counters are zeroed so that
// page starts from its beginning. Callers that want other values in the record store them after
// this call, as the win does with progress_index.
void leave_to_target(WarpRecord& w, uint8_t visit_mode) {
  warp_leave(&w);
  w.visit_mode = visit_mode;
  bg_disable();
  game_request_mode(kModeLeaveArea);
  state_word_a() |= kSAAreaChange;
  g_AreaState.next_area = w.target_area;
  g_AreaState.next_door = 0;
  w.screen_step = w.run_step = w.page = w.page_state = 0;
}

}  // namespace special
