#include "game/flow/boot.h"

#include "class/c_draw2d.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/flow/fade.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_load.h"
#include "game/menu/warp_record.h"
#include "game/stage/background.h"
#include "game/stage/stage_services.h"

BootRecord g_Boot;

namespace {

BootResourceOps g_ops;

// The second unlock byte of a loaded save's header unlocks this bit once.
constexpr uint32_t kUnlockFromSave = 0x4000000;

// The results screen's eleven words before any game.
constexpr uint32_t kResultsDefaults[kResultsWords] = {0,  20000, 10000, 5000, 2000, 1000,
                                                      30, 15,    10,    5,    1};
// State word 0's bit that the boot clears.
constexpr uint32_t kBootState0Cleared = 0x10;

constexpr uint32_t kBlack = 0x80000000;
constexpr uint32_t kLogoColour = 0x80808080;
constexpr uint32_t kLogoDepth = 0xfffc, kBlackDepth = 0xfffb;
constexpr int32_t kScreenW = 512, kScreenH = 448;

bool fade_done() { return fade_frames_left() == 0; }
bool game_button_pressed() { return g_Pad.views[0].game_pressed != 0; }

// The settings that hold until a save is loaded.
void settings_defaults() {
  state_word_0() &= ~kBootState0Cleared;
  g_OptionsMenuFlags = (g_OptionsMenuFlags | 0x5000000) & ~0x2000000u;
  g_Settings.unlock = 0;
  for (uint32_t i = 0; i < kResultsWords; ++i) g_Settings.results[i] = kResultsDefaults[i];
  g_Settings.new_unlock = 0;
  options_menu_reset();
  warp_record_init(&g_WarpRecord);
}

void next(uint8_t step) {
  g_Boot.step = step;
  g_Boot.sub_step = 0;
}

void settings_step() {
  BootRecord& b = g_Boot;
  if (b.sub_step == 0) {
    sys_set_resident_top(kSysWorkMemoryBase + kBootResidentTop);
    loader_request(kBootDataFile, boot_chunk_register, boot_chunk_alloc);
    b.chunk_count = 0;
    settings_defaults();
    b.sub_step = 1;
  }
  if (!loader_busy()) next(kBootSaveCheck);
}

void save_check_step() {
  BootRecord& b = g_Boot;
  switch (b.sub_step) {
    case 0:
      if (g_ops.request_file_whole) g_ops.request_file_whole(kBootSaveFile);
      b.sub_step = 1;
      break;
    case 1:
      if (!loader_busy()) b.sub_step = 2;
      break;
    case 2:
      b.sub_step = 3;
      break;
    default:
      if (svld_screen_boot() == 0) break;
      if (g_SaveLoad.unlock[1] != 0 && !(g_Settings.unlock & kUnlockFromSave)) {
        g_Settings.unlock |= kUnlockFromSave;
        g_Settings.new_unlock |= kUnlockFromSave;
      }
      next(kBootLogo);
      break;
  }
}

// One logo screen: fade in, hold for `hold` frames or until a button after frame
// `buttons_after`, fade out. True once the fade-out has finished.
bool logo_screen(uint32_t hold, uint32_t buttons_after) {
  BootRecord& b = g_Boot;
  switch (b.sub_step) {
    case 0:
      fade_in(kBootFadeFrames, 0, 0, 0, -1);
      b.frame = 0;
      b.sub_step = 1;
      [[fallthrough]];
    case 1:
      if (!fade_done()) break;
      b.sub_step = 2;
      [[fallthrough]];
    case 2:
      ++b.frame;
      if (b.frame < hold && !(b.frame > buttons_after && game_button_pressed())) break;
      fade_out(kBootFadeFrames, 0, 0, 0, -1);
      b.sub_step = 3;
      break;
    default:
      return fade_done();
  }
  return false;
}

void logo_step() {
  BootRecord& b = g_Boot;
  if (b.sub_step == 0) b.logo = vram_find_texture(kBootLogoArea, kBootLogoSet);
  const bool done = logo_screen(kBootLogoHold, 0);
  if (b.logo) draw2d_sprite(128, 184, kLogoDepth, 256, 64, kLogoColour, b.logo, 0, 0, 0, 0, 0);
  draw2d_sprite(0, 0, kBlackDepth, kScreenW, kScreenH, kBlack, nullptr, 0, 0, 0, 0, 0);
  if (!done) return;
  if (b.logo) vram_unregister_set(b.logo);
  b.logo = nullptr;
  next(kBootPicture);
}

void picture_step() {
  BootRecord& b = g_Boot;
  if (b.sub_step == 0) {
    bg_clear();
    const int32_t index = bg_push(b.chunk_address[1], b.chunk_size[1]);
    // The work address is only stored; the picture's own address keeps it non-zero exactly
    // when there is a picture.
    bg_select(b.chunk_address[1], index, kScreenW, kScreenH);
  }
  if (!logo_screen(kBootPictureHold, kBootPictureButtonAfter)) return;
  bg_disable();
  next(kBootTitle);
}

}  // namespace

void boot_set_resource_ops(const BootResourceOps& ops) { g_ops = ops; }

int32_t boot_chunk_register(uint32_t chunk, ResourceChunkHeader* header) {
  if (chunk == 0 || !header) return 0;
  if (g_ops.register_resident) g_ops.register_resident(chunk, header);
  return 1;
}

uint32_t boot_chunk_alloc(uint32_t size, ResourceChunkHeader* header) {
  const uint32_t at = g_ops.alloc_resident ? g_ops.alloc_resident(size, header) : kLoaderSkipBit;
  if (at & kLoaderSkipBit) return at;
  BootRecord& b = g_Boot;
  // The table holds 16 chunks; a further chunk still loads, it is only not recorded.
  if (b.chunk_count >= kBootChunks) {
    if (!b.reported_full) DbgReportError(kBootModule, kBootLineChunksFull);
    b.reported_full = true;
    return at;
  }
  b.chunk_address[b.chunk_count] = at;
  b.chunk_size[b.chunk_count] = size;
  ++b.chunk_count;
  return at;
}

void boot_step() {
  switch (g_Boot.step) {
    case kBootSettings:
      settings_step();
      break;
    case kBootSaveCheck:
      save_check_step();
      break;
    case kBootLogo:
      logo_step();
      break;
    case kBootPicture:
      picture_step();
      break;
    case kBootTitle:
      task_exec(title_task);
    default:
      // Steps 3 and 5 do not occur; a stray step goes on to the title.
      next(kBootTitle);
      break;
  }
}

void boot_loop(void*) {
  g_Boot.step = 0;
  g_Boot.sub_step = 0;
  g_Boot.spare[0] = g_Boot.spare[1] = 0;
  for (;;) {
    boot_step();
    task_sleep(1);
  }
}
