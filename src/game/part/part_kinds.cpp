#include "game/part/part_kinds.h"

#include <initializer_list>

#include "game/part/wp_swords.h"
#include "game/part/wpa_parts.h"
#include "game/part/wpbc_wpc0.h"

namespace {

// Kinds whose code has not landed keep a null entry and run the default routines.
constexpr PartKindTable make_table() {
  PartKindTable t{};
  auto set = [&t](uint8_t kind, PartKindRoutine fn) {
    if (kind < kPartKindsLow)
      t.low[kind] = fn;
    else
      t.high[kind - kPartKindsLow] = fn;
  };
  // The hero's blades and their twins.
  for (uint8_t k :
       {0x00, 0x01, 0x02, 0x03, 0x04, 0x0d, 0x0e, 0x0f, 0x81, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35})
    set(k, wp_sword_step);
  // The ordinary enemies' weapons.
  set(0xa0, wpa0_run);
  set(0xa1, wpa1_run);
  set(0xa4, wpa4_run);
  set(0xa5, wpa5_run);
  set(0xa8, wpa8_run);
  // The swords hung on joints.
  set(0xbc, wpbc_run);
  set(0xbd, wpbc_run);
  set(0xc0, wpc0_run);
  return t;
}

}  // namespace

const PartKindTable g_PartKindTable = make_table();

PartKindRoutine part_kind_routine(uint8_t kind) {
  return kind < kPartKindsLow ? g_PartKindTable.low[kind]
                              : g_PartKindTable.high[kind - kPartKindsLow];
}
