/*
 * Makes the puzzle screen's effects, all in one category, so that the screen can end them together
 * and callers need not keep the returned pointers. Positions are given in screen pixels and moved
 * into effect space when an effect is set up.
 */
#include "game/puzzle/puzzle_sparkle.h"

#include "game/effect/effect_services.h"

namespace {
constexpr EffectId kSparkleId = 0x4ff0002, kBackdropId = 0xff0227;
constexpr uint32_t kSparkleFlags = 0x2001, kBackdropFlags = 0x2000;
// The effects' screen space puts the 512 x 448 screen at (0x700, 0x790).
constexpr int32_t kEffectScreenX = 0x700, kEffectScreenY = 0x790;
constexpr uint16_t kSparkleWidth = 20, kSparkleHeight = 10;
constexpr int32_t kSparkleDrawA = 0x7f, kSparkleDrawB = -30;

struct Point {
  int32_t x, y;
};
// Two rows of three points, clockwise from the upper left, 48 pixels apart across and 93 apart
// down.
constexpr Point kSparklePoints[6] = {{269, 58},  {317, 58},  {365, 58},
                                     {365, 151}, {317, 151}, {269, 151}};
}  // namespace

EffectInstance* puzzle_sparkle_spawn(int32_t x, int32_t y) {
  EffectInstance* e = effect_create(kSparkleId, kPuzzleEffectCategory);
  if (!e) return nullptr;
  // The offsets turn screen point (269, 58) into effect position (2061, 1994).
  effect_custom_setup(e, {kSparkleFlags,
                          puzzle_sparkle_update,
                          x + kEffectScreenX,
                          y + kEffectScreenY,
                          {kSparkleWidth, kSparkleHeight},
                          kSparkleDrawA,
                          kSparkleDrawB});
  return e;
}

void puzzle_sparkles() {
  for (const Point& p : kSparklePoints) puzzle_sparkle_spawn(p.x, p.y);
}

EffectInstance* puzzle_backdrop_create() {
  EffectInstance* e = effect_create(kBackdropId, kPuzzleEffectCategory);
  if (!e) return nullptr;
  effect_custom_setup(e, {kBackdropFlags, puzzle_sparkle_update, 0, 0, {0, 0}, 0, 0});
  return e;
}

// Does nothing, so an effect stays as it was set up until its category is ended.
void puzzle_sparkle_update(EffectInstance*) {}
