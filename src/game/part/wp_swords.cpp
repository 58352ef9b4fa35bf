#include "game/part/wp_swords.h"

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wp_swords_data.h"

namespace {

using wp_swords::Table;
using wp_swords::Volume;

constexpr const char* kModule = "game\\part\\wp_swords";

constexpr uint8_t kHitKindWeapon = 5;
constexpr uint32_t kTrailMask = 0x40000000;
constexpr uint32_t kTrailMaskLeft = 0x2000000;   // kind 0x01, key 0
constexpr uint32_t kTrailMaskPair = 0x42000000;  // kind 0x0f: both blades
constexpr uint32_t kAttackMask = 0x80000000;
constexpr uint32_t kAttackMaskLeft = 0x4000000;   // kind 0x01, key 0
constexpr uint32_t kAttackMaskPair = 0x84000000;  // kind 0x0f
constexpr uint32_t kKeyBlade1 = 0x4000000;        // kind 0x0f's second blade
constexpr uint32_t kKeyTrail1 = 0x2000000;
constexpr uint32_t kRowWide = 0x2;        // the row lets the wide volume strike
constexpr uint32_t kRowBody = 0x1;        // ... and the body volume
constexpr uint32_t kRowNoRightBody = 11;  // the special row whose body strike is the left piece's
constexpr uint8_t kTrailOfBlade4 = 30;    // blade 4 makes its own trail type at the first frame
constexpr uint8_t kClassTwin = 1;
constexpr uint8_t kClassRoomCharacter = 3;

struct Sword {
  uint8_t kind;
  bool ends_with_owner_at_init;
  bool power_look;
  bool weapon_hitstop;
  uint8_t trail_type;  // of the trail made at the first frame
  uint8_t trail_count;
};
constexpr Sword kSwords[] = {
    {0x00, false, false, true, 0, 1},
    {0x01, true, true, true, 0, 1},
    {0x02, false, true, false, 0, 1},
    {0x03, false, true, false, 0, 1},
    {0x04, false, false, true, kTrailOfBlade4, 1},
    {0x0d, true, true, true, 0, 1},
    {0x0e, false, true, true, 0, 1},
    {0x0f, false, true, true, 0, 2},
};

// The blade kind a part of this kind behaves as: the twin kinds run their originals' code.
const Sword* sword_of(uint8_t kind) {
  switch (kind) {
    case 0x81:
      kind = 0x00;
      break;
    case 0x30:
    case 0x33:
      kind = 0x0d;
      break;
    case 0x31:
    case 0x34:
      kind = 0x0e;
      break;
    case 0x32:
    case 0x35:
      kind = 0x0f;
      break;
    default:
      break;
  }
  for (const Sword& s : kSwords)
    if (s.kind == kind) return &s;
  return nullptr;
}

bool left_piece(const PartObject* p) { return p->part_key == 0; }

// The player's weapon code keeps its state in the character block that only the hero and its
// twin carry: a blade in other hands strikes and reacts as any part does.
bool character_owner(const GameObject* owner) {
  return owner != nullptr && owner->class_id <= kClassTwin;
}

// An owner of class 1 or 3 that is ending takes its weapon with it.
bool owner_ending(const GameObject* owner) {
  return owner != nullptr &&
         (owner->class_id == kClassTwin || owner->class_id == kClassRoomCharacter) &&
         (owner->routine == kRoutineEnd || owner->routine == kRoutineFree);
}

AttackRecord* table_of(const PartObject* p, const Sword& s, const GameObject* owner) {
  switch (s.kind) {
    case 0x00:
      return wp_swords::table(Table::k00);
    case 0x01:
      return wp_swords::table(left_piece(p) ? Table::k01Left : Table::k01Right);
    case 0x02:
      return wp_swords::table(Table::k02);
    case 0x03:
      return wp_swords::table(Table::k03);
    case 0x04:
      return wp_swords::table(Table::k04);
    case 0x0d:
    case 0x0e:
      return p->attack_table.get();
    default:  // 0x0f
      return wp_swords::table(owner->class_id == kClassTwin ? Table::k0fTwin : Table::k0fPlayer);
  }
}

// The weapon trail its first frame makes, made again after an area load; kind 0x01's pieces
// hang their trails on their own joint (a piece past the second has none).
void trail_spawn(PartObject* p, const Sword& s) {
  if (s.kind == 0x01 && p->part_key > 1) return;
  const uint8_t joint = s.kind == 0x01 ? p->part_key : 0;
  fx07_spawn_part_trails(p, s.trail_type, s.trail_count, joint);
}

void trail_respawn(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (const Sword* s = sword_of(p->kind)) trail_spawn(p, *s);
}

void mesh_part_hide(Model* m, uint32_t index) {
  if (index >= m->part_count) return;
  if (ModelPart* part = model_part(m, index)) part->flags |= kPartHidden;
}

void slot_off(PartObject* p, uint32_t slot) {
  if (slot < p->hit_volume_count) p->hit_volumes[slot]->active = 0;
}

void volumes_setup(PartObject* p, const Sword& s, const GameObject* owner) {
  Volume v[wp_swords::kMaxVolumes];
  const uint32_t n = wp_swords::volumes(s.kind, p->part_key, p->sub, v);
  const Model* m = p->model.get();
  const Model* om = owner ? owner->model.get() : nullptr;
  for (uint32_t i = 0; i < n && i < p->hit_volume_count; ++i) {
    const Mat4* frame = nullptr;
    if (v[i].joint == wp_swords::kOwnerRoot)
      frame = om ? &om->root : nullptr;
    else if (m != nullptr && uint32_t(v[i].joint) < m->joint_count)
      frame = model_world_matrix(m, uint32_t(v[i].joint));
    hit_volume_setup(p, i, v[i].rows, v[i].columns, frame, v[i].start_radius, &v[i].start,
                     v[i].end_radius, &v[i].end, kHitKindWeapon, kHitAttacker);
  }
}

void init(PartObject* p, const Sword& s) {
  GameObject* owner = p->owner.get();
  if (s.ends_with_owner_at_init && owner_ending(owner)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  const PartWorld& w = part_world();
  p->flags |= kObjVisible | kObjCameraTest;
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->area_start_hook = obj_code_register(trail_respawn);
  volumes_setup(p, s, owner);
  if (s.weapon_hitstop && w.weapon_hitstop && character_owner(owner))
    p->hit_reaction = obj_code_register(w.weapon_hitstop);
  if (Model* m = p->model.get()) {
    model_hide_group(m, 1);
    if (s.kind == 0x01 && left_piece(p)) {
      mesh_part_hide(m, 1);
    } else if (s.kind == 0x01) {
      mesh_part_hide(m, 0);
      mesh_part_hide(m, 2);
    } else if (s.kind == 0x04) {
      mesh_part_hide(m, 1);
    }
  }
  p->effect_flag = 0;
  p->trail_mask = s.kind == 0x0f ? 3 : 1;
  p->trail_points = wp_swords::trail_edge(s.kind, p->part_key, p->sub);
  trail_spawn(p, s);
  if (s.kind == 0x0d || s.kind == 0x0e) {
    const bool player = owner != nullptr && owner == obj_player();
    const Table player_table = s.kind == 0x0d ? Table::k0dPlayer : Table::k0ePlayer;
    const Table twin_table = s.kind == 0x0d ? Table::k0dTwin : Table::k0eTwin;
    p->attack_table = wp_swords::table(player ? player_table : twin_table);
  }
  p->routine = kRoutineMain;
}

// The wide and body volumes strike only in the rows that name them; kind 0x0f's two blades
// follow the owner's keys.
void volumes_by_row(PartObject* p, const Sword& s, uint32_t keys) {
  const uint32_t flags = p->attack.attack_flags;
  if (s.kind == 0x0f) {
    if (!(keys & kAttackMask)) slot_off(p, 0);
    if (!(keys & kKeyBlade1)) slot_off(p, 1);
    if (!(flags & kRowWide)) slot_off(p, 2);
    if (!(flags & kRowBody)) slot_off(p, 3);
    return;
  }
  if (s.kind == 0x02 || s.kind == 0x03 || s.kind == 0x04) return;
  if (!(flags & kRowWide)) slot_off(p, 1);
  if (s.kind == 0x00 || s.kind == 0x0e) return;
  const bool right_special =
      s.kind == 0x01 && !left_piece(p) && uint8_t(p->attack.id) == kRowNoRightBody;
  if (!(flags & kRowBody) || right_special) slot_off(p, 2);
}

void main_step(PartObject* p, const Sword& s) {
  GameObject* owner = p->owner.get();
  if (owner == nullptr || !obj_is_valid(owner) || owner->class_id == 4) {
    if (owner != nullptr && owner->class_id == 4) DbgReportOnce(kModule, __LINE__);
    hit_volume_deactivate_all(p);
    p->effect_flag = 0;
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (owner_ending(owner)) {
    hit_volume_deactivate_all(p);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  const PartWorld& w = part_world();
  const bool character = character_owner(owner);
  if (s.power_look && character && w.weapon_power_model) w.weapon_power_model(owner, p);
  uint32_t keys = part_motion_flags(owner->motion_links.motion_current.get());
  p->position = owner->position;

  const uint8_t trail = w.owner_trail_type ? w.owner_trail_type(owner) : 0;
  if (s.kind == 0x0f) {
    part_effect_window(p, keys, kTrailMaskPair, trail, 2, 0);
    p->trail_mask = uint8_t(((keys & kTrailMask) ? 1 : 0) | ((keys & kKeyTrail1) ? 2 : 0));
  } else if (s.kind == 0x01) {
    part_effect_window(p, keys, left_piece(p) ? kTrailMaskLeft : kTrailMask, trail, 1, p->part_key);
  } else {
    part_effect_window(p, keys, kTrailMask, trail, 1, 0);
  }

  if (character && w.weapon_hit_apply) w.weapon_hit_apply(owner, p);
  if (w.owner_hitstop_prev && w.owner_hitstop_prev(owner) != 0) {
    hit_volume_deactivate_all(p);
    return;
  }
  // The owner's code forces a strike of one piece: the window opens, and loads its row, anew.
  if (s.kind == 0x01 && p->state != 0) {
    keys |= left_piece(p) ? kAttackMaskLeft : kAttackMask;
    p->attack_latch = 0;
    p->attack_found = 0;
    p->state = 0;
  }
  const uint32_t mask = s.kind == 0x0f                      ? kAttackMaskPair
                        : (s.kind == 0x01 && left_piece(p)) ? kAttackMaskLeft
                                                            : kAttackMask;
  const uint8_t row = static_cast<const ActorObject*>(owner)->action_code;
  if (part_hit_window(p, keys, mask, table_of(p, s, owner), row)) volumes_by_row(p, s, keys);
}

}  // namespace

void wp_sword_step(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  const Sword* s = sword_of(p->kind);
  if (s == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_routine_default(p);
    return;
  }
  // Their end and unlink are the common ones.
  if (p->routine == kRoutineInit)
    init(p, *s);
  else if (p->routine == kRoutineMain)
    main_step(p, *s);
  else
    part_routine_default(p);
}
