// Described quads (kinds 2 and 5): four corners in the quad's own plane, turned once into the
// world and kept in a heap block that the draw kind reads.
#include "base/calc.h"
#include "base/heap.h"
#include "game/effect/fx03_internal.h"
#include "game/flow/heap.h"
#include "sdk/vu0_math.h"

namespace fx03 {

namespace {

constexpr uint32_t kCornerBytes = 4 * sizeof(Vec4);
constexpr uint16_t kQuadFlags = kEffectVisible | kEffectCornerQuad;
constexpr uint8_t kDrawQuad = 6, kDrawQuadB = 7;

void quad_common(EffectInstance* e, const EffectDescription* d, QuadWork& w) {
  // Only the description's address is kept, so the description has to outlive the instance:
  // quad_step reads it again on each call.
  w.desc = emu::to_addr(d);
  e->blend = u8(d, kBlend);
  bind_color(e, d, kQuadColor, w.cycle);
  e->depth_bias = s16(d, kQuadDepth);
}

// Sets the angles and position that corners() reads, so it has to run before the first step.
void finish(EffectInstance* e, const EffectDescription* d, QuadWork& w, Rand rnd) {
  alpha_setup(e, d, w.alpha, kQuadAlphaRange, kQuadAlphaWave, rnd);
  e->angle_x = s16(d, kRotX);
  e->angle_y = s16(d, kRotY);
  e->angle_z = s16(d, kRotZ);
  e->position = e->prev_position = position(d);
}

void init_quad(EffectInstance* e, const EffectDescription* d, Rand rnd) {
  QuadWork& w = work<QuadWork>(e);
  uint16_t flags = uint16_t(u16(d, kFlags) | kQuadFlags);
  // Frame stepping brings the hold flag with it, whether or not the description asks for it.
  if (flags & kEffectFrameStep) flags |= kEffectHoldFirst;
  e->flags = flags;
  quad_common(e, d, w);
  e->palette = u8(d, kDrawByte);
  e->draw_kind = kDrawQuad;
  // Added after the assignment of e->flags above, which would otherwise wipe it.
  if (u8(d, kFarCull)) e->flags |= kEffectDistanceCull;
  choose_frame(e, d, rnd);
  finish(e, d, w, rnd);
}

// Unlike init_quad, this takes no palette, distance cull or frame choice from the description; the
// frame is fixed at list 0, entry 0.
void init_quad_b(EffectInstance* e, const EffectDescription* d, Rand rnd) {
  QuadWork& w = work<QuadWork>(e);
  e->flags = uint16_t(u16(d, kFlags) | kQuadFlags);
  quad_common(e, d, w);
  e->draw_kind = kDrawQuadB;
  set_frame(e, 0, 0);
  finish(e, d, w, rnd);
}

// Each side has its own length, so the shape may be a trapezoid or more skewed. Widths 4 and 2
// with heights 6 (left) and 2 (right) give (-2, 3), (2, 1), (-1, -3) and (1, -1).
void corners(EffectInstance* e, const EffectDescription* d) {
  const float top = f32(d, kTopWidth) / 2, bottom = f32(d, kBottomWidth) / 2;
  const float left = f32(d, kLeftHeight) / 2, right = f32(d, kRightHeight) / 2;
  const Vec4 c[4] = {
      {-top, left, 0, 0}, {top, right, 0, 0}, {-bottom, -left, 0, 0}, {bottom, -right, 0, 0}};
  Mat4 m;
  calc_rot_matrix_zxy(m, AngleVec{e->angle_x, e->angle_y, e->angle_z});
  Vec4* out = emu::to_ptr<Vec4>(e->buffer);
  for (int i = 0; i < 4; ++i) {
    Vec4 v;
    Vu0ApplyMatrix(v, m, c[i]);
    out[i] =
        Vec4{e->position.x + v.x, e->position.y + v.y, e->position.z + v.z, e->position.w + v.w};
  }
}

void quad_step(EffectInstance* e, Rand rnd) {
  QuadWork& w = work<QuadWork>(e);
  const EffectDescription* d = desc_of(w.desc);
  // The block is made in the first step, not at init. Without memory the quad is killed and
  // state[0] stays 0, so corners() never writes through an unset buffer.
  if (e->state[0] == 0) {
    void* block = heap_alloc(game_heap(), kCornerBytes, 16);
    if (!block) {
      kill(e);
      return;
    }
    e->buffer = emu::to_addr(block);
    e->state[0] = 1;
  }
  // The corners are worked out once. A later change of position or angles does not reach the block
  // unless state[1] goes back to 0.
  if (e->state[1] == 0) {
    corners(e, d);
    e->state[1] = 1;
  }
  display_test(e, u8(d, kHideBits), u8(d, kLayer));
  step_color(e, w.cycle, false);
  alpha_step(e, d, w.alpha, kQuadAlphaWave, rnd);
}

}  // namespace

}  // namespace fx03

using namespace fx03;

// The entry points of a kind differ only in the random source they hand on.
void fx03_init_quad(EffectInstance* e, const EffectDescription* d) {
  init_quad(e, d, normal_rand());
}
void fx03_init_quad_placed(EffectInstance* e, const EffectDescription* d) {
  init_quad(e, d, placed_rand());
}
void fx03_init_quad_event(EffectInstance* e, const EffectDescription* d) {
  init_quad(e, d, event_rand());
}
void fx03_init_quad_b(EffectInstance* e, const EffectDescription* d) {
  init_quad_b(e, d, normal_rand());
}
void fx03_init_quad_b_placed(EffectInstance* e, const EffectDescription* d) {
  init_quad_b(e, d, placed_rand());
}
void fx03_init_quad_b_event(EffectInstance* e, const EffectDescription* d) {
  init_quad_b(e, d, event_rand());
}

void fx03_quad_step(EffectInstance* e) { quad_step(e, normal_rand()); }
void fx03_quad_step_placed(EffectInstance* e) { quad_step(e, placed_rand()); }
void fx03_quad_step_event(EffectInstance* e) { quad_step(e, event_rand()); }
