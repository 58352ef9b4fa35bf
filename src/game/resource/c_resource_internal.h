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
// The second byte of a synchronous object load's context (0 for none): non-zero loads the
// object into area 4, zero into area 2 with the costume palette pool.
uint8_t res_context_second_byte(uint32_t context);
