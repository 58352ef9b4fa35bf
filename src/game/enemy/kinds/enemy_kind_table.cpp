/*
 * Maps an enemy's kind code to its routines through a table built by a constexpr function, and
 * passes a freed enemy on to the kinds that have something to release. Several codes share one
 * kind's routines, so a change to such a routine reaches every code whose row names it. The table
 * is constant, while the release function calls the kinds directly and never looks at it.
 */
#include "game/enemy/kinds/enemy_kind_table.h"

#include "game/enemy/kinds/em00.h"
#include "game/enemy/kinds/em01.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em03.h"
#include "game/enemy/kinds/em04.h"
#include "game/enemy/kinds/em05.h"
#include "game/enemy/kinds/em06.h"
#include "game/enemy/kinds/em08.h"
#include "game/enemy/kinds/em09.h"
#include "game/enemy/kinds/em0c.h"
#include "game/enemy/kinds/em0b.h"
#include "game/enemy/kinds/em0e.h"
#include "game/enemy/kinds/em0f.h"
#include "game/enemy/kinds/em11.h"
#include "game/enemy/kinds/em13.h"
#include "game/enemy/kinds/em15.h"
#include "game/enemy/kinds/em21.h"
#include "game/enemy/kinds/em25.h"
#include "game/enemy/kinds/em26.h"
#include "game/enemy/kinds/em27.h"
#include "game/enemy/kinds/em28.h"
#include "game/enemy/kinds/em29.h"
#include "game/enemy/kinds/em2a.h"
#include "game/enemy/kinds/em30.h"
#include "game/enemy/kinds/em32.h"
#include "game/enemy/kinds/em34.h"

namespace {

// One row per kind code, in code order. A kind without a row has no routines: its creator
// reports it once and frees the object.
constexpr EnemyKindRoutineTable kind_table() {
  // Codes with no assignment below, such as 0x0a, 0x0d, 0x17 to 0x1d and 0x2b, keep this default
  // row.
  EnemyKindRoutineTable t{};
  t[0x00] = {em00_init, em00_main, nullptr};
  t[0x01] = {em01_init, em01_main, nullptr};
  t[0x02] = {em02_init, em02_main, nullptr};
  t[0x03] = {em03_init, em03_main, nullptr};
  t[0x04] = {em04_init, em04_main, nullptr};
  t[0x05] = {em05_init, em05_main, nullptr};
  t[0x06] = {em06_init, em06_main, nullptr};
  // The row index and the routine's number can differ: 0x07 and 0x1e both run em02's routines.
  t[0x07] = {em02_init, em02_main, nullptr};
  t[0x08] = {em08_init, em08_main, nullptr};
  t[0x09] = {em09_init, em09_main, nullptr};
  // Each row is placed by its index, so 0x0c standing before 0x0b changes nothing.
  t[0x0c] = {em0c_init, em0c_main, nullptr};
  t[0x0b] = {em0b_init, em0b_main, nullptr};
  t[0x0e] = {em0e_init, em0e_main, nullptr};
  t[0x0f] = {em0f_init, em0f_main, nullptr};
  t[0x10] = {em0b_init, em0b_main, nullptr};
  t[0x11] = {em11_init, em11_main, nullptr};
  t[0x12] = {em00_init, em00_main, nullptr};
  // The one row with a third routine; 0x14 and 0x2e share its init and main but leave the entrance
  // null.
  t[0x13] = {em13_init, em13_main, em13_entrance};
  t[0x14] = {em13_init, em13_main, nullptr};
  t[0x15] = {em15_init, em15_main, nullptr};
  t[0x16] = {em16_init, em16_main, nullptr};
  t[0x1e] = {em02_init, em02_main, nullptr};
  t[0x1f] = {em04_init, em04_main, nullptr};
  t[0x20] = {em05_init, em05_main, nullptr};
  t[0x21] = {em21_init, em21_main, nullptr};
  t[0x22] = {em21_init, em21_main, nullptr};
  t[0x23] = {em21_init, em21_main, nullptr};
  t[0x24] = {em21_init, em21_main, nullptr};
  t[0x25] = {em25_init, em25_main, nullptr};
  t[0x26] = {em26_init, em26_main, nullptr};
  t[0x27] = {em27_init, em27_main, nullptr};
  t[0x28] = {em28_init, em28_main, nullptr};
  t[0x29] = {em29_init, em29_main, nullptr};
  t[0x2a] = {em2a_init, em2a_main, nullptr};
  t[0x2c] = {em00_init, em00_main, nullptr};
  t[0x2d] = {em06_init, em06_main, nullptr};
  t[0x2e] = {em13_init, em13_main, nullptr};
  t[0x2f] = {em21_init, em21_main, nullptr};
  t[0x30] = {em30_init, em30_main, nullptr};
  t[0x31] = {em03_init, em03_main, nullptr};
  t[0x32] = {em32_init, em32_main, nullptr};
  t[0x33] = {em28_init, em28_main, nullptr};
  t[0x34] = {em34_init, em34_main, nullptr};
  return t;
}

}  // namespace

// A namespace-scope const is local to its file unless declared extern first, so the header's
// declaration must stay included.
const EnemyKindRoutineTable EnemyKindTable = kind_table();

// There is no kind check here: both releases run for whichever enemy is passed, so each must cope
// with an enemy of another kind.
void enemy_kinds_release(GameObject* enemy) {
  em21_release(enemy);
  em0e_release(enemy);
}
