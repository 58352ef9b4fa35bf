#pragma once
// The background picture shown behind everything else: a short list of pictures (image files
// in console memory) that data files fill, one of which is selected and drawn over the whole
// back buffer by the renderer while the background is shown.
#include <cstdint>

inline constexpr uint32_t kBgPictures = 3;

struct BgState {
  uint32_t picture = 0;  // the selected picture's data (console address)
  uint8_t width16 = 0;   // the selected size in 16-pixel units
  uint8_t height16 = 0;
  uint32_t work = 0;                // the work address of the last bg_select
  uint32_t shown = 0;               // bit 0: the background is shown
  uint32_t hidden = 0;              // bit 0: hidden; bit 1 always set after the start
  uint32_t count = 0;               // pictures in the list
  uint32_t data[kBgPictures] = {};  // console addresses
  uint32_t size[kBgPictures] = {};  // byte sizes
  uint32_t scroll[2] = {};
  // The reports' armed bytes: each site reports once until bg_init.
  bool reported_bad = false, reported_full = false;
};
extern BgState g_BgState;

inline constexpr uint32_t kBgShown = 0x1;
inline constexpr uint32_t kBgHidden = 0x1;
// The picture's ordering-table layer: after the view packet, before the stage models.
inline constexpr uint32_t kBgLayer = 1;
// The renderer's commands: load the picture into the background texture; draw that texture.
inline constexpr uint32_t kBgCommandLoad = 2, kBgCommandDraw = 3;
// Report lines: a picture without data or bytes, and a push onto a full list.
inline constexpr const char* kBgModule = "c_bg";
inline constexpr int kBgLineBadPicture = 40;
inline constexpr int kBgLineListFull = 41;

// Once at start: hidden, not shown, the list empty.
void bg_init();
// Empties the list (the shown picture keeps being drawn).
void bg_clear();
// Shows picture `index` of the list (its size in pixels); a zero work address changes nothing,
// an index without a picture leaves the background as it is. Queues the picture's load.
void bg_select(uint32_t work, int32_t index, int32_t width, int32_t height);
// Hides the background.
void bg_disable();
// Per frame while shown bit 0 is set: draws the selected picture over the back buffer.
void bg_frame_render();
