// State 5: the ending: the epilogue's pages, the results, then the title save screen.
#include "base/heap.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/kernel/emu_kernel.h"
#include "game/flow/fade.h"
#include "game/flow/flow_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_textures.h"
#include "game/sound/sound_services.h"
#include "game/state/ending_file.h"
#include "game/state/ending_pages.h"
#include "game/state/game_state.h"

namespace {

constexpr uint32_t kFlagEndingSeen = 438;
// An absolute console address in main memory, not an offset from the work-memory base.
constexpr uint32_t kEndingPrefetchArea = 0x2452800;

constexpr int32_t kOverlayChunk = 63;  // the wide-glyph and Korean languages' own page overlay
constexpr int32_t kTextChunk = 62;
constexpr uint32_t kOverlayUploadMode = 0x20a;

EndingWork* work() { return ending_work(); }

bool language_has_overlay(uint8_t code) {
  return code == 1 || code == 8 || code == 9 || code == 10;
}

// A chunk of the epilogue file, or 0 when the file did not bring it.
uint32_t chunk_address(const EndingWork& w, int32_t chunk) {
  // The cast turns a negative index into a huge one that fails both tests, the loaded count and
  // the array size.
  return uint32_t(chunk) < w.chunk_count && uint32_t(chunk) < kEndingMaxChunks ? w.addresses[chunk]
                                                                               : 0;
}

void register_overlay(const EndingWork& w) {
  const uint32_t set = chunk_address(w, kOverlayChunk);
  if (set == 0 || !res_texture_set_sound(emu::to_ptr<uint8_t>(set), w.sizes[kOverlayChunk], 128)) {
    DbgReportOnce("game_ending", __LINE__);  // no overlay: the pages show without it
    return;
  }
  vram_register_set(emu::to_ptr<uint8_t>(set), 0, uint32_t(kOverlayChunk), kOverlayUploadMode);
}

void ending_memory_reset(GameRecord& r) {
  // Both counters must start at 0: the sequence allocates its record in sub-step 0, and the page
  // routines begin from the third counter.
  r.sub_step = 0;
  r.third_counter = 0;
  sys_set_resident_top(kWorkMemoryBase);
  loader_prefetch_area_drop(kEndingPageBuffer);
  vram_area_release(1);
  vram_area_reset(1);
}

// A page step: done moves to `next`, or to `skipped` once the routine saw the skip button.
void page_step(GameRecord& r, EndingWork* w, int32_t done, int16_t next, int16_t skipped) {
  // Until the routine reports done, the sub-step stays and the same run is called again next
  // frame. A skip in sub-step 2 leads to 7, where the wait is still 0 and drops to -1, so 8
  // follows at once.
  if (done) r.sub_step = w->skip ? skipped : next;
}

int32_t ending_sequence(GameRecord& r) {
  EndingWork* w = work();
  if (r.sub_step != 0 && w == nullptr) {
    DbgReportOnce("game_ending", __LINE__);  // no work record: the epilogue is over
    return 1;
  }
  switch (r.sub_step) {
    case 0: {
      fade_out(0, 0, 0, 0, -1);
      HeapAllocator* heap = g_System.system_heap.get();
      void* p = heap ? heap_alloc(heap, sizeof(EndingWork), 16) : nullptr;
      if (p == nullptr) {
        DbgReportOnce("game_ending", __LINE__);  // no room: the epilogue is skipped
        return 1;
      }
      w = static_cast<EndingWork*>(p);
      *w = EndingWork{};
      // Stored as a console address, by which ending_work finds the record on later frames.
      game_over_work().ending_work = emu::to_addr(w);
      // Addresses, sizes and count are filled in inside the record, so it must stay allocated
      // until loading ends, which sub-step 1 waits for.
      ending_file_request(SystemObjectLanguageCode() == 1 ? 1255 : 41, w->addresses, w->sizes,
                          &w->chunk_count);
      r.sub_step = 1;
      bgm_request(0x800, 0, 53);
      g_Settings.frame_buffer_descriptors[1] = emu::to_addr(&r.frame_buffers[1]);
      return 0;
    }
    case 1:
      // The chunks are not touched until the loader is idle; the music channel's flags must be
      // clear as well.
      if (bgm_channel_flags(bgm_current_channel()) != 0 || loader_busy()) return 0;
      r.sub_step = 2;
      if (language_has_overlay(SystemObjectLanguageCode())) register_overlay(*w);
      bgm_request(0x400, 1, 0);
      EmuFlushCache(0);
      return 0;
    case 2:
      // Chunks 1 to 8 here, then 11 to 61 as scrolling pages, then 9 and 10 as pictures.
      page_step(r, w, ending_picture_pages(8, 1), 3, 7);
      return 0;
    case 3:
      page_step(r, w, ending_scroll_pages(51, 11), 4, 7);
      return 0;
    case 4:
      page_step(r, w, ending_picture_pages(2, 9), 5, 7);
      return 0;
    case 5:
      page_step(r, w, ending_scroll_pages(12, 62), 6, 8);
      return 0;
    case 6:
      w->wait = 120;
      r.sub_step = 7;
      return 0;
    case 7:
      // From 120 the count reaches 0 on the 120th call, which moves on to the closing code.
      if (--w->wait <= 0) r.sub_step = 8;
      return 0;
    default:
      break;
  }
  sys_set_resident_top(kWorkMemoryBase + 0x200000);
  if (const uint32_t text = chunk_address(*w, kTextChunk)) {
    g_Resource.slots[kSlot30] = text;
    moji_set_message_bank(text, w->sizes[kTextChunk]);
  }
  // Read before flag 438 is set below; in the other order a first viewing could already count as
  // seen.
  if (ending_seen_before()) state_word_0() |= kS0MovieSkippable;
  game_flag_set(kFlagEndingSeen);
  movie_play(6);
  loader_prefetch_area_reset(kEndingPrefetchArea);
  // Comes after the last use of the record; the stored address is then cleared so later lookups
  // don't find the freed block.
  if (HeapAllocator* heap = g_System.system_heap.get()) heap_free(heap, w);
  game_over_work().ending_work = 0;
  return 1;
}

void back_to_title() {
  state_word_0() &= ~kS0GameRunning;
  task_exec(game_title_entry());
}

}  // namespace

void game_ending() {
  GameRecord& r = game_record();
  switch (r.step) {
    case 0:
      // Set before the fall-through, so the reset and the tally run once and later calls go
      // straight to the sequence.
      r.step = 1;
      r.sub_step = 0;
      ending_memory_reset(r);
      results_tally();
      [[fallthrough]];
    case 1:
      if (ending_sequence(r) == 1) r.step = 2;
      return;
    case 2:
      r.step = 3;
      r.sub_step = 0;
      return;
    case 3:
      if (results_screen() != 0) r.step = 4;
      return;
    case 4:
      // Memory and resources are reset before file 9 is requested, and the save screen is first
      // polled in the same call.
      sys_set_resident_top(kWorkMemoryBase);
      res_reset();
      res_request_file_whole(9);
      r.step = 5;
      [[fallthrough]];
    case 5:
      // Any nonzero answer keeps the screen up for another frame; 0 ends the ending.
      if (svld_screen_title() == 0) back_to_title();
      return;
    default:
      DbgReportOnce("game_ending", __LINE__);
      return;
  }
}
