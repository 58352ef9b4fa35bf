#pragma once
// Number popups: up to 256 numbers placed at points of the world that rise and fade out over
// 31 frames, drawn over a small backdrop with the digit sprites. The pool belongs to the
// challenge scripts, which hand it over at each challenge's start.
#include <cstdint>

struct Vec4;

struct PopupEntry {
  uint16_t active;  // 0 free, 1 in use
  int16_t value;
  int32_t x;  // pixels, 0-511
  int32_t y;  // half lines, 0-447
  int16_t depth;
  int16_t life;  // 143 at the start
};
static_assert(sizeof(PopupEntry) == 16);

inline constexpr uint32_t kPopupCount = 256;
inline constexpr uint32_t kPopupPoolBytes = kPopupCount * sizeof(PopupEntry);
inline constexpr int16_t kPopupLife = 143;
// State word B (the freeze words' OR) holds the popups while this is set.
inline constexpr uint32_t kFreezePopups = 0x4000000;

// Takes over the pool (4096 bytes of console memory) and frees every entry.
void popups_init(PopupEntry* pool);
// A popup of value at a world point, in the first free entry; nothing when all are in use or
// no pool was handed over.
void popup_add(const Vec4& point, int32_t value);
// Steps and draws every active popup; one whose life has run out is drawn a last time and freed.
void popups_draw();
