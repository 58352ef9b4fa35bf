#pragma once
// The game services that the start-up and the frame call. They belong to the game layer above
// this one, which installs them at start (AppInstallSystemHooks); a hook left null is skipped,
// so a test installs only what it watches.
#include <cstdint>

#include "class/c_task.h"

struct SysLanguageSet;

struct SysGameHooks {
  // Start-up, in the order sys_init calls them.
  uint8_t (*registry_language_code)() = nullptr;  // the game code of the registry's language
  void (*settings_block_reset)() = nullptr;       // GameSettingsBlock: matrix identity, word 0
  void (*snd_control)(int32_t command) = nullptr;
  void (*loader_init)() = nullptr;
  void (*loader_prefetch_register)(uint32_t address, uint32_t size) = nullptr;
  void (*stream_init)(int32_t mode) = nullptr;
  void (*progress_init)() = nullptr;  // carves the game-progress record
  void (*fade_init)() = nullptr;
  void (*view_init)() = nullptr;  // scr_view_init on the view object
  void (*bg_init)() = nullptr;
  void (*screen_filter_reset)() = nullptr;
  int32_t (*res_load_resident)() = nullptr;
  void (*moji_init)() = nullptr;
  void (*anim_texture_init)() = nullptr;
  void (*mc_init)() = nullptr;
  TaskEntry boot_loop = nullptr;  // the root task
  // The text system's and the menus' share of a language change.
  void (*language_metrics)(const SysLanguageSet& set) = nullptr;

  // The frame, in the order sys_frame calls them.
  bool (*bg_shown)() = nullptr;  // bit 0 of the background's shown word
  void (*bg_frame_render)() = nullptr;
  void (*loader_service)() = nullptr;
  void (*shake_apply)() = nullptr;                            // writes display offset C
  void (*draw_lists_frame)(uint32_t buffer_index) = nullptr;  // scr_draw_lists_frame
  void (*scroll_layers_reset)() = nullptr;
  void (*overlay_frame)() = nullptr;
  void (*fade_draw)() = nullptr;
  void (*view_send)() = nullptr;  // scr_view_send on the view object
  void (*moji_frame)() = nullptr;
  void (*scroll_layers_run)() = nullptr;
  void (*anim_texture_step)() = nullptr;
  void (*screen_filter_frame)() = nullptr;
  void (*bgm_channel_update)() = nullptr;
  // The frame end.
  void (*snd_frame)() = nullptr;

  // What sys_special_bgm_index reads: the current area code and the event player's bytes e
  // (low byte) and s (next byte).
  uint16_t (*area_code)() = nullptr;
  uint32_t (*event_player_bytes)() = nullptr;

  // The screen fade's constant fill (r, g, b, alpha), to which the 2D draw module's screen holds
  // hand their cover; alpha 0 only stops the fade's pause.
  void (*fade_hold)(uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) = nullptr;
};

void sys_set_game_hooks(const SysGameHooks& hooks);
const SysGameHooks& sys_game_hooks();

// The host's frame-skip flag: true while the frame being built will not be shown. Null (the
// start) reads as not skipped.
using SysSkipDrawFn = bool (*)();
void sys_set_skip_draw_hook(SysSkipDrawFn fn);
bool sys_skip_draw();
