/*
 * Keeps the area's view in the map triggers' own table; record 0 empties it.
 */
#include "game/area_control/area_mode_view.h"

const TriggerView* area_mode_view() { return trigger_view_entry(g_MapTriggers, 1); }

void area_mode_view_set(uint32_t record) {
  g_MapTriggers.views = emu::cptr<TriggerView>(record);
  g_MapTriggers.view_count = record ? kAreaViewEntries : 0;
}
