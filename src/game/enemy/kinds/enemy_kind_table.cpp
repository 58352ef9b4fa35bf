#include "game/enemy/kinds/enemy_kind_table.h"

#include <initializer_list>

#include "game/enemy/kinds/em00.h"
#include "game/enemy/kinds/em01.h"
#include "game/enemy/kinds/em32.h"

namespace {

constexpr EnemyKindRoutineTable kind_table() {
  EnemyKindRoutineTable t{};
  // em00's code serves three kind codes; they differ only in their rows of the shared tables.
  for (uint8_t kind : {0x00, 0x12, 0x2c}) t[kind] = {em00_init, em00_main, nullptr};
  t[0x01] = {em01_init, em01_main, nullptr};
  t[0x32] = {em32_init, em32_main, nullptr};
  return t;
}

}  // namespace

// A kind without a row has no routines: its creator reports it once and frees the object.
const EnemyKindRoutineTable EnemyKindTable = kind_table();
