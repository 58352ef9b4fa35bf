#include "game/enemy/kinds/enemy_kind_table.h"

#include "game/enemy/kinds/em00.h"
#include "game/enemy/kinds/em01.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em21.h"
#include "game/enemy/kinds/em28.h"
#include "game/enemy/kinds/em29.h"
#include "game/enemy/kinds/em2a.h"
#include "game/enemy/kinds/em32.h"
#include "game/enemy/kinds/em34.h"

namespace {

// One row per kind code, in code order. A kind without a row has no routines: its creator
// reports it once and frees the object.
constexpr EnemyKindRoutineTable kind_table() {
  EnemyKindRoutineTable t{};
  t[0x00] = {em00_init, em00_main, nullptr};
  t[0x01] = {em01_init, em01_main, nullptr};
  t[0x02] = {em02_init, em02_main, nullptr};
  t[0x07] = {em02_init, em02_main, nullptr};
  t[0x12] = {em00_init, em00_main, nullptr};
  t[0x1e] = {em02_init, em02_main, nullptr};
  t[0x21] = {em21_init, em21_main, nullptr};
  t[0x22] = {em21_init, em21_main, nullptr};
  t[0x23] = {em21_init, em21_main, nullptr};
  t[0x24] = {em21_init, em21_main, nullptr};
  t[0x28] = {em28_init, em28_main, nullptr};
  t[0x29] = {em29_init, em29_main, nullptr};
  t[0x2a] = {em2a_init, em2a_main, nullptr};
  t[0x2c] = {em00_init, em00_main, nullptr};
  t[0x2f] = {em21_init, em21_main, nullptr};
  t[0x32] = {em32_init, em32_main, nullptr};
  t[0x33] = {em28_init, em28_main, nullptr};
  t[0x34] = {em34_init, em34_main, nullptr};
  return t;
}

}  // namespace

const EnemyKindRoutineTable EnemyKindTable = kind_table();

void enemy_kinds_release(GameObject* enemy) { em21_release(enemy); }
