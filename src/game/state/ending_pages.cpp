// The epilogue's picture and scrolling-page routines.
#include "game/state/ending_pages.h"

#include "class/c_pad.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/lzss.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource_textures.h"
#include "game/state/ending_draw.h"
#include "game/state/game_state.h"

namespace {

constexpr const char* kModule = "ending_pages";
constexpr uint32_t kFlagEndingSeen = 438;
constexpr uint32_t kSkipButton = 0x8;
constexpr uint32_t kPageArea = 1;
constexpr uint8_t kTextureSetType = 128;
// While pages scroll, the page on screen and the next one each take half of the buffer.
constexpr uint32_t kSlotSize = kEndingPageBufferSize / 2;

// Picture timing.
constexpr int32_t kPictureFade = 45, kPictureHold = 150, kPictureGap = 60, kPictureLastGap = 30;
constexpr int32_t kLongHoldChunk = 9, kLongHold = 210;
constexpr int32_t kLongestChunk = 10, kLongestHold = 270, kLongestFade = 105;

// Scroll pacing: sub-units a frame, sub-units to a pixel, pixels per page.
constexpr int32_t kScrollSpeed = 336, kScrollSpeedFast = 416, kSubUnits = 256;
constexpr int32_t kPagePixels = 512, kLastPagePixels = 40, kScrollWait = 96;
// The scrolling pages fade in as they begin and out over the end of the wait, so that they
// leave the screen covered as the pictures do.
constexpr int32_t kScrollFade = 45;
constexpr int32_t kSkipFade = 45;

enum PictureStep : int16_t { kPicStart, kPicIn, kPicHold, kPicOut, kPicGap, kPicSkipOut };
enum ScrollStep : int16_t { kScrStart, kScrRun, kScrWait, kScrSkipOut };

int32_t picture_fade(int32_t chunk) { return chunk == kLongestChunk ? kLongestFade : kPictureFade; }
int32_t picture_hold(int32_t chunk) {
  if (chunk == kLongestChunk) return kLongestHold;
  return chunk == kLongHoldChunk ? kLongHold : kPictureHold;
}

// The texture set of a chunk, unpacked into out (at most capacity bytes) when it is a packed
// block and taken where it lies when the loader has unpacked it already: the set's console
// address, or 0 (reported once) for a chunk the file did not bring, one that does not unpack
// or a set whose entries reach past its bytes.
uint32_t page_set(const EndingWork& w, int32_t chunk, uint32_t out, uint32_t capacity) {
  if (chunk < 0 || uint32_t(chunk) >= w.chunk_count || uint32_t(chunk) >= kEndingMaxChunks ||
      w.addresses[chunk] == 0 || w.sizes[chunk] < kPackedHeaderSize ||
      !emu::mem_range_ok(w.addresses[chunk], w.sizes[chunk])) {
    DbgReportOnce(kModule, __LINE__);
    return 0;
  }
  const auto* data = emu::to_ptr<uint8_t>(w.addresses[chunk]);
  uint32_t set = w.addresses[chunk], size = w.sizes[chunk];
  if (lzss_packed_kind(data) >= 0) {
    const int32_t got = lzss_unpack_block(data, size, emu::to_ptr<uint8_t>(out), capacity);
    if (got <= 0) {
      DbgReportOnce(kModule, __LINE__);
      return 0;
    }
    set = out;
    size = uint32_t(got);
  }
  if (!res_texture_set_sound(emu::to_ptr<uint8_t>(set), size, kTextureSetType)) {
    DbgReportOnce(kModule, __LINE__);
    return 0;
  }
  return set;
}

void pages_release(EndingPageRun& run) {
  vram_area_release(kPageArea);
  vram_area_reset(kPageArea);
  run.shown[0] = run.shown[1] = 0;
}

// Registers the run's sets in the page area afresh (the area holds nothing else): page i of
// the run is chunk `chunk` + i. A set that finds no room is left blank (reported once).
void pages_register(EndingPageRun& run, int32_t chunk) {
  pages_release(run);
  for (int i = 0; i < 2; ++i) {
    if (!run.sets[i]) continue;
    run.shown[i] = emu::to_addr(vram_register_set(emu::to_ptr<uint8_t>(run.sets[i]), kPageArea,
                                                  uint32_t(chunk + i), kVramUploadNow));
    if (!run.shown[i]) DbgReportOnce(kModule, __LINE__);
  }
}

int32_t run_over(GameRecord& r, EndingWork& w) {
  r.third_counter = 0;
  w.run = EndingPageRun{};
  return 1;
}

// The skip fades the current page out; the caller jumps once it has.
bool skip_begins(EndingWork& w, int16_t& step, int16_t skip_step) {
  if (step == skip_step || !w.skip) return false;
  fade_out(kSkipFade, 0, 0, 0, -1);
  w.run.timer = kSkipFade - 1;  // this frame is the fade's first
  step = skip_step;
  return true;
}

// Loads and registers picture `chunk`: false for one that cannot be shown.
bool picture_load(EndingWork& w, int32_t chunk) {
  EndingPageRun& run = w.run;
  run.sets[0] = page_set(w, chunk, kEndingPageBuffer, kEndingPageBufferSize);
  run.sets[1] = 0;
  if (!run.sets[0]) return false;
  pages_register(run, chunk);
  return run.shown[0] != 0;
}

int32_t picture_step(GameRecord& r, EndingWork& w, int32_t n, int32_t first) {
  EndingPageRun& run = w.run;
  int16_t& step = r.third_counter;
  // Between pictures the screen is already covered: a skip ends the run at once. A fade-out
  // that runs already is left to finish.
  if (w.skip && (step == kPicStart || step == kPicGap)) return run_over(r, w);
  if (step != kPicOut && skip_begins(w, step, kPicSkipOut)) return 0;

  const int32_t chunk = first + run.page;
  switch (step) {
    case kPicStart:
      // A missing or bad picture is passed over without its frames.
      while (!picture_load(w, first + run.page))
        if (++run.page >= n) return run_over(r, w);
      fade_in(uint32_t(picture_fade(first + run.page)), 0, 0, 0, -1);
      run.timer = int16_t(picture_fade(first + run.page));
      step = kPicIn;
      [[fallthrough]];
    case kPicIn:
      if (--run.timer <= 0) {
        run.timer = int16_t(picture_hold(first + run.page));
        step = kPicHold;
      }
      return 0;
    case kPicHold:
      if (--run.timer <= 0) {
        fade_out(uint32_t(picture_fade(chunk)), 0, 0, 0, -1);
        run.timer = int16_t(picture_fade(chunk));
        step = kPicOut;
      }
      return 0;
    case kPicOut:
      if (--run.timer > 0) return 0;
      pages_release(run);
      if (w.skip) return run_over(r, w);
      run.timer = int16_t(run.page + 1 >= n ? kPictureLastGap : kPictureGap);
      step = kPicGap;
      return 0;
    case kPicGap:
      if (--run.timer > 0) return 0;
      if (++run.page >= n) return run_over(r, w);
      step = kPicStart;
      return 0;
    case kPicSkipOut:
      if (--run.timer > 0) return 0;
      pages_release(run);
      return run_over(r, w);
    default:
      DbgReportOnce(kModule, __LINE__);
      pages_release(run);
      return run_over(r, w);
  }
}

uint32_t slot_buffer(int32_t page) { return kEndingPageBuffer + uint32_t(page & 1) * kSlotSize; }

// The set of the run's page `page` (0 past the last), unpacked into its half of the buffer.
uint32_t scroll_set(const EndingWork& w, int32_t n, int32_t first, int32_t page) {
  return page < n ? page_set(w, first + page, slot_buffer(page), kSlotSize) : 0;
}

int32_t scroll_step(GameRecord& r, EndingWork& w, int32_t n, int32_t first) {
  EndingPageRun& run = w.run;
  int16_t& step = r.third_counter;
  if (w.skip && step == kScrStart) return run_over(r, w);  // nothing is shown yet
  const bool fading_out = step == kScrWait && run.timer <= kScrollFade;
  if (!fading_out && skip_begins(w, step, kScrSkipOut)) return 0;

  switch (step) {
    case kScrStart:
      run.page = 0;
      run.scroll = 0;
      run.sets[0] = scroll_set(w, n, first, 0);
      run.sets[1] = scroll_set(w, n, first, 1);
      pages_register(run, first);
      fade_in(kScrollFade, 0, 0, 0, -1);
      step = kScrRun;
      [[fallthrough]];
    case kScrRun: {
      run.scroll += (state_word_0() & kS0FastPages) ? kScrollSpeedFast : kScrollSpeed;
      const bool last = run.page + 1 >= n;
      const int32_t end =
          (run.page * kPagePixels + (last ? kLastPagePixels : kPagePixels)) * kSubUnits;
      if (run.scroll < end) return 0;
      if (last) {
        run.timer = kScrollWait;
        step = kScrWait;
        return 0;
      }
      // The next page is on screen already; the one after it is unpacked into the half of the
      // buffer that the page gone by leaves. A bad page leaves its stretch blank.
      ++run.page;
      run.sets[0] = run.sets[1];
      run.sets[1] = scroll_set(w, n, first, run.page + 1);
      pages_register(run, first + run.page);
      return 0;
    }
    case kScrWait:
      if (--run.timer == kScrollFade) fade_out(kScrollFade, 0, 0, 0, -1);
      if (run.timer > 0) return 0;
      pages_release(run);
      return run_over(r, w);
    case kScrSkipOut:
      if (--run.timer > 0) return 0;
      pages_release(run);
      return run_over(r, w);
    default:
      DbgReportOnce(kModule, __LINE__);
      pages_release(run);
      return run_over(r, w);
  }
}

}  // namespace

EndingWork* ending_work() { return emu::to_ptr<EndingWork>(game_over_work().ending_work); }

bool ending_seen_before() { return game_flag_seen(kFlagEndingSeen); }

void ending_skip_test(EndingWork& w) {
  if (ending_seen_before() && (g_Pad.views[0].buttons & kSkipButton)) w.skip = 1;
}

namespace {

// The work record of a page run's frame, after the skip test; null (reported once) without a
// record or pages, which ends the run.
EndingWork* page_run_frame(int32_t n, int line) {
  EndingWork* w = ending_work();
  if (w == nullptr || n <= 0) {
    DbgReportOnce(kModule, line);
    return nullptr;
  }
  ending_skip_test(*w);
  return w;
}

}  // namespace

int32_t ending_picture_pages(int32_t n, int32_t first) {
  EndingWork* w = page_run_frame(n, __LINE__);
  GameRecord& r = game_record();
  if (w == nullptr || picture_step(r, *w, n, first)) return 1;
  const int16_t step = r.third_counter;
  if (step == kPicIn || step == kPicHold || step == kPicOut || step == kPicSkipOut)
    ending_picture_draw(emu::to_ptr<TextureRecord>(w->run.shown[0]));
  return 0;
}

int32_t ending_scroll_pages(int32_t n, int32_t first) {
  EndingWork* w = page_run_frame(n, __LINE__);
  GameRecord& r = game_record();
  if (w == nullptr || scroll_step(r, *w, n, first)) return 1;
  const EndingPageRun& run = w->run;
  const int32_t top = run.page * kPagePixels - run.scroll / kSubUnits;
  ending_page_draw(emu::to_ptr<TextureRecord>(run.shown[0]), top);
  ending_page_draw(emu::to_ptr<TextureRecord>(run.shown[1]), top + kPagePixels);
  ending_borders_draw();
  return 0;
}
