/*
 * Runs the boot, load, save and profile screens, one call per frame. The last three share
 * run_common, which passes from set_up through open_screen, run_screen, close_screen and
 * wait_screen to reset_screen; the boot has a shorter cycle of its own. A running frame updates
 * the countdown, pads and card watch, then calls either the error handler or the sub-state
 * routine, all on g_SaveLoad. Fades, loading, messages and sounds go through the callbacks in
 * g_link, so svld_link_install has to come first for them to take effect.
 */
#include "game/menu/svld_screen.h"

#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/menu/hud.h"
#include "game/menu/mc_layer.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_load.h"
#include "game/menu/svld_internal.h"
#include "game/sound/sound_services.h"
#include "game/stage/background.h"

namespace {

SvldLink g_link;

// kSetUp is 0, so a cleared screen record starts with the set-up.
enum Top : uint8_t { kSetUp, kOpen, kOpenWait, kRun, kClose, kWait, kReset };

constexpr uint32_t kScreenUp = 0x40000000;  // system flag word: a full-screen menu is up
constexpr uint32_t kBit22 = 0x00400000, kBit23 = 0x00800000;
constexpr uint32_t kEventPace = 0x02000000;  // state word A
constexpr uint32_t kStateA26 = 0x04000000;
constexpr uint32_t kFreezeKeep = 0x100FFFFF, kFreezeScreen = 0xAFF00000;
constexpr uint32_t kVramArea = 7;
constexpr uint32_t kTexture0 = 0x20E, kTexture1 = 0x1020E;
constexpr int32_t kScreenFile = 1249;
// Room for the 512 x 448 background at 4 bytes a pixel: 917504 bytes.
constexpr uint32_t kLoadBackgroundBytes = 0xE0000;
constexpr uint32_t kFadeFrames = 20;
constexpr uint32_t kMusicPause = 0x400;

using svld::rec;
using svld::scr;
bool list_variant() { return rec().variant == kSvldLoad || rec().variant == kSvldSave; }
bool quiet_variant() { return rec().variant == kSvldSave || rec().variant == kSvldProfile; }

void fade_in(uint32_t n) { svld_fade_in(n); }
void fade_out(uint32_t n) { svld_fade_out(n); }
bool fade_done() { return svld_fade_done(); }
bool loader_idle() { return svld_loader_idle(); }
void request_screen_file() { svld_request_file(kScreenFile); }

void freeze_screen() {
  // The cleared mask is 0xEFF00000: it covers every bit of kFreezeScreen, so unfreeze_screen takes
  // back all that is set here, and 0x40000000 besides.
  pause_source_clear(kPauseM, ~kFreezeKeep);
  pause_source_set(kPauseM, kFreezeScreen);
}
void unfreeze_screen() { pause_source_clear(kPauseM, ~kFreezeKeep); }

void vram_area_restart() {
  vram_area_release(kVramArea);
  vram_area_reset(kVramArea);
}

void music_pause_command() {
  bgm_request(kMusicPause, 1, -1);
  bgm_channel_update();
}

void set_up(uint8_t variant) {
  SaveLoadRecord& s = rec();
  SaveScreenState& c = scr();
  c.sub_state = 0;
  s.sub_step = 0;
  s.sequence_step = 0;
  c.layout_state = 0;
  c.probe_port = 0;
  c.result = 0;
  s.error_mode = 0;
  s.chunk_count = 0;
  c.card_watch_off = 0;
  // Must be set before the first list_variant or quiet_variant call below, as both read it from
  // the record.
  s.variant = variant;
  save_buffers_clear();
  state_word_0() |= kScreenUp;
  if (list_variant()) state_word_a() &= ~kEventPace;
  freeze_screen();
  fade_out(1);
  state_word_0() &= ~kBit22;
  if (list_variant()) state_word_0() |= kBit23;
  vram_area_restart();
  if (list_variant()) {
    hud_init_summary();
    save_screen_picture_reset();
  }
  save_screen_layout_reset();
  if (g_link.prefetch_stop) g_link.prefetch_stop();
  // Save and profile pause the sound effects and send the music pause command; wait_screen sends
  // the command again and lets the effects go on.
  if (quiet_variant()) {
    se_pause_control(0);
    music_pause_command();
  }
  c.top_state = kOpen;
}

void open_screen() {
  SaveScreenState& c = scr();
  if (c.top_state == kOpen) {
    // Another load may still be under way; the screen's file is requested once the loader is free.
    if (!loader_idle()) return;
    bg_clear();
    request_screen_file();
    c.top_state = kOpenWait;
  }
  // Reached in the same call as the request. A busy loader holds the screen in kOpenWait; with no
  // loader linked it counts as idle and the screen opens at once.
  if (!loader_idle()) return;
  if (rec().variant == kSvldLoad) {
    // The load screen raises the resident top and puts its background in the gap, while the save
    // screen uses the prefetch area, whose prefetching set_up has stopped.
    const uint32_t top = g_System.resident_top;
    sys_set_resident_top(top + kLoadBackgroundBytes);
    bg_select(top, 0, 512, 448);
  } else if (rec().variant == kSvldSave) {
    bg_select(g_link.prefetch_area ? g_link.prefetch_area() : 0, 0, 512, 448);
  }
  c.textures[0] = emu::to_addr(vram_find_texture(kVramArea, kTexture0));
  c.textures[1] =
      rec().variant == kSvldProfile ? 0 : emu::to_addr(vram_find_texture(kVramArea, kTexture1));
  svld_play(SvldSound::Open);
  fade_in(kFadeFrames);
  c.top_state = kRun;
}

void read_pads() {
  const PadInput& p = g_Pad.views[0];
  scr().pad_pressed = p.game_pressed;
  scr().pad_repeat = p.game_repeat;
  scr().pad_held = p.game_held;
}

void run_screen() {
  SaveLoadRecord& s = rec();
  // Counted once per frame before the handlers look at it: a message opened in frame n with
  // countdown 10 stops counting in frame n + 10.
  if (s.countdown) --s.countdown;
  read_pads();
  svld_card_watch();
  if (s.error_mode) {
    // The load screen runs no error handler: an error closes it with result -1.
    if (s.variant == kSvldLoad) {
      scr().result = -1;
      scr().top_state = kClose;
    } else {
      svld_run_error();
    }
  } else {
    // A changed card sends the screen back to the start of its card check, and that first step
    // already runs in this frame.
    if (svld_card_changed()) {
      scr().sub_state = 0;
      s.sub_step = 0;
    }
    svld_run_sub_state();
  }
  if (list_variant()) save_screen_picture_step();
  save_screen_draw();
}

void close_screen() {
  fade_out(kFadeFrames);
  svld_play(SvldSound::Close);
  svld_close_message();
  scr().top_state = kWait;
  // wait_screen uses the sub-step as its own, with 0 meaning that the fade is still to be waited
  // for.
  rec().sub_step = 0;
}

// 2 frames after the fade: true once the screen's leftovers are put away.
bool wait_screen() {
  SaveLoadRecord& s = rec();
  if (s.variant != kSvldBoot && s.sub_step == 0) {
    if (!fade_done()) return false;
    s.sub_step = 1;
    // The next two calls count 2 down to 0 and return false; the one after them does the cleanup.
    s.countdown = 2;
    return false;
  }
  if (s.countdown) {
    --s.countdown;
    return false;
  }
  svld_close_message();
  // Bit 23 is cleared for the list variants that set it; the profile screen never set it and
  // leaves it alone.
  state_word_0() &= ~(s.variant == kSvldProfile ? 0x40400000u : 0x40C00000u);
  if (list_variant()) {
    bg_disable();
    hud_init();
    save_screen_picture_release();
  }
  if (quiet_variant()) {
    se_pause_control(1);
    music_pause_command();
  }
  return true;
}

void reset_screen() {
  SaveLoadRecord& s = rec();
  scr().top_state = kSetUp;
  scr().sub_state = 0;
  s.sub_step = 0;
  s.sequence_step = 0;
  // The screen is black here after the fade-out, unless svld_end_screen came straight to this
  // state; the fade-in at the end uncovers the game.
  state_word_a() &= ~kStateA26;
  unfreeze_screen();
  if (g_link.end_mode) g_link.end_mode();
  vram_area_release(kVramArea);
  if (g_link.prefetch_restart) g_link.prefetch_restart();
  fade_in(kFadeFrames);
}

// The common top states; true on the call that finishes the screen.
bool run_common(uint8_t variant) {
  SaveScreenState& c = scr();
  switch (c.top_state) {
    case kSetUp:
      set_up(variant);
      return false;
    case kOpen:
    case kOpenWait:
      open_screen();
      return false;
    case kRun:
      run_screen();
      return false;
    case kClose:
      close_screen();
      save_screen_draw();
      return false;
    case kWait:
      // Drawing comes first because the last wait_screen call releases the slot picture.
      save_screen_draw();
      if (wait_screen()) c.top_state = kReset;
      return false;
    // Handles kReset. reset_screen puts the state back to kSetUp, so a further call would start
    // the screen anew.
    default:
      reset_screen();
      return true;
  }
}

// The boot's own set-up, run and end.
bool run_boot() {
  SaveLoadRecord& s = rec();
  SaveScreenState& c = scr();
  switch (c.top_state) {
    case kSetUp: {
      const SaveChunk none{};
      // The cast limits this assignment to the header part of the record; the directories, block
      // and chunks are cleared one by one after it.
      static_cast<SaveHeader&>(s) = SaveHeader{};
      for (SaveDirectory& d : s.directories) d = SaveDirectory{};
      s.block_copy = SaveBlock{};
      for (SaveChunk& k : s.chunks) k = none;
      s.variant = kSvldBoot;
      s.sub_step = s.sequence_step = s.error_step = 0;
      s.error_mode = 0;
      s.operation_kind = 0;
      s.chunk_count = 0;
      // This also zeroes the top state, which is why kOpenWait is set at the end of the case.
      c = SaveScreenState{};
      save_buffers_clear();
      state_word_0() |= kScreenUp;
      state_word_0() &= ~kBit22;
      freeze_screen();
      vram_area_restart();
      request_screen_file();
      c.top_state = kOpenWait;
      return false;
    }
    case kOpenWait:
      if (!loader_idle()) return false;
      fade_in(1);
      c.top_state = kRun;
      return false;
    case kRun:
      if (s.countdown) --s.countdown;
      read_pads();
      svld_card_watch();
      // Unlike run_screen, the boot leaves out the changed-card check and the drawing.
      if (s.error_mode)
        svld_run_error();
      else
        svld_run_sub_state();
      return false;
    default:
      // No fade-out here: the boot draws nothing, and the first logo that follows fades in from
      // black on its own; a covering fade in between leaves that logo black.
      c.top_state = kSetUp;
      c.sub_state = 0;
      s.sub_step = s.sequence_step = 0;
      svld_close_message();
      state_word_a() &= ~kStateA26;
      unfreeze_screen();
      if (g_link.end_mode) g_link.end_mode();
      state_word_0() &= ~0x40400000u;
      vram_area_release(kVramArea);
      return true;
  }
}

}  // namespace

void svld_link_install(const SvldLink& link) { g_link = link; }
const SvldLink& svld_link() { return g_link; }

void svld_fade_in(uint32_t frames) {
  if (g_link.fade_in) g_link.fade_in(frames);
}
void svld_fade_out(uint32_t frames) {
  if (g_link.fade_out) g_link.fade_out(frames);
}
// An unlinked fade counts as finished, so wait_screen cannot hang on it.
bool svld_fade_done() { return !g_link.fade_frames_left || g_link.fade_frames_left() == 0; }
bool svld_loader_idle() { return !g_link.loader_busy || g_link.loader_busy() == 0; }
void svld_request_file(int32_t file) {
  if (g_link.request_area5) g_link.request_area5(file);
}

void svld_sound(uint32_t id) {
  if (g_link.sound) g_link.sound(id);
}
void svld_close_message() {
  if (g_link.message_close) g_link.message_close();
}
int32_t svld_choice() { return g_link.message_choice ? g_link.message_choice() : 0; }

void svld_play(SvldSound s) {
  static constexpr uint32_t kLoad[] = {0x0407080F, 0x0507080F, 0x0207080F, 0x0207080F,
                                       0x0007080F, 0x0107080F, 0x0807080F};
  static constexpr uint32_t kSave[] = {0x0400030F, 0x0500030F, 0x0200030F, 0x0200030F,
                                       0x0000030F, 0x0107080F, 0x0600030F};
  // Both tables follow the order of SvldSound, so a new action needs an entry in each. Boot, save
  // and profile share kSave.
  const uint32_t i = uint32_t(s);
  svld_sound(rec().variant == kSvldLoad ? kLoad[i] : kSave[i]);
}

void svld_open(int32_t message, int32_t default_answer) {
  if (g_link.message_open) g_link.message_open(message, default_answer);
  // The countdown starts even when no message window is linked, so the handlers keep their timing.
  rec().countdown = kSvldCountdown;
}

// Probes one port at a time and moves to the other when the probe has ended. Nothing is probed
// while the card layer is busy, so the watch does not cut into a running operation.
void svld_card_watch() {
  SaveScreenState& c = scr();
  if (c.card_watch_off || mc_busy()) return;
  const int32_t port = c.probe_port & 1;
  const int32_t r = mc_probe(port, 0);
  if (g_McState.ports[port].probe_state != 0) return;  // the probe still runs
  // Results -1 and -2 become status 1, 0 and 1 become 0, and the rest, for example -10, become -1.
  mc_set_card_status(port, r == -2 || r == -1 ? 1 : r == 0 || r == 1 ? 0 : -1);
  c.probe_port = uint8_t(port ^ 1);
}

bool svld_card_changed() {
  // While an operation is marked, a changed status is left for that operation to deal with.
  if (rec().operation_kind != 0) return false;
  return mc_card_status(0) == 1 || mc_card_status(1) == 1;
}

int32_t svld_screen_boot() { return run_boot() ? 1 : 0; }

int32_t svld_screen_load() {
  const int16_t r = scr().result;
  if (!run_common(kSvldLoad)) return 0;
  // 0 is kept for a screen still running, so a finished screen without a result returns -1.
  return r != 0 ? r : -1;
}

// Here 1 means still running and 0 finished, the reverse of svld_screen_boot.
int32_t svld_screen_save() { return run_common(kSvldSave) ? 0 : 1; }

int32_t svld_screen_title() { return run_common(kSvldProfile) ? 0 : 1; }

void svld_close_screen() { scr().top_state = kClose; }

// operation_kind is left as it is, since the pulled-card handler picks its message by it.
void svld_set_error(int16_t index) {
  SaveLoadRecord& s = rec();
  s.sub_step = 0;
  s.sequence_step = 0;
  s.error_step = 0;
  s.error_mode = 1;
  s.error_index = index;
}
// Goes straight to the reset, without the fade-out and cleanup that svld_close_screen leads
// through.
void svld_end_screen() { scr().top_state = kReset; }
