// Streak kinds: one shaded line a particle of a type-0 pool (kind 8), and one line strip through
// the 3, 5 or 9 history points of a type-1, 2 or 3 pool (kinds 9, 10 and 17), fading from the
// particle's life at its head to nothing at its tail.
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"
#include "game/stage/area_state.h"

using namespace effect_draw;

namespace {

// Streaks are not drawn in these two areas.
constexpr uint16_t kNoLinesAreas[2] = {0x100, 0x101};

// The colour's own top byte is discarded and the low eight bits of alpha take its place.
uint32_t with_alpha(uint32_t colour, uint32_t alpha) {
  return (colour & 0x00ffffff) | (alpha & 0xff) << 24;
}

// Writes one N-point strip a particle. The pool must have both the expected type and N points,
// since the loops index N history points in the entry. In the walk, true skips or finishes a
// particle and false ends the walk.
template <uint32_t N>
void strips(EffectInstance* e, uint8_t pool_type, uint32_t code) {
  if (distance_culled(e)) return;
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  ParticlePool* pool = pool_of(e, pool_type, pool_type);
  if (!pool || pool->points != N) return;
  constexpr uint32_t bytes = kStripHead + N * kStripVertex;
  pool_walk(pool, [&](ParticleEntry* entry) {
    const Vec4* points = reinterpret_cast<const StreakParticle*>(entry)->point;
    Screen s[N];
    for (uint32_t k = 0; k < N; ++k)
      if (!project(s[k], points[k], e->depth_bias)) return true;
    // Room is asked for after the points have projected, and the cursor moves in record_done, so a
    // rejected particle uses no arena space.
    uint8_t* r = record_room(bytes);
    if (!r) return false;
    record_head(r, code, blend, e->colour);
    for (uint32_t k = 0; k < N; ++k) {
      uint8_t* v = r + kStripHead + k * kStripVertex;
      put_xy(v, s[k].p.x, s[k].p.y);
      put32(v + 4, uint32_t(s[k].p.z));
      // Alpha falls in even integer steps: with N = 5 and a life of 128 the points get 128, 96,
      // 64, 32 and 0.
      put32(v + 8, with_alpha(e->colour, (N - 1 - k) * entry->life / (N - 1)));
      put32(v + 12, 0);
    }
    record_insert(r, s[0].p.z);
    record_done(bytes);
    return true;
  });
}

}  // namespace

void effect_draw_lines(EffectInstance* e) {
  const uint16_t area = area_current_code();
  if (area == kNoLinesAreas[0] || area == kNoLinesAreas[1]) return;
  if (distance_culled(e)) return;
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  ParticlePool* pool = pool_of(e, 0, 0);
  if (!pool) return;
  pool_walk(pool, [&](ParticleEntry* entry) {
    const auto* p = reinterpret_cast<const StreakParticle*>(entry);
    Screen head, tail;
    if (!project(head, p->point[0], e->depth_bias)) return true;
    // The tail is projected without rejection, so a streak whose head is visible is kept when its
    // tail leaves the view.
    project_free(tail, p->point[1], e->depth_bias);
    uint8_t* r = record_room(kLineBytes);
    if (!r) return false;
    record_head(r, kCodeLine, blend, e->colour);
    put_xy(r + 16, head.p.x, head.p.y);
    put32(r + 20, uint32_t(head.p.z));
    put_xy(r + 24, tail.p.x, tail.p.y);
    put32(r + 28, uint32_t(tail.p.z));
    put32(r + 32, with_alpha(e->colour, entry->life));
    put32(r + 36, 0);
    // The whole streak sorts by its head's depth; the tail's depth goes into the vertex but does
    // not affect the bucket.
    record_insert(r, head.p.z);
    record_done(kLineBytes);
    return true;
  });
}

void effect_draw_strips3(EffectInstance* e) { strips<3>(e, 1, kCodeLineStrip3); }
void effect_draw_strips5(EffectInstance* e) { strips<5>(e, 2, kCodeLineStrip5); }
void effect_draw_strips9(EffectInstance* e) { strips<9>(e, 3, kCodeLineStrip9); }
