// The screen ripple: a disc of rings facing the camera through which the picture behind it is
// seen displaced by a wave that runs outward (or inward), with smaller copies after it.
#include <cmath>
#include <cstdlib>
#include <new>

#include "base/calc.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx20.h"
#include "game/effect2/fx31.h"
#include "game/effect2/fx31_child.h"
#include "game/effect2/fx31_flash.h"
#include "game/effect2/fx31_internal.h"

namespace {

using namespace fx31::ripple;
using namespace effect_draw;
using fx2::kState;

constexpr uint8_t kRippleBank = 0;
// The wave position runs from -8 to 40 across rings 1 to 32. With a reach of 8 neither end lights
// a ring (ring 1 is 9 away from -8, ring 32 is 8 away from 40), so the wave enters and leaves the
// disc without a jump.
constexpr int32_t kWaveSpan = 48, kWaveStart = -8, kWaveEnd = 40;
constexpr float kShrink = 0.75f;
constexpr int32_t kNextFramesMore = 8;

// The drawing: 32 rings of 16 points, the wave reaching 8 rings either side of its position.
constexpr int32_t kRings = 32, kPoints = 16, kPointStep = 256, kReach = 8;
constexpr int32_t kStrips = 4, kStripSegments = 4;
constexpr uint32_t kLit = 0x7f7f7f7f, kClear = 0x007f7f7f;
constexpr uint8_t kBlendByte = 1;
constexpr uint32_t kBucket = 1023;
constexpr uint32_t kVertexBytes = 16;
constexpr uint32_t kRippleActive = 0x01;  // the manager's per-frame activity bit

float p_float(const EffectInstance* e, uint32_t at) { return fx2::param_float(e, at); }

// The step calls this with kGenerations above 0, so the subtraction cannot wrap and the chain of
// copies ends at 0. A growing ripple of radius 100, 30 frames and 2 generations is followed by one
// of 75 over 38 frames, then one of 56.25 over 46; the other mode passes size and length on
// unchanged. Without a child instance the chain stops here.
void next_generation(EffectInstance* e) {
  EffectInstance* c = fx31::child(e, kRippleBank, fx31::kRipple);
  if (c == nullptr) return;
  const uint8_t mode = e->parameters[kMode];
  const float k = mode == kGrowing ? kShrink : 1.0f;
  c->parameters[kMode] = mode;
  c->parameters[kGenerations] = uint8_t(e->parameters[kGenerations] - 1);
  c->parameters[kNextAt] = e->parameters[kNextAt];
  fx2::set_param_s16(c, kFrames,
                     fx2::param_s16(e, kFrames) + (mode == kGrowing ? kNextFramesMore : 0));
  fx2::set_param_float(c, kRadius, p_float(e, kRadius) * k);
  fx2::set_param_float(c, kHeight, p_float(e, kHeight) * k);
}

struct Vertex {
  Screen s;
  uint32_t uv, colour;
  bool ok;
};

// The vertex at displaced point d, textured by where the undisplaced point b shows.
Vertex vertex(const Vec4& b, const Vec4& d, int16_t bias, uint32_t colour) {
  Vertex v{};
  v.colour = colour;
  Screen under;
  // The uv is filled in only when both points projected; otherwise ok is false and the draw leaves
  // out the triangle or strip that holds the vertex.
  v.ok = project(v.s, d, bias) && project(under, b, bias);
  if (v.ok) v.uv = fx20_screen_xy_clamp(under.p);
  return v;
}

// The frame-buffer texture: a record in the frame's arena that names the picture shown last,
// so the primitives drawn now read what lies behind them. Its address, or 0 without room.
uint32_t frame_texture() {
  constexpr uint32_t bytes = (sizeof(TextureRecord) + 15) & ~15u;
  uint8_t* r = record_room(bytes);
  if (r == nullptr) return 0;
  auto* t = new (r) TextureRecord{};
  t->tex0 = g_System.frame_buffer_tex[0];
  record_done(bytes);
  return emu::to_addr(t);
}

// One strip of vertices into bucket 1023; false when the frame arena is full.
bool strip(const Blend& blend, uint32_t texture, const Vertex* const* v, uint32_t n) {
  const uint32_t bytes = kHeaderBytes + kVertexBytes * n;
  uint8_t* rec = record_room(bytes);
  if (rec == nullptr) return false;
  record_head_textured(rec, kCodeTexelStrip | size_field(2 * n), blend, kLit, texture, 0);
  uint8_t* w = rec + kHeaderBytes;
  for (uint32_t i = 0; i < n; ++i, w += kVertexBytes) {
    put_xy(w, v[i]->s.p.x, v[i]->s.p.y);
    put32(w + 4, uint32_t(v[i]->s.p.z));
    put32(w + 8, v[i]->colour);
    put32(w + 12, v[i]->uv);
  }
  prim_list_insert(&g_PrimLists[kPrimListMain], rec, kBucket);
  record_done((bytes + 15) & ~15u);
  return true;
}

}  // namespace

void fx31_ripple_step(EffectInstance* e) {
  const uint8_t mode = e->parameters[kMode];
  if (e->state[kState] == 0) {
    if (mode != kShrinking && mode != kGrowing) return fx2::kill(e);
    e->draw = effect_routine_id(fx31_kind_dispatch);
    e->flags = kEffectVisible;
    e->blend = kBlendByte;
    fx2::set_param_s16(e, kCounter, 0);
    // Done only in the set-up state, since repeating it would push the disc another radius along
    // each frame.
    if (mode == kShrinking)
      e->position = fx31::along(e->position, fx31::toward_eye(e->position), p_float(e, kRadius));
    e->state[kState] = 1;
  }
  const int16_t c = int16_t(fx2::param_s16(e, kCounter) + 1);
  const int16_t frames = fx2::param_s16(e, kFrames);
  fx2::set_param_s16(e, kCounter, c);
  // The counter is already 1 in the first frame, so a length of 0 or 1 ends the ripple at once.
  if (c >= frames) return fx2::kill(e);
  const int32_t run = frames != 0 ? c * kWaveSpan / frames : 0;
  // With 24 frames, frame 6 gives a run of 12: a growing wave then stands at 4 and moves outward,
  // a shrinking one at 28 and moves inward.
  fx2::set_param_s16(e, kWave, mode == kGrowing ? run + kWaveStart : kWaveEnd - run);
  // The counter meets each value once, so at most one copy is made. A kNextAt of 0, or one not
  // below the frame count, is never met.
  if (e->parameters[kGenerations] != 0 && c == e->parameters[kNextAt]) next_generation(e);
  // Velocity holds a direction here, not a motion: the draw turns the disc's y axis onto it.
  e->velocity = fx31::toward_eye(e->position);
}

void fx31_ripple_draw(EffectInstance* e) {
  Blend blend;
  if (!blend_of(kBlendByte, blend)) return;
  const uint32_t texture = frame_texture();
  if (texture == 0) return;
  Mat4 m;
  calc_matrix_vec_to_vec(m, Vec4{0, 1, 0, 0}, e->velocity);
  const float radius = p_float(e, kRadius), height = p_float(e, kHeight);
  const int32_t wave = fx2::param_s16(e, kWave);
  auto at = [&](float x, float y, float z) {
    return fx31::along(e->position, fx2::turned(m, Vec4{x, y, z, 0}), 1.0f);
  };
  // Ring 0 is the single centre vertex, so entry 0 is not filled in and the bands below start at
  // ring 2.
  Vertex rings[kRings + 1][kPoints];
  bool lit[kRings + 1] = {};
  const Vertex centre = vertex(e->position, e->position, e->depth_bias, kClear);
  for (int32_t i = 1; i <= kRings; ++i) {
    const int32_t off = std::abs(wave - i);
    // A turn is 4096 units, so the cosine falls to 0 at 8 rings from the wave and the sine peaks
    // at ring 16 and dies out at the rim. With the wave at 16, ring 16 gets 1 and ring 20 about
    // 0.71 * 0.92 = 0.65.
    const float w = off < kReach ? calc_cos(off * 128) * calc_sin(64 * i) : 0.0f;
    lit[i] = w != 0.0f;
    const float r = float(i) * radius / float(kRings);
    for (int32_t k = 0; k < kPoints; ++k) {
      const float x = r * calc_sin(kPointStep * k), z = r * calc_cos(kPointStep * k);
      rings[i][k] =
          vertex(at(x, 0, z), at(x, height * w, z), e->depth_bias, lit[i] ? kLit : kClear);
    }
  }
  if (lit[1] && centre.ok) {
    for (int32_t k = 0; k < kPoints; ++k) {
      const Vertex& a = rings[1][k];
      const Vertex& b = rings[1][(k + 1) % kPoints];
      if (!(a.ok && b.ok)) continue;
      const Vertex* fan[3] = {&centre, &a, &b};
      if (!strip(blend, texture, fan, 3)) return;
    }
  }
  for (int32_t i = 2; i <= kRings; ++i) {
    // Two unlit rings are flat and clear, so the band between them is skipped. With the wave at
    // 16, rings 9 to 23 are lit and the bands ending at rings 9 to 24 are drawn.
    if (!lit[i - 1] && !lit[i]) continue;
    for (int32_t q = 0; q < kStrips; ++q) {
      const Vertex* v[2 * (kStripSegments + 1)];
      bool ok = true;
      for (int32_t k = 0; k <= kStripSegments && ok; ++k) {
        const int32_t j = (kStripSegments * q + k) % kPoints;
        v[2 * k] = &rings[i - 1][j];
        v[2 * k + 1] = &rings[i][j];
        ok = v[2 * k]->ok && v[2 * k + 1]->ok;
      }
      // One vertex that did not project drops its whole strip, a quarter of the band.
      if (ok && !strip(blend, texture, v, 2 * (kStripSegments + 1))) return;
    }
  }
  g_EffectManager.work.frame_word |= kRippleActive;
}
