#include "game/part/part_kinds.h"

#include <initializer_list>

#include "game/part/wp_swords.h"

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
  for (uint8_t k :
       {0x00, 0x01, 0x02, 0x03, 0x04, 0x0d, 0x0e, 0x0f, 0x81, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35})
    set(k, wp_sword_step);
  return t;
}

}  // namespace

const PartKindTable g_PartKindTable = make_table();

PartKindRoutine part_kind_routine(uint8_t kind) {
  return kind < kPartKindsLow ? g_PartKindTable.low[kind]
                              : g_PartKindTable.high[kind - kPartKindsLow];
}
