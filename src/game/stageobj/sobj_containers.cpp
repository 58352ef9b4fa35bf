// Breakable containers: the small crates and jars (class-5 kinds 0x16 and 0x17) and the large
// one whose model part 1 stays standing as its base (0x18). One hit shatters them; a placement
// flag keeps them broken.
#include "base/rand.h"
#include "class/c_model.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect2/fx28.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"

namespace {

// Runs a prop that stands whole until it is hit, then swaps its whole model part for fragments
// that fly, bounce and fade. container_init sets up the sphere, the hit volume and the hidden
// fragments; container_main follows the state from kWhole through kFlying to kFading, and
// container_break makes the switch. Timers and pieces sit in the ShatterWork, without which the
// object ends at init.
constexpr uint32_t kSphereNoPush = 0x2;
constexpr uint32_t kVolumeFlags = 0x80000000;
constexpr uint32_t kLargeImmune = 0x1000;
constexpr uint32_t kExtraEffect = 0x100b0005;
constexpr int16_t kFadeStart = 128;
constexpr uint8_t kTargetable = 2;

enum : uint8_t { kWhole = 0, kFlying = 1, kFading = 2 };

struct ContainerRow {
  float radius;
  Vec4 sphere;
  uint32_t first_fragment;  // model part
  float fall;               // vertical acceleration per unit of launch speed
  uint8_t effect_row;
  Vec4 effect_offset;
  uint32_t sound;
  // The longest flight, in calls of container_main. For the large kind it also times the fade that
  // follows.
  int16_t timer0;
};
constexpr ContainerRow kSmall{40, {40, 100, 0, 1}, 1, 0.1f, 0, {0, 60, 0, 0}, 0x1705, 120};
constexpr ContainerRow kLarge{60, {100, 170, 100, 1}, 2,      1.0f / 15.0f,
                              2,  {0, 100, 0, 0},     0x1805, 192};

bool large(const GameObject* o) { return o->kind == 0x18; }
const ContainerRow& row_of(const GameObject* o) { return large(o) ? kLarge : kSmall; }
// Returns a reference because key 1 is written as well, as the count of landed pieces. Key 0 is
// the broken flag, keys 3 and 4 steer the drop, and key 5 turns on the small kinds' extra effect.
uint16_t& key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }

void container_init(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr || shatter_flag_test(key(o, 0))) {
    o->routine = kRoutineEnd;
    return;
  }
  const ContainerRow& r = row_of(o);
  sobj_standard_init(o);
  key(o, 1) = 0;
  w->timer0 = w->timer1 = 0;
  w->guard = 0;
  o->frame_hook = obj_code_register(large(o) ? sobj_hit_guard_frame : sobj_volume_frame);
  o->target_class = kTargetable;
  Model* m = o->model.get();
  Vec4 size = r.sphere;
  collision_sphere_add(o, &size, m != nullptr ? model_world_matrix(m, 0) : nullptr, nullptr);
  if (large(o))
    o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | 0x44;
  else
    o->sphere_flags |= 0x46;
  const Vec4 point{0, 70, 0, 1};
  hit_volume_setup(o, 0, 1, 1, m != nullptr ? &m->root : nullptr, r.radius, &point, 0.0f, nullptr,
                   7, kVolumeFlags);
  hit_volume_activate_all(o);
  shatter_parts_hide(o, r.first_fragment, shatter_part_count(o));
  shatter_prepare(o, 0.05f, r.fall, 32, 31, 2);
}

void extra_effect(GameObject* o) {
  PlacedEffectRecord e{};
  e.id = kExtraEffect;
  if ((rand_int32() & 1) != 0) e.parameters[3] = 0x04;  // the first word's 0x4000000
  e.parameters[4] = 10;
  e.parameters[8] = 10;
  const Vec4 at = shatter_model_position(o);
  effect_spawn_placed(&e, &at);
}

// Runs once, on the way out of kWhole. Hit volumes, target class and spheres are all switched off
// here, so what remains takes no second hit.
void container_break(GameObject* o, ShatterWork* w) {
  const ContainerRow& r = row_of(o);
  shatter_flag_set(key(o, 0));
  if (key(o, 3) != 0) sobj5_a3_drop(o, key(o, 4), 1, 0);
  effect_spawn_joint_descs(o, r.effect_row, 0, &r.effect_offset);
  if (!large(o) && key(o, 5) != 0) extra_effect(o);
  o->state = kFlying;
  w->timer0 = r.timer0;
  w->timer1 = kFadeStart;
  hit_volume_deactivate_all(o);
  o->target_class = 0;
  collision_spheres_clear(o);
  shatter_sound(o, r.sound);
  shatter_parts_hide(o, 0, 1);
  shatter_parts_show(o, r.first_fragment, shatter_part_count(o));
  const uint32_t n = shatter_piece_count(o);
  // Pieces are numbered from 1 but stored from index 0.
  for (uint32_t j = 1; j <= n; ++j) {
    w->pieces[j - 1].bounces = 3;
    w->pieces[j - 1].pause = 0;
  }
}

// Sets alpha 128, 126 and so on down to 0, which takes 65 calls. timer1 is then -2, later calls
// return at once, and the small kinds take the negative value as their cue to end.
void fade_step(GameObject* o, ShatterWork* w) {
  if (w->timer1 < 0) return;
  shatter_parts_alpha(o, row_of(o).first_fragment, shatter_part_count(o), w->timer1);
  w->timer1 = int16_t(w->timer1 - 2);
}

void container_fly(GameObject* o, ShatterWork* w) {
  const uint32_t n = shatter_piece_count(o);
  uint16_t& landed = key(o, 1);
  // A model with no pieces also leaves here: n is 0, so the landed count already matches it.
  if (w->timer0 == 0 || landed >= n) {
    o->state = kFading;
    return;
  }
  --w->timer0;
  // timer0 starts at 192 for the large kind, so the fade can begin on the 64th call of the flight,
  // when it reaches 128.
  if (large(o) && w->timer0 <= kFadeStart) fade_step(o, w);
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    if (p.bounces == 0) continue;
    shatter_fly(o, j, p);
    // Pieces refused here have moved but skip the floor and wall tests on this call.
    if (!shatter_parity(j)) continue;
    float floor = 0.0f;
    if (shatter_floor_above(o, j, p, &floor)) {
      shatter_land(o, j, p, floor, 0.5f);
      // A piece is counted on its third landing and skipped from then on, so landed cannot pass n.
      if (--p.bounces == 0) ++landed;
    }
    shatter_wall(p);
  }
  if (w->timer0 == 0 || landed >= n) o->state = kFading;
}

void container_main(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr) return;
  if (w->guard != 0) --w->guard;
  switch (o->state) {
    case kWhole: {
      if (o->hits_taken == 0) break;
      // Cleared before the immunity test, so that an ignored hit is not examined again on the next
      // call.
      o->hits_taken = 0;
      if (large(o) && (o->last_hit.attack_flags & kLargeImmune) != 0) break;
      container_break(o, w);
      break;
    }
    case kFlying:
      container_fly(o, w);
      break;
    case kFading:
      // The large kind ends on timer0, carried over from the flight. When every piece settles
      // early, its fade starts here without waiting for 128.
      if (large(o)) {
        if (w->timer0 == 0) {
          o->routine = kRoutineEnd;
          break;
        }
        --w->timer0;
        fade_step(o, w);
      } else {
        fade_step(o, w);
        if (w->timer1 < 0) o->routine = kRoutineEnd;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void sobj5_16_run(GameObject* o) { sobj_kind_run(o, container_init, container_main); }
void sobj5_18_run(GameObject* o) { sobj_kind_run(o, container_init, container_main); }
