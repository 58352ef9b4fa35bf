// Creation of room characters with the parts NpcPartList names, and the default kind set-up.
#include <iterator>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_services.h"
#include "game/record/player_variant.h"
#include "game/stageobj/kind_ops.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stage_objects.h"
#include "game/stageobj/stageobj_services.h"

namespace {
// Builds a room character from a placement: the object first, then the part its list row names,
// then its routine codes, position and, for kind 1, hit points. A character that fits no row or
// whose part can't be made is taken down again, so callers get a whole one or null. The kind
// set-up routines work on the finished object: they set its flags, bind its motion controllers to
// its model and create the props it owns.
constexpr uint8_t kAnySub = 0xff, kAnySubAlt = 0xfe, kNoPart = 0xff, kListEnd = 0xff;
// Added to the creation's flags (stepped): drawn, tested against the view, casts its shadow.
constexpr uint16_t kActorFlags = 0x0046;
constexpr uint32_t kNoFloorNoWall = 0x3;
constexpr uint32_t kMainControllerMark = 0x2;

ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }

// Takes a character that never ran down: its parts, their volumes and its own.
void npc_discard(GameObject* o) {
  // The parts go before their owner, and each slot is cleared so the owner holds no reference to a
  // destroyed part when its own turn comes.
  for (auto& slot : o->children) {
    GameObject* part = slot.get();
    if (part == nullptr) continue;
    hit_volume_detach_all(part);
    obj_destroy(part);
    slot = nullptr;
  }
  hit_volume_detach_all(o);
  obj_destroy(o);
}

// Returns null when the object could not be created, so a caller that attaches it to a joint must
// test for that. The owner is set after creation, so creation itself sees none.
GameObject* owned_stage_obj(GameObject* owner, uint16_t cls, uint16_t kind) {
  GameObject* o = stage_obj_create(StageObjPlacement{cls, kind, 0});
  if (o != nullptr) o->owner = owner;
  return o;
}

void bind(MotionController* c, Model* m, uint32_t mask = 0) {
  if (c != nullptr && m != nullptr) motion_bind_model(c, m, mask);
}

constexpr int32_t kThirdCharacter = 2;

// Kind 34's parts 16-24 are blended layers; with their part flags cleared they stay in the model's
// own chain, and the micro program tells them apart by their sort bytes (the part ids).
constexpr uint32_t kLayerFirstPart = 16;
// Entry i goes to part 16 + i: part 16 gets 112 and part 24 gets 8.
constexpr uint8_t kLayerSortBytes[] = {112, 96, 80, 64, 48, 32, 24, 16, 8};
constexpr uint32_t kLayerAlpha = 0x44;  // (Cs - Cd) x As + Cd

void blend_sorted_parts(Model* m) {
  if (m == nullptr) return;
  for (uint32_t i = 0; i < std::size(kLayerSortBytes); ++i) {
    const uint32_t p = kLayerFirstPart + i;
    // Part numbers rise, so the first one missing ends the work: in a model of 20 parts, 16 to 19
    // are set.
    if (p >= m->part_count) return;
    model_part_set_alpha_blend(m, p, kLayerAlpha, 0);
    model_part(m, p)->flags = 0;
    model_part_set_part_id_raw(m, p, kLayerSortBytes[i]);
  }
}

}  // namespace

// A kind needs a row that fits its sub, or it can't be created: kind 0 has a row for sub 1 alone.
// A kNoPart row ends the search, so part rows for the same kind must stand before it.
const NpcPartRow NpcPartList[] = {
    {0, 1, 128, 1},        {6, 0, 188, 1},        {6, 1, 188, 1},        {10, 0, 192, 1},
    {2, 0, 32, 1},         {4, 0, 32, 1},         {36, 0, 228, 1},       {1, 254, kNoPart, 0},
    {3, 254, kNoPart, 0},  {7, 255, kNoPart, 0},  {19, 255, kNoPart, 0}, {5, 255, kNoPart, 0},
    {11, 255, kNoPart, 0}, {12, 255, kNoPart, 0}, {13, 255, kNoPart, 0}, {14, 255, kNoPart, 0},
    {8, 255, kNoPart, 0},  {15, 255, kNoPart, 0}, {16, 255, kNoPart, 0}, {17, 255, kNoPart, 0},
    {18, 255, kNoPart, 0}, {20, 255, kNoPart, 0}, {21, 255, kNoPart, 0}, {26, 255, kNoPart, 0},
    {23, 255, kNoPart, 0}, {27, 255, kNoPart, 0}, {28, 255, kNoPart, 0}, {29, 255, kNoPart, 0},
    {30, 255, kNoPart, 0}, {31, 255, kNoPart, 0}, {32, 255, kNoPart, 0}, {33, 255, kNoPart, 0},
    {34, 255, kNoPart, 0}, {35, 255, kNoPart, 0}, {kListEnd, 0, 0, 0},
};

// Bit 0x80 of the sub picks the row, so sub 193 (0xc1) uses the second and sub 65 (0x41) the
// first. A random 0-7 picks the entry.
const int16_t kNpc01HitPoints[2][8] = {{500, 550, 500, 500, 600, 500, 500, 500},
                                       {420, 420, 460, 500, 460, 420, 420, 460}};

GameObject* npc_create(NpcManager* manager, const NpcPlacement& placement) {
  GameObject* o =
      obj_create(ObjectCreateParams{3, placement.kind, placement.sub, 1, 0, 0, kCreateBuildModel});
  if (o == nullptr) return nullptr;
  bool matched = false, complete = false;
  // Kind 6 with sub 1 skips the sub 0 row, gets part 188 from the next and runs on to the list's
  // end. Kind 1 meets its kNoPart row and stops with no part.
  for (const NpcPartRow* r = NpcPartList; r->kind != kListEnd && !complete; ++r) {
    if (r->kind != placement.kind) continue;
    if (r->sub != kAnySub && r->sub != kAnySubAlt && r->sub != placement.sub) continue;
    matched = true;
    if (r->part_kind == kNoPart) {
      complete = true;
    } else if (part_create(o, r->part_kind, 0, 1, 0, 0, r->part_flags) == nullptr) {
      npc_discard(o);
      return nullptr;
    }
  }
  if (!matched) {
    npc_discard(o);
    return nullptr;
  }
  ActorObject* a = actor_of(o);
  // A kind past the table borrows row 0's routines instead of reading beyond its end.
  const KindOpsRecord& row = NpcKindTable[placement.kind < kNpcKinds ? placement.kind : 0];
  a->first_call = kind_routine_code(row.first);
  a->per_frame = kind_routine_code(row.per_frame);
  a->post_hook = kind_routine_code(row.post);
  o->position = placement.position;
  o->position.w = 1.0f;
  o->angles.y = placement.yaw;
  // This is the count before the character is added, since npc_place_room raises it after the
  // call. Without a manager the index is 0.
  a->place_index = manager != nullptr ? manager->placed : 0;
  if (placement.kind == 1) {
    const int16_t hp = kNpc01HitPoints[(placement.sub & 0x80) ? 1 : 0][rand_int32() & 7];
    a->hp_max = hp;
    a->hp = hp;
  }
  return o;
}

void npc_kind_empty(GameObject*) {}
void npc_kind_default_main(GameObject*) {}

void npc_kind_default_init(GameObject* o) {
  ActorObject* a = actor_of(o);
  o->flags |= kActorFlags;
  a->actor_flags = 0;
  a->busy = 0;
  a->actor_flag_word = kNoFloorNoWall;
  bind(o->motion_links.motion_secondary.get(), o->model.get());
}

// Goes over the kind twice: the first switch binds the controllers, the second makes the owned
// props and picks the visible parts. A kind named in neither gets the default binding and no
// props.
void npc_kind_setup(GameObject* o) {
  ActorObject* a = actor_of(o);
  Model* m = o->model.get();
  MotionController* main = o->motion_links.motion.get();
  MotionController* second = o->motion_links.motion_secondary.get();
  o->flags |= kActorFlags;
  a->actor_flag_word = kNoFloorNoWall;
  a->actor_flags = 0;
  a->busy = 0;
  GameObject* player = obj_player();
  switch (o->kind) {
    case 0:
      bind(main, m);
      bind(second, m);
      break;
    case 28:
      if (main != nullptr) {
        main->flags |= kMainControllerMark;
        bind(main, m, 0xfc0f);
        // The layer call needs the layered controller type, so the cast is made for controller
        // kind 1 alone.
        if (main->kind == 1)
          motion_layers_assign(static_cast<MotionControllerLayers*>(main), 0, 1, 2, 3);
        // 0x1ff is bits 0-8 and 0xfffffe01 is bits 9-31 with bit 0, so both masks share bit 0.
        motion_set_joint_masks(main, 0x1ff, 0, 0xfffffe01, 3);
      }
      bind(second, m);
      for (uint32_t part : {23u, 25u, 18u}) npc_part_show(m, part, false);
      // The effect block's counts; its joint-point and joint-list tables and its spark set are
      // the kind's data, not laid here yet (the joint-offset slot stays null).
      o->effect_params[0] = 30;
      o->effect_params[1] = 12;
      o->effect_params[2] = 12;
      o->effect_params[3] = 10;
      break;
    default:
      // Without a second controller the current one stays as it was.
      if (second != nullptr) o->motion_links.motion_current = second;
      bind(second, m);
      break;
  }
  switch (o->kind) {
    case 6:
      sobj6_33_create_for(o);
      break;
    case 28:
      if (player != nullptr && pl_variant_get(player, 0) == 0) {
        if (GameObject* c = owned_stage_obj(o, 6, 0xa6); c != nullptr && c->model && m)
          model_joint_attach(c->model.get(), 0, m, 0, 0.0f, 0.0f, 0.0f);
      } else if (player != nullptr && pl_variant_get(player, 0) == 2) {
        pl00_idle_motion_reset(o);
      }
      break;
    case 30:
      if (player != nullptr && pl_variant_get(player, 2) == 1) {
        owned_stage_obj(o, 6, 0xb0);
      } else {
        // Parts 6 and 18 get opposite values, so the flag swaps one for the other.
        const bool flag = game_flag_test(295);
        npc_part_show(m, 6, flag);
        npc_part_show(m, 18, !flag);
        const CharacterRecord* third = pl_char_record(kThirdCharacter);
        npc_part_show(m, 20, third != nullptr && third->weapon_level != 0);
      }
      break;
    case 31:
      sobj6_50_create_for(o);
      break;
    case 34:
      if (GameObject* c = owned_stage_obj(o, 5, 0xd7); c != nullptr && c->model && m)
        model_joint_attach(c->model.get(), 0, m, 10, 0.0f, 0.0f, 0.0f);
      blend_sorted_parts(m);
      break;
    case 36:
      owned_stage_obj(o, 6, 0x60);
      npc_part_show(m, 6, false);
      break;
    default:
      break;
  }
}
