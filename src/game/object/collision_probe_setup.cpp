/*
 * Prepares a CollisionBody as a sphere, segment or vertical probe, with small setters and float
 * helpers beside it. Each setup keeps a pointer to the caller's position, so that vector must
 * outlive the body's use. The segment and vertical setups also read the position at once to work
 * out world end points, which do not follow it afterwards.
 */
#include <algorithm>

#include "game/object/collision_probe.h"

namespace {

// The class mask goes too, so collision_set_mask has to come after a setup that calls this.
void clear_results(CollisionBody* body) {
  body->result = 0;
  body->class_mask = 0;
  body->result_words[0] = body->result_words[1] = body->result_words[2] = 0;
}

}  // namespace

void collision_body_init(CollisionBody* body, float radius, float top, float bottom,
                         Vec4* position) {
  body->kind = kCollisionProbeSphere;
  body->radius = radius;
  body->top = top;
  body->bottom = bottom;
  body->position = emu::cptr<Vec4>(position);
  body->joint = 0;
  body->offset = Vec4{};
  clear_results(body);
}

void collision_probe_set_segment(CollisionBody* body, const Vec4& offset_a, const Vec4& offset_b,
                                 Vec4* position) {
  body->kind = kCollisionProbeSegment;
  body->radius = 0.0f;
  body->top = body->bottom = 0.0f;
  body->position = emu::cptr<Vec4>(position);
  clear_results(body);
  const Vec4& p = *position;
  body->start = Vec4{p.x + offset_a.x, p.y + offset_a.y, p.z + offset_a.z, 1.0f};
  body->end = Vec4{p.x + offset_b.x, p.y + offset_b.y, p.z + offset_b.z, 1.0f};
}

// Leaves the results and the class mask as they were, unlike the other setups.
void collision_probe_vertical_move(CollisionBody* body, float top, float bottom, Vec4* position) {
  body->kind = kCollisionProbeVertical;
  body->radius = 0.0f;
  body->top = top;
  body->bottom = bottom;
  body->position = emu::cptr<Vec4>(position);
  const Vec4& p = *position;
  body->start = Vec4{p.x, p.y + top, p.z, 1.0f};
  body->end = Vec4{p.x, p.y + bottom, p.z, 1.0f};
}

// Keeps top and bottom from before; the offset's w is forced to 0.
void collision_probe_set_sphere(CollisionBody* body, float radius, Vec4* position,
                                const Vec4& offset, uint32_t joint) {
  body->kind = kCollisionProbeSphere;
  body->radius = radius;
  body->position = emu::cptr<Vec4>(position);
  body->offset = Vec4{offset.x, offset.y, offset.z, 0.0f};
  body->joint = joint;
  clear_results(body);
}

void collision_set_mask(CollisionBody* body, uint32_t mask) { body->class_mask = mask; }
void collision_set_radius(CollisionBody* body, float radius) { body->radius = radius; }
float collision_fmin(float a, float b) { return std::min(a, b); }
float collision_fmax(float a, float b) { return std::max(a, b); }

void collision_vec4_lerp(Vec4* out, const Vec4& a, const Vec4& b, float t) {
  const float u = 1.0f - t;
  *out = Vec4{u * b.x + t * a.x, u * b.y + t * a.y, u * b.z + t * a.z, u * b.w + t * a.w};
}
