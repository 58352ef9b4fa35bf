/*
 * Keeps one background picture's state and queues renderer commands for it. bg_select picks an
 * entry from the list, marks it visible and queues its load; bg_frame_render then queues a draw on
 * each call until bg_disable hides it.
 */
#include "game/stage/background.h"

#include "class/c_system.h"
#include "game/stage/stage_frame.h"

BgState g_BgState;

void bg_init() {
  BgState& s = g_BgState;
  s.hidden |= 0x3;
  s.shown &= ~0x3u;
  s.count = 0;
  for (uint32_t i = 0; i < kBgPictures; ++i) s.data[i] = s.size[i] = 0;
  s.reported_bad = s.reported_full = false;
}

void bg_reset() {
  BgState& s = g_BgState;
  s.hidden |= 0x3;
  s.shown &= ~0x3u;
  s.work = 0;
  s.scroll[0] = s.scroll[1] = 0;
}

void bg_select(uint32_t work, int32_t index, int32_t width, int32_t height) {
  BgState& s = g_BgState;
  if (work == 0) return;
  // Stored before the index is checked, so a refused index still updates the work address.
  s.work = work;
  // An index past the pushed pictures names no picture (a stale or never written entry).
  if (index < 0 || uint32_t(index) >= s.count || s.data[index] == 0) return;
  s.hidden &= ~kBgHidden;
  s.shown |= kBgShown;
  s.picture = s.data[index];
  // 512 becomes 32; the low four bits are dropped, and 4096 or more does not fit the byte.
  s.width16 = uint8_t(width >> 4);
  s.height16 = uint8_t(height >> 4);
  PktQueueRenderCommand(kBgLayer, kBgCommandLoad, s.data[index], s.size[index], 0);
}

void bg_disable() {
  g_BgState.hidden |= kBgHidden;
  g_BgState.shown &= ~kBgShown;
}

void bg_off() { bg_disable(); }

void bg_flag_clear(uint32_t bits) { g_BgState.shown &= ~bits; }

void bg_frame_render() {
  // The test reads the hidden word, not the shown one.
  if (!(g_BgState.hidden & kBgHidden)) PktQueueRenderCommand(kBgLayer, kBgCommandDraw, 0, 0, 0);
}
