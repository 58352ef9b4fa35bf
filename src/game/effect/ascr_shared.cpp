/*
 * Small helpers that keep no state of their own: vector arithmetic, thin wrappers that narrow
 * rectangle arguments to 16 bits, and a step for a cursor the caller owns.
 */
#include "game/effect/ascr_shared.h"

#include "base/calc.h"

float ascr_fabs(float x) { return x >= 0.0f ? x : -0.0f - x; }

void ascr_vec_rot_y(Vec4& out, const Vec4& in, int16_t angle) {
  const float s = calc_sin(angle), c = calc_cos(angle);
  const Vec4 v = in;  // out may be in
  out.x = v.z * s + v.x * c;
  out.y = v.y;
  out.z = v.z * c - v.x * s;
  out.w = v.w;
}

void ascr_uv_rect_init(UvRect* rect, TextureRecord* texture, int32_t u, int32_t v, int32_t w,
                       int32_t h, int32_t du, int32_t dv) {
  uv_rect_init(rect, texture, uint16_t(u), uint16_t(v), uint16_t(w), uint16_t(h), int16_t(du),
               int16_t(dv));
}

void ascr_uv_rect_link(UvRectList* list, UvRect* rect) { uv_rect_link(list, rect); }

int32_t ascr_frame_seq_step(FrameSeq* seq) {
  if (--seq->frames_left != 0) return 1;
  const FrameSeqEntry* next = seq->current + 1;
  if (next->frames == 0) {
    seq->current = next;
    return 0;
  }
  if (next->flags & kFrameSeqJump) {
    // A jump at index 3 may go back 3 entries, to the first; going back 4 would leave the
    // sequence, so it ends instead.
    if (next - seq->first < next->frames) {
      seq->current = next;
      return 0;
    }
    next -= next->frames;
  }
  seq->current = next;
  seq->frames_left = next->frames;
  return 1;
}
