/*
 * Logs sprite draw requests in one shared record: a running count and the latest arguments.
 */
#include "game/area/area_services_pending.h"

namespace {
PendingServiceCalls g_calls;
}  // namespace

PendingServiceCalls& pending_service_calls() { return g_calls; }

void ascr_end_sprite_draw(uint32_t n, uint8_t alpha) {
  ++g_calls.sprite_draws;
  g_calls.last_sprite = n;
  g_calls.last_sprite_alpha = alpha;
}
