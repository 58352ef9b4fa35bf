/*
 * Runs two hand-held weapons with one pair of routines, which tell the kinds apart by the part's
 * kind number. init attaches the hit volume to joint 0, registers the hooks and starts the trail.
 * main_step then reads the flags of the owner's current motion on each step to open the trail
 * window and the attack window, and the owner's action code names the attack row. The weapon has
 * no life of its own: it ends when its owner is gone or ending.
 */
#include "game/part/wp39_wp3a.h"

#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"

namespace {

// Columns: id, direction, damage, stun, reaction, hit-stop and three attribute bytes, hit sound,
// flags, second flags.
constexpr AttackRecord k39[] = {
    {0x4a, 5, 550, 8, 10, 2, 3, 4, 0, 0x1b003904, 0x204000, 0x0},
    {0x53, 7, 450, 8, 10, 2, 2, 3, 0, 0x19003904, 0x200000, 0x0},
    {0x54, 9, 450, 8, 10, 2, 2, 3, 0, 0x19003904, 0x200000, 0x0},
    {0x55, 1, 500, 8, 10, 2, 3, 4, 0, 0x19003904, 0x200000, 0x0},
    {0x56, 8, 650, 10, 10, 2, 2, 6, 15, 0x1a003904, 0x200000, 0x200},
    {0x4b, 2, 550, 10, 10, 2, 3, 5, 2, 0x1a003904, 0x200100, 0x0},
    {0x52, 1, 550, 10, 10, 2, 4, 6, 2, 0x1a003904, 0x202000, 0x0},
    {0x4d, 5, 3000, 0, 10, 1, 1, 5, 3, 0x1b003904, 0x40a0, 0x0},
    {0x7b, 8, 1000, 10, 8, 1, 1, 5, 2, 0x1a003904, 0x82000, 0x80},
    {0x81, 8, 500, 4, 8, 1, 1, 5, 2, 0x1a003904, 0x82400, 0x80},
    {0x82, 4, 1000, 8, 8, 1, 1, 6, 2, 0x1a003904, 0x82400, 0x80},
    {0x87, 8, 500, 3, 8, 1, 1, 5, 2, 0x19003904, 0x82400, 0x80},
    {0x88, 4, 600, 4, 8, 1, 1, 5, 2, 0x1a003904, 0x82400, 0x80},
    {0x89, 6, 1000, 8, 8, 1, 1, 7, 2, 0x1a003904, 0x82400, 0x80},
    {0x71, 5, 5000, 6, 10, 1, 1, 6, 13, 0x1a003904, 0x402, 0x80},
    {0x72, 2, 5000, 6, 5, 1, 1, 6, 13, 0x1a003904, 0x502, 0x80},
    {0x73, 8, 5000, 6, 5, 1, 1, 6, 13, 0x1a003904, 0x402, 0x80},
    {0x41, 8, 1000, 12, 10, 1, 3, 5, 1, 0x1a003904, 0x400, 0x40000080},
    {0x42, 2, 800, 6, 10, 2, 4, 7, 0, 0x19003904, 0x400, 0x40000080},
    {0x43, 8, 1000, 9, 10, 2, 5, 8, 1, 0x1a003904, 0x400, 0x40000080},
    {0xa6, 3, 1500, 0, 8, 2, 4, 7, 0, 0x19003904, 0x200000, 0x0},
    {0x8d, 3, 150, 8, 4, 1, 1, 1, 0, 0x19003904, 0x2820, 0x0},
    {0x8e, 1, 150, 8, 5, 1, 1, 1, 0, 0x19003904, 0x2820, 0x0},
    {0x8f, 6, 150, 8, 4, 1, 1, 1, 0, 0x19003904, 0x2820, 0x0},
    {0x90, 2, 150, 8, 4, 1, 1, 1, 0, 0x19003904, 0x2820, 0x0},
    {0x91, 6, 150, 8, 4, 1, 1, 1, 0, 0x19003904, 0x2820, 0x0},
    {0x92, 7, 150, 8, 4, 1, 1, 1, 0, 0x19003904, 0x2820, 0x0},
    {0x93, 9, 150, 8, 4, 1, 1, 1, 0, 0x19003904, 0x2820, 0x0},
    {0x94, 8, 150, 8, 4, 1, 1, 1, 0, 0x19003904, 0x2820, 0x0},
    {0x95, 4, 150, 8, 4, 1, 1, 1, 0, 0x19003904, 0x2820, 0x0},
    {0x96, 2, 1200, 32, 3, 3, 5, 7, 2, 0x1a003904, 0x2c20, 0x80},
    kAttackEnd,
};
// Holds the same ids in the same order as k39, so an action code valid for one weapon is valid for
// the other. Action 0x4a, for example, has damage 550 there and 700 here. An id added to one table
// belongs in both, and kAttackEnd must stay last because the lookup is given no length.
constexpr AttackRecord k3a[] = {
    {0x4a, 5, 700, 9, 10, 2, 4, 6, 0, 0x1b003a04, 0x204000, 0x0},
    {0x53, 4, 550, 8, 10, 2, 4, 4, 0, 0x19003a04, 0x200000, 0x0},
    {0x54, 3, 550, 8, 10, 2, 4, 4, 0, 0x19003a04, 0x200000, 0x0},
    {0x55, 7, 650, 8, 10, 3, 5, 7, 4, 0x1a003a04, 0x200000, 0x200},
    {0x56, 1, 900, 10, 10, 3, 5, 7, 4, 0x1a003a04, 0x200000, 0x200},
    {0x4b, 2, 750, 10, 10, 2, 4, 6, 2, 0x1a003a04, 0x200100, 0x0},
    {0x52, 8, 650, 10, 10, 2, 5, 6, 2, 0x1a003a04, 0x202000, 0x0},
    {0x4d, 5, 3000, 0, 10, 1, 1, 7, 3, 0x1b003a04, 0x40a0, 0x0},
    {0x7b, 8, 1150, 10, 8, 1, 3, 7, 2, 0x1a003a04, 0x82000, 0x80},
    {0x81, 8, 650, 4, 8, 1, 3, 6, 2, 0x1a003a04, 0x82400, 0x80},
    {0x82, 4, 1000, 8, 8, 1, 3, 8, 2, 0x1a003a04, 0x82400, 0x80},
    {0x87, 8, 650, 3, 8, 1, 3, 6, 2, 0x19003a04, 0x82400, 0x80},
    {0x88, 4, 650, 4, 8, 1, 3, 6, 2, 0x1a003a04, 0x82400, 0x80},
    {0x89, 6, 1200, 8, 8, 1, 3, 8, 2, 0x1a003a04, 0x82400, 0x80},
    {0x71, 5, 5000, 6, 10, 1, 1, 6, 13, 0x1a003a04, 0x402, 0x80},
    {0x72, 2, 5000, 6, 5, 1, 1, 6, 13, 0x1a003a04, 0x502, 0x80},
    {0x73, 8, 5000, 6, 5, 1, 1, 6, 13, 0x1a003a04, 0x402, 0x80},
    {0x41, 8, 1200, 12, 10, 1, 3, 5, 1, 0x1a003a04, 0x400, 0x80000080},
    {0x42, 2, 900, 6, 10, 2, 4, 6, 0, 0x19003a04, 0x200100, 0x0},
    {0x43, 8, 1200, 9, 10, 3, 5, 8, 1, 0x1a003a04, 0x400, 0x80000080},
    {0xa6, 3, 1600, 0, 8, 2, 2, 5, 0, 0x19003a04, 0x200000, 0x0},
    {0x8d, 6, 200, 8, 4, 1, 1, 2, 0, 0x19003a04, 0x2820, 0x0},
    {0x8e, 4, 200, 8, 5, 1, 1, 2, 0, 0x19003a04, 0x2820, 0x0},
    {0x8f, 1, 200, 8, 4, 1, 1, 2, 0, 0x19003a04, 0x2820, 0x0},
    {0x90, 3, 200, 8, 4, 1, 1, 2, 0, 0x19003a04, 0x2820, 0x0},
    {0x91, 8, 200, 8, 4, 1, 1, 2, 0, 0x19003a04, 0x2820, 0x0},
    {0x92, 6, 200, 8, 4, 1, 1, 2, 0, 0x19003a04, 0x2820, 0x0},
    {0x93, 7, 200, 8, 4, 1, 1, 2, 0, 0x19003a04, 0x2820, 0x0},
    {0x94, 1, 200, 8, 4, 1, 1, 2, 0, 0x19003a04, 0x2820, 0x0},
    {0x95, 3, 200, 8, 4, 1, 1, 2, 0, 0x19003a04, 0x2820, 0x0},
    {0x96, 2, 1500, 32, 3, 4, 6, 8, 2, 0x1a003a04, 0x2c20, 0x80},
    kAttackEnd,
};

constexpr uint8_t kHitKindWeapon = 5;
// Two separate bits of the motion flags, so a motion can show the trail without striking, or
// strike without the trail.
constexpr uint32_t kTrailMask = 0x40000000;
constexpr uint32_t kAttackMask = 0x80000000;
constexpr uint8_t kClassTwin = 1;
constexpr uint8_t kClassRoomCharacter = 3;

// The w of 1 makes these points and not directions, so a joint matrix moves them as well as
// turning them.
constexpr Vec4 pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

// The fixed data of one weapon, in the axes of its joint 0. The volume is given as start, radius,
// end and radius; the two edge points span the blade for the trail. On k57 the volume ends at z 92
// with radius 22, so it reaches 114, just past the edge tip at 112.8.
struct Weapon {
  PartVolume volume;
  uint8_t trail_type;
  Vec4 edge[2];
  const AttackRecord* table;
};
const Weapon k57{{0, 3, 2, pt(2, 0, 7), 23, pt(4, 0, 92), 22, kHitKindWeapon},
                 32,
                 {pt(5.8f, 0, 4.9f), pt(6.2f, 0, 112.8f)},
                 k39};
const Weapon k58{{0, 4, 2, pt(0, 0, 9), 23, pt(0, 0, 109), 20, kHitKindWeapon},
                 35,
                 {pt(0, 0, 0.8f), pt(0, 0, 126.9f)},
                 k3a};

// Any kind other than 0x3a gets the data of 0x39. table_of makes the same test, and the two must
// agree or a weapon would strike with the other one's damage.
const Weapon& weapon_of(const PartObject* p) { return p->kind == 0x3a ? k58 : k57; }

AttackRecord* table_of(const PartObject* p) {
  return p->kind == 0x3a ? part_table_copy(k3a) : part_table_copy(k39);
}

void trail_spawn(PartObject* p) { fx07_spawn_part_trails(p, weapon_of(p).trail_type, 1, 0); }
// The hook passes a plain GameObject, so this adapter casts it back to the part; init registers it
// on weapon parts only.
void trail_respawn(GameObject* o) { trail_spawn(static_cast<PartObject*>(o)); }

// The player's weapon code keeps its state in the character block of the hero and its twin.
bool character_owner(const GameObject* owner) {
  // Covers class ids 0 and 1. A null owner gives false, so callers need no test of their own.
  return owner != nullptr && owner->class_id <= kClassTwin;
}

void init(PartObject* p) {
  const Weapon& w = weapon_of(p);
  GameObject* owner = p->owner.get();
  p->flags |= kObjVisible | kObjCameraTest;
  // The hook fields hold registered code and not bare function pointers, which is why each
  // function goes through obj_code_register.
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->area_start_hook = obj_code_register(trail_respawn);
  part_volume_setup(p, w.volume, part_joint_frame(p, 0));
  const PartWorld& world = part_world();
  // The hit-stop reaction is set only if the service is installed and the owner is one of the two
  // characters whose block it works on; other owners leave the field as it was.
  if (world.weapon_hitstop && character_owner(owner))
    p->hit_reaction = obj_code_register(world.weapon_hitstop);
  if (Model* m = p->model.get()) model_hide_group(m, 1);
  p->effect_flag = 0;
  p->trail_mask = 1;
  // The field holds a console address, so the edge points are copied into console memory and not
  // pointed at where they stand.
  p->trail_points = emu::cptr<Vec4>(part_console_copy(w.edge, sizeof w.edge));
  trail_spawn(p);
  p->routine = kRoutineMain;
}

// The order matters: the owner is checked before it is read, the trail is handled before the
// hit-stop test, and the attack window comes last so that a hit stop can skip it.
void main_step(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  // Only owner classes 1 and 3 are watched for their end or free routine. An owner of class 4 ends
  // the weapon whatever its routine.
  const bool ending = owner != nullptr &&
                      (owner->class_id == kClassTwin || owner->class_id == kClassRoomCharacter) &&
                      (owner->routine == kRoutineEnd || owner->routine == kRoutineFree);
  if (owner == nullptr || owner->class_id == 4 || ending) {
    // The volume and the trail flag are cleared before the change of routine, so that neither
    // stays on while the part is ending.
    hit_volume_deactivate_all(p);
    p->effect_flag = 0;
    part_go_routine(p, kRoutineEnd);
    return;
  }
  const PartWorld& w = part_world();
  const uint32_t keys = part_motion_flags(owner->motion_links.motion_current.get());
  p->position = owner->position;
  // Without the service the trail type falls back to 0.
  const uint8_t trail = w.owner_trail_type ? w.owner_trail_type(owner) : 0;
  part_effect_window(p, keys, kTrailMask, trail, 1, 0);
  if (character_owner(owner) && w.weapon_hit_apply) w.weapon_hit_apply(owner, p);
  // While the owner is in hit stop the volume is off and the attack window is left alone, but the
  // trail window above has already been served, so the trail goes on.
  if (w.owner_hitstop_prev && w.owner_hitstop_prev(owner) != 0) {
    hit_volume_deactivate_all(p);
    return;
  }
  // The row is chosen anew on each step, so a change of action within a combo switches damage and
  // reaction without restarting the weapon. The cast relies on the owner being an actor.
  part_hit_window(p, keys, kAttackMask, table_of(p),
                  static_cast<const ActorObject*>(owner)->action_code);
}

}  // namespace

// Both kinds can share the routines because weapon_of and table_of read the kind from the part.
void wp39_run(GameObject* o) { part_kind_step(o, init, main_step); }
void wp3a_run(GameObject* o) { part_kind_step(o, init, main_step); }
