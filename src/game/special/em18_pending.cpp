/*
 * Answers both of em18's tests with 0 and counts the calls in one shared record.
 */
#include "game/special/em18_pending.h"

Em18PendingCalls& em18_pending_calls() {
  static Em18PendingCalls calls;
  return calls;
}

uint8_t em18_target_condition(GameObject*) {
  ++em18_pending_calls().target_tests;
  return 0;
}

int32_t em18_grab_start(GameObject*) {
  ++em18_pending_calls().grab_tries;
  return 0;
}
