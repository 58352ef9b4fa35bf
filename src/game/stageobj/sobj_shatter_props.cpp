// Props that shatter on one hit (class-5 kinds 0x36, 0x53, 0x6a, 0x6c and 0x74) and the static
// remains of broken ones (0x54, 0x6d). A broken prop records its flag and never comes back.
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect2/fx28.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/stage/area_state.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"

namespace {

constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kSphereNoPush = 0x2;
constexpr uint32_t kVolumeFlags = 0x80000000;
// Once set, this flag removes every prop of kind 0x36 that runs its main routine, whatever its
// state.
constexpr uint32_t kGlobalBreakFlag = 267;
constexpr uint16_t kGuardedArea = 0x501;
constexpr uint32_t kGuardLiftFlag = 460;
// State of a prop loaded already broken; prop_main returns at once for it.
constexpr uint8_t kBrokenBase = 255;
constexpr int16_t kFadeStart = 128;

// Two more states are written as plain numbers in prop_main: 2 after the flight and 3 for the fade
// of the idling kinds.
enum : uint8_t { kWhole = 0, kFlying = 1 };

// One row per kind. A radius of 0 marks static remains: they need no work block, get no volume or
// frame hook, and prop_main skips them.
struct PropRow {
  uint8_t kind;
  float radius;  // 0: no damage volume
  Vec4 point;
  uint8_t hit_kind;
  uint32_t volume_flags;
  Vec4 sphere, sphere_offset;
  bool sphere_clears_push;
  uint32_t sphere_sets;
  uint8_t target_class;
  uint8_t hidden_from;  // parts hidden at init: this one and up (0x74: 1 and 2)
  bool unlit;
  bool guarded;  // the hit-guard callback; else the plain update
  uint8_t effect_row;
  // Limit of the flight. prop_fly lowers it before testing, so 180 gives at most 179 moving
  // frames.
  int16_t timer0;
  uint32_t sound;
  float damping;
};

// clang-format off
constexpr PropRow kRows[] = {
    // kind radius point hit-kind flags sphere offset clear-push sets class hidden unlit guarded
    // effect-row timer0 sound damping
    {0x36, 120, {0, 100, 0, 1}, 4, kVolumeFlags, {250, 200, 250, 0}, {}, true, 0x244, 0, 1, true, true, 4, 192, 0x3605, 1.0f / 3.0f},
    {0x53, 35, {0, 65, 60, 1}, 7, kVolumeFlags, {65, 100, 140, 0}, {}, false, 0x44, 0, 3, false, false, 6, 180, 0x5305, 0.5f},
    {0x6a, 40, {0, 70, 0, 1}, 7, kVolumeFlags, {40, 100, 0, 0}, {}, false, 0x46, 2, 1, false, false, 1, 120, 0x1705, 0.5f},
    {0x6c, 25, {0, 0, 0, 1}, 7, 0, {20, 20, 0, 0}, {0, -10, 0, 0}, false, 0x46, 2, 1, false, false, 7, 180, 0x6c05, 0.25f},
    {0x74, 60, {0, 60, 0, 1}, 7, kVolumeFlags, {35, 110, 0, 0}, {}, false, 0x46, 2, 1, false, true, 0, 180, 0x7405, 0.5f},
    {0x54, 0, {}, 0, 0, {40, 60, 80, 0}, {}, false, 0x44, 0, 3, false, false, 0, 0, 0, 0},
    {0x6d, 0, {}, 0, 0, {60, 60, 20, 0}, {}, false, 0x44, 0, 1, false, false, 0, 0, 0, 0},
};
// clang-format on

const PropRow* row_of(uint8_t kind) {
  for (const PropRow& r : kRows)
    if (r.kind == kind) return &r;
  return nullptr;
}

uint16_t& key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }

void prop_init(GameObject* o) {
  const PropRow* r = row_of(o->kind);
  ShatterWork* w = shatter_work(o);
  const bool remains = r != nullptr && r->radius == 0.0f;
  // Remains may run without a work block; a breakable kind may not, since its main routine counts
  // in it.
  if (r == nullptr || (w == nullptr && !remains)) {
    o->routine = kRoutineEnd;
    return;
  }
  const bool broken = shatter_flag_test(key(o, 0));
  // With the flag set, 0x53 and 0x6d stay in place as broken; the other kinds end here.
  if (broken && o->kind != 0x53 && o->kind != 0x6d) {
    o->routine = kRoutineEnd;
    return;
  }
  sobj_standard_init(o);
  // Slot 1 holds the settled count during the flight, so it must start at 0.
  key(o, 1) = 0;
  if (w != nullptr) *w = ShatterWork{};
  Model* m = o->model.get();
  if (broken) {  // the broken base stays, inert
    // Hides parts 1 and 2, then returns before the sphere, the volume and the frame hook are
    // added.
    shatter_parts_hide(o, 1, 3);
    o->state = kBrokenBase;
    return;
  }
  if (m != nullptr) {
    model_reset_light_colours(m);
    // The bit is forced both ways, so the model's earlier setting does not matter.
    m->flags = r->unlit ? (m->flags | kModelUnlit) : (m->flags & ~kModelUnlit);
  }
  // For 0x74 the end is 3, which hides parts 1 and 2 and leaves the parts from 3 up visible while
  // it is whole.
  shatter_parts_hide(o, r->hidden_from, o->kind == 0x74 ? 3 : shatter_part_count(o));
  Vec4 size = r->sphere, offset = r->sphere_offset;
  collision_sphere_add(o, &size, nullptr, &offset);
  if (r->sphere_clears_push) o->sphere_flags &= ~kSphereNoPush;
  o->sphere_flags |= r->sphere_sets;
  o->target_class = r->target_class;
  if (r->radius > 0.0f) {
    const Vec4 point = r->point;
    hit_volume_setup(o, 0, 1, 1, m != nullptr ? &m->root : nullptr, r->radius, &point, 0.0f,
                     nullptr, r->hit_kind, r->volume_flags);
    hit_volume_activate_all(o);
    o->frame_hook = obj_code_register(r->guarded ? sobj_hit_guard_frame : sobj_volume_frame);
  }
  // Each 0x6c gets a random turn, x from 0 to 255 and y from 0 to 4095. It must be set before the
  // break.
  if (o->kind == 0x6c) {
    o->angles.x = int16_t(rand_int32() & 0xff);
    o->angles.y = int16_t(rand_int32() & 0xfff);
  }
  // These two kinds get their piece motion now and prop_break just starts it; the other breakable
  // kinds get theirs in launch, at the moment of the blow.
  if (o->kind == 0x53 || o->kind == 0x6a) {
    const bool base = o->kind == 0x53;
    shatter_prepare(o, base ? 0.1f : 0.05f, base ? 0.1f : 0.0833f, 32, 31, 2);
    // Joint 1 of 0x53 is detached at once, at the prop's own position and turn. It is not thrown
    // later: prop_break starts from piece 2.
    if (base && m != nullptr && shatter_piece_count(o) >= 1) {
      shatter_joint_free(m, 1, o->position);
      ModelJoint* j = model_joint(m, 1);
      j->angles[0] = o->angles.x;
      j->angles[1] = o->angles.y;
      j->angles[2] = o->angles.z;
    }
  }
}

// Part kinds whose blows do not break kind 0x74, and the attack of kind 0x25 that does not.
bool immune_74(const GameObject* o) {
  const GameObject* a = o->last_hit.attacker.get();
  // A blow with no attacker left to ask counts as an ordinary one and can break the prop.
  if (a == nullptr || a->class_id != 4) return false;
  switch (a->kind) {
    case 0x06:
    case 0x0b:
    case 0x13:
    case 0x17:
    case 0x29:
      return true;
    case 0x25:
      return o->last_hit.attack_id == 0x9f;
    default:
      return false;
  }
}

bool qualifying_hit(GameObject* o) {
  const bool hit = o->hits_taken != 0;
  // Cleared before any early return, so a blow that 0x74 shrugs off is not counted again next
  // frame.
  o->hits_taken = 0;
  // A non-zero step breaks 0x6c without any blow.
  if (o->kind == 0x6c && o->step != 0) return true;
  if (!hit) return false;
  return o->kind != 0x74 || !immune_74(o);
}

// The two prepared variants of the family-11 placed effects, picked at random.
void placed_effect(GameObject* o, uint32_t id, float rise) {
  PlacedEffectRecord r{};
  r.id = id;
  if ((rand_int32() & 1) != 0) r.parameters[3] = 0x04;  // the first word's 0x4000000
  r.parameters[4] = 10;
  r.parameters[8] = 10;
  Vec4 at = shatter_model_position(o);
  at.y += rise;
  effect_spawn_placed(&r, &at);
}

constexpr uint32_t kPlacedSmall = 0x100b0005, kPlacedLarge = 0x110b0005;

void effects_74(GameObject* o) {
  // Each bit spawns one effect: 5 gives two small ones, and 7 adds the large one 100 higher.
  const uint16_t bits = key(o, 5);
  if (bits & 0x1) placed_effect(o, kPlacedSmall, 0.0f);
  if (bits & 0x4) placed_effect(o, kPlacedSmall, 0.0f);
  if (bits & 0x2) placed_effect(o, kPlacedLarge, 100.0f);
}

// The pieces of 0x36, 0x6c and 0x74 fly from their rest offsets, detached at rest + position.
Vec4 launch_velocity(uint8_t kind, uint32_t j, const Vec4& t) {
  const auto r16 = [] { return float(rand_int32() & 15); };
  switch (kind) {
    case 0x36: {
      // Drawn into named values in x, y, z order. The divisors run from 40 to 55 sideways and from
      // 8 to 15 upwards, so t.y = 120 gives between 15 and 8.
      const float rx = r16(), ry = float(rand_int32() & 7), rz = r16();
      return Vec4{t.x / (40.0f + rx), t.y / (8.0f + ry), t.z / (40.0f + rz), 0.0f};
    }
    case 0x6c:
      return Vec4{t.x / 15.0f, t.y * (2.0f / 3.0f), t.z / 15.0f, 0.0f};
    default:
      // Pieces 1 and 2 get a fixed sideways speed instead of one from their offsets. push_by_blow
      // scales what is there, so a zero would stay zero.
      if (j == 1) return Vec4{1.0f, t.y / 15.0f, 1.0f, 0.0f};
      if (j == 2) return Vec4{0.5f, t.y / 30.0f, 0.5f, 0.0f};
      return Vec4{t.x * 0.04f, t.y * 0.2f, t.z * 0.04f, 0.0f};
  }
}

void push_by_blow(uint8_t kind, uint8_t quadrant, ShatterPiece& p) {
  if (quadrant > 3) return;
  // Quadrants 0 and 1 act on z, 2 and 3 on x; 0 and 3 push in the positive direction.
  float& v = p.velocity[quadrant < 2 ? 2 : 0];
  const float sign = (quadrant == 0 || quadrant == 3) ? 1.0f : -1.0f;
  // Kind 0x36 is nudged by 1. The others take twice their speed along the blow, whichever way they
  // were going: -3 becomes 6 in quadrant 0 and -6 in quadrant 1.
  if (kind == 0x36)
    v += sign;
  else
    v = sign * 2.0f * (v < 0.0f ? -v : v);
}

void launch(GameObject* o, ShatterWork* w) {
  Model* m = o->model.get();
  const uint32_t n = shatter_piece_count(o);
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    const Vec4 t = shatter_rest(m, j);
    const Vec4 v = launch_velocity(o->kind, j, t);
    p.velocity[0] = v.x;
    p.velocity[1] = v.y;
    p.velocity[2] = v.z;
    p.accel[0] = p.accel[2] = 0.0f;
    // Adding this cancels the launch speed after 10 steps for 0x36 and 0x6c. For 0x74 it takes 15
    // steps for pieces 1 and 2 and 20 for the rest.
    if (o->kind != 0x74)
      p.accel[1] = -v.y * 0.1f;
    else
      p.accel[1] = j <= 2 ? -v.y / 15.0f : -v.y * 0.05f;
    if (o->kind == 0x36)
      shatter_spins(p, 32, 15, 2);
    else if (o->kind == 0x6c)
      shatter_spins(p, 32, 31, 2);
    else
      shatter_spins(p, 16, 15, 2);
    p.bounces = 2;
    p.pause = 0;
    shatter_joint_free(m, j, Vec4{t.x + o->position.x, t.y + o->position.y, t.z + o->position.z});
    // Must follow the velocity setup, because it changes the values just stored. The vertical
    // speed is not touched, so the acceleration still fits.
    push_by_blow(o->kind, o->last_hit.direction_class, p);
  }
}

void prop_break(GameObject* o, const PropRow& r, ShatterWork* w) {
  // Recorded at the blow, not at the end of the fade, so leaving in the middle still keeps the
  // prop broken.
  shatter_flag_set(key(o, 0));
  const bool drops = o->kind == 0x53 || o->kind == 0x6a || o->kind == 0x74;
  if (drops && key(o, 3) != 0) sobj5_a3_drop(o, key(o, 4), 1, 0);
  const Vec4 offset{0, 80, 0, 0};
  effect_spawn_joint_descs(o, r.effect_row, 0, o->kind == 0x36 ? &offset : nullptr);
  if (o->kind == 0x74 && key(o, 5) != 0) effects_74(o);
  hit_volume_deactivate_all(o);
  o->target_class = 0;
  collision_spheres_clear(o);
  o->state = kFlying;
  w->timer0 = r.timer0;
  w->timer1 = kFadeStart;
  shatter_sound(o, r.sound);
  const uint32_t parts = shatter_part_count(o);
  // Part 0 of 0x53 stays visible as the base, while parts 1 and 2 give way to the pieces from 3
  // up.
  if (o->kind == 0x53) {
    shatter_parts_hide(o, 1, 3);
    shatter_parts_show(o, 3, parts);
  } else {
    shatter_parts_hide(o, 0, 1);
    // For 0x74 parts 1 and 2 are enough, as those from 3 up were never hidden.
    shatter_parts_show(o, 1, o->kind == 0x74 ? 3 : parts);
  }
  if (o->kind == 0x53 || o->kind == 0x6a) {
    const uint32_t n = shatter_piece_count(o);
    for (uint32_t j = o->kind == 0x53 ? 2 : 1; j <= n; ++j) {
      w->pieces[j - 1].bounces = 3;
      w->pieces[j - 1].pause = 0;
    }
  } else {
    launch(o, w);
  }
}

bool bounce_effect_joint_6c(uint32_t j) {
  return j == 2 || j == 3 || j == 7 || j == 8 || j == 9 || j == 12;
}

// One flight frame; false when the flight ended in it.
bool prop_fly(GameObject* o, const PropRow& r, ShatterWork* w) {
  if (--w->timer0 <= 0) return false;
  // Settled counts against the pieces (joint count - 1), all or all but one.
  const uint32_t n = shatter_piece_count(o);
  // Kept in the object's key, so the count carries over from frame to frame.
  uint16_t& settled = key(o, 1);
  if (o->kind == 0x6a && settled >= n) return false;
  if ((o->kind == 0x6c || o->kind == 0x74) && settled + 1u >= n) return false;
  // Kind 0x36 fades while still flying: from 192 its timer reaches 128 after 64 frames.
  if (o->kind == 0x36 && w->timer0 <= kFadeStart && w->timer1 >= 0) {
    shatter_parts_alpha(o, 1, shatter_part_count(o), w->timer1);
    w->timer1 = int16_t(w->timer1 - 2);
  }
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    // A piece of 0x36 with no bounce left keeps flying, since its next floor contact is what ends
    // the flight. In the other kinds such a piece lies still.
    if (o->kind != 0x36 && p.bounces == 0) continue;
    shatter_fly(o, j, p);
    float floor = 0.0f;
    // Kind 0x6c ignores a floor 100 or more above its own position, so its pieces do not jump up
    // onto it.
    const bool over =
        shatter_floor_above(o, j, p, &floor) && (o->kind != 0x6c || floor < o->position.y + 100.0f);
    if (over) {
      if (p.bounces == 0) return false;  // 0x36: a piece with no bounce left ends the flight
      // The full bounce count marks a first landing, so these sounds must come before the count is
      // lowered.
      if (o->kind == 0x53 && j == 2 && p.bounces == 3) shatter_sound(o, 0x01005305);
      if (o->kind == 0x74 && j == 1 && p.bounces == 2) shatter_sound(o, 0x01007405);
      if (o->kind == 0x6c && bounce_effect_joint_6c(j))
        effect_spawn_joint_descs(o, 8, int16_t(j), nullptr);
      shatter_land(o, j, p, floor, r.damping);
      if (--p.bounces == 0) ++settled;
    }
    if (o->kind == 0x6a || o->kind == 0x74) shatter_wall(p);
  }
  // Kind 0x53 ends once six pieces have settled, tested after the loop so that every piece still
  // gets its move.
  return !(o->kind == 0x53 && settled > 5);
}

// The fade; true when it is over.
bool prop_fade(GameObject* o, ShatterWork* w) {
  const uint32_t parts = shatter_part_count(o);
  if (o->kind == 0x36) {
    // For 0x36 the end depends on timer0 alone; the alpha may reach 0 long before that.
    if (w->timer0 <= 0) return true;
    --w->timer0;
    if (w->timer1 >= 0) {
      shatter_parts_alpha(o, 1, parts, w->timer1);
      w->timer1 = int16_t(w->timer1 - 2);
    }
    return false;
  }
  if (w->timer1 < 0) return true;
  if (o->kind == 0x74) {
    // Parts 1 and 2 fade twice as fast: timer1 at 128 gives 128, 96 gives 64, and 64 or less gives
    // 0. The other pieces follow timer1 itself.
    const int32_t shell = 2 * w->timer1 - 128;
    shatter_parts_alpha(o, 1, 3, shell > 0 ? shell : 0);
    shatter_parts_alpha(o, 3, 13, w->timer1);
    // Steps of 1 make this fade 129 frames long, against 65 for the kinds that step by 2.
    w->timer1 = int16_t(w->timer1 - 1);
  } else {
    // Starts at 3 for 0x53, so its base is not faded with the pieces.
    shatter_parts_alpha(o, o->kind == 0x53 ? 3 : 1, parts, w->timer1);
    w->timer1 = int16_t(w->timer1 - 2);
  }
  return w->timer1 < 0;
}

// Removes the prop without pieces, sound or effect, but still records its flag so that it does not
// come back.
void global_break_36(GameObject* o) {
  shatter_flag_set(key(o, 0));
  hit_volume_deactivate_all(o);
  collision_spheres_clear(o);
  o->routine = kRoutineEnd;
}

void prop_main(GameObject* o) {
  const PropRow* r = row_of(o->kind);
  ShatterWork* w = shatter_work(o);
  // Filters out remains and broken bases before w and the row are used below.
  if (r == nullptr || w == nullptr || r->radius == 0.0f || o->state == kBrokenBase) return;
  if (o->kind == 0x36 && game_flag_test(kGlobalBreakFlag)) {
    global_break_36(o);
    return;
  }
  // In its guarded area 0x6c cannot be struck before the flag; once it is set the volume is
  // live again, or the prop could never break there.
  if (o->kind == 0x6c && g_AreaState.area == kGuardedArea && o->state == kWhole) {
    if (game_flag_test(kGuardLiftFlag))
      hit_volume_activate_all(o);
    else
      hit_volume_deactivate_all(o);
  }
  if (w->guard != 0) --w->guard;
  // Kinds 0x6c and 0x74 pass one idle frame between the flight and the fade.
  const bool idles = o->kind == 0x6c || o->kind == 0x74;
  switch (o->state) {
    case kWhole:
      if (qualifying_hit(o)) prop_break(o, *r, w);
      break;
    case kFlying:
      if (!prop_fly(o, *r, w)) o->state = 2;
      break;
    case 2:
      // The idling kinds spend this frame on the change to 3. The others fall through and fade
      // while staying in state 2.
      if (idles) {
        o->state = 3;
        break;
      }
      [[fallthrough]];
    case 3:
      if (prop_fade(o, w)) o->routine = kRoutineEnd;
      break;
    default:
      break;
  }
}

}  // namespace

void sobj5_shatter_prop_run(GameObject* o) { sobj_kind_run(o, prop_init, prop_main); }
