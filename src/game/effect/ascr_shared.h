#pragma once
// The pure helpers that the area scripts share with the effect families: the absolute value
// that keeps -0.0, the turn about the vertical axis, the texture rectangles of the scroll layers
// and the frame sequences. They sit with the effect layer so that both reach them.
#include <cstdint>

#include "game/menu/scroll_layer_rect.h"
#include "sdk/vu0_types.h"

struct TextureRecord;

// x when x >= 0, else -0.0 - x: unlike std::fabs, -0.0 stays -0.0.
float ascr_fabs(float x);

// out = in turned about Y by a 12-bit angle: x' = z sin + x cos, z' = z cos - x sin.
void ascr_vec_rot_y(Vec4& out, const Vec4& in, int16_t angle);

// A scroll rect over entry 0 of the texture set: rectangle (u, v, w, h), speed (du, dv); no copy
// target, accumulators, link and index bytes cleared; the target position is left as it was.
void ascr_uv_rect_init(UvRect* rect, TextureRecord* texture, int32_t u, int32_t v, int32_t w,
                       int32_t h, int32_t du, int32_t dv);
// Appends the rect at the list's tail; its link becomes null.
void ascr_uv_rect_link(UvRectList* list, UvRect* rect);

// A frame sequence: 4-byte entries {a, b, frames, flags} in the owner's data; frames 0 ends it,
// flag 0x10 jumps back `frames` entries. The cursor keeps the sequence's first entry so that a
// jump can never leave it.
struct FrameSeqEntry {
  uint8_t a, b;
  uint8_t frames;
  uint8_t flags;
};
inline constexpr uint8_t kFrameSeqJump = 0x10;
struct FrameSeq {
  const FrameSeqEntry* first;
  const FrameSeqEntry* current;
  uint8_t frames_left;
};
// One frame: 1 while the sequence runs, 0 once it reached its end entry (the cursor stays on
// it) or a jump that would land before the first entry (the cursor stays on the jump).
int32_t ascr_frame_seq_step(FrameSeq* seq);
