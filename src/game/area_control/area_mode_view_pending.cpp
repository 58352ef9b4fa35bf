#include "game/area_control/area_mode_view.h"

// No area names a record yet.
const TriggerView* area_mode_view() { return nullptr; }
