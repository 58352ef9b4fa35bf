#include "game/area/ascr_em17fx_pending.h"

Em17fxCalls& em17fx_calls() {
  static Em17fxCalls calls;
  return calls;
}

void em18_event_step(uint16_t event_frame) {
  ++em17fx_calls().em18_steps;
  em17fx_calls().em18_frame = event_frame;
}
void em1b_model_link_clear(GameObject* enemy) {
  ++em17fx_calls().em1b_link_clears;
  em17fx_calls().last = enemy;
}
