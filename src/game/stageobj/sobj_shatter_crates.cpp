// Crates that shatter on a hit (class-5 kinds 0xdc and 0xea; number 1 hangs until the flag
// before its own is set, then drops into place) and the sparkling breakable (0xee).
#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion_services.h"
#include "game/effect2/fx28.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44;
constexpr uint32_t kVolumeFlags = 0x80000000;
constexpr int16_t kFadeStart = 128;
constexpr uint8_t kTargetable = 2;
// Compared with the object's number, not with a state.
constexpr uint8_t kHanging = 1;
// A sub_state that crate_fall leaves alone. It is set after the last landing, or at init when the
// crate is already down.
constexpr uint8_t kAtRest = 255;

enum : uint8_t { kWhole = 0, kFlying = 1, kFading = 2 };

uint16_t& key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }

// Sets up and activates slot 0, hung on the model's root, or on no joint at all when there is no
// model.
void volume_on_root(GameObject* o, float radius, const Vec4& point) {
  Model* m = o->model.get();
  hit_volume_setup(o, 0, 1, 1, m != nullptr ? &m->root : nullptr, radius, &point, 0.0f, nullptr, 7,
                   kVolumeFlags);
  hit_volume_activate_all(o);
}

// The parameter last is an exclusive end, so a caller can keep trailing parts hidden by passing a
// smaller one.
void broken_look(GameObject* o, ShatterWork* w, int16_t timer0, uint32_t sound, uint32_t last) {
  o->state = kFlying;
  w->timer0 = timer0;
  w->timer1 = kFadeStart;
  hit_volume_deactivate_all(o);
  o->target_class = 0;
  collision_spheres_clear(o);
  shatter_sound(o, sound);
  shatter_parts_hide(o, 0, 1);
  shatter_parts_show(o, 1, last);
}

// The fade over parts 1 to last - 1; true once it is over.
bool fade(GameObject* o, ShatterWork* w, uint32_t last) {
  // The result turns true on the very call that sets alpha 0, the 65th from 128, and stays true
  // after that.
  if (w->timer1 >= 0) {
    shatter_parts_alpha(o, 1, last, w->timer1);
    w->timer1 = int16_t(w->timer1 - 2);
  }
  return w->timer1 < 0;
}

// Crates 0xdc and 0xea.
struct CrateRow {
  Vec4 sphere, sphere_offset;
  float raised;  // how far a hanging crate hangs above its place
  bool drops;
  uint32_t sound;
};
constexpr CrateRow kBigCrate{{120, 110, 120, 0}, {0, -30, 0, 0}, 120, true, 0xdc05};
constexpr CrateRow kSmallCrate{{70, 70, 70, 0}, {0, -35, 0, 0}, 70, false, 0xea05};
// A landed crate's position lies 60 above the floor. It starts from rest, gains 0.5 of downward
// speed per frame, and keeps a quarter of its speed in a bounce.
constexpr float kRestAbove = 60.0f, kFallStep = 0.5f, kFallBounce = 0.25f;
constexpr uint8_t kFallBounces = 2;

// Any kind other than 0xdc gets the small row.
const CrateRow& crate_of(const GameObject* o) { return o->kind == 0xdc ? kBigCrate : kSmallCrate; }

// The flag a hanging crate waits for: the one before its own; flag 0 has none.
bool release_flag_set(GameObject* o) {
  const uint16_t own = key(o, 0);
  // An own flag of 41 waits for flag 40. The first two tests keep own - 1 from going below zero or
  // becoming kNoFlag.
  return own != 0 && own != kNoFlag + 1 && game_flag_test(own - 1u);
}

void init_crate(GameObject* o) {
  const CrateRow& r = crate_of(o);
  ShatterWork* w = shatter_work(o);
  if (w == nullptr || shatter_flag_test(key(o, 0))) {
    o->routine = kRoutineEnd;
    return;
  }
  *w = ShatterWork{};
  // When the release flag is already set, the crate is created in its lowered place, 120 or 70
  // down, and does not fall again. This comes before the standard init, which therefore sees the
  // final position.
  if (o->number == kHanging && release_flag_set(o)) {
    o->position.y -= r.raised;
    o->sub_state = kAtRest;
  }
  sobj_standard_init(o);
  o->frame_hook = obj_code_register(sobj_volume_frame);
  Model* m = o->model.get();
  if (m != nullptr) {
    model_reset_light_colours(m);
    // The bound centre is kept as the address of the matrix's translation row, not as a copy, so
    // it follows the matrix and depends on the model staying alive.
    if (const Mat4* j = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&j->row[3]);
  }
  o->target_class = kTargetable;
  // Writable copies, because the row is constant and the call takes addresses.
  Vec4 size = r.sphere, offset = r.sphere_offset;
  collision_sphere_add(o, &size, nullptr, &offset);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
  volume_on_root(o, 50.0f, Vec4{0, 0, 0, 1});
  shatter_parts_hide(o, 1, shatter_part_count(o));
}

void break_crate(GameObject* o, ShatterWork* w) {
  const CrateRow& r = crate_of(o);
  shatter_flag_set(key(o, 0));
  // Just the big crate can drop something, and then only with a non-zero key 3.
  if (r.drops && key(o, 3) != 0) sobj5_a3_drop(o, key(o, 4), 1, 0);
  effect_spawn_joint_descs(o, 17, 0, nullptr);
  broken_look(o, w, 180, r.sound, shatter_part_count(o));
  Model* m = o->model.get();
  Mat4 turn;
  calc_rot_matrix_xyz(turn, o->angles);
  turn.row[3] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  const uint32_t n = shatter_piece_count(o);
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    // The rest offset is turned by the crate's angles, with w at 0 to keep it a direction, and
    // then placed around the crate's position.
    Vec4 t = shatter_rest(m, j);
    t.w = 0.0f;
    Vec4 u;
    Vu0ApplyMatrix(u, turn, t);
    p.bounces = 3;
    shatter_joint_free(m, j, Vec4{u.x + o->position.x, u.y + o->position.y, u.z + o->position.z});
    ModelJoint* joint = model_joint(m, j);
    joint->angles[0] = o->angles.x;
    joint->angles[1] = o->angles.y;
    joint->angles[2] = o->angles.z;
    const auto rx = float(rand_real2()), rz = float(rand_real2());
    // Works out as rx + u.x / 30: an offset of 60 with rx = 0.5 gives 2.5.
    p.velocity[0] = (30.0f * rx + u.x) / 30.0f;
    // The added 80 sends pieces below the crate's centre upwards too: u.y = 20 gives 5, and u.y =
    // -60 still gives 1.
    p.velocity[1] = (u.y + 80.0f) * 0.05f;
    p.velocity[2] = (30.0f * rz + u.z) / 30.0f;
    p.accel[0] = p.accel[2] = 0.0f;
    p.accel[1] = -p.velocity[1] / 12.0f;
    shatter_spins(p, 16, 7, 1);
  }
}

void crate_fall(GameObject* o, ShatterWork* w) {
  // Runs once, on the first frame after release; step then counts the landings left.
  if (o->sub_state == 0) {
    w->speed = 0.0f;
    w->speed_step = kFallStep;
    o->step = kFallBounces;
    o->sub_state = 1;
  }
  if (o->sub_state != 1 || o->step == 0) return;
  // The move comes before the speed change, so the first frame does not move the crate and the
  // next ones move it by 0.5, 1.0 and so on.
  o->position.y += w->speed;
  w->speed -= w->speed_step;
  float floor = 0.0f;
  const Vec4 below{o->position.x, o->position.y - kRestAbove, o->position.z, 1.0f};
  // The floor height is used only when the probe returns 0. The crate is then held at its resting
  // height: landing with a speed of -11.5, it leaves at 2.875.
  if (collision_ground_height(collision_world(), below, &floor, nullptr) == 0 &&
      o->position.y < floor + kRestAbove) {
    o->position.y = floor + kRestAbove;
    --o->step;
    w->speed = -w->speed * kFallBounce;
  }
  if (o->step == 0) o->sub_state = kAtRest;
}

void fly_crate(GameObject* o, ShatterWork* w) {
  const uint32_t n = shatter_piece_count(o);
  --w->timer0;
  // Counted afresh each frame. A piece that uses its last bounce now is first counted on the next
  // frame, so the flight runs one frame longer.
  uint32_t settled = 0;
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    if (p.bounces == 0) {
      ++settled;
      continue;
    }
    shatter_fly(o, j, p);
    float floor = 0.0f;
    if (!shatter_floor_above(o, j, p, &floor)) continue;
    --p.bounces;
    shatter_land(o, j, p, floor, 0.5f);
  }
  if (settled >= n || w->timer0 <= 0) o->state = kFading;
}

void main_crate(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr) return;
  switch (o->state) {
    case kWhole:
      // The hit is tested before the fall, so a crate can be broken while still hanging or
      // falling.
      if (o->hits_taken != 0) {
        o->hits_taken = 0;
        break_crate(o, w);
      } else if (o->number == kHanging && release_flag_set(o)) {
        crate_fall(o, w);
      }
      break;
    case kFlying:
      fly_crate(o, w);
      break;
    case kFading:
      if (fade(o, w, shatter_part_count(o))) o->routine = kRoutineEnd;
      break;
    default:
      break;
  }
}

// The sparkling breakable 0xee: its model's last part is never shown.
constexpr float kDropBelow = 60.0f;
constexpr uint32_t kLandingSound = 0x100ee05;

uint32_t sparkle_pieces_end(GameObject* o) {
  // The guard keeps an unsigned 0 from wrapping. With 10 parts the end is 9, so parts 1 to 8 are
  // shown and faded and part 9 stays hidden.
  const uint32_t n = shatter_part_count(o);
  return n > 0 ? n - 1 : 0;
}

void init_ee(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr || shatter_flag_test(key(o, 0))) {
    o->routine = kRoutineEnd;
    return;
  }
  *w = ShatterWork{};
  sobj_standard_init(o);
  o->flags |= kObjCastsShadow;
  o->frame_hook = obj_code_register(sobj_volume_frame);
  o->target_class = kTargetable;
  Vec4 size{20, 60, 0, 0}, offset{0, -60, 0, 0};
  collision_sphere_add(o, &size, nullptr, &offset);
  o->sphere_flags |= 0x46;
  volume_on_root(o, 30.0f, Vec4{0, -30, 0, 1});
  shatter_parts_hide(o, 1, shatter_part_count(o));
  // The motion is prepared at init and waits unused until the break, which then has just the
  // bounces and pauses to set.
  shatter_prepare(o, 0.05f, 0.0f, 32, 31, 1);
  const uint32_t n = shatter_piece_count(o);
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    // Replaces the vertical motion, so pieces start with no upward speed and fall; x and z keep
    // what shatter_prepare left.
    p.velocity[1] = 0.0f;
    p.accel[1] = -0.5f;
  }
  fx28_spawn_set_d(o);
}

void break_ee(GameObject* o, ShatterWork* w) {
  shatter_flag_set(key(o, 0));
  if (key(o, 3) != 0) {
    // Lowered before the drop call, which is given the object itself, and not raised again
    // afterwards.
    o->position.y -= kDropBelow;
    sobj5_a3_drop(o, key(o, 4), 1, 0);
  }
  const Vec4 offset{0, -52, 0, 0};
  effect_spawn_joint_descs(o, 23, 0, &offset);
  // The shortened part range must match the one used in the fade, so both come from
  // sparkle_pieces_end.
  broken_look(o, w, 300, 0xee05, sparkle_pieces_end(o));
  const uint32_t n = shatter_piece_count(o);
  for (uint32_t j = 1; j <= n; ++j) {
    w->pieces[j - 1].bounces = 3;
    w->pieces[j - 1].pause = 0;
  }
}

void fly_ee(GameObject* o, ShatterWork* w) {
  // Tested before the countdown, so up to 300 frames of flight run before the fade.
  if (w->timer0 == 0) {
    o->state = kFading;
    return;
  }
  --w->timer0;
  const uint32_t n = shatter_piece_count(o);
  uint32_t settled = 0;
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    if (p.bounces == 0) {
      ++settled;
      continue;
    }
    shatter_fly(o, j, p);
    float floor = 0.0f;
    if (!shatter_floor_above(o, j, p, &floor)) continue;
    shatter_land(o, j, p, floor, 0.25f);
    // Plays on piece 1's first landing alone. It has to come before the count is lowered, since 3
    // marks a piece that has not bounced yet.
    if (j == 1 && p.bounces == 3) {
      const Vec4& at = model_joint(o->model.get(), j)->local.row[3];
      se_request(kLandingSound, int32_t(emu::to_addr(o)), &at, 0, 0, 0, 0);
    }
    --p.bounces;
  }
  if (settled >= n) o->state = kFading;
}

void main_ee(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr) return;
  switch (o->state) {
    case kWhole:
      if (o->hits_taken == 0) break;
      o->hits_taken = 0;
      break_ee(o, w);
      break;
    case kFlying:
      fly_ee(o, w);
      break;
    case kFading:
      if (fade(o, w, sparkle_pieces_end(o))) o->routine = kRoutineEnd;
      break;
    default:
      break;
  }
}

}  // namespace

// Init and main find their row through the object's kind, so this pair works for 0xea as well.
void sobj5_dc_run(GameObject* o) { sobj_kind_run(o, init_crate, main_crate); }
void sobj5_ee_run(GameObject* o) { sobj_kind_run(o, init_ee, main_ee); }
