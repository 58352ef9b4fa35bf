/*
 * Records where an effect instance has been, in one heap block holding a TrailBuffer header and
 * one row of points, or two for a ribbon. trail_create sizes the block and chooses between an
 * empty and a full start. trail_push then shifts the newest position in at point 0 and works out
 * how many points may be drawn. While few pushes are in, the fill routines rewrite the first
 * points in place, so the history then holds interpolated points that later pushes shift along.
 */
#include "game/effect/trail_buffer.h"

#include "base/heap.h"
#include "game/flow/heap.h"

namespace {

// The curve factors are these floats, not thirds: the strips were tuned with them.
constexpr float kThird = 0.333f;
constexpr float kTwoThirds = 0.666f;

// 0 plain strip, 1 curved, -1 not a trail kind.
int32_t spline_for_kind(uint8_t kind) {
  switch (kind) {
    case 3:
    case 16:
    case 18:
    case 19:
      return 0;
    case 4:
    case 5:
    case 20:
    case 21:
      return 1;
    default:
      return -1;
  }
}

// a + f (b - a) with w = 1.
Vec4 between(const Vec4& a, const Vec4& b, float f) {
  return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z), 1.0f};
}

void fill_row(Vec4* row, uint32_t points, const Vec4& v) {
  for (uint32_t k = 0; k < points; ++k) row[k] = v;
}

void shift_row(Vec4* row, uint32_t n, const Vec4& newest) {
  // n is the last index, not the count. Moving from the old end keeps each point intact until it
  // has been copied.
  for (uint32_t k = n; k > 0; --k) row[k] = row[k - 1];
  row[0] = newest;
}

// Points 1 and 2 of a row become the thirds between point 0 and the older points.
int32_t fill_spline_row(Vec4* p, uint8_t filled) {
  if (filled == 1) {
    p[3] = p[1];
    // Both ends are copied because p[1] is overwritten before p[2] is worked out. New x 9 and old
    // x 0 become 9, 6.003, 3.006 and 0.
    const Vec4 p0 = p[0], p1 = p[1];
    p[1] = between(p0, p1, kThird);
    p[2] = between(p0, p1, kTwoThirds);
    return 3;
  }
  if (filled == 2) {
    p[3] = p[2];
    // p[2] is measured from the p[1] just replaced, so these lines cannot be swapped: x 18, 9 and
    // 6 become 18, 12.006, 10.006 and 6.
    p[1] = between(p[0], p[1], kTwoThirds);
    p[2] = between(p[1], p[2], kThird);
    return 3;
  }
  return filled;
}

}  // namespace

int32_t trail_create(EffectInstance* effect, uint32_t parameters) {
  const uint8_t kind = uint8_t(parameters);
  const uint8_t n = uint8_t(parameters >> 8);
  const int32_t spline = spline_for_kind(kind);
  if (spline < 0) return 0;
  // The start-up fills write point 2 of a plain strip and point 3 of a curved one.
  if (n < (spline ? 3 : 2)) return 0;
  const bool ribbon = kind == kTrailRibbonKind;
  const uint32_t points = uint32_t(n) + 1;
  // A ribbon with n = 10 takes 16 + 2 * 11 * 16 = 368 bytes.
  const uint32_t bytes = sizeof(TrailBuffer) + (ribbon ? 2 : 1) * points * sizeof(Vec4);
  auto* trail = static_cast<TrailBuffer*>(heap_alloc(game_heap(), bytes, 16));
  if (!trail) return 0;
  auto* row = reinterpret_cast<Vec4*>(trail + 1);
  fill_row(row, points, effect->position);
  if (ribbon) fill_row(row + points, points, effect->prev_position);
  effect->draw_kind = kind;
  effect->buffer = emu::to_addr(trail);
  trail->n = n;
  trail->tail_alpha = uint8_t(parameters >> 16);
  trail->start_mode = uint8_t(parameters >> 24);
  trail->points = row;
  trail->spline = uint8_t(spline);
  trail->pad11 = 0;
  trail->pad12 = 0;
  // An empty start leaves refill set, so the first push sets every point to the current position
  // whatever its mode, and the first shift comes with a later push. A full start counts the points
  // filled above as history and never needs the start-up fills unless a refill is requested.
  if (trail->start_mode == 0) {
    trail->filled = 0;
    trail->drawn = 0;
    trail->refill = 1;
  } else {
    trail->filled = n;
    trail->drawn = n;
    trail->refill = 0;
  }
  return 1;
}

void trail_push(EffectInstance* effect, uint32_t mode) {
  if (!effect->buffer) return;
  auto* trail = emu::to_ptr<TrailBuffer>(effect->buffer);
  // The row count follows the instance's current draw kind. Changing that to the ribbon kind after
  // creation would make pushes write a second row the block has no room for.
  const bool ribbon = effect->draw_kind == kTrailRibbonKind;
  const uint32_t points = uint32_t(trail->n) + 1;
  Vec4* row = trail->points.get();
  if (mode & kTrailRefill) trail->refill = 1;
  if (trail->refill) {
    // A jump: no strip is drawn across it, and this push does not also shift.
    trail->filled = 0;
    trail->drawn = 0;
    fill_row(row, points, effect->position);
    if (ribbon) fill_row(row + points, points, effect->prev_position);
    trail->refill = 0;
    return;
  }
  if (!(mode & kTrailShift)) return;
  // Counts shifts, not points: after the first one filled is 1, with points 0 and 1 in use.
  if (trail->filled < trail->n) ++trail->filled;
  shift_row(row, trail->n, effect->position);
  if (ribbon) shift_row(row + points, trail->n, effect->prev_position);
  if (ribbon)
    trail->drawn = uint8_t(trail->filled < 3 ? trail_fill_ribbon(trail) : trail->filled);
  else if (trail->spline)
    trail->drawn = uint8_t(trail->filled < 3 ? trail_fill_spline(trail) : trail->filled);
  else
    trail->drawn = uint8_t(trail->filled < 2 ? trail_fill_start(trail) : trail->filled);
}

int32_t trail_fill_start(TrailBuffer* trail) {
  if (trail->filled != 1) return trail->filled;
  Vec4* p = trail->points.get();
  // The old point moves out before the midpoint replaces it: x 8 and 0 become 8, 4 and 0.
  p[2] = p[1];
  p[1] = {(p[0].x + p[1].x) * 0.5f, (p[0].y + p[1].y) * 0.5f, (p[0].z + p[1].z) * 0.5f, 1.0f};
  return 2;
}

int32_t trail_fill_spline(TrailBuffer* trail) {
  return fill_spline_row(trail->points.get(), trail->filled);
}

int32_t trail_fill_ribbon(TrailBuffer* trail) {
  Vec4* p = trail->points.get();
  const int32_t drawn = fill_spline_row(p, trail->filled);
  // The second row starts n + 1 points on. Both rows share one filled count, so one drawn count
  // serves both.
  fill_spline_row(p + uint32_t(trail->n) + 1, trail->filled);
  return drawn;
}
