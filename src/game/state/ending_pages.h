#pragma once
// The epilogue's work record and its two page routines: pictures that fade in, hold and fade
// out, and pages that scroll upward one after another. Both run one frame per call and keep
// their step in the game record's third counter.
#include <cstdint>

#include "game/state/ending_file.h"

// Where a page routine stands between frames: the page index, the frames left in its stage and
// the scroll position in sub-units (256 to a pixel); the page on screen and, while pages
// scroll, the one after it: their texture sets' data and their records in VRAM area 1
// (console addresses, 0 for none).
struct EndingPageRun {
  int16_t page;
  int16_t timer;
  int32_t scroll;
  uint32_t sets[2];
  uint32_t shown[2];
};
static_assert(sizeof(EndingPageRun) == 24);

// The epilogue's work record: 836 bytes from the resident heap.
struct EndingWork {
  uint32_t chunk_count;
  uint32_t skip;
  int32_t wait;
  uint32_t addresses[kEndingMaxChunks];
  uint32_t sizes[kEndingMaxChunks];
  EndingPageRun run;
};
static_assert(sizeof(EndingWork) == 836);

// The record of the running epilogue; null when none runs.
EndingWork* ending_work();
// True once the ending has been seen through in any game: game flag 438 in the persistent
// copy, which stays set.
bool ending_seen_before();
// Once the ending was seen before, the skip button (bit 0x8 of pad view 0's raw buttons) sets
// the work record's skip flag.
void ending_skip_test(EndingWork& w);

// Chunks first to first + n - 1 as pictures / as scrolling pages: 1 on the frame the run ends
// (or the skip's fade-out has finished), else 0.
int32_t ending_picture_pages(int32_t n, int32_t first);
int32_t ending_scroll_pages(int32_t n, int32_t first);
