/*
 * Gives the extra-mode screens their shared steps: fades through the title's hooks, pad words from
 * the first pad view, background pictures and choice sprites. A screen typically starts a fade and
 * changes its state in the same call, then lets the next state wait on fading(). The choice set
 * must be looked up before choice sprites are drawn, because they use the handle kept in the title
 * record.
 */
#include "class/c_draw2d.h"
#include "class/c_pad.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/menu/extras_internal.h"
#include "game/menu/extras_link.h"
#include "game/menu/title_link.h"
#include "game/menu/title_task.h"
#include "game/stage/background.h"
#include "game/stage/stage_services.h"

namespace extras {

namespace {
constexpr const char* kModule = "extras";
constexpr uint32_t kChoiceArea = 1;
constexpr int32_t kScreenW = 512, kScreenH = 448;
constexpr int32_t kChoiceW = 200, kChoiceH = 32;
}  // namespace

// A missing hook counts as no fade, so states that wait for a fade go on at once.
bool fading() { return title_link().fade_frames_left && title_link().fade_frames_left() != 0; }
void fade_in(uint32_t frames) {
  if (title_link().fade_in) title_link().fade_in(frames);
}
void fade_out(uint32_t frames) {
  if (title_link().fade_out) title_link().fade_out(frames);
}
uint32_t pressed() { return g_Pad.views[0].game_pressed; }
uint32_t repeat() { return g_Pad.views[0].game_repeat; }

void show_chunk(TitleRecord* t, int32_t k) {
  bg_clear();
  // Only the count is reset before a load: entries past it may still name an earlier file's
  // chunks, whose memory is no longer theirs.
  if (k < 0 || k >= kTitleChunks || k >= int32_t(g_TitleChunks.count)) {
    // The background is already cleared here, so a refused chunk leaves no picture instead of the
    // previous one.
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  const uint32_t address = t->chunk_addr[k];
  const int32_t index = bg_push(address, g_TitleChunks.size[k]);
  // The picture's own memory is the upload buffer it names.
  bg_select(address, index, kScreenW, kScreenH);
}

void find_choice_set(TitleRecord* t) { t->extras_set = vram_find_texture(kChoiceArea, kChoiceSet); }

void choice_sprite(const TitleRecord* t, int32_t x, int32_t y, int32_t u, int32_t v,
                   uint32_t colour, uint32_t depth) {
  draw2d_sprite_alpha_test(x, y, depth, kChoiceW, kChoiceH, colour, t->extras_set, 0, 0, u, v, 0);
}

// The cursor stops at both ends without wrapping, and up wins when both directions arrive
// together.
bool choice_move(uint8_t* choice, int32_t last) {
  const uint32_t p = pressed();
  if ((p & kUp) && *choice > 0) {
    sound(kSoundMove);
    --*choice;
    return true;
  }
  if ((p & kDown) && *choice < last) {
    sound(kSoundMove);
    ++*choice;
    return true;
  }
  return false;
}

bool confirm_or_cancel() { return pressed() & (kConfirm | kCancel); }

int32_t screen_end(const TitleRecord* t) {
  if (fading()) return 0;
  // Any state but kStateBack gives 2, so call this in states 3 and 4 alone.
  return t->screen_state == kStateBack ? 1 : 2;
}

bool press_on(TitleRecord* t, uint8_t next) {
  if (fading() || !confirm_or_cancel()) return false;
  sound(kSoundDecide);
  fade_out(kFadeFrames);
  t->screen_state = next;
  return true;
}

}  // namespace extras
