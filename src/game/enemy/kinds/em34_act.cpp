// em34's attacks (the volleys of shot parts, the lobbed shot with its aim cone and speed) and its
// reactions (the flinch, the dying flinch with its explosions, the finishing strike).
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em34.h"
#include "game/part/wpf7_wpf8.h"

namespace {

using act::kModeRoot;

// Runs em34's attack and reaction states a frame at a time, with step 0 of an attack as its set-up
// frame. A volley walks the shot list picked by sub_state and uses turn_count as its wait clock,
// while the burst starts one of three motions and launches a single ball part late in it. Both
// keep busy set until they end, which holds off the main's next think. Reactions go through a
// table indexed by sub_state, and there turn_count times a dying enemy's explosions.
constexpr uint32_t kVolleyMotion = 7;
constexpr uint32_t kBlend = 10;
constexpr int32_t kFireFrame = 179;
constexpr int32_t kSide = 0x202;
constexpr uint32_t kMuzzleJoint = 7;
constexpr float kAimDrop = 120.0f, kFar = 800.0f, kSlowest = 20.0f, kFall = -7.0f / 6.0f;
constexpr ActFlinch kFlinch{4, 10, 0, 8, 10, 0, 10, 4};
constexpr int32_t kDyingSpeed = 0x200, kNormalSpeed = 0x100;
constexpr int32_t kFinishFrame = 82;

int32_t yaw_of(const GameObject* o) { return o->angles.y & 0xfff; }
// The mask keeps the difference in 0 to 4095 across the wrap: target 100 and yaw 4000 give 196.
// Values near 0 and near 4095 both mean straight ahead.
int32_t facing_offset(const EnemyObject* e) {
  return ((e->target_angle & 0xfff) - yaw_of(e)) & 0xfff;
}

// The downcast holds only for a controller of kind 1, so others give null and speed() then does
// nothing.
MotionControllerLayers* layers(GameObject* o) {
  MotionController* c = act::controller(o);
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}
void speed(GameObject* o, int32_t s) {
  if (MotionControllerLayers* l = layers(o)) motion_set_speed(l, s, 0);
}

void flinch(GameObject* o) { enemy_act_flinch(o, &kFlinch); }

// While hp is below 0 the motion runs at double speed and explosions follow at random gaps. The
// step is read before the flinch call, since nothing here advances it.
void react(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hp < 0) {
    speed(e, kDyingSpeed);
    if (e->step == 0) {
      e->turn_count = 20;
    } else if (e->step == 1) {
      if (e->turn_count != 0) {
        --e->turn_count;
      } else {
        fx05_spawn_em34(e, uint8_t(rand_int32() % 6 + 4), 0, 0);
        e->turn_count = int16_t(10 + rand_int32() % 10);
      }
    }
  }
  flinch(e);
}

// Runs the flinch first and tests the routine after it, so an enemy that has left the main routine
// is not sent down the death path again. A dying one is kept unhittable by renewing no_hit_frames
// each frame until frame 82.
void react_finish(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) e->no_hit_frames = 10;
  flinch(e);
  if (e->hp >= 0 || e->routine != kRoutineMain) return;
  speed(e, kDyingSpeed);
  e->no_hit_frames = 4;
  if (act::motion_frame(e) < kFinishFrame) return;
  speed(e, kNormalSpeed);
  act::death_path(e);
}

void react_heavy(GameObject* o) {
  if (enemy_of(o)->hp < 0 && (hit_flags(o) & 0x40000000))
    enemy_act_down_die(o);
  else
    react(o);
}

// Attribute class 9 goes straight to the down-and-die action without looking at hp.
void react_attr(GameObject* o) {
  if (hit_attr_class(o) == 9)
    enemy_act_down_die(o);
  else
    react_finish(o);
}

// Slots 0-32; a longer code runs slot 0 through the dispatcher's fallback.
constexpr EnemyStep kReactions[33] = {
    react, react, react, react, react, react,       react,      react,        react,
    react_heavy, react, react, react_attr, react_finish, react, react, react, react,
    react, react, react, react, react, react, react, react, react, react, react,
    react, react, react, react,
};

void volley_motion(EnemyObject* e) {
  act::motion_start(e, kVolleyMotion, kBlend, 0, kModeRoot);
}

}  // namespace

void em34_state_react(GameObject* o) {
  if (o->hit_stop != 0) return;
  enemy_step_run(o, enemy_steps(kReactions), o->sub_state);
}

void em34_volley(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em34KindWork& w = em34_kw(e);
  if (e->step == 0) {
    e->step = 1;
    e->hit_param = 0;
    e->busy = 1;
    e->turn_count = 0;
    volley_motion(e);
    w.shot_index = 0;
    return;
  }
  // Sub-states 10-15 have no volley and are never chosen: one that is written ends at once.
  if (e->sub_state >= kEm34Volleys) {
    e->busy = 0;
    return;
  }
  const Em34Shot& r = Em34Volleys[e->sub_state][w.shot_index];
  if (r.wait >= 0x8000) {
    if (act::motion_advance(e)) e->busy = 0;
    return;
  }
  // A wait of 3 counts three frames and fires on the fourth; a wait of 0 fires on every call. At
  // most one shot leaves per frame.
  if (e->turn_count >= r.wait) {
    em34_spawn_shot(e, r);
    ++w.shot_index;
    e->turn_count = 0;
  } else {
    ++e->turn_count;
  }
  // Restarts the motion whenever it runs out while shots remain, so a long list is not cut short
  // by it.
  if (act::motion_advance(e)) volley_motion(e);
}

// The spawn point lies on a circle at the enemy's own height, and r.yaw turns the shot apart from
// it. With yaw 0, angle 1024 and distance 100 the shot starts 100 along +x. If the spawn fails,
// the volley still moves to its next record.
void em34_spawn_shot(GameObject* o, const Em34Shot& r) {
  GameObject* p = enemy_part_spawn(o, kEm34ShotPart, 0);
  if (p == nullptr) return;
  const int32_t yaw = yaw_of(o);
  p->position = Vec4{o->position.x + calc_sin(yaw + r.angle) * r.distance, o->position.y,
                     o->position.z + calc_cos(yaw + r.angle) * r.distance, 1.0f};
  p->parameter = r.parameter;
  p->angles.y = int16_t((yaw + r.yaw) & 0xfff);
  p->owner = o;
}

void em34_burst(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    const int32_t a = facing_offset(e);
    e->step = 1;
    e->hit_param = 0;
    e->busy = 1;
    uint32_t motion = 2;
    // Records the chosen side for em34_fire_ball, which runs many frames later when the target may
    // have moved: 2 ahead, 0 for offsets 514 to 2048, 1 for 2049 to 3582.
    e->parameter = 1;
    if (a < 514 || a > 3582) {
      motion = 1;
      e->parameter = 2;
    } else if (a <= 2048) {
      motion = 3;
      e->parameter = 0;
    }
    act::motion_start(e, motion, kBlend, 0, kModeRoot);
    return;
  }
  // Tests for at least the frame, so that a skipped frame can't lose the shot; step 2 then
  // prevents a second one.
  if (e->step == 1 && act::motion_frame(e) >= kFireFrame) {
    em34_fire_ball(e);
    e->step = 2;
  }
  if (act::motion_advance(e)) e->busy = 0;
}

// The divisor is the flight time T that solves 7/12 T² - 2T = drop. A drop of 60 gives t = 144 and
// T = 12, so a reach of 600 needs speed 50. A far reach, or a t of 0 or less, takes the fixed
// speed.
float em34_ball_speed(float h, float drop) {
  const float t = drop * 7.0f / 3.0f + 4.0f;
  if (h < kFar && t > 0.0f) return h / ((std::sqrt(t) + 2.0f) * 6.0f / 7.0f);
  return kSlowest;
}

void em34_fire_ball(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* p = enemy_part_spawn(e, kEm34BallPart, 0);
  if (p == nullptr) return;
  Vec4 at = e->position;
  joint_world_position(e, uint16_t(0x8000 | kMuzzleJoint), &at);
  p->position = at;
  const Vec4* tp = e->target_point.get();
  const Vec4 aim = tp != nullptr ? *tp : at;
  const float vx = aim.x - at.x, vz = aim.z - at.z;
  float h = std::sqrt(vx * vx + vz * vz);
  const float drop = -((aim.y - at.y) + kAimDrop);
  int32_t yaw = int32_t(angle12(std::atan2(vx, vz))) & 0xfff;
  const int32_t own = yaw_of(e);
  const int32_t a = facing_offset(e);
  int32_t line = own;
  bool forced = false;
  switch (e->parameter) {
    case 0:
      line = own + kSide;
      forced = a > 1024;
      break;
    case 1:
      line = own - kSide;
      forced = a < 3072;
      break;
    default:
      forced = a >= 514 && a <= 3582;
      break;
  }
  // A target right under the joint has no direction: the shot drops straight.
  Vec4 dir{h > 0.0f ? vx / h : 0.0f, 0.0f, h > 0.0f ? vz / h : 0.0f, 0.0f};
  if (forced) {
    yaw = line & 0xfff;
    dir = Vec4{calc_sin(yaw), 0.0f, calc_cos(yaw), 0.0f};
    // The forced direction no longer points at the aim point, so the reach comes from the target
    // distance instead.
    h = e->target_distance;
  }
  p->angles.y = int16_t(yaw);
  em34_muzzle_fx(e, line & 0xfff, kMuzzleJoint);
  const float v = em34_ball_speed(h, drop);
  wpf8_launch(p, Vec4{dir.x * v, 0.0f, dir.z * v, 0.0f}, kFall);
}
