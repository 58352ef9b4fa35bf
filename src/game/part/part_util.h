#pragma once
// Small steps the part routines share.
#include <cstddef>
#include <cstdint>

#include "class/c_motion.h"
#include "game/object/attack_record.h"
#include "game/object/game_object.h"

// Routine r with the state bytes cleared.
void part_go_routine(PartObject* part, uint8_t routine);
// True when the part has an owner that is gone, or a non-part owner whose parts are disarmed
// (actor flag 0x100): its windows stay shut and its volumes off.
bool part_owner_disarmed(const PartObject* part);
// The owner while it is still in the object lists (or is the player), even when it is already
// ending; null for none, for a free part and for an owner that is gone.
GameObject* part_owner_listed(const PartObject* part);
// The owner while it is a live object of the class and kind the part recorded when it was made;
// null for none, for a free part, for an owner that is gone and for a record that now holds
// another object. A part that reads its owner every frame reads nothing of it without this.
GameObject* part_owner_checked(const PartObject* part);
// The object at a console address a part's work recorded (0: none) while the manager still holds
// it; part_recorded_owner also asks that it is still of the part's owner class and kind.
GameObject* part_object_at(uint32_t addr);
GameObject* part_recorded_owner(const PartObject* part, uint32_t addr);
// An owner of class 1 or 3 that is ending (routine 2 or 3): it takes its held parts with it.
bool part_owner_ending(const GameObject* owner);
// The owner a held weapon part works for this frame; null, with the part's volumes switched off
// and the part sent to its end, when the owner is gone or ending.
GameObject* part_weapon_owner(PartObject* part);
// The frame hook of a part whose hit volumes follow its model: refreshes them each frame.
void part_volumes_follow(GameObject* part);
// The attack row the owner's running action strikes with (0 for an owner that is a part).
uint8_t part_owner_attack_row(const GameObject* owner);
// The motion flag word of the current frame: the second event word, which opens attack windows.
uint32_t part_motion_flags(const MotionController* controller);
void part_routine_fade(PartObject* part);  // game/part/part.h
// A kind's routine set: its own init and main, the common unlink, and its end routine (the
// common fade unless it has one of its own).
void part_kind_step(GameObject* part, void (*init)(PartObject*), void (*main)(PartObject*),
                    void (*end)(PartObject*) = part_routine_fade);
// The owner's controller a held part hangs on: its second one while an event holds the owner.
MotionController* part_hanging_controller(GameObject* owner);
// Joint 0 of the part's model hung on bone `bone` of its owner's model at the offset (angles 0);
// nothing without both models and the controller.
void part_hang_on_bone(PartObject* part, uint8_t bone, float x, float y, float z);
// The first background hit on the segment a-b among the polygon classes of mask: its point and
// the polygon's normal. False without a collision world.
bool part_segment_hit(const Vec4& a, const Vec4& b, uint32_t mask, Vec4* hit, Vec4* normal);
// The console address of a copy of a kind's constant table (attack rows, trail edges), made once
// in console memory; 0 when the static region is full.
uint32_t part_console_copy(const void* data, uint32_t bytes);

// The row that ends a kind's attack table.
inline constexpr AttackRecord kAttackEnd{kAttackTableEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The console copy of a kind's attack table (null when console memory is full).
template <size_t N>
AttackRecord* part_table_copy(const AttackRecord (&t)[N]) {
  return emu::to_ptr<AttackRecord>(part_console_copy(t, uint32_t(sizeof t)));
}
