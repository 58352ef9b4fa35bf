// Models that belong to a character: props held in a hand during the scenes, body pieces that
// ride on the owner's bones, and copies that take the player's pose.
#include <iterator>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "class/c_pchain.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_class.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/player/character_records.h"
#include "game/record/player_variant.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/owned_props.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stage_objects.h"
#include "game/stageobj/stageobj_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint16_t kPropFlags = kObjVisible | kObjCameraTest;
constexpr uint8_t kPlayer = 0xff;  // the owner class that names the player
constexpr int8_t kNoCostume = -1;

// The first four bytes go to obj_model_set_texture in this order; apply_texture may replace b3
// before the call.
struct Texture {
  uint8_t group, b1, b2, b3;
  int8_t costume_of;  // the character whose record's costume byte is b3; kNoCostume: b3 as is
};
// The held props: owner by number, the bone every joint hangs on, the texture by owner.
struct HeldRow {
  uint8_t kind;
  uint8_t cls0, kind0;  // owner for number 0 (kPlayer: the player)
  uint8_t cls_n, kind_n;
  uint8_t bone;
  Texture tex0, tex_n;
  bool costume_swap;
};
// Number 0 of these kinds takes b3 from the record of character 1, and the other numbers use the
// fixed 0. kTex890 works the same way with character 0.
constexpr Texture kTex5d0{8, 0, 1, 0, 1}, kTex5dN{1, 1, 1, 0, kNoCostume};
constexpr Texture kTex890{8, 0, 0, 0, 0}, kTex89N{1, 1, 0, 0, kNoCostume};
constexpr Texture kTex640{8, 0, 2, 0, kNoCostume}, kTex64N{1, 1, 2, 0, kNoCostume};
constexpr Texture kTex66{1, 1, 5, 0, kNoCostume}, kTex8a{1, 3, 11, 254, kNoCostume};
constexpr Texture kTex8c{1, 2, 26, 0, kNoCostume}, kTex8f{1, 2, 27, 0, kNoCostume};
constexpr Texture kTex8e0{1, 2, 28, 0, kNoCostume}, kTex8eN{1, 3, 7, 0, kNoCostume};
constexpr Texture kTex900{1, 2, 25, 0, kNoCostume}, kTex90N{1, 3, 10, 254, kNoCostume};
// held_row returns the first match, so a kind may stand here once. Rows that share owners and
// textures differ in the bone, as 0x64 on bone 16 and 0x65 on bone 20.
constexpr HeldRow kHeld[] = {
    {0x5d, kPlayer, 0, 1, 1, 16, kTex5d0, kTex5dN, false},
    {0x61, kPlayer, 0, 1, 1, 16, kTex5d0, kTex5dN, false},
    {0x62, kPlayer, 0, 1, 1, 20, kTex5d0, kTex5dN, false},
    {0x89, kPlayer, 0, 1, 0, 17, kTex890, kTex89N, false},
    {0x64, kPlayer, 0, 1, 2, 16, kTex640, kTex64N, true},
    {0x65, kPlayer, 0, 1, 2, 20, kTex640, kTex64N, true},
    {0x66, 1, 5, 1, 5, 16, kTex66, kTex66, false},
    {0x67, 1, 5, 1, 5, 20, kTex66, kTex66, false},
    {0x8a, 3, 0x0b, 3, 0x0b, 16, kTex8a, kTex8a, false},
    {0x8b, 3, 0x0b, 3, 0x0b, 20, kTex8a, kTex8a, false},
    {0x8c, 2, 0x1a, 2, 0x1a, 14, kTex8c, kTex8c, false},
    {0x8d, 2, 0x1a, 2, 0x1a, 18, kTex8c, kTex8c, false},
    {0x8f, 2, 0x1b, 2, 0x1b, 17, kTex8f, kTex8f, false},
    {0x8e, 2, 0x1c, 3, 0x07, 16, kTex8e0, kTex8eN, false},
    {0x90, 2, 0x19, 3, 0x0a, 20, kTex900, kTex90N, false},
    {0x96, 2, 0x19, 3, 0x0a, 16, kTex900, kTex90N, false},
};

// Null for a kind without a row; held_init then stops before it looks for an owner.
const HeldRow* held_row(uint8_t kind) {
  for (const HeldRow& r : kHeld)
    if (r.kind == kind) return &r;
  return nullptr;
}

bool ending(const GameObject* o) { return o->routine == kRoutineEnd || o->routine == kRoutineFree; }
// An object without a model counts as not shown, so a prop that follows it is hidden as well.
bool shown_model(const GameObject* o) {
  const Model* m = o->model.get();
  return m != nullptr && !(m->flags & kModelFlagHidden);
}
// Changes the object's own visible bit. The hidden state of the model is separate and goes through
// prop_model_hide, so a prop can be kept from view by either one.
void set_drawn(GameObject* o, bool drawn) {
  o->flags = uint16_t(drawn ? o->flags | kObjVisible : o->flags & ~kObjVisible);
}
void base_setup(GameObject* o) {
  o->flags |= kPropFlags;
  // The bound centre is an address, not a copy: it points at the translation row of the model's
  // own root, so it moves with the root and needs no update per frame.
  if (Model* m = o->model.get()) m->bound_centre = emu::to_addr(&m->root.row[3]);
}
void clear_kind_bytes(GameObject* o) { o->state = o->sub_state = o->parameter = o->step = 0; }

// For kPlayer the kind is ignored. The result can be null in both cases, and the callers have to
// test it.
GameObject* owner_of(uint8_t cls, uint8_t kind) {
  return cls == kPlayer ? obj_player() : event_actor_find(cls, kind);
}

// Does nothing unless both objects have a model. It leaves the prop's own kObjVisible bit alone,
// so a prop whose bit was cleared in its init is not brought back here.
void follow_owner_visibility(GameObject* o, const GameObject* owner) {
  if (o->model && owner->model)
    prop_model_hide(o->model.get(), !(owner->flags & kObjVisible) || !shown_model(owner));
}

// Joint j of the prop hangs on bones[j] of the owner, with zero offsets and angles. bones must
// hold n entries; joints past n keep the attachment they had, and a model with fewer joints uses
// just the start of the list.
void joints_on(Model* m, const Model* om, const uint8_t* bones, uint32_t n) {
  if (m == nullptr || om == nullptr) return;
  for (uint32_t j = 0; j < n && j < m->joint_count; ++j)
    model_joint_attach_rotated(m, j, om, bones[j], 0, 0, 0, 0, 0, 0);
}

// ---- The held props.
constexpr uint32_t kSwapMode = 2;
constexpr int32_t kThirdCharacter = 2;

// A costume texture reads the character's variant at the time of the call. When the record is not
// found, the b3 of the table stands in for it.
void apply_texture(Model* m, const Texture& t, uint32_t mode) {
  uint8_t b3 = t.b3;
  if (t.costume_of != kNoCostume)
    if (const CharacterRecord* r = pl_char_record(t.costume_of)) b3 = r->variant;
  obj_model_set_texture(m, t.group, t.b1, t.b2, b3, mode);
}

void costume_swap(Model* m, const Texture& t) {
  apply_texture(m, t, kSwapMode);
  prop_costume_rebuild(m);
}

// Hides the parts, finds the owner by number, sets the texture and hangs all joints on one bone.
// For example 0x8e with number 0 looks for actor class 2, kind 0x1c and uses kTex8e0; with number
// 1 it looks for class 3, kind 0x07 and uses kTex8eN.
void held_init(GameObject* o) {
  const HeldRow* r = held_row(o->kind);
  // Set before the early returns below, so that a prop without a row, owner or model also moves on
  // to its main.
  o->routine = kRoutineMain;
  base_setup(o);
  Model* m = o->model.get();
  if (m != nullptr) model_reset_light_colours(m);
  for (uint32_t p = 0; m != nullptr && p < m->part_count; ++p) npc_part_show(m, p, false);
  if (r == nullptr) return;
  const bool first = o->number == 0;
  o->owner = owner_of(first ? r->cls0 : r->cls_n, first ? r->kind0 : r->kind_n);
  // Has to follow the assignment of the owner, since it works on the owner the object holds at
  // that moment.
  prop_owner_keep(o);
  GameObject* owner = o->owner.get();
  // Without its actor the prop has no model to ride on and ends at its next main.
  if (owner == nullptr) {
    prop_owner_missing(o);
    return;
  }
  if (m == nullptr) return;
  const Texture& t = first ? r->tex0 : r->tex_n;
  apply_texture(m, t, 0);
  // An owner without a model leaves the joints unattached, but the texture above is set all the
  // same.
  if (const Model* om = owner->model.get())
    for (uint32_t j = 0; j < m->joint_count; ++j)
      model_joint_attach_rotated(m, j, om, r->bone, 0, 0, 0, 0, 0, 0);
  const GameObject* player = obj_player();
  // The variant is read from the player even when the prop belongs to an actor, so 0x64 and 0x65
  // with a number other than 0 swap too.
  if (r->costume_swap && player != nullptr && pl_variant_get(player, kThirdCharacter) == 1)
    costume_swap(m, t);
}
// The joints were hung on the bone in the init, so no pose is set here and the returned owner is
// not needed. 0x97 shares this main.
void held_main(GameObject* o) { prop_live_owner(o); }

// ---- 0x88, 0x97, 0xa3: bound to the scene's actors.
constexpr uint8_t kCoatBones[4] = {0, 14, 15, 16};
constexpr uint8_t kHeadBone[1] = {12};

// With keep_missing set, an absent actor is not reported through prop_owner_missing. That is the
// one difference between the kinds in this function; the joints are left to the callers.
void actor_bound_init(GameObject* o, uint8_t cls, uint8_t kind, bool keep_missing) {
  o->routine = kRoutineMain;
  base_setup(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  o->owner = event_actor_find(cls, kind);
  prop_owner_keep(o);
  if (o->owner.get() == nullptr && !keep_missing) prop_owner_missing(o);
}
void init88(GameObject* o) {
  actor_bound_init(o, 1, 0, false);
  if (const GameObject* owner = prop_owner(o))
    joints_on(o->model.get(), owner->model.get(), kCoatBones, std::size(kCoatBones));
}
// Without its actor 0x97 stays where it is, as it always has.
void init97(GameObject* o) {
  actor_bound_init(o, 3, 0x1f, true);
  if (const GameObject* owner = prop_owner(o))
    joints_on(o->model.get(), owner->model.get(), kHeadBone, 1);
}
// No joints are attached for 0xa3: maina3 moves the whole object to the owner instead.
void inita3(GameObject* o) { actor_bound_init(o, 3, 0x1f, false); }
void main88(GameObject* o) {
  if (GameObject* owner = prop_live_owner(o)) follow_owner_visibility(o, owner);
}
void maina3(GameObject* o) {
  GameObject* owner = prop_live_owner(o);
  if (owner == nullptr) return;
  if (const Model* om = owner->model.get()) {
    // The translation row of the owner's root is the owner's place in the world. w is set by hand
    // so that the position is a proper point whatever the matrix holds there.
    o->position = om->root.row[3];
    o->position.w = 1.0f;
  }
  follow_owner_visibility(o, owner);
}

// ---- 0x60: the coat of its owner.
constexpr uint8_t kCoat60Bones[5] = {8, 9, 10, 11, 15};

// The owner is expected on the object already, put there by sobj6_60_create_for; unlike the
// actor-bound kinds, nothing is searched for here.
void init60(GameObject* o) {
  base_setup(o);
  prop_owner_keep(o);
  if (const GameObject* owner = prop_owner(o))
    joints_on(o->model.get(), owner->model.get(), kCoat60Bones, std::size(kCoat60Bones));
  o->routine = kRoutineMain;
  clear_kind_bytes(o);
}
void main60(GameObject* o) {
  GameObject* owner = prop_live_owner(o);
  if (owner == nullptr) return;
  // The chain refers to the owner's model by address, so it is written again on each main and
  // follows the owner if its model is replaced.
  if (PointChain* pc = o->point_chains.get()) pc->user = owner->model.addr;
  follow_owner_visibility(o, owner);
}

// ---- 0xa6: its creator hangs it; it only shows as its owner does.
void visibility_a6(GameObject* o) {
  // A class 0 owner is judged by obj_is_visible, other classes by their visible bit and model.
  // Without an owner the prop keeps the state it had.
  const GameObject* owner = prop_owner(o);
  if (owner == nullptr) return;
  if (owner->class_id == 0)
    prop_model_hide(o->model.get(), !obj_is_visible(owner));
  else
    prop_model_hide(o->model.get(), !(owner->flags & kObjVisible) || !shown_model(owner));
}
void inita6(GameObject* o) {
  base_setup(o);
  prop_owner_keep(o);
  o->frame_hook = obj_code_register(visibility_a6);
  o->routine = kRoutineMain;
}
// A missing owner ends the prop just when prop_owner_lost confirms the loss; until then it waits.
// An owner of class 0 in its end routine does not end the prop, while one of another class does.
void maina6(GameObject* o) {
  const GameObject* owner = prop_owner(o);
  if (owner == nullptr) {
    if (prop_owner_lost(o)) sobj_end(o);
    return;
  }
  if (owner->class_id != 0 && ending(owner)) sobj_end(o);
}

// ---- 0xb0 and 0x5e: posed from outside each frame.
constexpr uint16_t kJointDriven = kJointChainDriven;
// The owner's joints that the first four joints of 0xb0 copy: prop joint 0 takes 0, joint 1 takes
// 9, joint 2 takes 10 and joint 3 takes 23.
constexpr uint8_t kPoseJoints[4] = {0, 9, 10, 23};
constexpr uint32_t kOwnerPartReplaced = 21;
constexpr uint32_t kPlayerDrawFreeze = 0x800;

// The freeze bit of the owner's class that hides the prop (none for class 2).
uint32_t owner_freeze(const GameObject* owner) {
  // A mask of 0 makes the test against the state word false, so a class 2 owner does not hide the
  // prop through a freeze.
  return owner->class_id == 2 ? 0 : obj_freeze_bits(owner->class_id).drawing;
}

Mat4* skin_of(Model* m) { return m->skinning != 0 ? emu::to_ptr<Mat4>(m->skinning) : nullptr; }

// World and skinning matrices of every joint of m from `first` on that is not driven from
// outside: parent world x local, then world x bind.
void rebuild_joints(Model* m, uint32_t first) {
  Mat4* world = emu::to_ptr<Mat4>(m->world);
  Mat4* skin = skin_of(m);
  if (world == nullptr) return;
  // Joints go in rising order because a child multiplies by its parent's world matrix. A parent
  // stored later in the same model would still hold its matrix from the previous run.
  for (uint32_t j = first; j < m->joint_count; ++j) {
    ModelJoint* joint = model_joint(m, j);
    // Driven joints keep the matrices pose_b0 has just copied in; building them from their local
    // matrix would overwrite the owner's pose.
    if (joint->flags & kJointDriven) continue;
    const Mat4* parent = emu::to_ptr<Mat4>(joint->parent_matrix);
    // A joint without a parent hangs on the model's root, so callers must set the root before they
    // call this.
    Vu0MultiplyMatrix(world[j], parent ? *parent : m->root, joint->local);
    if (skin != nullptr) Vu0MultiplyMatrix(skin[j], world[j], joint->inverse_bind);
  }
}

// Takes the root and four joints from the owner's model, then builds the remaining joints from
// them with the prop's own local matrices. When the owner or a model is missing, or the owner is
// ending, it returns at once and leaves the last pose and hidden state.
void pose_b0(GameObject* o) {
  const GameObject* owner = prop_owner(o);
  Model* m = o->model.get();
  if (owner == nullptr || m == nullptr || ending(owner)) return;
  const Model* om = owner->model.get();
  if (om == nullptr) return;
  // The prop stands in for part 21 of the owner and is shown while that part is hidden. The count
  // is tested first because part 21 exists only from 22 parts up; an owner with fewer keeps the
  // prop hidden.
  const bool replaced = om->part_count > kOwnerPartReplaced &&
                        (model_part(om, kOwnerPartReplaced)->flags & kPartHidden);
  const bool frozen = (state_word_b() & owner_freeze(owner)) != 0;
  prop_model_hide(m, !((owner->flags & kObjVisible) && shown_model(owner) && replaced && !frozen));
  m->root = om->root;
  Mat4* world = emu::to_ptr<Mat4>(m->world);
  Mat4* skin = skin_of(m);
  for (uint32_t i = 0; i < std::size(kPoseJoints) && world && i < m->joint_count; ++i) {
    // An owner with 20 joints, for example, has no joint 23, so prop joint 3 is skipped and keeps
    // its earlier matrix while joints 0 to 2 are still copied.
    if (kPoseJoints[i] >= om->joint_count) continue;
    world[i] = *model_world_matrix(om, kPoseJoints[i]);
    // The owner supplies the world matrix alone. The skinning matrix needs the prop's own inverse
    // bind, as its mesh was bound to its own joints.
    if (skin != nullptr) Vu0MultiplyMatrix(skin[i], world[i], model_joint(m, i)->inverse_bind);
  }
  rebuild_joints(m, std::size(kPoseJoints));
}
void initb0(GameObject* o) {
  base_setup(o);
  prop_owner_keep(o);
  Model* m = o->model.get();
  if (m != nullptr) {
    m->flags |= kModelFlagWorldFrozen;
    // Marks the joints that pose_b0 fills from the owner, so that rebuild_joints passes over them.
    for (uint32_t j = 0; j < std::size(kPoseJoints) && j < m->joint_count; ++j)
      model_joint(m, j)->flags |= kJointDriven;
  }
  o->frame_hook = obj_code_register(pose_b0);
  o->routine = kRoutineMain;
}
void mainb0(GameObject* o) {
  const GameObject* owner = prop_owner(o);
  if (owner == nullptr) {
    if (prop_owner_lost(o)) sobj_end(o);
    return;
  }
  // This test leaves out part 21 and uses one fixed freeze bit for all owner classes. pose_b0 sets
  // the same model's hidden state by its own, stricter conditions, so whichever runs later in a
  // frame decides what is seen.
  const bool hide =
      !(owner->flags & kObjVisible) || !shown_model(owner) || (state_word_b() & kPlayerDrawFreeze);
  prop_model_hide(o->model.get(), hide);
  if (owner->class_id != 0 && ending(owner)) sobj_end(o);
}

void sobj6_5e_init(GameObject* o) {
  base_setup(o);
  // Must come after base_setup, which sets the visible bit. The main of this kind changes just the
  // model's hidden state and does not set the bit again.
  if (pl_variant_get(obj_player(), 1) == 1) o->flags &= uint16_t(~kObjVisible);
  if (Model* m = o->model.get()) m->flags |= kModelFlagWorldFrozen;
  o->frame_hook = obj_code_register(sobj6_5e_pose_copy);
  o->routine = kRoutineMain;
  clear_kind_bytes(o);
}
// The player is looked up on each run instead of being kept as an owner. While there is no player
// model, the hidden state stays as it was.
void sobj6_5e_main(GameObject* o) {
  const GameObject* player = obj_player();
  if (player == nullptr || player->model.get() == nullptr) return;
  prop_model_hide(o->model.get(), !(player->flags & kObjVisible) || !shown_model(player) ||
                                      (state_word_b() & kPlayerDrawFreeze));
}

// ---- 0xb2 and 0xb5.
constexpr uint8_t kPlayerHand = 16;
constexpr uint32_t kShownFlag9 = 9;
constexpr uint8_t kFourthCharacter = 3;

void initb2(GameObject* o) {
  o->routine = kRoutineMain;
  base_setup(o);
  Model* m = o->model.get();
  if (m != nullptr) model_reset_light_colours(m);
  GameObject* player = obj_player();
  o->owner = player;
  prop_owner_keep(o);
  if (player != nullptr && m != nullptr && player->model)
    for (uint32_t j = 0; j < m->joint_count; ++j)
      model_joint_attach_rotated(m, j, player->model.get(), kPlayerHand, 0, 0, 0, 0, 0, 0);
  // With a variant other than 0 the prop is put out of sight in both ways, through the model and
  // through the object's bit.
  if (pl_variant_get(player, 0) != 0) {
    prop_model_hide(m, true);
    set_drawn(o, false);
  }
}
void mainb2(GameObject* o) {
  GameObject* player = prop_live_owner(o);
  // The variant is tested before the visibility is followed; otherwise a visible player would show
  // the model again that initb2 has hidden.
  if (player == nullptr || pl_variant_get(player, 0) != 0) return;
  follow_owner_visibility(o, player);
}

void initb5(GameObject* o) {
  base_setup(o);
  prop_owner_keep(o);
  o->routine = kRoutineMain;
  clear_kind_bytes(o);
  if (!game_flag_test(kShownFlag9)) set_drawn(o, false);
}
// Shown while game flag 9 is set and the owner is drawn. The stored owner pointer is checked for
// null first, since the tests below read its routine and kind.
void mainb5(GameObject* o) {
  GameObject* owner = o->owner.get();
  if (owner == nullptr) return;
  if (prop_owner(o) == nullptr || owner->routine == kRoutineFree ||
      owner->kind != kFourthCharacter) {
    // Moves on to the routine after main instead of calling sobj_end. This happens when prop_owner
    // no longer gives the owner, when the owner is being freed, or when its kind is no longer 3.
    ++o->routine;
    return;
  }
  if (!game_flag_test(kShownFlag9)) {
    set_drawn(o, false);
    return;
  }
  // The two halves of the owner's visibility are passed on separately: its visible bit to the
  // prop's bit, its model's state to the prop's model.
  set_drawn(o, (owner->flags & kObjVisible) != 0);
  prop_model_hide(o->model.get(), !shown_model(owner));
}

}  // namespace

// Copies the player's root, not the joints: all joints from 0 on are then built from the prop's
// own local matrices and their parent matrices. The root has to be in place first, since joints
// without a parent multiply by it.
void sobj6_5e_pose_copy(GameObject* o) {
  Model* m = o->model.get();
  const GameObject* player = obj_player();
  const Model* pm = player != nullptr ? player->model.get() : nullptr;
  if (m == nullptr || pm == nullptr) return;
  m->root = pm->root;
  m->root.row[3].w = 1.0f;
  rebuild_joints(m, 0);
}

void sobj6_held_run(GameObject* o) { sobj_kind_run(o, held_init, held_main); }
void sobj6_88_run(GameObject* o) { sobj_kind_run(o, init88, main88); }
void sobj6_97_run(GameObject* o) { sobj_kind_run(o, init97, held_main); }
void sobj6_a3_run(GameObject* o) { sobj_kind_run(o, inita3, maina3); }
void sobj6_60_run(GameObject* o) { sobj_kind_run(o, init60, main60); }
void sobj6_a6_run(GameObject* o) { sobj_kind_run(o, inita6, maina6); }
void sobj6_b0_run(GameObject* o) { sobj_kind_run(o, initb0, mainb0); }
void sobj6_5e_run(GameObject* o) { sobj_kind_run(o, sobj6_5e_init, sobj6_5e_main); }
void sobj6_b2_run(GameObject* o) { sobj_kind_run(o, initb2, mainb2); }
void sobj6_b5_run(GameObject* o) { sobj_kind_run(o, initb5, mainb5); }

void sobj6_60_create_for(GameObject* owner) {
  GameObject* o = obj_create(ObjectCreateParams{6, 0x60, 0, 1, 0, 0, kCreateBuildModel});
  // init60 reads the owner to attach the joints, so it has to be set here before the new object
  // first runs. If no object could be created, the owner simply goes without a coat.
  if (o != nullptr) o->owner = owner;
}
