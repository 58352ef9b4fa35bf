// Stand-ins for the companion kinds whose code is not built yet: each init and main only
// counts its calls, so the shared routines can be seen choosing them.
#include <array>

#include "game/player/sb_kinds.h"

namespace {
std::array<SbKindCalls, 9> g_calls{};
}  // namespace

void sb04_init(GameObject*) { ++g_calls[4].init; }
void sb04_main(GameObject*) { ++g_calls[4].main; }
void sb06_init(GameObject*) { ++g_calls[6].init; }
void sb06_main(GameObject*) { ++g_calls[6].main; }

SbKindCalls sb_kind_pending_calls(uint8_t kind) {
  return kind < g_calls.size() ? g_calls[kind] : SbKindCalls{};
}
void sb_kind_pending_calls_clear() { g_calls = {}; }
