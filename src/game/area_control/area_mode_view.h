#pragma once
// The current area's camera/parameter record: the fixed view that the character switch and the
// companion sequence show while they run.
#include "game/flow/trigger_records.h"

// Null when the area has none.
const TriggerView* area_mode_view();
