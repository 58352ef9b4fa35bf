/*
 * Runs a part each frame: the dispatcher prepares shared state, calls the kind's own routine or
 * the default set, then matches the model's detail groups to the owner's. In the default course a
 * part goes from init to main, where the owner's motion flags drive its attack and effect windows,
 * and it leaves main when its owner ends. The fade then dims the model or skips ahead, and the
 * unlink step takes the part out of the owner's slots one call before destroying it.
 */
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_class.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/part/part_util.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint16_t kDefaultInitFlags = kObjVisible | kObjCameraTest;
constexpr uint8_t kLodBits = 0x4 | 0x8;
constexpr uint16_t kFadeStart = 128;
constexpr uint16_t kFadeStep = 8;
constexpr uint32_t kFadeAlphaLo = 100;

void run_kind(PartObject* p) {
  if (PartKindRoutine fn = part_kind_routine(p->kind)) {
    fn(p);
    return;
  }
  part_routine_default(p);
}

// The part model shows the owner model's detail groups (2 near, 3 far).
void copy_detail_groups(Model* part_model, const Model* owner_model) {
  const uint8_t want = owner_model->visible_groups & kLodBits;
  if ((part_model->visible_groups & kLodBits) == want) return;
  if (want & 0x4)
    model_show_group(part_model, 2);
  else
    model_hide_group(part_model, 2);
  if (want & 0x8)
    model_show_group(part_model, 3);
  else
    model_hide_group(part_model, 3);
}

}  // namespace

void part_dispatch(GameObject* object) {
  auto* p = static_cast<PartObject*>(object);
  if (p->routine == kRoutineInit) {
    // The routine byte is still init afterwards, so unless the parts are held still the kind's
    // init follows in the same call and can override what was set here.
    part_init_common(p);
  } else {
    // The old position and volumes must be kept before the kind's routine moves them.
    p->prev_position = p->position;
    hit_volume_save_previous(p);
    if (p->kind < kPartKindHigh && p->routine == kRoutineMain) p->part_flags |= kPartHasRun;
  }
  if (p->kind < kPartKindHigh) {
    run_kind(p);
  } else {
    const PartWorld& w = part_world();
    const uint32_t companion = w.companion_flags ? w.companion_flags() : 0;
    if (!(companion & kCompanionPartsStill)) run_kind(p);
    // This comes after the kind has run, so a volume it opened this frame is shut again.
    if (part_owner_disarmed(p)) hit_volume_deactivate_all(p);
  }
  if (p->routine != kRoutineMain) return;
  GameObject* owner = p->owner.get();
  if (!obj_is_valid(owner) || p->model.get() == nullptr || owner->model.get() == nullptr) return;
  copy_detail_groups(p->model.get(), owner->model.get());
}

void part_init_common(PartObject* p) {
  p->attack_latch = 0;
  p->attack_found = 0;
  p->effect_state = 0;
  p->words[0] = p->words[1] = 0;
  p->grab_action = 0;
  p->grab_partner = nullptr;
  p->player_side = p->kind < kPartKindHigh ? 1 : 0;
  GameObject* owner = p->owner.get();
  const bool other_owner = owner != nullptr && owner != p && obj_is_valid(owner);
  if (Model* m = p->model.get()) {
    // The bound centre is the address of the root's translation row, not a copy, so it follows the
    // model as it moves.
    m->bound_centre = emu::to_addr(&m->root.row[3]);
    p->flags |= kObjCastsShadow;
    model_hide_group(m, 1);
    if (other_owner) {
      if (const Model* om = owner->model.get()) {
        m->bound_radius = om->bound_radius;
        m->flags = (m->flags & ~kModelFlagViewTest) | (om->flags & kModelFlagViewTest);
      }
    }
  }
  p->hit_reaction = obj_code_register(part_hit_reaction);
  if (other_owner && owner->class_id != 4) {
    const uint8_t level = static_cast<const ActorObject*>(owner)->attack_level;
    // A zero level on the owner leaves the one given at creation in place.
    if (level != 0) p->attack_level = level;
  }
}

void part_routine_default(PartObject* p) {
  part_kind_step(
      p,
      [](PartObject* part) {
        part->flags |= kDefaultInitFlags;
        part->routine = kRoutineMain;
      },
      part_routine_main);
}

void part_routine_main(PartObject* p) {
  GameObject* owner = p->owner.get();
  if (owner == nullptr) return;
  if (!obj_is_valid(owner)) {
    p->effect_flag = 0;
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // A part that hangs on another part, or is its own owner, sees class 4 here and gets no windows
  // from motion flags.
  if (owner->class_id != 4) {
    if (const MotionController* c = owner->motion_links.motion_current.get()) {
      const uint32_t flags = part_motion_flags(c);
      part_hit_window(p, flags, kMotionAttackWindow, p->attack_table.get(),
                      part_owner_attack_row(owner));
      p->effect_flag = (flags & kMotionEffectWindow) ? 1 : 0;
      part_owner_busy(p);
    }
  }
  if (owner->routine == kRoutineEnd || owner->routine == kRoutineFree) {
    p->effect_flag = 0;
    part_go_routine(p, kRoutineEnd);
    // Marking the part player-side makes the fade's first step skip the gradual fade and go
    // straight to kRoutineFree.
    if (owner->class_id == 1) p->player_side = 1;
  }
}

void part_routine_fade(PartObject* p) {
  Model* m = p->model.get();
  switch (p->state) {
    case 0:
      p->fade = kFadeStart;
      if (p->flags & kObjCameraTest) {
        if (m != nullptr && p->player_side == 0) {
          p->state = 1;
        } else {
          part_go_routine(p, kRoutineFree);
          // Player-side parts without a fade vanish at once and for good.
          if (p->kind < kPartKindHigh) p->flags = (p->flags & ~kObjVisible) | kObjHidden;
        }
      } else {
        // Nothing is faded on this path: the part is hidden at once and state 2 sends it to
        // kRoutineFree on the next call.
        part_init_common(p);
        p->flags &= ~kObjVisible;
        p->state = 2;
      }
      if (m) m->flags |= kModelFlagWorldFrozen;
      hit_volume_deactivate_all(p);
      break;
    case 1:
      // Alpha is drawn at 128, 120 and so on down to 8 over sixteen calls; the next call finds 0
      // and moves on. The signed test would also catch a value that stepped below zero.
      if (int16_t(p->fade) <= 0) {
        part_go_routine(p, kRoutineFree);
      } else {
        if (m) model_set_alpha_blend_all(m, kFadeAlphaLo, p->fade);
        p->fade = uint16_t(p->fade - kFadeStep);
      }
      break;
    default:
      part_go_routine(p, kRoutineFree);
      break;
  }
  part_model_matrices_update(p);
}

void part_routine_unlink(PartObject* p) {
  // The first call only clears the slots and hides the part; the object lasts until the next call,
  // when the owner's slots no longer refer to it.
  if (p->state == 0) {
    if (GameObject* owner = part_owner_listed(p)) {
      for (auto& slot : owner->children)
        if (slot.get() == p) slot = nullptr;
    }
    p->flags = (p->flags & ~kObjVisible) | kObjTakenAway | kObjHidden;
    p->state = 1;
    return;
  }
  hit_volume_detach_all(p);
  obj_destroy(p);
}

void part_hit_detach(GameObject* object) { hit_volume_detach_all(object); }

void part_hit_reaction(GameObject* object) { part_hit_first(static_cast<PartObject*>(object)); }

void part_class_install() {
  obj_class_ops_install(4, ObjectClassOps{part_dispatch, part_hit_detach});
}

void part_model_matrices_update(PartObject* p) {
  Model* m = p->model.get();
  if (m == nullptr) return;
  const Mat4* world = emu::to_ptr<Mat4>(m->world);
  // The low bit of the system's buffer index picks which of two skinning buffers is written.
  Mat4* skin = emu::to_ptr<Mat4>(m->buffer[g_System.buffer_index & 1].skinning);
  if (world == nullptr || skin == nullptr) return;
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    const ModelJoint* joint = model_joint(m, j);
    // Chain-driven joints are skipped so that their skinning matrices are not overwritten from the
    // world matrices here.
    if (joint->flags & kJointChainDriven) continue;
    Vu0MultiplyMatrix(skin[j], world[j], joint->inverse_bind);
  }
}
