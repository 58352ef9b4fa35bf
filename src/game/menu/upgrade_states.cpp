// The upgrade screen's set-up and states: the frozen game picture covered, the screen's data file,
// the choosing state, and the way back with the changes applied to the player.
#include "class/c_draw2d.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/menu/menu_services.h"
#include "game/menu/upgrade_layout.h"
#include "game/menu/upgrade_screen.h"
#include "game/stage/background.h"

namespace {

constexpr const char* kModule = "upgrade_screen";
constexpr uint32_t kScreenArea = 7, kScreenTexture = 0x30e;
constexpr int32_t kFile[kUpgradeCharacters] = {691, 533};
constexpr uint32_t kFlagsOff = 0x04400000, kFlagBackground = 0x00800000;  // system flag word
constexpr uint32_t kFlagScreenUp = 0x40000000, kFlagsLeaving = 0x40c00000;
constexpr uint32_t kFreezeHold = 0x40000000, kFreezeObjects = 0x0ff00000, kFreezeKept = 0x100fffff;
constexpr uint32_t kSoundOpen = 0x400030f;
constexpr int32_t kPictureW = 512, kPictureH = 448;

// The values are stored raw in UpgradeScreen::state, so their order matters: a freshly reset
// screen is 0 and starts in kCover, and the header names kClose as state 5.
enum State : uint8_t { kCover, kLoad, kShow, kFadeIn, kChoose, kClose, kUnload, kRelease, kEnd };

const UpgradeLink& link() { return upgrade_link(); }
// Unlike the other queries, a null one counts as true here; otherwise the states that wait for the
// loader would never move on.
bool loader_idle() { return !link().loader_idle || link().loader_idle() != 0; }
void fade_in(uint32_t n) {
  if (link().fade_in) link().fade_in(n);
}
// True on the call that reaches 0 and on each one after it, so a caller can go on waiting for
// something else without losing the result. A countdown of 32 gives true on the 32nd call.
bool count_down(UpgradeScreen* s) {
  if (s->countdown > 0) --s->countdown;
  return s->countdown == 0;
}

// Repeats each frame until the loader is idle and the reserved arena exists; the steps below the
// check then run once. The countdown of 60 set in kCover is not touched here, it starts to run in
// show.
void load(UpgradeScreen* s) {
  fade_release_black();
  if (!loader_idle() || sys_arena_reserved() == nullptr) return;
  s->work_buffer = emu::to_addr(sys_arena_reserved());
  pad_act_init(0);
  if (link().message_close) link().message_close();
  state_word_0() = (state_word_0() & ~kFlagsOff) | kFlagBackground;
  vram_area_release(kScreenArea);
  vram_area_reset(kScreenArea);
  bg_clear();
  // The & 1 keeps the index inside the two-entry file table.
  if (link().loader_request) link().loader_request(kFile[s->character & 1]);
  if (link().weapon_store) link().weapon_store();
  // loaded_picture is still kUpgradeNoPicture from the reset, so a real picture number here makes
  // the first choosing frames start a load.
  s->wanted_picture = upgrade_picture(s->character, s->selected, s->levels[s->selected]);
  s->state = kShow;
}

void show(UpgradeScreen* s) {
  // The countdown is stepped first so that it runs while the loader is still busy; the screen
  // opens when both are done.
  if (!count_down(s) || !loader_idle()) return;
  if (link().sound_pause) link().sound_pause(1);
  if (link().sound) link().sound(kSoundOpen);
  state_word_0() |= kFlagScreenUp;
  if (link().shake_stop) link().shake_stop();
  bg_select(g_SysBlocks.prefetch_area, 0, kPictureW, kPictureH);
  upgrade_layout_update(s);
  // The same length as the fade below, so kFadeIn hands over to kChoose as the fade finishes.
  s->countdown = 32;
  fade_in(32);
  // The lookup has to come after the loader is idle, since load emptied this area and then
  // requested the screen's file.
  s->texture = vram_find_texture(kScreenArea, kScreenTexture);
  s->state = kFadeIn;
}

// Runs once, at the end of closing. The ability levels are 0-2: the character change takes the
// level as it is, the weapon change takes it plus one, so level 2 is passed as 3.
void apply_changes(const UpgradeScreen* s) {
  const UpgradeLink& l = link();
  if (s->weapon_changed && l.weapon_apply)
    l.weapon_apply(l.current_weapon ? l.current_weapon() : 0);
  if (s->ability3_changed && l.character_switch) l.character_switch(s->levels[3]);
  if (s->ability4_changed && l.weapon_equip) l.weapon_equip(s->levels[4] + 1);
}

void close(UpgradeScreen* s) {
  if (s->countdown > 0) --s->countdown;
  // upgrade_close sets 18, so the countdown reads 2, 1 and 0 on the 16th to 18th calls: the three
  // stops run on each of these, once the 16-frame fade out has had its time.
  if (s->countdown <= 2) {
    if (link().message_close) link().message_close();
    if (link().picture_stop) link().picture_stop();
    if (link().loader_cancel) link().loader_cancel();
  }
  if (s->countdown != 0) return;
  apply_changes(s);
  s->state = kUnload;
}

void end(UpgradeScreen* s) {
  if (!loader_idle()) return;
  if (link().sound_pause) link().sound_pause(0);
  // The mask is 0xeff00000, which covers the kFreezeObjects bits that upgrade_close set.
  pause_source_clear(kPauseM, ~kFreezeKept);
  if (link().menu_delay) link().menu_delay(3);
  // Puts back the whole word as kCover saved it, so changes made to any of its bits while the
  // screen was up are dropped.
  state_word_0() = s->saved_flags;
  hud_init();
  if (link().end_mode) link().end_mode();
  s->countdown = 15;
  fade_in(15);
}

}  // namespace

UpgradeScreen g_UpgradeScreen;

void upgrade_screen_init(UpgradeScreen* s) {
  const int32_t character = upgrade_link().character ? upgrade_link().character() : 0;
  // Read before the reset below wipes it; it is the fallback when the current character is neither
  // 0 nor 1.
  const uint8_t previous = s->character;
  *s = UpgradeScreen{};
  s->character = character == 0 || character == 1 ? uint8_t(character) : previous;
  if (upgrade_link().picture_release) upgrade_link().picture_release();
  s->picture_alpha = 128;
  s->selected = 0;
  bool first = true;
  // A kind that is not held (-1) is stored as level 0, and the first held kind becomes the
  // selection. With kind 0 missing and kind 1 at level 2, levels begins 0, 2 and selected is 1;
  // with nothing held it stays 0.
  for (int32_t k = 0; k < kUpgradeKinds; ++k) {
    const int32_t level = upgrade_level(s->character, k);
    s->levels[k] = uint8_t(level < 0 ? 0 : level);
    if (level >= 0 && first) {
      s->selected = int8_t(k);
      first = false;
    }
  }
}

int32_t upgrade_screen(UpgradeScreen* s) {
  switch (s->state) {
    case kCover:
      if (link().prefetch_stop) link().prefetch_stop();
      // Must be saved before load changes the word, as end restores from it.
      s->saved_flags = state_word_0();
      fade_hold_black(16);
      s->countdown = 60;
      s->state = kLoad;
      return 0;
    case kLoad:
      load(s);
      return 1;
    case kShow:
      show(s);
      return 1;
    case kFadeIn:
      if (count_down(s)) {
        pause_source_clear(kPauseM, kFreezeHold);
        s->state = kChoose;
      }
      upgrade_draw(s);
      return 1;
    case kChoose: {
      const uint16_t wanted = s->wanted_picture;
      const bool start = wanted != s->loaded_picture && !(g_Pad.views[0].game_held & 0x3c);
      // Recorded when the load starts, not when it finishes, so start is 1 for a single frame per
      // new picture and later frames only step the load. While a 0x3c pad bit is held the start is
      // put off.
      if (start) s->loaded_picture = wanted;
      if (link().picture_load_step)
        link().picture_load_step(upgrade_picture_name(wanted), s->work_buffer, start ? 1 : 0);
      upgrade_layout_update(s);
      upgrade_input(s);
      upgrade_message(s);
      upgrade_draw(s);
      return 1;
    }
    case kClose:
      close(s);
      upgrade_draw(s);
      return 1;
    case kUnload:
      if (!loader_idle()) return 1;
      state_word_0() &= ~kFlagsLeaving;
      // The background was selected from the prefetch area, so it is turned off here before
      // kRelease lets prefetching rebuild that area.
      bg_disable();
      sys_arena_release();
      s->state = kRelease;
      return 1;
    case kRelease:
      // Releasing the arena may take further frames; the clean-up waits until the reservation is
      // gone.
      if (sys_arena_reserved() != nullptr) return 1;
      if (link().picture_release) link().picture_release();
      vram_area_release(kScreenArea);
      if (link().prefetch_start) link().prefetch_start();
      s->state = kEnd;
      return 1;
    case kEnd:
      end(s);
      return 1;
    default:
      DbgReportOnce(kModule, __LINE__);
      s->state = kEnd;
      return 1;
  }
}

// Set by cancel in the choosing state: the screen closes over 18 frames.
void upgrade_close(UpgradeScreen* s) {
  if (link().message_close) link().message_close();
  if (link().sound) {
    link().sound(0x100030f);
    link().sound(0x500030f);
  }
  pause_source_set(kPauseM, kFreezeObjects);
  s->countdown = 18;
  if (link().fade_out) link().fade_out(16);
  s->state = kClose;
}
