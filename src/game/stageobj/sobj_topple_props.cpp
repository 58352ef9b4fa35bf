// The gate whose wings fall flat (class-5 kind 0x68), the jar that hops, cracks and breaks
// (0x69) and the pillar that topples whole or loses its top (0x6b, 0x98, 0xeb). They share the
// breakables' piece records; their angles run past a full turn, so they pose their joints
// themselves.
#include <cstdlib>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx28.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/object_code.h"
#include "game/stageobj/damage_props.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kSphereNoPush = 0x2;
constexpr uint32_t kVolumeFlags = 0x80000000;
constexpr uint32_t kHeavyAttack = 0x1000;
constexpr uint8_t kHitKind = 7;
constexpr int16_t kFadeStart = 128;

uint16_t& key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }

// The offset turned by the object's angles (no translation).
Vec4 turned(const GameObject* o, const Vec4& v) {
  Mat4 r;
  calc_rot_matrix_xyz(r, o->angles);
  r.row[3] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 u;
  Vu0ApplyMatrix(u, r, Vec4{v.x, v.y, v.z, 0.0f});
  return u;
}

// The joint's rotation rebuilt from its angles, its translation kept.
void rebuild(ModelJoint* joint) {
  const Vec4 keep = joint->local.row[3];
  calc_rot_matrix3_xyz(joint->local,
                       AngleVec{joint->angles[0], joint->angles[1], joint->angles[2]});
  joint->local.row[3] = keep;
}

void take_angles(ModelJoint* joint, const GameObject* o) {
  joint->angles[0] = o->angles.x;
  joint->angles[1] = o->angles.y;
  joint->angles[2] = o->angles.z;
}

// The joint in world space at its rest offset turned by the object's angles plus its position,
// with the object's angles.
void to_world(GameObject* o, uint32_t j) {
  Model* m = o->model.get();
  const Vec4 u = turned(o, shatter_rest(m, j));
  shatter_joint_free(m, j, Vec4{u.x + o->position.x, u.y + o->position.y, u.z + o->position.z});
  take_angles(model_joint(m, j), o);
}

void sphere(GameObject* o, Vec4 size, Vec4 offset, bool clear_push, uint32_t sets) {
  collision_sphere_add(o, &size, nullptr, &offset);
  if (clear_push) o->sphere_flags &= ~kSphereNoPush;
  o->sphere_flags |= sets;
}

void volume(GameObject* o, uint32_t slot, float radius, Vec4 point) {
  Model* m = o->model.get();
  hit_volume_setup(o, slot, 1, 1, m != nullptr ? &m->root : nullptr, radius, &point, 0.0f, nullptr,
                   kHitKind, kVolumeFlags);
}

// The common start: gone when its flag is set; else routine 1, light colours reset, parts from
// 1 hidden. False when it ended.
bool common_init(GameObject* o, ShatterWork* w) {
  if (w == nullptr || o->model.get() == nullptr || shatter_flag_test(key(o, 0))) {
    o->routine = kRoutineEnd;
    return false;
  }
  sobj_standard_init(o);
  *w = ShatterWork{};
  model_reset_light_colours(o->model.get());
  shatter_parts_hide(o, 1, shatter_part_count(o));
  return true;
}

// The broken object leaves the fight: its flag, no volume, no target, no sphere.
void leave_fight(GameObject* o) {
  shatter_flag_set(key(o, 0));
  hit_volume_deactivate_all(o);
  o->target_class = 0;
  collision_spheres_clear(o);
}

void joint_effect(GameObject* o, uint8_t row, int16_t joint, Vec4 offset) {
  effect_spawn_joint_descs(o, row, joint, &offset);
}

// Position += velocity, velocity += acceleration.
void move(ModelJoint* joint, ShatterPiece& p) {
  Vec4& t = joint->local.row[3];
  t.x += p.velocity[0];
  t.y += p.velocity[1];
  t.z += p.velocity[2];
  for (int a = 0; a < 3; ++a) p.velocity[a] += p.accel[a];
}

// Parts from `first` blended at timer1, which falls by 2; true once it went below 0.
bool fade_step(GameObject* o, ShatterWork* w, uint32_t first) {
  if (w->timer1 >= 0) shatter_parts_alpha(o, first, shatter_part_count(o), w->timer1);
  w->timer1 = int16_t(w->timer1 - 2);
  return w->timer1 < 0;
}

// A loose piece's frame: it flies, its x angle stops at +-stop, it spins about y, bounces on
// the floor (damping 1/3) and turns back from moving groups. The bounces it had when it landed
// this frame; -1 when it did not.
int loose_fly(GameObject* o, uint32_t j, ShatterPiece& p, int16_t stop) {
  if (p.bounces == 0) return -1;
  Model* m = o->model.get();
  ModelJoint* joint = model_joint(m, j);
  if (shatter_parity(j))
    if (const Mat4* world = model_world_matrix(m, j)) p.sample = world->row[3];
  move(joint, p);
  int16_t& ax = joint->angles[0];
  if (std::abs(ax) > stop - 1)
    ax = int16_t(ax < 0 ? -stop : stop);
  else
    ax = int16_t(ax + p.spin[0]);
  joint->angles[1] = int16_t((joint->angles[1] + p.spin[1]) & 0xfff);
  rebuild(joint);
  int landed = -1;
  float floor = 0.0f;
  if (shatter_floor_above(o, j, p, &floor)) {
    landed = p.bounces;
    shatter_land(o, j, p, floor, 1.0f / 3.0f);
    --p.bounces;
  }
  shatter_wall(p);
  return landed;
}

// ---- The gate (0x68): wings 1 and 2 fall flat, joints 3 and 4 fly loose.

constexpr uint32_t kGatePieces = 4;
struct WingRow {
  int16_t spin, increase;
};
constexpr WingRow kWings[kGatePieces] = {{7, 1}, {5, 1}, {80, 0}, {72, 0}};
constexpr int16_t kGateStartAngle = 3840, kWingFlat = 5088, kWingBack = 5086, kLooseStop = 7168;

uint32_t gate_pieces(GameObject* o) {
  const uint32_t n = shatter_piece_count(o);
  return n < kGatePieces ? n : kGatePieces;
}

void gate_init(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (!common_init(o, w)) return;
  Model* m = o->model.get();
  o->angles.x = kGateStartAngle;
  sphere(o, Vec4{150, 240, 90, 0}, Vec4{0, -60, 0, 0}, true, 0x44);
  o->target_class = 3;
  // One volume a slot, but the kind names two points: a third slot stays unshaped.
  const Vec4 points[2] = {{0, 60, 0, 1}, {0, -60, 0, 1}};
  for (uint32_t i = 0; i < o->hit_volume_count && i < 2; ++i) volume(o, i, 60.0f, points[i]);
  hit_volume_activate_all(o);
  o->frame_hook = obj_code_register(sobj_volume_frame);
  for (uint32_t j = 1; j <= gate_pieces(o); ++j) {
    const Vec4 rest = shatter_rest(m, j);
    to_world(o, j);
    const Vec4 v = turned(o, Vec4{rest.x, rest.y, 50.0f, 0.0f});
    ShatterPiece& p = w->pieces[j - 1];
    p.velocity[0] = v.x / 15.0f;
    p.velocity[1] = v.y * 0.1f;
    p.velocity[2] = v.z / 15.0f;
    p.accel[1] = -p.velocity[1] / 15.0f;
  }
}

void gate_break(GameObject* o, ShatterWork* w) {
  leave_fight(o);
  o->state = 1;
  w->timer0 = 180;
  w->timer1 = kFadeStart;
  shatter_sound(o, 0x6805);
  shatter_parts_hide(o, 0, 1);
  shatter_parts_show(o, 1, shatter_part_count(o));
  for (uint32_t j = 1; j <= gate_pieces(o); ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    p.bounces = 2;
    p.pause = 0;
    p.spin[0] = kWings[j - 1].spin;
    p.spin[1] = shatter_spin(8, 31, 1);
    p.spin[2] = kWings[j - 1].increase;  // the gate turns no piece about z
  }
}

void wing_step(GameObject* o, uint32_t j, ShatterPiece& p) {
  if (p.bounces == 0) return;
  ModelJoint* joint = model_joint(o->model.get(), j);
  joint->angles[0] = int16_t(joint->angles[0] + p.spin[0]);
  joint->angles[1] = int16_t(joint->angles[1] + (j == 1 ? -2 : 4));
  // The wing keeps speeding up between bounces, so that it comes down again after each one.
  p.spin[0] = int16_t(p.spin[0] + p.spin[2]);
  if (joint->angles[0] >= kWingFlat) {
    --p.bounces;
    if (p.bounces != 0) {
      joint->angles[0] = kWingBack;
      p.spin[0] = int16_t(-p.spin[0] / 4);
    } else {
      joint->angles[0] = kWingFlat;
    }
    if (p.bounces == 1) {
      shatter_sound(o, 0x01006805);
      joint_effect(o, 12, int16_t(j), Vec4{0, 130, 0, 0});
    } else if (p.bounces == 0) {
      shatter_sound(o, 0x02006805);
    }
  }
  rebuild(joint);
}

void gate_main(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0:
      if (o->hits_taken == 0) break;
      o->hits_taken = 0;
      if ((o->last_hit.attack_flags & kHeavyAttack) == 0) gate_break(o, w);
      break;
    case 1: {
      uint32_t resting = 0;
      for (uint32_t j = 1; j <= gate_pieces(o); ++j) {
        ShatterPiece& p = w->pieces[j - 1];
        if (j <= 2)
          wing_step(o, j, p);
        else
          loose_fly(o, j, p, kLooseStop);
        if (p.bounces == 0) ++resting;
      }
      if (--w->timer0 <= 0 || resting > 3) o->state = 2;
      break;
    }
    case 2:
      if (fade_step(o, w, 1)) o->routine = kRoutineEnd;
      break;
    default:
      break;
  }
}

// ---- The jar (0x69): key 1 its crack flag, key 2 its hop counter, record 0 its hop (speed,
// fall, hops left; the base height in its sample).

constexpr int32_t kJarPoints = 336, kCrackedPoints = 272;

void jar_init(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (!common_init(o, w)) return;
  auto* a = static_cast<ActorObject*>(o);
  key(o, 2) = 0;
  if (shatter_flag_test(key(o, 1))) {
    shatter_parts_hide(o, 0, 1);
    shatter_parts_show(o, 1, 2);
    a->hp = kCrackedPoints;
  } else {
    shatter_parts_hide(o, 1, 2);
    a->hp = kJarPoints;
  }
  w->pieces[0].sample.y = o->position.y;
  sphere(o, Vec4{60, 130, 0, 0}, Vec4{}, false, 0x46);
  o->target_class = 2;
  volume(o, 0, 60.0f, Vec4{0, 70, 0, 1});
  hit_volume_activate_all(o);
  o->frame_hook = obj_code_register(sobj_hit_guard_frame);
}

// The burst 60 above and 45 ahead of the jar, on the side the blow came from.
void jar_burst(GameObject* o) {
  static constexpr int32_t kTurn[4] = {0, 2048, 1024, -1024};
  const uint8_t q = o->last_hit.direction_class;
  Mat4 r;
  calc_rot_matrix_y(r, (o->angles.y + (q < 4 ? kTurn[q] : 0)) & 0xfff);
  Vec4 ahead;
  Vu0ApplyMatrix(ahead, r, Vec4{0.0f, 0.0f, 45.0f, 0.0f});
  const Vec4 at{o->position.x + ahead.x, o->position.y + 60.0f, o->position.z + ahead.z, 1.0f};
  constexpr uint32_t kCounts = 12u | 2u << 8 | 1u << 16 | 6u << 24;
  fx00_spawn_burst(at, Vec4{0.0f, -0.5f, 0.0f, 0.0f}, 0x100000, 0x7f3080ff, kCounts, 0x03ff03ff, 0,
                   0x01000000, 4.0f, 0.0f);
}

void jar_break(GameObject* o, ShatterWork* w) {
  leave_fight(o);
  o->state = 1;
  w->timer0 = 192;
  w->timer1 = kFadeStart;
  shatter_parts_hide(o, 1, 2);
  shatter_parts_show(o, 2, shatter_part_count(o));
  if (key(o, 5) != 0) {
    PlacedEffectRecord r{};
    r.id = 0x100b0005;  // family 11, bank 5, kind 16
    const Vec4 at = shatter_model_position(o);
    effect_spawn_placed(&r, &at);
  }
  if (shatter_piece_count(o) < 2) return;
  Model* m = o->model.get();
  ShatterPiece& lid = w->pieces[1];
  const Vec4 t = shatter_rest(m, 2);
  const float r = float(rand_int32() & 15), r1 = float(rand_int32() & 7),
              r2 = float(rand_int32() & 15);
  lid = ShatterPiece{};
  lid.velocity[0] = t.x / (40.0f + r);
  lid.velocity[1] = t.y / (10.0f + r1);
  lid.velocity[2] = t.z / (40.0f + r2);
  lid.accel[1] = -lid.velocity[1] * 0.1f;
  shatter_spins(lid, 8, 7, 1);
  lid.bounces = 2;
  switch (o->last_hit.direction_class) {
    case 0:
      lid.velocity[2] += 3.0f;
      break;
    case 1:
      lid.velocity[2] -= 3.0f;
      break;
    case 2:
      lid.velocity[0] -= 3.0f;
      break;
    case 3:
      lid.velocity[0] += 3.0f;
      break;
    default:
      break;
  }
  shatter_joint_free(m, 2, Vec4{t.x + o->position.x, t.y + o->position.y, t.z + o->position.z});
}

void jar_hit(GameObject* o, ShatterWork* w) {
  auto* a = static_cast<ActorObject*>(o);
  a->hp -= o->last_hit.damage;
  ++key(o, 2);
  ShatterPiece& hop = w->pieces[0];
  o->position.y = hop.sample.y;
  hop.velocity[1] = 3.0f;
  hop.accel[1] = -1.0f;
  hop.bounces = 2;
  const bool cracked = shatter_flag_test(key(o, 1));
  if (a->hp < 0) {
    shatter_sound(o, 0x01006905);
    if (key(o, 3) != 0) sobj5_a3_drop(o, key(o, 4), 1, 0);
    joint_effect(o, 0, 0, Vec4{0, 60, 0, 0});
    jar_burst(o);
    shatter_parts_hide(o, 0, 1);
    shatter_flag_set(key(o, 1));
    jar_break(o, w);
  } else if (cracked || a->hp >= kCrackedPoints) {
    jar_burst(o);
    const GameObject* by = o->last_hit.attacker.get();
    const bool blade = by != nullptr && (by->kind == 0x06 || by->kind == 0x22);
    shatter_sound(o, blade ? 0x04006905 : 0x6905);
  } else {
    jar_burst(o);
    shatter_sound(o, 0x6905);
    shatter_parts_hide(o, 0, 1);
    shatter_parts_show(o, 1, 2);
    shatter_flag_set(key(o, 1));
  }
}

void jar_hop(GameObject* o, ShatterWork* w) {
  ShatterPiece& hop = w->pieces[0];
  hop.velocity[1] += hop.accel[1];
  o->position.y += hop.velocity[1];
  o->angles.y = int16_t((o->angles.y + 4 + (rand_int32() & 3)) & 0xfff);
  float floor = 0.0f;
  if (collision_ground_height(collision_world(), o->position, &floor, nullptr) != 0) return;
  if (floor <= o->position.y) return;
  o->position.y = floor;
  if (hop.bounces != 0) {
    hop.velocity[1] = -hop.velocity[1];
    --hop.bounces;
  } else {
    key(o, 2) = 0;
  }
}

void jar_fly(GameObject* o, ShatterWork* w) {
  if (--w->timer0 <= 0) {
    o->state = 2;
    return;
  }
  if (w->timer0 <= kFadeStart && w->timer1 >= 0) fade_step(o, w, 1);
  if (shatter_piece_count(o) < 2) return;
  ShatterPiece& lid = w->pieces[1];
  shatter_fly(o, 2, lid);
  float floor = 0.0f;
  if (shatter_floor_above(o, 2, lid, &floor)) {
    if (lid.bounces != 0) {
      shatter_sound(o, 0x02006905);
      if (lid.bounces == 2) joint_effect(o, 0, 2, Vec4{});
      shatter_land(o, 2, lid, floor, 0.5f);
      --lid.bounces;
    } else {
      shatter_land(o, 2, lid, floor, 0.0f);
      shatter_sound(o, 0x03006905);
      o->state = 2;
      return;
    }
  }
  shatter_wall(lid);
}

void jar_main(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr) return;
  if (w->guard != 0) --w->guard;
  switch (o->state) {
    case 0:
      if (o->hits_taken != 0) {
        o->hits_taken = 0;
        jar_hit(o, w);
        if (o->state != 0) break;
      }
      if (key(o, 2) != 0) jar_hop(o, w);
      break;
    case 1:
      jar_fly(o, w);
      break;
    case 2:
      if (w->timer1 >= 0) fade_step(o, w, 1);
      if (--w->timer0 <= 0) o->routine = kRoutineEnd;
      break;
    default:
      break;
  }
}

// ---- The pillar (0x6b, 0x98, 0xeb): the body (joint 1) and the top (joints 2 and up), or the
// whole pillar on joint 0; record 0 is the body's or the whole pillar's, spin[2] its increase.

constexpr int16_t kBodyLimit = 1151, kBodyBack = 1136, kWholeLimit = 1023, kWholeBack = 1008,
                  kTopStop = 5120;

void pillar_init(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (!common_init(o, w)) return;
  sphere(o, Vec4{20, 140, 0, 0}, Vec4{}, false, 0x46);
  o->target_class = 0;
  volume(o, 0, 40.0f, Vec4{0, 90, 0, 1});
  hit_volume_activate_all(o);
  o->frame_hook = obj_code_register(sobj_volume_frame);
}

void pillar_break(GameObject* o, ShatterWork* w) {
  leave_fight(o);
  w->timer0 = 180;
  w->timer1 = kFadeStart;
  const Vec4& from = o->last_hit.attacker_position;
  const bool away =
      angle_diff_to_point(o->angles.y, o->position.x, o->position.z, from.x, from.z) > 1024;
  const int16_t sign = away ? 1 : -1;
  Model* m = o->model.get();
  ShatterPiece& body = w->pieces[0];
  body = ShatterPiece{};
  body.bounces = 3;
  body.spin[0] = int16_t(32 * sign);
  body.spin[2] = int16_t(2 * sign);
  if ((o->last_hit.attack_flags & kHeavyAttack) != 0) {
    o->state = 2;
    shatter_sound(o, 0x03006b05);
    shatter_joint_free(m, 0, o->position);
    take_angles(model_joint(m, 0), o);
    return;
  }
  o->state = 1;
  shatter_sound(o, 0x6b05);
  joint_effect(o, 13, 0, Vec4{0, 66, 0, 0});
  shatter_parts_hide(o, 0, 1);
  shatter_parts_show(o, 1, shatter_part_count(o));
  const uint32_t n = shatter_piece_count(o);
  for (uint32_t j = 1; j <= n; ++j) to_world(o, j);
  for (uint32_t j = 2; j <= n; ++j) {
    ShatterPiece& top = w->pieces[j - 1];
    top = ShatterPiece{};
    top.bounces = 2;
    top.velocity[1] = 8.0f;
    top.accel[1] = -0.5f;
    top.spin[0] = int16_t(-128 * sign);
    if (j == 2) top.velocity[2] = float(-2 * sign);
  }
}

// The body's or the whole pillar's fall about x: it bounces back off its limit while bounces
// are left. The bounces left after a bounce; -1 when it did not bounce this frame.
int topple(ModelJoint* joint, ShatterPiece& p, int16_t limit, int16_t back) {
  if (p.bounces == 0) return -1;
  int16_t& ax = joint->angles[0];
  if (std::abs(ax) > limit) {
    const uint8_t before = p.bounces--;
    if (before >= 2) {
      ax = int16_t(ax < 0 ? -back : back);
      p.spin[0] = int16_t(-p.spin[0] / 2);
    }
    rebuild(joint);
    return p.bounces;
  }
  ax = int16_t(ax + p.spin[0]);
  if (p.bounces < 3) p.spin[0] = int16_t(p.spin[0] + p.spin[2]);
  rebuild(joint);
  return -1;
}

void top_step(GameObject* o, uint32_t j, ShatterPiece& p) {
  // The top's first bounce (2 left) shows and sounds.
  if (loose_fly(o, j, p, kTopStop) == 2 && j == 2) {
    joint_effect(o, 14, 2, Vec4{});
    shatter_sound(o, 0x02006b05);
  }
}

void pillar_main(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr) return;
  Model* m = o->model.get();
  switch (o->state) {
    case 0:
      if (o->hits_taken == 0) break;
      o->hits_taken = 0;
      pillar_break(o, w);
      break;
    case 1: {
      const uint32_t n = shatter_piece_count(o);
      bool settled = true;
      if (n >= 1) {
        if (topple(model_joint(m, 1), w->pieces[0], kBodyLimit, kBodyBack) == 2)
          shatter_sound(o, 0x01006b05);
        settled = w->pieces[0].bounces == 0;
      }
      for (uint32_t j = 2; j <= n; ++j) {
        top_step(o, j, w->pieces[j - 1]);
        if (w->pieces[j - 1].bounces != 0) settled = false;
      }
      if (settled) o->state = 3;
      break;
    }
    case 2: {
      const int left = topple(model_joint(m, 0), w->pieces[0], kWholeLimit, kWholeBack);
      if (left == 2) {
        joint_effect(o, 14, 0, Vec4{0, 115, 0, 0});
        shatter_sound(o, 0x04006b05);
      }
      if (w->pieces[0].bounces == 0) o->state = 3;
      break;
    }
    case 3:
      if (fade_step(o, w, 0)) o->routine = kRoutineEnd;
      break;
    default:
      break;
  }
}

}  // namespace

void sobj5_68_run(GameObject* o) { sobj_kind_run(o, gate_init, gate_main); }
void sobj5_69_run(GameObject* o) { sobj_kind_run(o, jar_init, jar_main); }
void sobj5_6b_run(GameObject* o) { sobj_kind_run(o, pillar_init, pillar_main); }
