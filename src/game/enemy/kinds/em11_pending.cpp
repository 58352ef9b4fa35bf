/*
 * Holds one static em11 player record and returns it whatever object is passed.
 */
#include "game/enemy/kinds/em11_pending.h"

namespace {
Em11PlayerFields g_fields;
}  // namespace

Em11PlayerFields& em11_player_fields(GameObject*) { return g_fields; }
