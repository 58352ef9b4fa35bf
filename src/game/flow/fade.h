#pragma once
// The screen fade: one full-screen fill that fades the picture in from a colour or out to a
// colour over a number of frames, or holds a fixed cover. The system frame draws it once per
// frame after the game logic, into the 2D list of ordering-table layer 15.
#include <cstddef>
#include <cstdint>

// One full-screen rectangle (a kind-6 2D record) per frame buffer.
struct FadePacket {
  uint32_t tag;     // link word of the 2D list
  uint32_t prim;    // control word: kind 6, 3 quadwords, blend by FIX, blended sprite
  uint32_t colour;  // RGBA, the alpha in the top byte
  uint32_t spare;   // its top byte is the blend's FIX value, which the GS fades by
  uint32_t xy0;     // first corner (0x7000, 0x7900)
  uint32_t depth0;
  uint32_t size;  // width 0x2000, height 0x1c00 (the second corner)
  uint32_t depth1;
};
static_assert(sizeof(FadePacket) == 32);

inline constexpr uint32_t kFadeDirIn = 0, kFadeDirOut = 1;

// Lives in console memory: the 2D list links its packets by console address.
struct alignas(16) ScreenFade {
  FadePacket packets[2];
  uint32_t direction;    // kFadeDirIn: the fill clears; kFadeDirOut: it covers
  uint32_t colour;       // 0x80000000 | b << 16 | g << 8 | r
  uint32_t frames_left;  // counts down by one per drawn frame
  uint32_t duration;     // frames of the running fade
  uint32_t hold_alpha;   // non-zero: a constant fill of this alpha replaces the fade
  uint32_t pause;        // non-zero: frames_left does not count down
};
static_assert(offsetof(ScreenFade, direction) == 64);
static_assert(sizeof(ScreenFade) == 96);

// The one record; null until fade_init has carved it, and again once the static region it lies
// in is emptied. Without it the fades do nothing and report no fade running.
ScreenFade* screen_fade();

// Carves the record on first use (again after console memory was cleared) and sets the packets
// up with no fade running: black, alpha 0, depth 0xfffd. Called by the system initialisation.
void fade_init();
// Per frame after the tasks: a running or held fade puts its fill into layer 15's 2D list.
void fade_draw();

// Fades over `frames` frames (16 bits; 0 takes effect at once) from (fade_in) or to (fade_out)
// the colour; r = g = b = 0xa0 means white. Depth below 0 is the default 0xfffd, else the fill
// lies at 0xffff - depth.
void fade_in(uint32_t frames, uint32_t r, uint32_t g, uint32_t b, int32_t depth);
void fade_out(uint32_t frames, uint32_t r, uint32_t g, uint32_t b, int32_t depth);
// Stops the fade's pause; alpha above 0 then holds a constant fill of exactly (r, g, b) at depth
// 0xfffd until a fade replaces it.
void fade_hold(uint32_t r, uint32_t g, uint32_t b, uint32_t alpha);
// 0 when the fade is finished.
uint32_t fade_frames_left();
// Non-zero while a fade counts and after a fade-out (the screen stays covered).
uint32_t fade_busy();
