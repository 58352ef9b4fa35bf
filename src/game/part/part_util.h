#pragma once
// Small steps the part routines share.
#include <cstdint>

#include "class/c_motion.h"
#include "game/object/game_object.h"

// Routine r with the state bytes cleared.
void part_go_routine(PartObject* part, uint8_t routine);
// True when the part has an owner that is gone, or a non-part owner whose parts are disarmed
// (actor flag 0x100): its windows stay shut and its volumes off.
bool part_owner_disarmed(const PartObject* part);
// The owner while it is still in the object lists (or is the player), even when it is already
// ending; null for none, for a free part and for an owner that is gone.
GameObject* part_owner_listed(const PartObject* part);
// The motion flag word of the current frame: the second event word, which opens attack windows.
uint32_t part_motion_flags(const MotionController* controller);
