/*
 * Counts the link-clear requests and keeps the latest enemy pointer in one shared record.
 */
#include "game/area/ascr_em17fx_pending.h"

Em17fxCalls& em17fx_calls() {
  static Em17fxCalls calls;
  return calls;
}

void em1b_model_link_clear(GameObject* enemy) {
  ++em17fx_calls().em1b_link_clears;
  em17fx_calls().last = enemy;
}
