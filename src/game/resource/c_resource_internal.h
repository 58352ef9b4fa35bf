#pragma once
// What the resource manager's files share.
#include "game/loader/link_file.h"

// Reports the site of line once per load of the manager (res_init).
void res_report_once(int line);
// True when an entry of type 128 or more (byte 1 not 13) has the header of an in-use resident
// entry of this load cycle.
bool res_already_resident(const ResourceChunkHeader* header);
// Gives the entry's memory back: the area's cursor (area 4: the resident top) returns to it.
void res_rewind(int area, uint32_t address);
