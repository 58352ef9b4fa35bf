// The twin-bladed weapon of the type-3 character and its companion, and the companion sb05's two
// hit carriers.
#include "game/part/wp28_wp29.h"

#include "class/c_model_ops.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp28_glow.h"
#include "game/part/wp_ranged_util.h"

using namespace wp_ranged;

namespace {

// ---- The twin blade (kind 0x28).

constexpr uint8_t kHitKindWeapon = 5, kHitKindSoft = 2;
// Each mask is the sum of its two key bits below: 0x40000000 with 0x2000000 for the trails,
// 0x80000000 with 0x4000000 for the blades. A changed key bit must be changed in its mask too.
constexpr uint32_t kTrailMask = 0x42000000, kAttackMask = 0x84000000;
constexpr uint32_t kKeyTrailA = 0x40000000, kKeyTrailB = 0x2000000;
constexpr uint32_t kKeyBladeA = 0x80000000, kKeyBladeB = 0x4000000;
constexpr uint32_t kRowWide = 0x2;  // the loaded row lets the wide volumes strike
constexpr uint8_t kActionBody = 0x52;
constexpr uint8_t kSpecialFirst = 0xa3, kSpecialLast = 0xa5;
constexpr float kBladeRadius = 28, kSpecialRadius = 50;
constexpr uint8_t kTrailType = 42;
constexpr uint16_t kStrongArea = 0x907;
enum Slot : uint8_t { kBladeUpper, kBladeLower, kWideA, kWideB, kBody };

// Columns: id, direction, damage, stun, reaction, hit-stop and three attribute bytes, hit sound,
// flags, second flags.
constexpr AttackRecord kPlayerRows[] = {
    {0x59, 5, 60, 6, 8, 2, 4, 3, 0, 0x15002804, 0x4000, 0x0},
    {0x5a, 5, 60, 6, 8, 2, 4, 3, 0, 0x15002804, 0x4000, 0x0},
    {0x5b, 5, 70, 6, 8, 2, 4, 4, 0, 0x15002804, 0x4000, 0x0},
    {0x5c, 1, 80, 6, 8, 3, 5, 5, 0, 0x18002804, 0x0, 0x0},
    {0x5d, 9, 150, 10, 8, 3, 5, 6, 2, 0x14002804, 0x0, 0x200},
    {0x53, 4, 110, 6, 8, 2, 4, 4, 0, 0x18002804, 0x0, 0x0},
    {0x54, 6, 150, 10, 8, 2, 5, 6, 15, 0x14002804, 0x0, 0x0},
    {0xa7, 5, 70, 6, 8, 2, 4, 3, 0, 0x15002804, 0x4000, 0x0},
    {0xa8, 5, 70, 6, 8, 2, 4, 3, 0, 0x15002804, 0x4000, 0x0},
    {0xa9, 5, 70, 6, 8, 2, 4, 4, 0, 0x15002804, 0x4000, 0x0},
    {0x4a, 5, 140, 6, 8, 3, 5, 5, 2, 0x15002804, 0x4000, 0x0},
    {0xa2, 5, 140, 6, 8, 1, 1, 5, 1, 0x15002804, 0x4000, 0x0},
    {0x4b, 2, 120, 6, 10, 2, 4, 4, 2, 0x14002804, 0x100, 0x0},
    {0x52, 5, 100, 6, 10, 3, 5, 7, 2, 0x22002804, 0x22200, 0x0},
    {0x4d, 5, 500, 0, 10, 1, 1, 4, 3, 0x15002804, 0x40a0, 0x0},
    {0xa3, 8, 50, 6, 6, 1, 2, 4, 0, 0x13002804, 0x60, 0x0},
    {0xa4, 8, 50, 6, 6, 1, 2, 4, 0, 0x13002804, 0x60, 0x0},
    {0xa5, 8, 50, 6, 6, 1, 2, 4, 0, 0x13002804, 0x60, 0x0},
    {0x74, 5, 1000, 0, 5, 1, 1, 4, 13, 0x15002804, 0x402, 0x80},
    {0x72, 2, 1000, 0, 5, 1, 1, 4, 13, 0x14002804, 0x502, 0x80},
    kAttackEnd,
};

// The companion's rows in its three value sets (variant 0, variant 1, variant 1 in the strong
// area): where the sets differ a row holds all three.
struct CompanionRow {
  // The three-element arrays are indexed by the set number that blade_table picks; single fields
  // hold for all three sets.
  uint8_t id, direction;
  int32_t damage[3];
  uint16_t stun, reaction;
  uint8_t hit_stop, attr1, attr2, attr3[3];
  uint32_t sound;
  uint32_t flags[3];
  uint32_t flags2;
};
// Stands in the sound column of rows that name no hit sound.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr CompanionRow kCompanionRows[] = {
    {0x59, 5, {80, 70, 80}, 7, 8, 3, 3, 2, {0, 0, 0}, kNone, {0x4000, 0x4000, 0x4000}, 0},
    {0x5a, 5, {90, 80, 90}, 7, 8, 3, 3, 2, {0, 0, 0}, kNone, {0x4000, 0x4000, 0x4000}, 0},
    {0x5b, 5, {110, 90, 100}, 7, 8, 3, 3, 2, {0, 0, 0}, kNone, {0x4000, 0x4000, 0x4000}, 0},
    {0x5c, 1, {130, 100, 110}, 7, 8, 3, 3, 2, {1, 1, 1}, kNone, {0x8, 0x8, 0x8}, 0},
    {0x5d, 9, {180, 130, 170}, 10, 8, 4, 4, 3, {2, 2, 2}, kNone, {0x8, 0x8, 0x8}, 0},
    {0x14, 4, {140, 110, 120}, 10, 8, 3, 3, 2, {1, 1, 1}, 0x25002804, {0x8, 0x0, 0x0}, 0},
    {0x15, 6, {180, 140, 150}, 14, 8, 4, 4, 3, {15, 15, 15}, 0x25002804, {0x10, 0x10, 0x8}, 0},
    {0x4a,
     5,
     {200, 160, 200},
     16,
     8,
     2,
     2,
     3,
     {16, 16, 16},
     0x29002804,
     {0x4010, 0x4008, 0x4008},
     0},
    {0x4b, 2, {170, 120, 170}, 10, 10, 1, 1, 4, {2, 2, 2}, kNone, {0x108, 0x108, 0x100}, 0},
    {0x52,
     5,
     {120, 120, 120},
     16,
     10,
     0,
     0,
     5,
     {2, 2, 2},
     0x22002804,
     {0x20208, 0x20208, 0x20208},
     0},
    {0x21, 5, {100, 100, 100}, 0, 10, 3, 3, 3, {3, 3, 3}, kNone, {0x40a0, 0x40a0, 0x40a0}, 0},
    {0x75, 5, {1000, 1000, 1000}, 0, 10, 1, 1, 5, {13, 13, 13}, kNone, {0x402, 0x402, 0x402}, 0x80},
    {0x76, 5, {1000, 1000, 1000}, 0, 10, 1, 1, 5, {13, 13, 13}, kNone, {0x402, 0x402, 0x402}, 0x80},
    {0x77, 5, {1000, 1000, 1000}, 0, 10, 1, 1, 5, {13, 13, 13}, kNone, {0x402, 0x402, 0x402}, 0x80},
    {0x22, 5, {70, 50, 70}, 12, 8, 2, 2, 3, {16, 16, 16}, 0x0E002804, {0x4008, 0x4008, 0x4008}, 0},
    {0x16, 4, {150, 100, 150}, 8, 8, 3, 3, 2, {0, 1, 0}, 0x29002804, {0x0, 0x0, 0x0}, 0},
    {0x17, 6, {170, 140, 170}, 12, 8, 4, 4, 3, {15, 15, 15}, 0x25002804, {0x8, 0x8, 0x8}, 0},
    {0x18,
     5,
     {240, 150, 200},
     16,
     8,
     2,
     2,
     3,
     {16, 16, 16},
     0x25002804,
     {0x4010, 0x4010, 0x4010},
     0},
    {0x19, 6, {200, 140, 170}, 14, 8, 4, 4, 3, {15, 15, 15}, 0x25002804, {0x8, 0x8, 0x8}, 0},
    {0x1a, 5, {60, 30, 50}, 8, 8, 2, 2, 3, {0, 1, 0}, 0x29002804, {0x4000, 0x4000, 0x4000}, 0},
    {0x1b, 5, {80, 40, 70}, 8, 8, 2, 2, 3, {0, 1, 0}, 0x29002804, {0x4000, 0x4000, 0x4000}, 0},
    {0x1c, 5, {100, 60, 100}, 10, 8, 2, 2, 3, {0, 1, 0}, 0x29002804, {0x4000, 0x4000, 0x4000}, 0},
    {0x1d, 5, {120, 80, 120}, 10, 8, 2, 2, 3, {0, 1, 0}, 0x29002804, {0x4000, 0x4000, 0x4000}, 0},
    {0x1e,
     5,
     {170, 120, 160},
     12,
     8,
     2,
     2,
     3,
     {16, 16, 16},
     0x29002804,
     {0x4008, 0x4010, 0x4008},
     0},
    {0x1f, 2, {120, 90, 120}, 8, 8, 4, 4, 3, {0, 1, 0}, 0x25002804, {0x108, 0x100, 0x100}, 0},
    {0x20, 6, {180, 120, 160}, 12, 8, 4, 4, 3, {2, 2, 2}, 0x25002804, {0x8, 0x10, 0x10}, 0},
    {0x23, 8, {50, 50, 50}, 6, 6, 1, 1, 1, {0, 1, 0}, 0x13002804, {0x60, 0x60, 0x60}, 0},
    {0x24, 8, {70, 70, 60}, 8, 6, 1, 1, 1, {0, 0, 0}, 0x13002804, {0x60, 0x60, 0x60}, 0},
    {0x25, 8, {110, 110, 110}, 10, 6, 1, 1, 1, {0, 0, 0}, 0x13002804, {0x60, 0x60, 0x60}, 0},
    {0x26, 4, {180, 180, 180}, 12, 8, 4, 4, 3, {0, 0, 0}, 0x25002804, {0x8, 0x8, 0x8}, 0},
    {0x27, 6, {180, 180, 180}, 12, 8, 4, 4, 3, {2, 2, 2}, 0x25002804, {0x8, 0x8, 0x8}, 0},
};
constexpr uint32_t kCompanionRowCount = sizeof kCompanionRows / sizeof kCompanionRows[0];

struct CompanionTable {
  // One more than the companion rows, for the end mark that companion_table puts last.
  AttackRecord rows[kCompanionRowCount + 1];
};
// Flattens one set into plain attack records at compile time. With set 1, row 0x5d comes out with
// damage 130, third attribute 2 and flags 0x8. The initialiser goes by position, so its order must
// follow the fields of AttackRecord.
constexpr CompanionTable companion_table(uint32_t set) {
  CompanionTable t{};
  for (uint32_t i = 0; i < kCompanionRowCount; ++i) {
    const CompanionRow& r = kCompanionRows[i];
    t.rows[i] = AttackRecord{r.id,    r.direction, r.damage[set], r.stun,  r.reaction,   r.hit_stop,
                             r.attr1, r.attr2,     r.attr3[set],  r.sound, r.flags[set], r.flags2};
  }
  t.rows[kCompanionRowCount] = kAttackEnd;
  return t;
}
constexpr CompanionTable kCompanionSets[3] = {companion_table(0), companion_table(1),
                                              companion_table(2)};

// Only an owner of class 1 and kind 3 uses the companion sets; any other owner gets the player
// rows. For the companion, sub 0 means set 0 everywhere, while another sub means set 2 in area
// 0x907 and set 1 elsewhere.
const AttackRecord* blade_table(const GameObject* owner) {
  if (owner->class_id != 1 || owner->kind != 3) return part_table_copy(kPlayerRows);
  const uint32_t set = owner->sub == 0 ? 0 : in_area(kStrongArea) ? 2 : 1;
  return part_table_copy(kCompanionSets[set].rows);
}

constexpr Vec4 pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }
// Two edges of two points each, one on either side of the grip: z 3 to 74.8 and z -96 to -214.2.
constexpr Vec4 kTrailEdges[4] = {pt(0, 0, 3), pt(0, 0, 74.8f), pt(0, 0, -96), pt(0, 0, -214.2f)};

// The points and mask are filled in before the trails are spawned. Both mask bits start set;
// wp28_main then rewrites the mask from the motion keys.
void blade_trails(PartObject* p) {
  p->effect_flag = 0;
  p->trail_mask = 3;
  p->trail_points = emu::cptr<Vec4>(part_console_copy(kTrailEdges, sizeof kTrailEdges));
  fx07_spawn_part_trails(p, kTrailType, 2, 3);
}

// Registered as the area start hook, so trails and glows are made anew there. The owner may be
// null here, which wp28_glows_make accepts by making nothing.
void blade_respawn(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  blade_trails(p);
  wp28_glows_make(p, part_owner_checked(p));
}

// Switches the volumes off before leaving the main routine, so that none is left striking while
// the part ends.
void blade_end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

// Sets up hooks, volumes, trails and glows, and moves on to the main routine as its last step. A
// blade whose owner is missing or leaving ends before any of that is made.
void wp28_init(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner_leaving(owner)) {
    blade_end(p);
    return;
  }
  p->flags |= kObjVisible | kObjCameraTest;
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->area_start_hook = obj_code_register(blade_respawn);
  // Only owners of class 0 or 1 get the hit-stop reaction, and only if the world provides one;
  // otherwise the field is left as it was.
  if (const auto hitstop = part_world().weapon_hitstop; hitstop && owner->class_id <= 1)
    p->hit_reaction = obj_code_register(hitstop);
  const uint8_t k = owner->sub != 0 ? kHitKindSoft : kHitKindWeapon;
  const Mat4* j3 = part_joint_frame(p, 3);
  const Mat4* j0 = part_joint_frame(p, 0);
  // The two long volumes run along z, the upper in the frame of joint 3 and the lower in that of
  // joint 0. Slot numbers must match the Slot enum, as wp28_main switches volumes by them.
  part_volume_setup(p, {kBladeUpper, 4, 2, pt(0, 0, -80), 28, pt(0, 0, 61), 28, k}, j3);
  part_volume_setup(p, {kBladeLower, 4, 2, pt(0, 0, 90), 28, pt(0, 0, -61), 28, k}, j0);
  // Start and end are the same point, so each wide volume is a ball of radius 50 around it. Both
  // sit in the same place on joint 0.
  part_volume_setup(p, {kWideA, 1, 1, pt(0, 40, 22), 50, pt(0, 40, 22), 50, k}, j0);
  part_volume_setup(p, {kWideB, 1, 1, pt(0, 40, 22), 50, pt(0, 40, 22), 50, k}, j0);
  // The body volume hangs on the owner's joint 18, not on a joint of the blade, so it moves with
  // the character's body.
  part_volume_setup(p, {kBody, 1, 1, pt(0, 0, 0), 35, pt(0, 0, 0), 35, k},
                    part_joint_frame(owner, 18));
  if (Model* m = p->model.get()) model_hide_group(m, 1);
  blade_trails(p);
  wp28_glows_make(p, owner);
  p->routine = kRoutineMain;
}

// A slot beyond the part's volume count is ignored. Both ends get the same radius.
void blade_radius(PartObject* p, uint32_t slot, float r) {
  if (slot >= p->hit_volume_count) return;
  HitVolume* v = p->hit_volumes[slot].get();
  v->start_radius = v->end_radius = r;
}

// Works from the owner's current motion: its key bits drive the trails first, then the hit window.
// The trails come before the hit-stop return, so they are kept up to date even in frames that
// strike nothing.
void wp28_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner_leaving(owner)) {
    blade_end(p);
    return;
  }
  const PartWorld& world = part_world();
  const uint32_t keys = part_motion_flags(owner->motion_links.motion_current.get());
  p->position = owner->position;
  const uint8_t trail = world.owner_trail_type ? world.owner_trail_type(owner) : 0;
  part_effect_window(p, keys, kTrailMask, trail, 2, 3);
  // Bit 0 is the first trail and bit 1 the second: keys 0x42000000 give 3, and 0x2000000 alone
  // gives 2.
  p->trail_mask = uint8_t(((keys & kKeyTrailA) ? 1 : 0) | ((keys & kKeyTrailB) ? 2 : 0));
  if (owner->class_id <= 1 && world.weapon_hit_apply) world.weapon_hit_apply(owner, p);
  // While the owner is held in hit-stop, the volumes are off and no attack row is looked up.
  if (world.owner_hitstop_prev && world.owner_hitstop_prev(owner) != 0) {
    hit_volume_deactivate_all(p);
    return;
  }
  const uint8_t action = static_cast<const ActorObject*>(owner)->action_code;
  // The owner's action code is the row id to look for. The steps after this only switch volumes
  // off or resize the blades, so they narrow what the hit window left on and must come after it.
  if (!part_hit_window(p, keys, kAttackMask, blade_table(owner), action)) return;
  if (!(keys & kKeyBladeA)) part_volume_set(p, kBladeUpper, false);
  if (!(keys & kKeyBladeB)) part_volume_set(p, kBladeLower, false);
  // In the flag columns, bit 0x2 is set only in player rows 0x72 and 0x74 and companion rows 0x75
  // to 0x77; with the other rows both wide volumes stay off.
  if (!(p->attack.attack_flags & kRowWide)) {
    part_volume_set(p, kWideA, false);
    part_volume_set(p, kWideB, false);
  }
  // Both tables have a row 0x52, and only that action strikes with the body volume.
  if (action != kActionBody) part_volume_set(p, kBody, false);
  // Actions 0xa3 to 0xa5 widen the blades from 28 to 50. The radius is written again in each
  // striking frame, so the wide value does not carry over into the next attack.
  const float r = action >= kSpecialFirst && action <= kSpecialLast ? kSpecialRadius : kBladeRadius;
  blade_radius(p, kBladeUpper, r);
  blade_radius(p, kBladeLower, r);
}

// ---- The hit carriers (kind 0x29).

constexpr AttackRecord kCarrierRows[] = {{0, 5, 0, 1, 0, 6, 6, 0, 0, 0, 0, 0}, kAttackEnd};

// The part key picks the joint: key 0 sits on joint 13 with radius 13, any other key on joint 3
// with radius 15. The table is set once, as it holds a single row with id 0, no damage and a stun
// of 1.
void wp29_init(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner->routine == kRoutineEnd || owner->routine == kRoutineFree) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjVisible | kObjCameraTest;
  const bool head = p->part_key == 0;
  const float r = head ? 13 : 15;
  part_volume_setup(p, {0, 1, 1, pt(0, 0, 0), r, pt(0, 0, 0), r, kHitKindWeapon},
                    part_joint_frame(owner, head ? 13 : 3));
  p->attack_table = part_table_copy(kCarrierRows);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

// Key 0 leaves everything to the shared main routine. Key 1 is driven by the part's state: its
// volume is on only while the state is 1, and row 0 is loaded again in each such frame. Other keys
// do nothing.
void wp29_main(PartObject* p) {
  if (p->part_key == 0) {
    part_routine_main(p);
  } else if (p->part_key == 1) {
    part_volume_set(p, 0, p->state == 1);
    if (p->state == 1) part_attack_load(p, &p->attack, p->attack_table.get(), 0);
  }
}

}  // namespace

void wp28_run(GameObject* o) { part_kind_step(o, wp28_init, wp28_main); }
void wp29_run(GameObject* o) { part_kind_step(o, wp29_init, wp29_main); }
