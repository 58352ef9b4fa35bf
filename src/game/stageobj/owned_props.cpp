// Props that hang on a character: they read their owner every frame, but only while it is still
// the object they were given at their set-up.
#include "game/stageobj/owned_props.h"

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pchain.h"
#include "class/c_vram.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_flow.h"
#include "game/stageobj/stageobj_services.h"

namespace {

// The prop's kind word holds its owner's class and kind from its set-up.
constexpr uint16_t kOwnerKept = 0x8000;
// The top bit marks that an owner was kept, the next seven bits hold the class and the low byte
// the kind: class 3, kind 4 gives 0x8304. Because of the mark, even class 0, kind 0 gives 0x8000
// and not 0, which stands for no owner.
constexpr uint16_t owner_key(const GameObject* o) {
  return uint16_t(kOwnerKept | (o->class_id & 0x7f) << 8 | o->kind);
}

constexpr uint16_t kPropFlags = kObjVisible | kObjCameraTest;
constexpr uint8_t kOwnerHandBone = 12;

bool owner_ending(const GameObject* owner) {
  return owner->routine == kRoutineEnd || owner->routine == kRoutineFree;
}
// An object without a model counts as hidden. Callers that want a different answer for that case
// test the model first, as d7_main does.
bool model_hidden(const GameObject* o) {
  const Model* m = o->model.get();
  return m == nullptr || (m->flags & kModelFlagHidden);
}
void centre_on_root(GameObject* o) {
  // The model gets the address of the root's translation row, not a copy of it, so the bound
  // centre follows the root without being set again.
  if (Model* m = o->model.get()) m->bound_centre = emu::to_addr(&m->root.row[3]);
}
void centre_on_joint0(GameObject* o) {
  Model* m = o->model.get();
  if (Mat4* w = m != nullptr ? model_world_matrix(m, 0) : nullptr)
    m->bound_centre = emu::to_addr(&w->row[3]);
}
void clear_kind_bytes(GameObject* o) { o->state = o->sub_state = o->parameter = o->step = 0; }

// The owner-visibility rule: hidden while the owner is not drawn or its model is hidden.
void follow_visibility(GameObject* o, const GameObject* owner) {
  prop_model_hide(o->model.get(), !(owner->flags & kObjVisible) || model_hidden(owner));
}

// Hangs joint 0 of the prop on a bone of the owner with no added rotation. Without an owner, or
// with either model missing, the prop is left unattached.
void hang_on_owner(GameObject* o, GameObject* owner, uint8_t bone, float x, float y, float z) {
  Model* m = o->model.get();
  const Model* om = owner != nullptr ? owner->model.get() : nullptr;
  if (m != nullptr && om != nullptr) model_joint_attach_rotated(m, 0, om, bone, x, y, z, 0, 0, 0);
}

// ---- 0x33 and 0x50

void shown_prop_init(GameObject* o) {
  // The owner has to be kept before it is asked for: prop_owner() checks the kind word written
  // here, and without it would return null and leave the prop unattached.
  prop_owner_keep(o);
  hang_on_owner(o, prop_owner(o), kOwnerHandBone, 0.0f, 0.0f, 0.0f);
  clear_kind_bytes(o);
  o->routine = kRoutineMain;
}
void shown_prop_main(GameObject* o) {
  // A null here needs no more work: prop_live_owner() has already ended the prop if its owner is
  // lost or ending, and a prop that never had an owner simply idles.
  GameObject* owner = prop_live_owner(o);
  if (owner == nullptr) return;
  follow_visibility(o, owner);
  // Kinds 0x33 and 0x50 share this routine. Only 0x33 goes on to give its point chain the owner's
  // model address, renewed on each run.
  if (o->kind != 0x33) return;
  if (PointChain* pc = o->point_chains.get()) pc->user = owner->model.addr;
}

// ---- 0x12: held in the figure's hand until flag 3075 drops it; flag 3076 ends it.

constexpr uint8_t kHandStory = 3;  // the story sub-state under which the figure holds it
constexpr float kHandX = 0.0f, kHandY = 9.0f, kHandZ = 2.0f;
constexpr uint32_t kDropFlag = 3075, kEndFlag = 3076;
constexpr Vec4 kDropVelocity{3.0f, 6.0f, 4.0f, 0.0f};
constexpr float kFall = -0.5f, kBounceKeep = 0.5f, kRestHeight = 450.0f;
constexpr int16_t kSpin = -64;
constexpr uint8_t kBounces = 5;
constexpr uint16_t kJointFreed = 0x8;
enum : uint8_t { kHeld, kShown, kFlying, kResting };

void drop_init(GameObject* o) {
  // Under any other story sub-state the prop ends before it is set up or attached.
  if (event_variant_byte() != kHandStory) {
    sobj_end(o);
    return;
  }
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  prop_owner_keep(o);
  hang_on_owner(o, prop_owner(o), kOwnerHandBone, kHandX, kHandY, kHandZ);
  // It hangs in the hand unseen from the start; drop_main shows it once flag 3075 is set.
  prop_model_hide(o->model.get(), true);
}

// Leaves the hand where it is now: the joint keeps its world matrix and the object stands there.
void free_from_hand(GameObject* o) {
  Model* m = o->model.get();
  if (ModelJoint* j = m != nullptr ? model_joint(m, 0) : nullptr) {
    // The freed flag and the cleared parent matrix cut the joint from the hand. The position is
    // then read from the joint's existing world matrix, so the fall starts where the hand last
    // held it.
    j->flags |= kJointFreed;
    j->parent_matrix = 0;
    o->position = model_world_matrix(m, 0)->row[3];
    o->position.w = 1.0f;
  }
}

void drop_main(GameObject* o) {
  // Tested ahead of the state, so flag 3076 ends the prop whether it is held, flying or at rest.
  if (game_flag_test(kEndFlag)) {
    sobj_end(o);
    return;
  }
  // The velocity rides in the second vector and the bounces left in the countdown.
  Vec4& v = o->second_vector;
  switch (o->state) {
    case kHeld:
      if (!game_flag_test(kDropFlag)) return;
      prop_model_hide(o->model.get(), false);
      // Showing and letting go take separate runs: the prop appears in the hand on this one and is
      // freed on the next.
      o->state = kShown;
      return;
    case kShown:
      free_from_hand(o);
      v = kDropVelocity;
      o->countdown = kBounces;
      o->state = kFlying;
      return;
    case kFlying:
      // The position moves before gravity is added, so the first step rises by the full 6.0 and
      // the second by 5.5.
      o->position.x += v.x;
      o->position.y += v.y;
      o->position.z += v.z;
      v.y += kFall;
      // The spin lasts while more than one landing is left: with 5 at the start it stops after the
      // fourth landing, and the last hop is made without turning.
      if (o->countdown > 1) o->angles.y = int16_t(o->angles.y + kSpin);
      if (o->position.y < kRestHeight) {
        o->position.y = kRestHeight;
        // Each landing halves the speed and turns the vertical part upward: a fall at -8.0 leaves
        // at +4.0, and a sideways 3.0 becomes 1.5. The fifth landing brings the countdown to 0 and
        // the prop rests.
        v = Vec4{v.x * kBounceKeep, -v.y * kBounceKeep, v.z * kBounceKeep, 0.0f};
        if (--o->countdown == 0) o->state = kResting;
      }
      return;
    default:
      return;
  }
}

// ---- 0xcd: shown in place of the player's mesh parts 0 and 1 while the player hides both.

constexpr uint32_t kUnlitOutsideMatrices = kModelFlagHidden | 0x4 | kModelFlagWorldFrozen;
constexpr uint8_t kPaletteFirstPart = 1;

void cd_init(GameObject* o) {
  o->flags |= kPropFlags;
  Model* m = o->model.get();
  if (m != nullptr) m->flags |= kUnlitOutsideMatrices;
  centre_on_joint0(o);
  // The kind has no main routine, so this hook does all the work after set-up: it sets the
  // visibility and copies the pose. The model starts hidden until the hook decides.
  o->frame_hook = obj_code_register(sobj5_cd_pose_copy);
  // Part 1 exists only in a model of at least two parts, hence the count test before its palette
  // is set.
  if (o->sub == 0 && m != nullptr && m->part_count > kPaletteFirstPart)
    model_part_set_palette(m, kPaletteFirstPart, 1);
  clear_kind_bytes(o);
  o->routine = kRoutineMain;
}

// Only the player types that make this prop hide those two parts for it; under any other type
// the parts never count as replaced.
bool parts_replaced(const GameObject* player) {
  const Model* pm = player->model.get();
  // The part count is checked here because the next line reads parts 0 and 1 directly.
  if (player->kind > 1 || pm == nullptr || pm->part_count < 2) return false;
  return (model_part(pm, 0)->flags & kPartHidden) && (model_part(pm, 1)->flags & kPartHidden);
}

void copy_skinning(Model* m, const Model* from, uint32_t first, uint32_t from_first, uint32_t n) {
  if (m->skinning == 0 || from->skinning == 0) return;
  // Both ranges must fit their skeletons whole, otherwise nothing is copied. Copying 2 matrices
  // from 11 needs a source of at least 13 joints.
  if (first + n > m->joint_count || from_first + n > from->joint_count) return;
  Mat4* to = emu::to_ptr<Mat4>(m->skinning);
  const Mat4* src = emu::to_ptr<Mat4>(from->skinning);
  for (uint32_t i = 0; i < n; ++i) to[first + i] = src[from_first + i];
}

// ---- 0xd7 and the class-6 kinds that run it.

constexpr uint32_t kParentBroken = 0x200, kParentFlashA = 0x100, kParentFlashB = 0x400;
constexpr uint8_t kFinishingAttr = 13;

void d7_init(GameObject* o) {
  o->flags |= kPropFlags;
  centre_on_joint0(o);
  prop_owner_keep(o);
  clear_kind_bytes(o);
  o->routine = kRoutineMain;
}

// False for a missing model or texture set as well, so a caller may pass either without testing.
bool first_texture_has_palettes(const Model* m, uint32_t n) {
  const auto* t = m != nullptr ? emu::to_ptr<TextureRecord>(m->texture_set) : nullptr;
  return t != nullptr && t->palette_count >= n;
}

void d7_main(GameObject* o) {
  GameObject* parent = prop_owner(o);
  if (parent == nullptr) {
    // Only a prop that took an owner and lost it ends here. One that never had an owner stays as
    // it is.
    if (prop_owner_lost(o)) sobj_end(o);
    return;
  }
  o->flags = uint16_t((o->flags & ~kObjVisible) | (parent->flags & kObjVisible));
  // Unlike follow_visibility(), a parent without a model does not hide the prop; only a parent
  // model that is itself hidden does.
  prop_model_hide(o->model.get(), parent->model.get() != nullptr && model_hidden(parent));
  if (owner_ending(parent)) {
    sobj_end(o);
    return;
  }
  // The parent's actor fields are read only for class-6 kinds 0x57 and 0x58. Class-5 kind 0xd7 and
  // the other kinds are done at this point.
  if (o->class_id != 6 || (o->kind != 0x57 && o->kind != 0x58)) return;
  const auto* a = static_cast<const ActorObject*>(parent);
  if ((a->actor_flags & kParentBroken) ||
      (a->hp < 0 && parent->last_hit.param19 == kFinishingAttr)) {
    sobj_end(o);
    return;
  }
  Model* m = o->model.get();
  if (m == nullptr) return;
  if (a->actor_flags & (kParentFlashA | kParentFlashB)) {
    // Bank 1 is chosen only if the first texture has at least two palettes; otherwise the bank
    // stays as it was.
    if (first_texture_has_palettes(m, 2)) model_set_palette_bank(m, 1);
  } else {
    model_set_palette_bank(m, 0);
  }
}

// ---- 0xd8 and 0xd9: the set piece's attachments, and their placed copies.
constexpr uint16_t kShowArea = 0x504;
constexpr uint32_t kShowFlag = 3079;

void set_piece_init(GameObject* o) {
  o->routine = kRoutineMain;
  o->flags |= kPropFlags;
  centre_on_joint0(o);
  Model* m = o->model.get();
  if (m != nullptr) model_reset_light_colours(m);
  // Number 0 is an attachment that keeps its owner and hangs on bone 0. Any other number is a
  // placed copy, which takes no owner and starts hidden only in area 0x504.
  if (o->number == 0) {
    prop_owner_keep(o);
    hang_on_owner(o, prop_owner(o), 0, 0.0f, 0.0f, 0.0f);
  } else if (g_AreaState.area == kShowArea) {
    prop_model_hide(m, true);
  }
}
void set_piece_main(GameObject* o) {
  // Placed copies return before the owner test, as set_piece_init() never kept an owner for them.
  if (o->number != 0) {
    if (g_AreaState.area == kShowArea && game_flag_test(kShowFlag))
      prop_model_hide(o->model.get(), false);
    return;
  }
  const GameObject* parent = prop_owner(o);
  if (parent == nullptr) {
    if (prop_owner_lost(o)) sobj_end(o);
    return;
  }
  // Waits for the owner's free routine, not its end routine as owner_ending() would, then steps
  // this prop on from its main routine.
  if (parent->routine == kRoutineFree) ++o->routine;
}

GameObject* create_class5(uint8_t kind, GameObject* owner) {
  GameObject* o = obj_create(ObjectCreateParams{5, kind, 0, 1, 0, 0, kCreateBuildModel});
  // The owner must be set before the kind's init runs: prop_owner_keep() stores 0 for a null
  // owner, and the prop would then count as never having had one.
  if (o != nullptr) o->owner = owner;
  return o;
}

GameObject* create_owned(uint8_t kind, GameObject* owner) {
  // An owner is required here, whereas create_class5() makes its object without one too.
  if (owner == nullptr) return nullptr;
  GameObject* o = obj_create(ObjectCreateParams{6, kind, 0, 1, 0, 0, kCreateBuildModel});
  if (o != nullptr) o->owner = owner;
  return o;
}

}  // namespace

GameObject* prop_owner(const GameObject* o) {
  if ((o->kind_word & kOwnerKept) == 0) return nullptr;
  GameObject* owner = o->owner.get();
  // Validity is tested before the class and kind are read. If a slot kept as 0x8304 now holds a
  // class 2, kind 4 object, its key is 0x8204 and the owner counts as gone.
  if (owner == nullptr || !obj_is_valid(owner) || owner_key(owner) != o->kind_word) return nullptr;
  return owner;
}

void prop_owner_keep(GameObject* o) {
  const GameObject* owner = o->owner.get();
  o->kind_word = owner != nullptr ? owner_key(owner) : 0;
}

// Callers must stop for this run when they get null, because the prop may just have been ended.
GameObject* prop_live_owner(GameObject* o) {
  GameObject* owner = prop_owner(o);
  if (owner == nullptr) {
    if (prop_owner_lost(o)) sobj_end(o);
    return nullptr;
  }
  if (owner_ending(owner)) {
    sobj_end(o);
    return nullptr;
  }
  return owner;
}

void prop_model_hide(Model* m, bool hidden) {
  if (m == nullptr) return;
  if (hidden)
    m->flags |= kModelFlagHidden;
  else
    m->flags &= ~kModelFlagHidden;
}

void prop_costume_rebuild(Model* m) {
  constexpr uint32_t kCopyBytes = 2304;
  // Negative shifts held as unsigned values: -0x880 is 0xfffff780, so adding it in 32 bits wraps
  // round and subtracts 0x880.
  constexpr uint32_t kShiftU = uint32_t(-0x880), kShiftV = uint32_t(-0xb30);
  for (uint32_t p = 0; m != nullptr && p < m->part_count; ++p) {
    void* copy = heap_alloc(game_heap(), kCopyBytes, 16);
    // A failed allocation skips only this part; the loop still tries the ones after it.
    if (copy == nullptr) continue;
    model_part_rebuild(m, p, emu::to_addr(copy));
    for (uint32_t b = 0; b < 2; ++b) model_part_scroll_uv(m, p, kShiftU, kShiftV, b);
  }
}

void prop_owner_missing(GameObject* o) {
  o->owner = nullptr;
  // The mark bit with a null owner is what makes prop_owner_lost() true, so the prop ends at its
  // next owner test and does not idle like one that never had an owner.
  o->kind_word = kOwnerKept;
}

bool prop_owner_lost(const GameObject* o) {
  return (o->kind_word & kOwnerKept) != 0 && prop_owner(o) == nullptr;
}

void sobj6_12_run(GameObject* o) { sobj_kind_run(o, drop_init, drop_main); }
void sobj6_33_run(GameObject* o) { sobj_kind_run(o, shown_prop_init, shown_prop_main); }
void sobj6_50_run(GameObject* o) { sobj_kind_run(o, shown_prop_init, shown_prop_main); }

GameObject* sobj6_12_create_for(GameObject* owner) { return create_owned(0x12, owner); }
GameObject* sobj6_33_create_for(GameObject* owner) { return create_owned(0x33, owner); }
GameObject* sobj6_50_create_for(GameObject* owner) { return create_owned(0x50, owner); }

void sobj5_cd_run(GameObject* o) { sobj_kind_run(o, cd_init, nullptr); }

void sobj5_cd_pose_copy(GameObject* o) {
  Model* m = o->model.get();
  const GameObject* player = obj_player();
  if (m == nullptr || player == nullptr) return;
  // Set before the player's model is tested: parts_replaced() is false without one, so the prop is
  // hidden even when there is no pose to copy.
  prop_model_hide(m, !(obj_is_visible(player) && parts_replaced(player)));
  const Model* pm = player->model.get();
  if (pm == nullptr) return;
  // Variant 0 takes the player's joints 11 and 12 into its joints 0 and 1; variant 1 takes 10 to
  // 12 into its joints 2 to 4.
  if (o->sub == 0) copy_skinning(m, pm, 0, 11, 2);
  if (o->sub == 1) copy_skinning(m, pm, 2, 10, 3);
}

void sobj5_d7_run(GameObject* o) { sobj_kind_run(o, d7_init, d7_main); }
void sobj5_d8_run(GameObject* o) { sobj_kind_run(o, set_piece_init, set_piece_main); }
void sobj5_d9_run(GameObject* o) { sobj_kind_run(o, set_piece_init, set_piece_main); }
GameObject* sobj5_d8_create_for(GameObject* owner) { return create_class5(0xd8, owner); }
GameObject* sobj5_d9_create_for(GameObject* owner) { return create_class5(0xd9, owner); }
