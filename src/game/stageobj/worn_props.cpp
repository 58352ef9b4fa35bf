// The props a figure holds or wears: the wearer is the player (number 0) or an event actor of
// the scene; a prop whose actor is missing hangs on nothing and ends at its next main.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/player/character_records.h"
#include "game/record/player_variant.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/owned_props.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stage_objects.h"

namespace {

constexpr uint16_t kEventHeldProp = kObjVisible | kObjCameraTest | kObjEventHeld;
constexpr uint8_t kHandBone = 16, kOtherHandBone = 20, kHeadBone = 12;
constexpr uint8_t kPlayerTexture = 8, kActorTexture = 1;

// ---- The wearer.

void all_parts_hidden(GameObject* o) {
  Model* m = o->model.get();
  for (uint32_t p = 0; m != nullptr && p < m->part_count; ++p) npc_part_show(m, p, false);
}

void all_joints_on(GameObject* o, const GameObject* wearer, uint8_t bone) {
  Model* m = o->model.get();
  const Model* wm = wearer != nullptr ? wearer->model.get() : nullptr;
  if (m == nullptr || wm == nullptr) return;
  for (uint32_t j = 0; j < m->joint_count; ++j)
    model_joint_attach_rotated(m, j, wm, bone, 0, 0, 0, 0, 0, 0);
}

// Number 0 wears it on the player, any other number on the scene's actor of (cls, kind); the
// owner is kept either way, and a missing actor leaves the prop without one, to end.
GameObject* take_wearer(GameObject* o, uint8_t cls, uint8_t kind) {
  GameObject* wearer = o->number == 0 ? obj_player() : event_actor_find(cls, kind);
  o->owner = wearer;
  prop_owner_keep(o);
  if (wearer == nullptr) prop_owner_missing(o);
  return wearer;
}

void prop_setup(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
}

uint8_t costume_of(int32_t character) {
  const CharacterRecord* r = pl_char_record(character);
  return r != nullptr ? r->variant : 0;
}

void end_with_owner(GameObject* o) { prop_live_owner(o); }

// ---- 0x07: the player's hand item.
constexpr float k07X = -9.28f, k07Y = -2.47f, k07Z = 0.47f;
constexpr int16_t k07Ax = 2000, k07Ay = 3019, k07Az = 2902;

void init07(GameObject* o) {
  prop_setup(o);
  const GameObject* player = obj_player();
  Model* m = o->model.get();
  if (o->number != 1 || m == nullptr || player == nullptr || player->model.get() == nullptr) return;
  model_joint_attach_rotated(m, 0, player->model.get(), kHandBone, k07X, k07Y, k07Z, k07Ax, k07Ay,
                             k07Az);
}

// ---- 0x09 and 0x0a: worn by the player or by the actor of class 1, kind 1.
void init09(GameObject* o) {
  prop_setup(o);
  GameObject* wearer = take_wearer(o, 1, 1);
  if (wearer == nullptr) return;
  if (o->number == 0 && o->model)
    obj_model_set_texture(o->model.get(), kPlayerTexture, 0, 1, costume_of(1), 1);
  all_joints_on(o, wearer, kHandBone);
}
void init0a(GameObject* o) {
  prop_setup(o);
  all_parts_hidden(o);
  all_joints_on(o, take_wearer(o, 1, 1), kOtherHandBone);
}

// ---- 0x0f: on top of its owner's head, shown while flag 273 is set.
constexpr float k0fHeight = 369.07f;
constexpr uint32_t k0fShownFlag = 273;

void init0f(GameObject* o) {
  prop_setup(o);
  prop_owner_keep(o);
  const GameObject* owner = prop_owner(o);
  Model* m = o->model.get();
  if (owner != nullptr && m != nullptr && owner->model)
    model_joint_attach_rotated(m, 0, owner->model.get(), kHeadBone, 0, k0fHeight, 0, 0, 0, 0);
}
void main0f(GameObject* o) {
  const GameObject* owner = prop_owner(o);
  if (owner == nullptr) {
    if (prop_owner_lost(o)) sobj_end(o);
    return;
  }
  if (owner->routine == kRoutineFree) {
    ++o->state;
    return;
  }
  const Model* om = owner->model.get();
  const bool shown =
      om != nullptr && !(om->flags & kModelFlagHidden) && game_flag_test(k0fShownFlag);
  if (Model* m = o->model.get())
    m->flags = shown ? m->flags & ~kModelFlagHidden : m->flags | kModelFlagHidden;
}

// ---- 0x15: handed between the scene's actors at two frames of the event.
struct Handover {
  uint16_t frame;
  uint8_t slot, bone;
  float x, y, z;
  int16_t ax, ay, az;
};
constexpr Handover kHandovers[] = {
    {543, 1, 16, -15.66f, -9.82f, 4.96f, 898, 637, 3357},
    {693, 0, 17, -14.55f, -8.09f, 2.26f, 1069, 3516, 1262},
};
constexpr int16_t kQuarterTurn = 1024;

// The copies of other numbers stand at double size: the frame's root matrix, rebuilt from the
// position and angles each frame, gets its three axes doubled before the model is drawn.
void double_size(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  for (int r = 0; r < 3; ++r) {
    m->root.row[r].x *= 2.0f;
    m->root.row[r].y *= 2.0f;
    m->root.row[r].z *= 2.0f;
  }
}

void init15(GameObject* o) {
  o->routine = kRoutineMain;
  o->flags |= kEventHeldProp;
  Model* m = o->model.get();
  if (m == nullptr) return;
  m->bound_centre = emu::to_addr(&m->root.row[3]);
  model_reset_light_colours(m);
  if (o->number == 0) return;
  o->frame_hook = obj_code_register(double_size);
  o->position.y *= 2.0f;
  o->angles.x = kQuarterTurn;
  o->angles.z = kQuarterTurn;
}
void post15(GameObject* o) {
  if (o->number != 0) return;
  Model* m = o->model.get();
  const uint32_t frame = stage_obj_event_clock();
  for (const Handover& h : kHandovers) {
    if (frame != h.frame) continue;
    const GameObject* actor = event_actor_in_slot(h.slot);
    if (m != nullptr && actor != nullptr && actor->model)
      model_joint_attach_rotated(m, 0, actor->model.get(), h.bone, h.x, h.y, h.z, h.ax, h.ay, h.az);
  }
}

// ---- 0x21, 0x22 and 0x55: worn by the player or the actor of class 1, kind 0.
constexpr int32_t kSelectionPowered = 2;

void init21(GameObject* o) {
  prop_setup(o);
  GameObject* wearer = take_wearer(o, 1, 0);
  if (wearer == nullptr) return;
  if (Model* m = o->model.get()) {
    if (o->number == 0)
      obj_model_set_texture(m, kPlayerTexture, 0, 0, costume_of(0), 0);
    else
      obj_model_set_texture(m, kActorTexture, 1, 0, 0, 0);
  }
  all_joints_on(o, wearer, kHandBone);
}
void main22(GameObject* o) {
  end_with_owner(o);
  const GameObject* player = obj_player();
  if (player != nullptr && pl_variant_get(player, 0) == kSelectionPowered)
    o->flags &= uint16_t(~kObjVisible);
}

// ---- 0x28 and 0x29: the costume of the third character; the player's second costume takes its
// group-2 texture with every part's coordinates moved on both buffers.
constexpr int32_t kThirdCharacter = 2;
constexpr uint8_t kCostumeGroup = 2;

void costume_swap(Model* m) {
  obj_model_set_texture(m, kPlayerTexture, 0, kThirdCharacter, 0, kCostumeGroup);
  prop_costume_rebuild(m);
}

void costume_init(GameObject* o, uint8_t player_bone) {
  prop_setup(o);
  all_parts_hidden(o);
  const GameObject* player = obj_player();
  if (Model* m = o->model.get(); m && player && pl_variant_get(player, kThirdCharacter) == 1)
    costume_swap(m);
  GameObject* wearer = o->number == 2 ? take_wearer(o, 3, 0x1e) : take_wearer(o, 1, 2);
  all_joints_on(o, wearer, o->number == 0 ? player_bone : kHandBone);
}
void init28(GameObject* o) { costume_init(o, kHandBone); }
void init29(GameObject* o) { costume_init(o, kOtherHandBone); }

// ---- 0x59: the form's piece, shown as the player is; its parts follow the scene state.
constexpr uint32_t kModelUnlit = 0x4;

void frame59(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  const bool scene = (state_word_a() & kSAEventRuns) != 0;
  npc_part_show(m, 0, scene);
  npc_part_show(m, 1, scene);
  npc_part_show(m, 2, !scene);
  if (obj_is_visible(obj_player()))
    m->flags &= ~kModelFlagHidden;
  else
    m->flags |= kModelFlagHidden;
}
void init59(GameObject* o) {
  o->flags |= kObjVisible | kObjCameraTest;
  if (Model* m = o->model.get()) {
    m->flags |= kModelUnlit;
    m->bound_centre = emu::to_addr(&m->root.row[3]);
  }
  o->frame_hook = obj_code_register(frame59);
  o->state = o->sub_state = o->parameter = o->step = 0;
  o->routine = kRoutineMain;
}

}  // namespace

GameObject* event_actor_find(uint8_t cls, uint8_t kind) {
  for (uint32_t slot : progress().actor_slots) {
    if (slot == 0 || !emu::mem_range_ok(slot, sizeof(GameObject))) continue;
    auto* actor = emu::to_ptr<GameObject>(slot);
    if (actor->class_id == cls && actor->kind == kind) return actor;
  }
  return nullptr;
}

GameObject* event_actor_in_slot(uint32_t slot) {
  if (slot >= kEventActorSlots) return nullptr;
  const uint32_t at = progress().actor_slots[slot];
  return at != 0 && emu::mem_range_ok(at, sizeof(GameObject)) ? emu::to_ptr<GameObject>(at)
                                                              : nullptr;
}

void sobj6_07_run(GameObject* o) { sobj_kind_run(o, init07, nullptr); }
void sobj6_09_run(GameObject* o) { sobj_kind_run(o, init09, end_with_owner); }
void sobj6_0a_run(GameObject* o) { sobj_kind_run(o, init0a, end_with_owner); }
void sobj6_0f_run(GameObject* o) { sobj_kind_run(o, init0f, main0f); }
void sobj6_15_run(GameObject* o) { sobj_kind_run(o, init15, nullptr); }
void sobj6_15_post(GameObject* o) { post15(o); }
void sobj6_21_run(GameObject* o) { sobj_kind_run(o, init21, end_with_owner); }
void sobj6_22_run(GameObject* o) { sobj_kind_run(o, init21, main22); }
void sobj6_28_run(GameObject* o) { sobj_kind_run(o, init28, end_with_owner); }
void sobj6_29_run(GameObject* o) { sobj_kind_run(o, init29, end_with_owner); }
void sobj6_59_run(GameObject* o) { sobj_kind_run(o, init59, nullptr); }
