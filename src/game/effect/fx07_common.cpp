// Vector maths, frame lists and the part links of family 7.
#include "game/effect/fx07_common.h"

#include <cmath>

#include "base/calc.h"
#include "class/c_motion_services.h"
#include "game/effect/effect_frame_list.h"
#include "sdk/vu0_math.h"

namespace fx07 {

Vec4 apply(const Mat4& m, const Vec4& v) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, v);
  return out;
}

Vec4 turn(const Mat4& m, const Vec4& v) { return apply(m, Vec4{v.x, v.y, v.z, 0}); }

Vec4 position_of(const Mat4& m) { return Vec4{m.row[3].x, m.row[3].y, m.row[3].z, 1}; }

// The area scripts' turn about Y, written here as the effect layer lies below them.
Vec4 turn_y(const Vec4& v, int32_t angle) {
  // With s = 1 and c = 0, +z turns to +x and +x to -z.
  const float s = calc_sin(angle), c = calc_cos(angle);
  return Vec4{v.z * s + v.x * c, v.y, v.z * c - v.x * s, v.w};
}

float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void take_list(EffectInstance* e, uint32_t n, uint32_t record) {
  // The test guards the unsigned subtraction: 1 - 2 would wrap to a huge list number, while 2
  // gives list 0.
  if (n >= 2) effect_frame_list(e, n - 2, record);
}

CollisionBody* probe_body() {
  static CollisionBody* body = nullptr;
  static uint32_t generation = 0;
  // The pointer is good for one generation of console statics, so a change of generation fetches
  // it again. A null result is retried on the next call.
  if (!body || generation != emu::console_static_generation()) {
    body = emu::console_static<CollisionBody>(1);
    generation = emu::console_static_generation();
  }
  return body;
}

bool part_and_carrier(const EffectInstance* e, Fx07PartView* part, Fx07CarrierView* carrier) {
  // The flags are read last, once both views are known to be filled. On false, part may be filled
  // while carrier is not, so callers must use neither.
  return fx07_part(object(e->owner2), part) && fx07_carrier(object(e->owner), carrier) &&
         !((part->obj_flags | carrier->obj_flags) & kRemoving);
}

bool base_and_tip(EffectInstance* e, const Fx07PartView& part, const Fx07CarrierView& carrier) {
  Params& p = params(e);
  const Vec4* points = part.trail_points ? emu::to_ptr<Vec4>(part.trail_points) : nullptr;
  auto pair = [&](const Mat4& m) {
    // A pair is two 16-byte points: with p.point 3 it covers bytes 48-79 of the part's list.
    if (!points || !emu::mem_range_ok(part.trail_points + 16u * p.point, 32)) return false;
    e->position = apply(m, points[p.point]);
    const Vec4 tip = points[p.point + 1];
    // The scale acts before the matrix, so the tip moves along its line from the joint's origin,
    // not from the base point.
    e->prev_position =
        apply(m, Vec4{tip.x * p.tip_scale, tip.y * p.tip_scale, tip.z * p.tip_scale, 1});
    return true;
  };
  // Mode 1 alone takes the joint from the carrier; the other modes use the part's model.
  const Mat4* j = joint(p.mode == 1 ? carrier.model : part.model, p.joint);
  if (!j) return false;
  switch (p.mode) {
    case 0:
    case 1:
      return pair(*j);
    case 2: {
      // Here p.point is a distance in joints, not a list index: joint 7 with point 3 has its base
      // at joint 4. A negative result is refused by joint().
      const Mat4* base = joint(part.model, p.joint - p.point);
      if (!base) return false;
      e->position = position_of(*base);
      e->prev_position = position_of(*j);
      return true;
    }
    default: {
      // The base is the joint itself, so one point of 16 bytes is enough, and tip_scale isn't
      // applied.
      if (!points || !emu::mem_range_ok(part.trail_points + 16u * p.point, 16)) return false;
      e->position = position_of(*j);
      e->prev_position = apply(*j, points[p.point]);
      return true;
    }
  }
}

}  // namespace fx07
