/*
 * Empty bodies that let callers link; calling them changes nothing.
 */
#include "game/event/event_links.h"

void obj_event_reset(GameObject*) {}
void part_parents_sync_all() {}
void part_parents_check_all() {}
