// em21's set-up, its draw callbacks, its model detail hook and the posted form's step.
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em21_data.h"
#include "game/enemy/kinds/em21_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/stage/area_state.h"

namespace {
// The body lies behind the kind's own work block at the front of the extra work.
constexpr uint32_t kBodyOffset = 0x40;

constexpr uint16_t kAreaPosted = 0xc0d, kAreaPostedB = 0xc0e, kAreaNoWindow = 0x100;
constexpr uint16_t kFlagsPosted = 0x146, kFlagsOthers = 0x104;
constexpr uint16_t kFlagsPosingClear = 0x100 | 0x40 | 0x2, kFlagsPosingSet = 0x400;
constexpr uint32_t kKindFlagGunner = 0x800;
constexpr uint32_t kModelPosted = 0x100;
constexpr uint32_t kBodyPosted = 0x100;
constexpr uint32_t kMotionOptions = 0xffe0f, kMotionFlags = 0x472;
constexpr uint32_t kCollisionMask = 0x1f001100;
constexpr float kRadius = 50.0f, kStandHeight = 190.0f, kLieRadius = 5.0f;
constexpr float kVolumeRadius = 35.0f, kGunnerVolumeRadius = 50.0f;
constexpr uint32_t kVolumeFlags = 0x80000000;
constexpr uint8_t kThinkPose = 5;
constexpr uint32_t kPartHidden = 0x8000000;
constexpr float kPostHeight = 500.0f, kFarFromPlayer = 600.0f;

// One cache for all em21s, passed to kind_hit_fx_set at each set-up.
KindFxCache g_fx;
Em21KindWork g_none{};

// Indices past the model's part count are skipped, so a model with fewer parts can go through the
// same hook.
void hide_part(Model* m, uint32_t part) {
  if (part < m->part_count && m->parts != 0) model_part(m, part)->flags |= kPartHidden;
}

// Both ends use the same point and radius, which makes the volume a ball: radius 50 for variant 1
// and 35 otherwise. Without a model, the joint passed is null.
void volume_setup(EnemyObject* e) {
  const Model* m = e->model.get();
  const Mat4* joint = m ? model_world_matrix(m, 0) : nullptr;
  const Vec4 at{0.0f, 0.0f, 10.0f, 1.0f};
  const float r = e->sub == 1 ? kGunnerVolumeRadius : kVolumeRadius;
  hit_volume_setup(e, 0, 1, 1, joint, r, &at, r, &at, 0, kVolumeFlags);
  if (HitVolume* v = e->hit_volumes[0].get()) v->active = 1;
}

// Bits are only added, so kEm21Posing from the creator survives. This must run before em21_init
// asks em21_posted or em21_gunner, which read these bits. One in four gets kEm21NoPauldron.
void kind_bits_setup(EnemyObject* e) {
  const uint16_t area = area_current_code();
  if (area == kAreaPosted) e->kind_bits |= kEm21Posted;
  if (area == kAreaPostedB) e->kind_bits |= kEm21PostedB;
  if ((rand_int32() & 3) == 0) e->kind_bits |= kEm21NoPauldron;
  if (e->sub == 1) e->kind_bits |= kEm21Gunner;
}

}  // namespace

Em21KindWork& em21_kw(GameObject* o) {
  if (Em21KindWork* w = em21_work_of(o)) return *w;
  DbgReportOnce("em21 without kind work", o->kind);
  // Zeroed on each call, so nothing written for one enemy is seen by the next. Writes made through
  // this reference do not last.
  g_none = Em21KindWork{};
  return g_none;
}

void em21_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  em21_work_select(o);
  kind_bits_setup(e);
  // Narrower than em21_posted, which accepts either area bit. An enemy in area 0xc0e therefore
  // takes the other flags and the plain draw callback here, yet still gets the posted model and
  // body flags and the turn to the player below.
  const bool posted = (e->kind_bits & kEm21Posted) != 0;
  if (posted) {
    e->flags |= kFlagsPosted;
    e->target_level = act::kTargetStanding;
    e->coll_flags = 1;
  } else {
    e->flags |= kFlagsOthers;
    e->target_level = 0;
    e->coll_flags = 0;
  }
  if (em21_gunner(e)) e->kind_flags |= kKindFlagGunner;
  e->hit_state = 0;
  e->busy = 0;
  e->frame_hook = obj_code_register(posted ? em21_draw_cb_post : em21_draw_cb);
  if (area_current_code() != kAreaNoWindow)
    e->strike_window_cb = enemy_window_cb_register(em02_strike_window);
  e->lod_hook = obj_code_register(em21_lod_hook);
  Model* m = e->model.get();
  if (em21_posted(e) && m != nullptr) m->flags |= kModelPosted;
  if (MotionController* c = e->motion_links.motion_current.get()) {
    if (m != nullptr) motion_bind_model(c, m, kMotionOptions);
    c->flags |= kMotionFlags;
  }
  // The body goes at offset 0x40 of the extra work, clear of the 12-byte Em21KindWork at its
  // front. Growing that struct past 64 bytes would make them overlap.
  kind_body_setup(e, KindBody{kBodyOffset, kRadius, 170.0f, -200.0f, 170.0f, -200.0f,
                              kCollisionMask, kRadius, kStandHeight});
  enemy_shapes_set(e->kind, kRadius, kStandHeight, kLieRadius, kStandHeight);
  if (em21_posted(e)) e->body_flags |= kBodyPosted;
  volume_setup(e);
  em21_kw(e).exposed = 0;
  if (em21_posted(e))
    if (GameObject* player = obj_player())
      act::face(e, obj_angle_to_point(e, player->position.x, player->position.z));
  kind_hit_fx_set(e, Em21HitFx, g_fx);
  enemy_think_set(e, 0);
  e->busy = 0;
  // Comes last because it overrides choices made above. Flags of 0x104 become 0x404: 0x100 is
  // cleared, 0x4 stays and 0x400 is added. Think mode 5 replaces the mode 0 set just before.
  if (e->kind_bits & kEm21Posing) {
    e->coll_flags |= 7;
    e->flags = uint16_t((e->flags & ~kFlagsPosingClear) | kFlagsPosingSet);
    e->body_flags |= act::kBodyNoPush;
    e->target_level = 0;
    enemy_think_set(e, kThinkPose);
  }
  e->lod = 0;
  obj_lod_set(e, 0);
}

void em21_draw_cb(GameObject* o) { em02_volumes_refresh(o); }

void em21_draw_cb_post(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The volumes follow the body only while it is exposed and no_hit_frames is 0. Otherwise they
  // are switched off first and then updated.
  if (e->no_hit_frames == 0 && em21_kw(o).exposed != 0) {
    em02_volumes_refresh(o);
    return;
  }
  hit_volume_disable_all(o);
  hit_volume_update(o);
}

// This hook only ever hides parts, never shows them again. Gunners lose parts 5 and 13, the others
// 6 and 14, so each form keeps one of the two pairs.
void em21_lod_hook(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Model* m = e->model.get();
  if (m == nullptr) return;
  if (e->kind_bits & kEm21NoPauldron) {
    hide_part(m, 4);
    hide_part(m, 11);
  }
  if (em21_gunner(e)) {
    hide_part(m, 5);
    hide_part(m, 13);
  } else {
    hide_part(m, 6);
    hide_part(m, 14);
  }
}

void em21_post_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Once hp is below zero the push flag is left as it was, whatever exposed says.
  if (e->hp >= 0) {
    if (em21_kw(o).exposed == 0)
      e->body_flags |= act::kBodyNoPush;
    else
      e->body_flags &= ~act::kBodyNoPush;
  }
  GameObject* player = obj_player();
  // Far from the player, a non-gunner has no_hit_frames renewed each step, which makes
  // em21_draw_cb_post switch its volumes off.
  if (player != nullptr && e->target.get() == player && !em21_gunner(e) &&
      e->target_hdist > kFarFromPlayer)
    e->no_hit_frames = 2;
  // em21_main calls this after the state step, so any height the motion added is overwritten each
  // step.
  e->position.y = kPostHeight;
}
