/*
 * Counts the requests for a throw and creates no part.
 */
#include "game/part/wpa5.h"

namespace {
uint32_t g_requests = 0;
}  // namespace

void wpa5_spawn(GameObject*) { ++g_requests; }
uint32_t wpa5_spawn_requests() { return g_requests; }
