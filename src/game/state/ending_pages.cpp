// The epilogue's picture and scrolling-page routines.
#include "game/state/ending_pages.h"

#include "class/c_pad.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/loader/lzss.h"
#include "game/record/game_record.h"
#include "game/state/game_state.h"
#include "game/state/state_words.h"

namespace {

constexpr uint32_t kFlagEndingSeen = 438;
constexpr uint32_t kSkipButton = 0x8;
constexpr uint32_t kPageBuffer = kWorkMemoryBase + 0x1900000;
constexpr uint32_t kPageBufferSize = 0x300000;  // the pictures and pages are at most this large
constexpr uint32_t kPageArea = 1;

// Picture timing.
constexpr int32_t kPictureFade = 45, kPictureHold = 150, kPictureGap = 60, kPictureLastGap = 30;
constexpr int32_t kLongHoldChunk = 9, kLongHold = 210;
constexpr int32_t kLongestChunk = 10, kLongestHold = 270, kLongestFade = 105;

// Scroll pacing: sub-units a frame, sub-units to a pixel, pixels per page.
constexpr int32_t kScrollSpeed = 336, kScrollSpeedFast = 416, kSubUnits = 256;
constexpr int32_t kPagePixels = 512, kLastPagePixels = 40, kScrollWait = 96;
constexpr int32_t kSkipFade = 45;

enum PictureStep : int16_t { kPicStart, kPicIn, kPicHold, kPicOut, kPicGap, kPicSkipOut };
enum ScrollStep : int16_t { kScrStart, kScrRun, kScrWait, kScrSkipOut };

int32_t picture_fade(int32_t chunk) { return chunk == kLongestChunk ? kLongestFade : kPictureFade; }
int32_t picture_hold(int32_t chunk) {
  if (chunk == kLongestChunk) return kLongestHold;
  return chunk == kLongHoldChunk ? kLongHold : kPictureHold;
}

// Unpacks the chunk into out and registers it in the page area: false (reported once) for a
// chunk the file did not bring or one that does not unpack.
bool page_unpack(const EndingWork& w, int32_t chunk, uint32_t out) {
  if (chunk < 0 || uint32_t(chunk) >= w.chunk_count || uint32_t(chunk) >= kMaxEndingChunks ||
      w.addresses[chunk] == 0 || !emu::mem_range_ok(w.addresses[chunk], w.sizes[chunk])) {
    DbgReportOnce("ending_pages", __LINE__);
    return false;
  }
  const int32_t got = lzss_unpack_block(emu::to_ptr<uint8_t>(w.addresses[chunk]), w.sizes[chunk],
                                        emu::to_ptr<uint8_t>(out), kPageBufferSize);
  if (got <= 0) {
    DbgReportOnce("ending_pages", __LINE__);
    return false;
  }
  vram_area_release(kPageArea);
  vram_area_reset(kPageArea);
  vram_register_set(emu::to_ptr<uint8_t>(out), kPageArea, uint32_t(chunk), 0);
  return true;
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

}  // namespace

EndingWork* ending_work() { return emu::to_ptr<EndingWork>(game_over_work().ending_work); }

bool ending_seen_before() { return game_flag_seen(kFlagEndingSeen); }

void ending_skip_test(EndingWork& w) {
  if (ending_seen_before() && (g_Pad.views[0].buttons & kSkipButton)) w.skip = 1;
}

int32_t ending_picture_pages(int32_t n, int32_t first) {
  EndingWork* w = ending_work();
  GameRecord& r = game_record();
  if (w == nullptr || n <= 0) {
    DbgReportOnce("ending_pages", __LINE__);
    return 1;
  }
  EndingPageRun& run = w->run;
  int16_t& step = r.third_counter;
  ending_skip_test(*w);
  // Between pictures the screen is already black: a skip ends the run at once.
  if (w->skip && (step == kPicStart || step == kPicGap)) return run_over(r, *w);
  if (skip_begins(*w, step, kPicSkipOut)) return 0;

  const int32_t chunk = first + run.page;
  switch (step) {
    case kPicStart:
      // A missing or bad picture is passed over without its frames.
      while (!page_unpack(*w, first + run.page, kPageBuffer))
        if (++run.page >= n) return run_over(r, *w);
      fade_in(uint32_t(picture_fade(first + run.page)), 0, 0, 0, -1);
      run.timer = picture_fade(first + run.page);
      step = kPicIn;
      [[fallthrough]];
    case kPicIn:
      if (--run.timer <= 0) {
        run.timer = picture_hold(first + run.page);
        step = kPicHold;
      }
      return 0;
    case kPicHold:
      if (--run.timer <= 0) {
        fade_out(uint32_t(picture_fade(chunk)), 0, 0, 0, -1);
        run.timer = picture_fade(chunk);
        step = kPicOut;
      }
      return 0;
    case kPicOut:
      if (--run.timer <= 0) {
        vram_area_release(kPageArea);
        run.timer = run.page + 1 >= n ? kPictureLastGap : kPictureGap;
        step = kPicGap;
      }
      return 0;
    case kPicGap:
      if (--run.timer > 0) return 0;
      if (++run.page >= n) return run_over(r, *w);
      step = kPicStart;
      return 0;
    case kPicSkipOut:
      if (--run.timer > 0) return 0;
      vram_area_release(kPageArea);
      return run_over(r, *w);
    default:
      DbgReportOnce("ending_pages", __LINE__);
      return run_over(r, *w);
  }
}

int32_t ending_scroll_pages(int32_t n, int32_t first) {
  EndingWork* w = ending_work();
  GameRecord& r = game_record();
  if (w == nullptr || n <= 0) {
    DbgReportOnce("ending_pages", __LINE__);
    return 1;
  }
  EndingPageRun& run = w->run;
  int16_t& step = r.third_counter;
  ending_skip_test(*w);
  if (skip_begins(*w, step, kScrSkipOut)) return 0;

  switch (step) {
    case kScrStart:
      run.page = 0;
      run.scroll = 0;
      if (page_unpack(*w, first, kPageBuffer)) run.buffer = kPageBuffer;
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
      // The next page comes up from below; a bad one leaves its stretch blank.
      ++run.page;
      run.buffer = page_unpack(*w, first + run.page, kPageBuffer) ? kPageBuffer : 0;
      return 0;
    }
    case kScrWait:
      if (--run.timer > 0) return 0;
      vram_area_release(kPageArea);
      return run_over(r, *w);
    case kScrSkipOut:
      if (--run.timer > 0) return 0;
      vram_area_release(kPageArea);
      return run_over(r, *w);
    default:
      DbgReportOnce("ending_pages", __LINE__);
      return run_over(r, *w);
  }
}
