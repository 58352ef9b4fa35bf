// em13's pieces: the fall apart and the revival, the assembly from the ground and kind 0x13's
// scripted entrance. A detached joint keeps the world matrix written here: its saved rotation
// with the piece's position.
#include <cmath>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em13_fx.h"
#include "game/enemy/kinds/em13_internal.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

using namespace em13;

// Moves a warrior's joints as loose pieces and brings them back into a body. pieces_detach stores
// each joint's matrix and place, the step routines move piece_position by piece_velocity, and
// pieces_rebuild writes the result into the model at the end of a frame. pieces_fly_home returns
// pieces to the stored places and hands the joints back to the animation. fall_apart, assemble and
// em13_entrance are sequences over e->step that share these calls and the arrays in the block, so
// detaching must come before any aiming or flying.
constexpr uint16_t kDetached = kJointChainDriven;
constexpr uint32_t kModelViewTest = kModelFlagViewTest;
constexpr uint16_t kAreaRaisedOnly = 0x80b;
constexpr uint8_t kInAreaModeSkip = 3;
constexpr EnemyWindow kAssembleWindow{682, 200, 0, 600};
// World places where the pieces lie at the start, one row per joint; their goals still come from
// the matrices saved by pieces_detach.
constexpr int16_t kEntrance[kEm13Joints][3] = {
    {411, 22, 829}, {560, 14, 837}, {624, 19, 744}, {682, 7, 920},  {674, -3, 922},
    {414, 13, 763}, {487, 27, 853}, {330, 9, 701},  {332, 0, 709},  {468, -24, 757},
    {466, -5, 759}, {535, -10, 716}, {534, -3, 722}, {463, 1, 686}, {449, 4, 681},
    {467, 15, 903}, {467, 15, 903}, {399, 6, 945},  {610, 4, 948},  {621, 9, 957},
    {593, 18, 854}, {593, 18, 854}, {625, 8, 929}};
constexpr Vec4 kEntranceAt{355.0f, -5.0f, 713.0f, 1.0f};
constexpr int32_t kEntranceYaw = 0x2da;

// Gives 0 without a model or world matrices, so loops bounded by it never touch a null model.
// Larger models are cut to kEm13Joints.
uint32_t joints(const EnemyObject* e) {
  const Model* m = e->model.get();
  if (m == nullptr || m->world == 0) return 0;
  return m->joint_count < kEm13Joints ? m->joint_count : kEm13Joints;
}

void set3(float (&v)[3], float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

// Each piece's velocity toward its saved place: the difference over `divisor`, or, with a
// divisor of 0, its direction times `speed`.
void aim_home(EnemyObject* e, float divisor, float speed_base) {
  Em13Work& w = work(e);
  for (uint32_t j = 0; j < joints(e); ++j) {
    float d[3];
    for (int k = 0; k < 3; ++k) d[k] = w.saved_position[j][k] - w.piece_position[j][k];
    float scale = 0.0f;
    if (divisor != 0.0f) {
      // The divisor is a number of frames: a piece 60 units away with a divisor of 30 moves 2
      // units a frame.
      scale = 1.0f / divisor;
    } else {
      const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // The random share makes the pieces arrive at different times, and a piece already in place
      // gets no velocity instead of a division by zero.
      scale = len > 0.0f ? float((1.0 + rand_real2()) * speed_base) / len : 0.0f;
    }
    set3(w.piece_velocity[j], d[0] * scale, d[1] * scale, d[2] * scale);
  }
}

void children_shown(EnemyObject* e) { shown_flags(e, true, false); }

// In pieces, standing still, hidden from the shadows and out of the fight.
void come_apart(EnemyObject* e, bool self) {
  e->kind_bits = kEm13InPieces;
  act::motion_start(e, kMotionStand, 0, 0, act::kModeRoot);
  shown_flags(e, false, self);
  // A busy of 1 is outside both tests in em13_main, so neither the think nor the wake test can
  // interrupt the sequence.
  e->busy = 1;
  e->body_flags |= act::kBodyNoPush;
  e->target_level = 0;
}

void entrance_finish(EnemyObject* e) {
  act::motion_start(e, kMotionStand, 0, 0, act::kModeRoot);
  e->body_flags &= ~act::kBodyNoPush;
  e->target_level = act::kTargetStanding;
  e->kind_bits = kEm13Whole;
  e->think_mode = 1;
  e->think_word = 0;
  // Skipped if an aura has been counted already, so the effects are not made twice.
  if (work(e).fx_count == 0) aura(e);
  children_shown(e);
  // Step 4 ends the rebuilding and lets em13_entrance play the motion out before busy is cleared.
  e->step = 4;
}

}  // namespace

namespace em13 {

// Call once per sequence while the body is still in its pose: what is read here becomes home, and
// a second call in mid-flight would store the scattered places instead.
void pieces_detach(EnemyObject* e) {
  Em13Work& w = work(e);
  Model* m = e->model.get();
  for (uint32_t j = 0; j < joints(e); ++j) {
    model_joint(m, j)->flags |= kDetached;
    const Mat4& at = *model_world_matrix(m, j);
    w.saved_matrix[j] = at;
    set3(w.saved_position[j], at.row[3].x, at.row[3].y, at.row[3].z);
    set3(w.piece_position[j], at.row[3].x, at.row[3].y, at.row[3].z);
  }
}

void pieces_rebuild(EnemyObject* e) {
  Em13Work& w = work(e);
  Model* m = e->model.get();
  for (uint32_t j = 0; j < joints(e); ++j) {
    // An attached joint belongs to the animation again and must not be overwritten.
    if (!(model_joint(m, j)->flags & kDetached)) continue;
    Mat4& at = *model_world_matrix(m, j);
    at = w.saved_matrix[j];
    at.row[3] = Vec4{w.piece_position[j][0], w.piece_position[j][1], w.piece_position[j][2], 1.0f};
  }
}

void pieces_attach_all(EnemyObject* e) {
  Model* m = e->model.get();
  for (uint32_t j = 0; j < joints(e); ++j) model_joint(m, j)->flags &= ~kDetached;
}

bool pieces_fly_home(EnemyObject* e) {
  Em13Work& w = work(e);
  Model* m = e->model.get();
  bool home = true;
  for (uint32_t j = 0; j < joints(e); ++j) {
    float(&p)[3] = w.piece_position[j];
    // Height alone decides arrival, after which x and z are snapped to the saved place. A piece at
    // height 10 with home at 40 and a velocity of 1 moves on thirty calls and is attached on the
    // thirty-first; one already at or above its home height is attached at once.
    if (w.saved_position[j][1] > p[1]) {
      for (int k = 0; k < 3; ++k) p[k] += w.piece_velocity[j][k];
      home = false;
    } else {
      set3(p, w.saved_position[j][0], w.saved_position[j][1], w.saved_position[j][2]);
      model_joint(m, j)->flags &= ~kDetached;
    }
  }
  return home;
}

// Serves both the temporary collapse and the final one. hp at or above zero means the pieces rest
// until raised; below zero the death path follows as soon as they settle.
void fall_apart(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em13Work& w = work(e);
  // Written again on each call so that em13_draw_cb keeps the volumes disabled.
  e->no_hit_frames = 1;
  switch (e->step) {
    case 0: {
      const bool alive = e->hp >= 0;
      e->kind_bits = kEm13InPieces;
      act::motion_start(e, kMotionStand, 60, 0, act::kModeRoot);
      e->body_flags |= act::kBodyNoPush;
      e->busy = 1;
      e->target_level = 0;
      e->timer_b = e->timer_c = 0;
      e->lock_drop = 1;
      fx06_spawn_kind_joint(e, uint8_t(rnd() & 7));
      pieces_detach(e);
      for (uint32_t j = 0; j < joints(e); ++j) {
        const float d[3] = {w.saved_position[j][0] - e->position.x,
                            w.saved_position[j][1] - e->position.y,
                            w.saved_position[j][2] - e->position.z};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float unit = len > 0.0f ? 1.0f / len : 0.0f;
        const float speed = alive ? 3.0f : float(6.0 + 5.0 * rand_real2());
        const float up = alive ? 4.0f : 6.0f;
        // Pieces burst outward from the enemy's origin, with the lift added on top of that
        // direction so that low pieces rise too.
        set3(w.piece_velocity[j], d[0] * unit * speed, d[1] * unit * speed + up,
             d[2] * unit * speed);
      }
      w.piece_gravity = alive ? -0.9f : -1.1f;
      if (alive) sound_at_enemy(e, 0x26001402);
      e->step = 1;
      break;
    }
    case 1: {
      bool resting = true;
      for (uint32_t j = 0; j < joints(e); ++j) {
        float(&p)[3] = w.piece_position[j];
        // Pieces fall until they are within 20 of the enemy's height and then rest at 15, which is
        // below the test and keeps them from moving again. The step ends once no piece has moved
        // in a frame.
        if (p[1] > e->position.y + 20.0f) {
          for (int k = 0; k < 3; ++k) p[k] += w.piece_velocity[j][k];
          w.piece_velocity[j][1] += w.piece_gravity;
          resting = false;
        } else {
          p[1] = e->position.y + 15.0f;
        }
      }
      if (!resting) break;
      e->flags |= kObjSettled;
      if (e->hp < 0) {
        act::death_path(e);
        return;
      }
      e->step = 2;
      break;
    }
    case 2:
      e->flags &= ~kObjSettled;
      // With its master gone no one will raise it: it dies where it lies.
      if (em13_master() == nullptr) {
        act::death_path(e);
        return;
      }
      // Waits here until kind_bits reads kEm13Raised.
      if (e->kind_bits != kEm13Raised) break;
      aim_home(e, 0.0f, 3.0f);
      e->hp = e->hp_max;
      for (uint32_t i = 0; i < 2 && i < e->hit_volume_count; ++i)
        if (HitVolume* v = e->hit_volumes[i].get()) v->active = 1;
      e->target_level = act::kTargetOffFeet;
      sound_at_enemy(e, 0x25001402);
      e->step = 3;
      break;
    case 3:
      if (!pieces_fly_home(e)) break;
      e->body_flags &= ~act::kBodyNoPush;
      e->busy = 0;
      e->target_level = act::kTargetStanding;
      // Makes the effects without going through aura(), so fx_count is not raised by a revival.
      em13_fx_body(e);
      ++w.revive_count;
      e->step = 4;
      break;
    default:
      return;
  }
  pieces_rebuild(e);
}

// Builds the warrior from pieces lying on the ground. The stand motion starts one frame before the
// joints are read, and the body stays hidden until the pieces have been laid out.
void assemble(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em13Work& w = work(e);
  e->no_hit_frames = 1;
  switch (e->step) {
    case 0:
      come_apart(e, true);
      e->step = 1;
      return;
    case 1:
      pieces_detach(e);
      for (uint32_t j = 0; j < joints(e); ++j) {
        // Six random bits less 32 scatter a piece by -32 to 31 around the spot below its home.
        const float dx = float(int32_t((fast_word() >> 8) & 63) - 32);
        const float dz = float(int32_t((fast_word() >> 11) & 63) - 32);
        set3(w.piece_position[j], w.saved_position[j][0] + dx, e->position.y + 10.0f,
             w.saved_position[j][2] + dz);
      }
      e->step = 2;
      break;
    case 2:
      e->flags |= kFlagsShown;
      e->step = 3;
      break;
    case 3: {
      // In the one special area the target window is ignored and a raised kEm2eKind alone may
      // start; elsewhere the target entering the window starts the flight.
      bool go;
      if (g_AreaState.area == kAreaRaisedOnly)
        go = e->kind == kEm2eKind && e->kind_bits == kEm13Raised;
      else
        go = enemy_target_in_window(e, &kAssembleWindow) != 0;
      if (!go) break;
      aim_home(e, 30.0f, 0.0f);
      sound_at_enemy(e, 0x25000000 | sound_group(e));
      e->step = 4;
      break;
    }
    case 4:
      if (!pieces_fly_home(e)) break;
      e->body_flags &= ~act::kBodyNoPush;
      e->busy = 0;
      e->target_level = act::kTargetStanding;
      e->kind_bits = kEm13Whole;
      ++w.revive_count;
      e->think_mode = 1;
      e->think_word = 0;
      aura(e);
      children_shown(e);
      e->step = 5;
      break;
    default:
      return;
  }
  pieces_rebuild(e);
}

}  // namespace em13

// Plays the fixed entrance in steps 0 to 3, then lets the stand motion finish. Position and yaw
// are set a frame before pieces_detach reads the joints.
void em13_entrance(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em13Work& w = work(e);
  e->no_hit_frames = 1;
  switch (e->step) {
    case 0:
      come_apart(e, false);
      e->coll_flags = 0;
      if (Model* m = e->model.get()) {
        m->flags &= ~kModelViewTest;
        model_set_detail_level(m, 0);
      }
      e->position = kEntranceAt;
      obj_set_yaw_matrix(e, kEntranceYaw);
      e->turn_count = 60;
      e->step = 1;
      break;
    case 1:
      pieces_detach(e);
      for (uint32_t j = 0; j < joints(e); ++j)
        set3(w.piece_position[j], kEntrance[j][0], kEntrance[j][1], kEntrance[j][2]);
      e->step = 2;
      // Falls through so that the count of 60 begins in the frame the pieces are laid out.
      [[fallthrough]];
    case 2:
      if (--e->turn_count > 0) break;
      e->kind_bits = kEm13Raised;
      aim_home(e, 70.0f, 0.0f);
      e->step = 3;
      break;
    case 3:
      if (pieces_fly_home(e)) entrance_finish(e);
      break;
    default:
      if (act::motion_advance(e)) e->busy = 0;
      break;
  }
  // In this mode the sequence is cut short: the joints are attached by hand, since the flight that
  // normally does it is skipped. entrance_finish moves to step 4, so this runs once.
  if (game_record().mode == kInAreaModeSkip && e->step < 4) {
    pieces_attach_all(e);
    entrance_finish(e);
  }
  if (e->step >= 1 && e->step <= 3) pieces_rebuild(e);
}
