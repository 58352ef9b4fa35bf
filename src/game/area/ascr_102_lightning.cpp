// The lightning of E102B around the player: a parent effect whose radius grows from 40 to 80 and
// which throws one short-lived arc a frame from a joint of its owner to the ring around it.
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "base/calc.h"
#include "class/c_model.h"
#include "game/area/ascr_102_fx.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/object/game_object.h"
#include "game/object/obj_angle.h"
#include "game/object/object_manager.h"

namespace a102 {
namespace {

constexpr uint8_t kKindArc = 0, kKindParent = 1;
constexpr uint32_t kArcId = 0x00ff0030;
constexpr float kRadiusStart = 40.0f, kRadiusEnd = 80.0f, kArcHeight = 1509.5f;
constexpr uint8_t kArcPoints = 9;  // 8 segments
// Draw kind 3, the last point's index, an opaque tail, the history full from the start.
constexpr uint32_t kArcTrail = 3 | uint32_t(kArcPoints - 1) << 8 | 0x7fu << 16 | 1u << 24;
constexpr float kBow = 0.2f, kJitter = 15.0f;
constexpr int32_t kWindow = 1024;

// The joints an arc may leave from: the limbs and the trunk of a character.
constexpr uint8_t kArcJoints[24] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// Parameter bytes: both kinds keep a started byte at 0 and the radius at 4; the parent its life
// at 12 and its frames at 16; an arc its joint row at 1, its angle offset at 2 and its frames
// left at 8.
enum : uint32_t { kStarted = 0, kJointRow = 1, kAngle = 2, kRadius = 4, kLeft = 8, kLife = 12,
                  kFrames = 16 };


bool has_joints(const GameObject* o) {
  return o && o->model && o->model->joint_count > 0 && model_world_matrix(o->model.get(), 0);
}

void parent_step(EffectInstance* e) {
  float radius = get<float>(e, kRadius);
  if (!e->parameters[kStarted]) {
    e->parameters[kStarted] = 1;
    radius = kRadiusStart;
  }
  if (radius < kRadiusEnd) radius = radius + 1.0f > kRadiusEnd ? kRadiusEnd : radius + 1.0f;
  put(e, kRadius, radius);
  if (EffectInstance* arc = effect_create(kArcId, e->category)) {
    arc->update = e->update;
    put(arc, kRadius, radius + 4.0f * fast_fraction());
    arc->position = e->position;
    arc->position.y = kArcHeight;
    arc->position.w = 1.0f;
    GameObject* owner = e->owner.get();
    arc->owner = has_joints(owner) ? owner : nullptr;
  }
  const uint32_t frames = get<uint32_t>(e, kFrames) + 1;
  put(e, kFrames, frames);
  if (frames >= get<uint32_t>(e, kLife)) e->flags |= kEffectKillAfter;
}

bool owner_lost(const EffectInstance* e) {
  const GameObject* o = e->owner.get();
  return !o || removing(o);
}

// The arc's path from its joint to the ring, bowed and shaken, written newest first.
void lay_path(EffectInstance* e, const GameObject* owner) {
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  if (!trail || !trail->points || trail->n + 1 < kArcPoints) return;
  const Vec4 from = joint_position(owner, kArcJoints[e->parameters[kJointRow]]);
  const Vec4 centre = joint_position(owner, 0);
  const int32_t base = angle_of_points(centre.x, centre.z, from.x, from.z);
  const int32_t angle = base + get<int16_t>(e, kAngle);
  const float radius = get<float>(e, kRadius);
  const Vec4 to = point(centre.x + radius * calc_sin(angle), e->position.y,
                        centre.z + radius * calc_cos(angle));
  const float bow = kBow * calc_vec_distance(from, to);
  Vec4* p = trail->points.get();
  for (uint32_t i = 0; i < kArcPoints; ++i) {
    const float t = float(i) / float(kArcPoints - 1);
    Vec4 q = point(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                   from.z + (to.z - from.z) * t);
    q.y += bow * std::sin(std::numbers::pi_v<float> * t);
    q.x += (fast_fraction() - 0.5f) * kJitter;
    q.y += (fast_fraction() - 0.5f) * kJitter;
    q.z += (fast_fraction() - 0.5f) * kJitter;
    p[kArcPoints - 1 - i] = q;
  }
  trail->filled = uint8_t(kArcPoints - 1);
  trail->drawn = kArcPoints;
}

void arc_step(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  if (owner_lost(e)) {
    e->owner = nullptr;
    e->flags |= kEffectKillAfter;
    return;
  }
  if (!e->parameters[kStarted]) {
    e->parameters[kStarted] = 1;
    if (!trail_create(e, kArcTrail)) {
      e->flags |= kEffectKillAfter;
      return;
    }
    e->parameters[kJointRow] = uint8_t(rnd() % std::size(kArcJoints));
    put(e, kAngle, int16_t(int32_t(rnd() % (2 * kWindow + 1)) - kWindow));
    e->parameters[kLeft] = uint8_t((rnd() & 7) | 8);
    e->scale = uint16_t(1664 + (rnd() & 0x1ff));
    e->depth_bias = -10;
    e->flags |= kEffectVisible;
  }
  lay_path(e, owner);
  if (--e->parameters[kLeft] == 0) e->flags |= kEffectKillAfter;
}

}  // namespace

void lightning_update(EffectInstance* effect) {
  const uint8_t kind = uint8_t(effect->id >> 24);
  if (kind == kKindParent)
    parent_step(effect);
  else if (kind == kKindArc)
    arc_step(effect);
}

}  // namespace a102
