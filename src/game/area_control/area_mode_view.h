#pragma once
// The current area's camera/parameter record: the fixed view that the character switch and the
// companion sequence show while they run. The area's script names it at set-up.
#include <cstdint>

#include "game/flow/trigger_records.h"

// Null when the area has none (or the stored address no longer holds a record).
const TriggerView* area_mode_view();
// The record's console address; 0 names none.
void area_mode_view_set(uint32_t view);
