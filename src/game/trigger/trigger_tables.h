#pragma once
// The handler and acceptance tables the runner and the searches call through.
#include <cstdint>

#include "game/trigger/triggers.h"

// The handler of the type, or null (no table installed, an empty entry, a type out of range).
TriggerHandler trigger_handler_of(int32_t type);
// 1 when the record has no acceptance function or its function accepts; an index the table
// does not hold refuses.
bool trigger_accepts(const TriggerRecord* record);
