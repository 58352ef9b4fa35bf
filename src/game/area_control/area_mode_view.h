#pragma once
// The current area's camera/parameter record: the fixed view that the character switch and the
// companion sequence show while they run. The record is the area's trigger view table too (its
// entry 0 is blank, entry 1 the view), so a map trigger of view 1 shows the same view. The
// area's script names it at set-up; an area that names none keeps the last one.
#include <cstdint>

#include "game/flow/trigger_records.h"

// The record's two entries.
inline constexpr uint32_t kAreaViewEntries = 2;

// Entry 1 of the record; null when the area has none (or the stored address no longer holds a
// record).
const TriggerView* area_mode_view();
// The record's console address (kAreaViewEntries views); 0 names none.
void area_mode_view_set(uint32_t record);
