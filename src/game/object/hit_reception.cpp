/*
 * Turns the contacts recorded by the frame's volume test into data a struck actor or a striking
 * part can act on. Both entry points go the same way: a zero hit counter ends the call, then the
 * first volume holding a record leads through its first partner to the object on the other side.
 * Receiving a hit also derives damage, direction class, stun, guard countdown and hit-stop from
 * the attack. Both must run after the volume test, since they read its counters and records.
 */
#include "game/object/hit_reception.h"

#include <algorithm>

#include "game/object/attack_record.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"

namespace {

constexpr uint8_t kClassPart = 4;
constexpr uint32_t kStunFramesPerUnit = 20;
constexpr int32_t kLevelPercent = 100;
constexpr int32_t kBehindTurn = 2048;

// Rows: where the attacker stands against the struck object's heading; columns: the hit
// direction modulo 3 (column 2 for parts whose hits always come from behind them).
constexpr uint8_t kDirectionClass[4][3] = {{3, 2, 0}, {2, 3, 1}, {0, 1, 2}, {1, 0, 3}};
constexpr uint32_t kFixedColumn = 2;

const PartObject* as_part(const GameObject* o) {
  return o && o->class_id == kClassPart ? static_cast<const PartObject*>(o) : nullptr;
}

// Skips empty slots and returns the lowest slot with a record, so slot order decides which volume
// speaks for the object when several were touched.
HitVolume* first_recorded(const GameObject* o) {
  for (uint32_t i = 0; i < o->hit_volume_count; ++i) {
    HitVolume* v = o->hit_volumes[i].get();
    if (v && v->record_count > 0) return v;
  }
  return nullptr;
}

// The owner's identity that the last-hit block names; an attacker that is not a part names itself.
void attacker_identity(const GameObject* attacker, LastHitBlock* h) {
  if (const PartObject* p = as_part(attacker)) {
    h->owner_class = p->owner_class;
    h->owner_kind = p->owner_kind;
    h->owner_sub = p->owner_sub;
  } else {
    h->owner_class = attacker->class_id;
    h->owner_kind = attacker->kind;
    h->owner_sub = attacker->sub;
  }
}

// A part is placed by its owner, one level up; an attacker without an owner uses its own position
// and yaw.
void attacker_place(const GameObject* attacker, LastHitBlock* h) {
  const GameObject* from = attacker->owner ? attacker->owner.get() : attacker;
  h->attacker_position = from->position;
  h->attacker_prev_position = from->prev_position;
  h->attacker_yaw = from->angles.y;
}

}  // namespace

int32_t hit_quadrant_attack(const GameObject* struck, const GameObject* attacker) {
  if (struck == nullptr || attacker == nullptr) return 0;
  const PartObject* part = as_part(attacker);
  const bool fixed = part && part->fixed_direction != 0;
  const GameObject* owner = attacker->owner.get();
  int32_t side;
  if (owner == nullptr || fixed) {
    // Half of a 4096-unit turn reverses the attacker's yaw: 512 becomes 2560. Here the heading
    // decides the side, not the attacker's position.
    side = obj_point_side(struck, attacker->angles.y + kBehindTurn);
  } else {
    side = obj_point_quadrant(struck, owner->position.x, owner->position.z);
  }
  const uint32_t direction = part ? uint8_t(part->attack.direction) : 0u;
  // For example, side 0 with direction 4 takes column 4 % 3 = 1 and gives class 2; a fixed
  // direction on side 1 takes column 2 and gives class 1.
  return kDirectionClass[side & 3][fixed ? kFixedColumn : direction % 3];
}

int32_t obj_hit_receive(GameObject* object) {
  if (object->hits_taken == 0) return 0;
  HitVolume* own = first_recorded(object);
  if (own == nullptr) return 0;
  // Just the first partner is read, so further contacts of the same frame add no damage or stun
  // here.
  HitVolume* attack_volume = own->partners[0].get();
  GameObject* attacker = attack_volume ? attack_volume->owner.get() : nullptr;
  if (attacker == nullptr) return 0;
  const PartObject* part = as_part(attacker);
  const AttackRecord r = part ? part->attack : AttackRecord{};
  const int32_t level = part ? part->attack_level : 0;

  LastHitBlock* h = &object->last_hit;
  h->attack_flags = r.attack_flags;
  h->second_flags = r.second_flags;
  h->attacker = attacker;
  h->attack_volume = attack_volume;
  h->own_volume = own;
  // Multiplying before dividing keeps the percentage: level 150 with damage 30 gives 4500 / 100 =
  // 45.
  h->damage = level * r.damage / kLevelPercent;  // toward zero
  h->param19 = r.param19;
  h->attack_id = uint8_t(r.id);
  h->param18 = r.param18;
  h->direction = uint8_t(r.direction);
  h->direction_class = uint8_t(hit_quadrant_attack(object, attacker));
  h->param20 = r.param20;
  h->param17 = r.param17;
  h->fixed_direction = part ? part->fixed_direction : 0;
  h->hit_stun = r.hit_stop;
  attacker_identity(attacker, h);
  attacker_place(attacker, h);

  const uint32_t stun = uint32_t(r.stun) * kStunFramesPerUnit;
  // The total stops at kStunMax, while stun_added keeps the hit's own amount: 32760 plus a stun of
  // 3 (60 frames) stores 32767 but reports 60.
  object->stun = uint16_t(std::min<uint32_t>(object->stun + stun, kStunMax));
  h->stun_added = uint16_t(std::min<uint32_t>(stun, 0xffff));
  // Replaces the old countdown instead of adding to it, unlike stun.
  object->countdown = uint8_t((r.recovery & 0xff) + r.param17);

  GameObject* owner = attacker->owner.get();
  // The hit-stop goes to the attacker's owner, and the flag is read from the struck volume.
  if (owner && owner->class_id != kClassPart && !(own->flags & kHitNoHitStop))
    owner->hit_stop = r.hit_stop;
  return 1;
}

// The part's tail is written only once a struck object is found; on null it keeps its earlier
// values, so the return value tells whether they are new.
GameObject* part_hit_first(PartObject* part) {
  if (part->hits_dealt == 0) return nullptr;
  HitVolume* own = first_recorded(part);
  if (own == nullptr) return nullptr;
  HitVolume* partner = own->partners[0].get();
  GameObject* struck = partner ? partner->owner.get() : nullptr;
  if (struck == nullptr) return nullptr;
  part->struck = struck;
  part->struck_volume_flags = partner->flags;
  part->struck_volume_index = partner->index;
  part->struck_class = struck->class_id;
  part->struck_kind = struck->kind;
  part->struck_sub = struck->sub;
  part->contact_point = partner->contact_points[0];
  return struck;
}
