#include "game/part/part_kinds.h"

#include "game/part/wpa_parts.h"

namespace {

constexpr PartKindTable make_table() {
  PartKindTable t{};
  // The ordinary enemies' weapons.
  t.high[0xa0 - kPartKindsLow] = wpa0_run;
  t.high[0xa1 - kPartKindsLow] = wpa1_run;
  t.high[0xa4 - kPartKindsLow] = wpa4_run;
  t.high[0xa5 - kPartKindsLow] = wpa5_run;
  t.high[0xa8 - kPartKindsLow] = wpa8_run;
  return t;
}

}  // namespace

// Kinds whose code has not landed keep a null entry and run the default routines.
const PartKindTable g_PartKindTable = make_table();

PartKindRoutine part_kind_routine(uint8_t kind) {
  return kind < kPartKindsLow ? g_PartKindTable.low[kind]
                              : g_PartKindTable.high[kind - kPartKindsLow];
}
