// The large breakable block (class-5 kind 0x26), whose pieces fly away from the blow and which
// one scripted scene moves aside, and the breakable jar (0x32), whose river variant's pieces
// never stop on the floor.
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect2/fx28.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/stage/area_state.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "sdk/vu0_math.h"

namespace {

// The sphere setup clears the first mask and sets the second.
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44;
constexpr uint32_t kStreamScene = 0x40000000;  // state word A
constexpr uint32_t kJarImmune = 0x1000;
// Start value of the fade counter, used directly as the alpha. Steps of 2 give 128, 126 and so on
// down to 0, which is 65 steps.
constexpr int16_t kFadeStart = 128;
constexpr uint8_t kTargetable = 2;

// The state moves forward one step at a time: broken_look enters kFlying, the main routine enters
// kFading, and the fade ends in kRoutineEnd.
enum : uint8_t { kWhole = 0, kFlying = 1, kFading = 2 };

// Returns a reference because the jar also writes here: slot 1 is its count of settled pieces. The
// cast needs o to really be an ActorObject.
uint16_t& key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }
bool stream_scene() { return (g_System.state_b & kStreamScene) != 0; }

// Size comes by value so that callers can pass a temporary whose address is then handed on. Flag
// bits outside the two masks are kept.
void solid_sphere(GameObject* o, Vec4 size) {
  collision_sphere_add(o, &size, nullptr, nullptr);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
}

void fade_parts(GameObject* o, ShatterWork* w) {
  // A negative timer1 means the fade is over, so further calls change nothing. The alpha is set
  // before the step down, so 0 is still drawn once and the counter then rests at -2.
  if (w->timer1 < 0) return;
  shatter_parts_alpha(o, 1, shatter_part_count(o), w->timer1);
  w->timer1 = int16_t(w->timer1 - 2);
}

// Common to both: the shattered look and the spheres and volumes gone.
void broken_look(GameObject* o, ShatterWork* w, int16_t timer0, uint32_t sound) {
  o->state = kFlying;
  w->timer0 = timer0;
  w->timer1 = kFadeStart;
  hit_volume_deactivate_all(o);
  o->target_class = 0;
  collision_spheres_clear(o);
  shatter_sound(o, sound);
  // The end of a part range is exclusive: part 0, the whole look, goes away and the pieces from 1
  // up appear. The init functions do the reverse.
  shatter_parts_hide(o, 0, 1);
  shatter_parts_show(o, 1, shatter_part_count(o));
}

// Block 0x26.
constexpr Vec4 kBlockPoints[2] = {{0, 100, -100, 1}, {0, 100, 100, 1}};
constexpr uint16_t kSceneFrameAside = 4560, kSceneFrameBack = 5310;
constexpr float kAsideX = 20370.0f, kBackX = 20520.0f, kBlowPush = 5.0f;

void init_26(GameObject* o) {
  // break_26 sets this flag, so a block already broken ends here before anything is set up.
  if (shatter_work(o) == nullptr || shatter_flag_test(key(o, 0))) {
    o->routine = kRoutineEnd;
    return;
  }
  sobj_standard_init(o);
  o->frame_hook = obj_code_register(sobj_hit_guard_frame);
  o->target_class = kTargetable;
  shatter_parts_hide(o, 1, shatter_part_count(o));
  solid_sphere(o, Vec4{500, 310, 800, 0});
  // The block has two struck points; a descriptor giving it more volumes leaves the rest unset.
  const uint32_t volumes = o->hit_volume_count < 2 ? o->hit_volume_count : 2;
  Model* m = o->model.get();
  for (uint32_t i = 0; i < volumes; ++i) {
    hit_volume_setup(o, i, 1, 1, m != nullptr ? &m->root : nullptr, 280.0f, &kBlockPoints[i], 0.0f,
                     nullptr, 4, 0);
    // Volumes are switched on one by one here, so those beyond the two points are not activated
    // along with them.
    if (HitVolume* v = o->hit_volumes[i].get()) v->active = 1;
  }
  if (volumes < o->hit_volume_count) DbgReportOnce("shatter_block", __LINE__);
}

void break_26(GameObject* o, ShatterWork* w) {
  shatter_flag_set(key(o, 0));
  effect_spawn_joint_descs_b(5, nullptr);
  broken_look(o, w, 368, 0x2605);
  Model* m = o->model.get();
  const uint32_t n = shatter_piece_count(o);
  const uint8_t quadrant = o->last_hit.direction_class;
  // Joint j pairs with pieces[j - 1]; joint 0 is the root and is not thrown.
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    const Vec4 t = shatter_rest(m, j);
    // Three bounces are allowed, so a piece's fourth floor contact ends the flight of the whole
    // block.
    p.bounces = 3;
    p.pause = 0;
    // The divisor runs from 40 to 55. A piece resting 200 out in x gets a speed between 5 and
    // about 3.6, so pieces further from the centre leave faster.
    p.velocity[0] = t.x / (40.0f + float(shatter_draw(1) & 15));
    p.velocity[1] = t.y / 12.0f;
    p.velocity[2] = t.z / (40.0f + float(shatter_draw(1) & 15));
    p.accel[0] = p.accel[2] = 0.0f;
    // Adding this 13 to 20 times cancels the launch speed: t.y = 120 gives a speed of 10 and an
    // acceleration between -0.77 and -0.5.
    p.accel[1] = -(p.velocity[1] / (13.0f + float(shatter_draw(1) & 7)));
    shatter_spins(p, 16, 7, 2);
    shatter_joint_free(m, j, Vec4{t.x + o->position.x, t.y + o->position.y, t.z + o->position.z});
    // The blow's quadrant pushes every piece the same way: 0 is +z, 1 is -z, 2 is -x and 3 is +x.
    // Other values leave the spread even.
    switch (quadrant) {
      case 0:
        p.velocity[2] += kBlowPush;
        break;
      case 1:
        p.velocity[2] -= kBlowPush;
        break;
      case 2:
        p.velocity[0] -= kBlowPush;
        break;
      case 3:
        p.velocity[0] += kBlowPush;
        break;
      default:
        break;
    }
  }
}

// One flight frame of the block; false when a piece with no bounce left met the floor.
bool fly_26(GameObject* o, ShatterWork* w) {
  const uint32_t n = shatter_piece_count(o);
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    shatter_fly(o, j, p);
    float floor = 0.0f;
    if (!shatter_floor_above(o, j, p, &floor)) continue;
    // The piece is put on the floor before the bounce test, so the one that ends the flight is not
    // left below it.
    model_joint(o->model.get(), j)->local.row[3].y = floor;
    // Returning here leaves the later pieces unmoved for this frame.
    if (p.bounces == 0) return false;
    p.velocity[0] *= 2.0f / 3.0f;
    p.velocity[2] *= 2.0f / 3.0f;
    // Half of the fall speed comes back upwards: -12 becomes 6.
    p.velocity[1] = -p.velocity[1] * 0.5f;
    --p.bounces;
  }
  return true;
}

void main_26(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr) return;
  if (stream_scene()) {
    const uint32_t frame = stage_obj_event_clock();
    // The aside move is written on that one frame and holds because x is not touched again here
    // until 5310; from then on it is rewritten each frame.
    if (frame == kSceneFrameAside) o->position.x = kAsideX;
    if (frame >= kSceneFrameBack) o->position.x = kBackX;
  }
  switch (o->state) {
    case kWhole:
      if (o->hits_taken == 0) break;
      o->hits_taken = 0;
      break_26(o, w);
      break;
    case kFlying:
      if (w->timer0 == 0) {
        o->state = kFading;
        break;
      }
      --w->timer0;
      // The fade overlaps the flight. From 368 the timer reaches 128 after 240 frames, and alpha
      // is 0 when it stands at 64.
      if (w->timer0 <= kFadeStart) fade_parts(o, w);
      if (!fly_26(o, w)) o->state = kFading;
      break;
    case kFading:
      // The block is removed by timer0, not by the fade. If the flight ends early with timer0 at
      // 300, the pieces are clear after 65 frames and the object waits out the rest.
      if (w->timer0 == 0) {
        o->routine = kRoutineEnd;
        break;
      }
      --w->timer0;
      fade_parts(o, w);
      break;
    default:
      break;
  }
}

// Jar 0x32.
constexpr uint16_t kRiverArea = 0xa02, kSceneHiddenArea = 0xa00;
constexpr uint8_t kRiverTarget = 3;
constexpr uint32_t kLiftedJoints = 15;
constexpr float kLift = 20.0f;

void init_32(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr || shatter_flag_test(key(o, 0))) {
    o->routine = kRoutineEnd;
    return;
  }
  sobj_standard_init(o);
  // Slot 1 is reused as the settled count, so any value it came with must be cleared.
  key(o, 1) = 0;
  w->timer0 = w->timer1 = 0;
  w->guard = 0;
  o->frame_hook = obj_code_register(sobj_hit_guard_frame);
  // The area chooses the target class, while key 2 chooses the river flight; the two are tested
  // separately.
  o->target_class = g_AreaState.area == kRiverArea ? kRiverTarget : kTargetable;
  Model* m = o->model.get();
  if (m != nullptr) model_reset_light_colours(m);
  solid_sphere(o, Vec4{120, 60, 60, 0});
  const Vec4 point{0, 35, 0, 1};
  hit_volume_setup(o, 0, 1, 1, m != nullptr ? &m->root : nullptr, 50.0f, &point, 0.0f, nullptr, 7,
                   0x80000000);
  hit_volume_activate_all(o);
  shatter_parts_hide(o, 1, shatter_part_count(o));
}

void break_32(GameObject* o, ShatterWork* w) {
  shatter_flag_set(key(o, 0));
  if (key(o, 3) != 0) sobj5_a3_drop(o, key(o, 4), 1, 0);
  const Vec4 offset{0, 40, 0, 0};
  effect_spawn_joint_descs(o, 9, 0, &offset);
  // River pieces never settle, so their flight is ended by this timer alone, after 64 frames
  // instead of up to 192.
  broken_look(o, w, key(o, 2) != 0 ? 64 : 192, 0x3205);
  Model* m = o->model.get();
  Mat4 r;
  calc_rot_matrix_xyz(r, o->angles);
  // With no translation in the matrix and t.w at 0, the product is a pure turn of the rest offset;
  // the position is added afterwards.
  r.row[3] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  const uint32_t n = shatter_piece_count(o);
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    Vec4 t = shatter_rest(m, j);
    t.w = 0.0f;
    Vec4 u;
    Vu0ApplyMatrix(u, r, t);
    p.bounces = 2;
    p.pause = 0;
    shatter_spins(p, 16, 3, 2);
    shatter_joint_free(m, j, Vec4{u.x + o->position.x, u.y + o->position.y, u.z + o->position.z});
    ModelJoint* joint = model_joint(m, j);
    // Each piece starts with the jar's own turn, so the pieces line up with the whole jar they
    // replace.
    joint->angles[0] = o->angles.x;
    joint->angles[1] = o->angles.y;
    joint->angles[2] = o->angles.z;
    p.velocity[0] = u.x * 0.025f;
    // Joints from 15 up count as 20 higher than they are: at u.y = 40, joint 14 gets 10 and joint
    // 15 gets 15.
    p.velocity[1] = (j >= kLiftedJoints ? u.y + kLift : u.y) * 0.25f;
    p.velocity[2] = u.z * 0.025f;
    p.accel[0] = p.accel[2] = 0.0f;
    p.accel[1] = -(p.velocity[1] * 0.125f);
  }
}

void fly_32(GameObject* o, ShatterWork* w) {
  const uint32_t n = shatter_piece_count(o);
  uint16_t& settled = key(o, 1);
  const bool river = key(o, 2) != 0;
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    if (p.bounces == 0) continue;
    shatter_fly(o, j, p);
    float floor = 0.0f;
    // The river test comes first and skips the floor, so bounces stay at 2 and the settled count
    // at 0.
    if (river || !shatter_floor_above(o, j, p, &floor)) continue;
    shatter_land(o, j, p, floor, 0.25f);
    if (--p.bounces == 0) ++settled;
  }
}

void main_32(GameObject* o) {
  ShatterWork* w = shatter_work(o);
  if (w == nullptr) return;
  if (g_AreaState.area == kSceneHiddenArea) {
    if (stream_scene())
      o->flags &= ~kObjVisible;
    else
      o->flags |= kObjVisible;
  }
  if (w->guard != 0) --w->guard;
  switch (o->state) {
    case kWhole:
      if (o->hits_taken == 0) break;
      o->hits_taken = 0;
      // The hit count is already cleared, so an immune blow is used up and the jar stays whole.
      if ((o->last_hit.attack_flags & kJarImmune) == 0) break_32(o, w);
      break;
    case kFlying:
      if (w->timer0 == 0) {
        o->state = kFading;
        break;
      }
      --w->timer0;
      // Ends the flight before the timer once every piece has settled.
      if (key(o, 1) >= shatter_piece_count(o)) {
        o->state = kFading;
        break;
      }
      fly_32(o, w);
      break;
    case kFading:
      fade_parts(o, w);
      // Unlike the block, the jar fades after its flight, and it ends on the same frame that alpha
      // 0 is set.
      if (w->timer1 < 0) o->routine = kRoutineEnd;
      break;
    default:
      break;
  }
}

}  // namespace

void sobj5_26_run(GameObject* o) { sobj_kind_run(o, init_26, main_26); }
void sobj5_32_run(GameObject* o) { sobj_kind_run(o, init_32, main_32); }
