// In-area mode 12: the special area's data file, then the pages, and the two ways out (an area
// change, or the end of extra mode 2).
#include "class/c_draw2d_util.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/area_control/area_control.h"
#include "game/loader/link_file.h"
#include "game/loader/loader.h"
#include "game/menu/warp_link.h"
#include "game/menu/warp_record.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/special/special_area.h"
#include "game/special/special_internal.h"
#include "game/stage/area_state.h"
#include "game/stage/background.h"

using namespace special;

namespace {

// Runs the area's screen as a step machine whose step lives in the warp record, so each call of
// message_screen does one step and the next call resumes there. Prefetching is switched off and
// drained before the data file is requested, and comes back on once the loader is idle. While the
// file loads, the two chunk callbacks place and register its pieces and note them in the same
// record. The pages step returns what special_screen_run gives; the other steps return 1.
constexpr const char* kModule = "special_screen";
constexpr int32_t kDataFile = 545;
constexpr uint32_t kPictureBytes = 0xe0000;
constexpr int kChunkArea = 4;
constexpr uint32_t kBannerArea = 1, kBannerSet = 0x90e, kPictureArea = 6;
constexpr int32_t kItemKept = 250, kItemKeptCount = 255;

enum Step : uint8_t { kStopPrefetch, kWaitPrefetch, kWaitLoad, kPages, kLeave, kExtraEnd };

// Codes 2 to 7 give 16 and the rest give 20, so 1 and 8 both yield 20.
int32_t glyph_width_for(uint8_t language) { return language >= 2 && language <= 7 ? 16 : 20; }

void release_pictures() {
  vram_area_release(kPictureArea);
  vram_area_reset(kPictureArea);
}

}  // namespace

uint32_t special_stage_alloc_chunk(uint32_t size, ResourceChunkHeader* header) {
  // Read before the allocation, which can move the resident top; this earlier value is what the
  // record keeps as the chunk's address.
  const uint32_t top = g_System.resident_top;
  const uint32_t at = res_alloc_chunk(size, header, kChunkArea);
  // A zero or skip-marked result goes straight back to the loader and uses up no slot in the
  // record.
  if (at == 0 || (at & kLoaderSkipBit)) return at;
  WarpRecord& w = record();
  if (w.chunk_count < kWarpChunks) {
    w.chunk_addr[w.chunk_count] = top;
    w.chunk_size[w.chunk_count] = size;
    ++w.chunk_count;
  } else {
    // A file with more chunks than slots still loads; only the first ones are remembered.
    DbgReportOnce(kModule, __LINE__);
  }
  return at;
}

int32_t special_stage_register_chunk(uint32_t chunk, ResourceChunkHeader* header) {
  if (chunk == 0) return 0;
  res_register_chunk(chunk, header, kChunkArea);
  return 1;
}

void special_stage_load() {
  WarpRecord& w = record();
  // Cleared before the request, because the allocation callback appends at this index.
  w.chunk_count = 0;
  w.glyph_width = glyph_width_for(g_System.language_code);
  w.picture_buffer = g_System.resident_top;
  // The top moves past the picture buffer before the file is requested, so later resident
  // allocations start 0xe0000 bytes above picture_buffer and do not overlap it.
  sys_set_resident_top(g_System.resident_top + kPictureBytes);
  loader_request(kDataFile, special_stage_register_chunk, special_stage_alloc_chunk);
  const WarpLink& l = warp_link();
  if (w.equipped_item != kItemKept && l.equip_select) l.equip_select(kItemKept);
  if (l.item_count_set) l.item_count_set(kItemKept, 0, kItemKeptCount);
  if (l.equip_refresh) l.equip_refresh();
}

int32_t message_screen() {
  WarpRecord& w = record();
  switch (w.screen_step) {
    case kStopPrefetch:
      loader_prefetch_disable();
      w.screen_step = kWaitPrefetch;
      return 1;
    case kWaitPrefetch:
      // The step stays unchanged while waiting, so the same test runs again on the next call.
      if (loader_prefetch_busy()) return 1;
      special_stage_load();
      w.screen_step = kWaitLoad;
      return 1;
    case kWaitLoad:
      if (loader_busy()) return 1;
      w.banner_texture = vram_find_texture(kBannerArea, kBannerSet);
      loader_prefetch_enable();
      w.screen_step = kPages;
      return 1;
    case kPages:
      return special_screen_run();
    case kLeave:
      // The pictures are released only after the fade has ended.
      if (fading()) return 1;
      state_word_0() |= kFlagAreaChange;
      release_pictures();
      bg_disable();
      area_commit_change(&g_AreaState);
      game_record().state = kGameStateAreaExit;
      game_record().step = game_record().sub_step = 0;
      game_end_mode();
      // Back to the first step, so the next entry loads the file again.
      w.screen_step = kStopPrefetch;
      return 1;
    case kExtraEnd:
      if (fading()) return 1;
      release_pictures();
      game_record().flag_word |= kFlagEndOfGame;
      return 1;
    default:
      DbgReportOnce(kModule, __LINE__);
      // An unknown step is reported and the sequence restarts from the beginning.
      w.screen_step = kStopPrefetch;
      return 1;
  }
}

int32_t warp_final_cleared() {
  const WarpRecord& w = record();
  // Without a progress bit array the answer is 0.
  return w.progress_bits && bits_test(w.progress_bits, kWarpFinalClearedBit) ? 1 : 0;
}
int32_t warp_result() { return record().result; }
