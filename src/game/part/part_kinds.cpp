#include "game/part/part_kinds.h"

// No part kind has code of its own yet.
const PartKindTable g_PartKindTable = {};

uint32_t part_kind_dispatcher(uint8_t kind) {
  return kind < kPartKindsLow ? g_PartKindTable.low[kind]
                              : g_PartKindTable.high[kind - kPartKindsLow];
}
