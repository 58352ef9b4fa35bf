#include "game/enemy/kinds/enemy_kind_table.h"

#include "game/enemy/kinds/em00.h"
#include "game/enemy/kinds/em01.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em0b.h"
#include "game/enemy/kinds/em0e.h"
#include "game/enemy/kinds/em21.h"
#include "game/enemy/kinds/em32.h"

namespace {

// One row per kind code, in code order. A kind without a row has no routines: its creator
// reports it once and frees the object.
constexpr EnemyKindRoutineTable kind_table() {
  EnemyKindRoutineTable t{};
  t[0x00] = {em00_init, em00_main, nullptr};
  t[0x01] = {em01_init, em01_main, nullptr};
  t[0x02] = {em02_init, em02_main, nullptr};
  t[0x07] = {em02_init, em02_main, nullptr};
  t[0x0b] = {em0b_init, em0b_main, nullptr};
  t[0x0e] = {em0e_init, em0e_main, nullptr};
  t[0x10] = {em0b_init, em0b_main, nullptr};
  t[0x12] = {em00_init, em00_main, nullptr};
  t[0x1e] = {em02_init, em02_main, nullptr};
  t[0x21] = {em21_init, em21_main, nullptr};
  t[0x22] = {em21_init, em21_main, nullptr};
  t[0x23] = {em21_init, em21_main, nullptr};
  t[0x24] = {em21_init, em21_main, nullptr};
  t[0x2c] = {em00_init, em00_main, nullptr};
  t[0x2f] = {em21_init, em21_main, nullptr};
  t[0x32] = {em32_init, em32_main, nullptr};
  return t;
}

}  // namespace

const EnemyKindRoutineTable EnemyKindTable = kind_table();

void enemy_kinds_release(GameObject* enemy) {
  em21_release(enemy);
  em0e_release(enemy);
}
