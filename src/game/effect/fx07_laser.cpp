// The laser sight (kind 8): a beam from the part's barrel probed against the stage, and a dot
// where it meets it, drawn by its own routine.
#include "base/calc.h"
#include "base/heap.h"
#include "class/c_motion_services.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/fx07_common.h"
#include "game/effect/fx07_glow.h"
#include "game/effect/fx07_gun.h"
#include "game/flow/heap.h"

namespace {

using namespace fx07;

constexpr uint32_t kLaserShown = 0x2000;
constexpr float kReach = 1500.0f;
constexpr float kDot = 15.0f;
constexpr uint32_t kStageClass = 0x10000;
constexpr uint32_t kBeamColour = 0x2000007f, kDotColour = 0x4000007f;

void aim(EffectInstance* e, const Mat4& j0) {
  GunParams& g = gun(e);
  e->position = apply(j0, e->velocity);
  const Vec4 end = plus(e->position, turn(j0, Vec4{0, 0, kReach, 0}));
  g.dot = 0;
  CollisionBody* body = probe_body();
  if (!body) return;
  collision_probe_set_start(body, e->position);
  collision_probe_set_end(body, end);
  Vec4 hit, normal;
  uint32_t mask = kStageClass;
  if (!collision_segment_test(body, collision_world(), &hit, &normal, &mask)) return;
  e->prev_position = Vec4{hit.x, hit.y, hit.z, 1};
  Mat4 m;
  calc_matrix_vec_to_vec(m, Vec4{0, 1, 0, 0}, Vec4{normal.x, normal.y, normal.z, 0});
  Vec4* dot = emu::to_ptr<Vec4>(e->buffer);
  const Vec4 corners[4] = {{kDot, 0, 0, 0}, {0, 0, kDot, 0}, {-kDot, 0, 0, 0}, {0, 0, -kDot, 0}};
  for (int i = 0; i < 4; ++i) dot[i] = plus(e->prev_position, turn(m, corners[i]));
  g.dot = 1;
}

}  // namespace

namespace fx07 {

void laser(EffectInstance* e) {
  Fx07PartView part;
  Fx07CarrierView carrier;
  if (!part_and_carrier(e, &part, &carrier)) {
    kill(e);
    return;
  }
  if (e->state[0] == 0) {
    void* dot = heap_alloc(game_heap(), 4 * sizeof(Vec4), 16);
    if (!dot) {
      kill(e);
      return;
    }
    e->buffer = emu::to_addr(dot);
    e->flags |= kEffectVisible;
    e->draw = effect_routine_id(fx07_draw_laser);
    take_list(e, 7);
    e->state[0] = 1;
  }
  const Mat4* j0 = joint(part.model, 0);
  const bool shown = j0 && model_shown(part.model) && (part.obj_flags & kShown) &&
                     (carrier.flags_hi & kLaserShown);
  if (!shown) {
    e->flags &= uint16_t(~kEffectVisible);
    return;
  }
  e->flags |= kEffectVisible;
  aim(e, *j0);
  // Without a hit the beam reaches as far as it can.
  if (!gun(e).dot) e->prev_position = plus(e->position, turn(*j0, Vec4{0, 0, kReach, 0}));
}

}  // namespace fx07

void fx07_draw_laser(EffectInstance* e) {
  using namespace effect_draw;
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  // The beam runs from the first to the last of its samples in front of the camera.
  const Vec4 d = minus(e->prev_position, e->position);
  Screen head{}, tail{};
  bool any = false;
  for (int i = 0; i <= 20; ++i) {
    Screen s;
    if (!project(s, plus(e->position, scaled(d, 0.05f * float(i))), e->depth_bias)) continue;
    if (!any) head = s;
    tail = s;
    any = true;
  }
  if (any) {
    uint8_t* r = record_room(kLineBytes);
    if (!r) return;
    record_head(r, kCodeLine, blend, kBeamColour);
    put_xy(r + 16, head.p.x, head.p.y);
    put32(r + 20, uint32_t(head.p.z));
    put_xy(r + 24, tail.p.x, tail.p.y);
    put32(r + 28, uint32_t(tail.p.z));
    put32(r + 32, kBeamColour);
    put32(r + 36, 0);
    record_insert(r, head.p.z);
    record_done(kLineBytes);
  }
  if (!gun(e).dot || !e->buffer) return;
  const Vec4* dot = emu::to_ptr<Vec4>(e->buffer);
  // Strip order: 0, 1, 3, 2 of the ring of corners.
  static constexpr int kOrder[4] = {0, 1, 3, 2};
  QuadVertex v[4];
  const QuadVertex* x[4];
  for (int k = 0; k < 4; ++k) {
    v[k].ok = project(v[k].s, dot[kOrder[k]], e->depth_bias);
    if (!v[k].ok) return;
    v[k].u = float(k & 1);
    v[k].v = float(k >> 1);
    x[k] = &v[k];
  }
  const uint32_t colour = e->colour;
  e->colour = kDotColour;
  quad_record(e, blend, e->palette, x, 4, deepest(x, 4));
  e->colour = colour;
}
