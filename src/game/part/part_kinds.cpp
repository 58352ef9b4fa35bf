#include "game/part/part_kinds.h"

// Kinds whose code has not landed keep a null entry and run the default routines.
const PartKindTable g_PartKindTable = {};

PartKindRoutine part_kind_routine(uint8_t kind) {
  return kind < kPartKindsLow ? g_PartKindTable.low[kind]
                              : g_PartKindTable.high[kind - kPartKindsLow];
}
