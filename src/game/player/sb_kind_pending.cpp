// Stand-ins for the companion kinds whose code is not built yet: each init and main only
// counts its calls, so the shared routines can be seen choosing them.
#include <array>

#include "game/player/sb_kinds.h"

namespace {
std::array<SbKindCalls, 9> g_calls{};
}  // namespace

void sb00_init(GameObject*) { ++g_calls[0].init; }
void sb00_main(GameObject*) { ++g_calls[0].main; }
void sb02_init(GameObject*) { ++g_calls[2].init; }
void sb02_main(GameObject*) { ++g_calls[2].main; }
void sb05_init(GameObject*) { ++g_calls[5].init; }
void sb05_main(GameObject*) { ++g_calls[5].main; }
void sb07_init(GameObject*) { ++g_calls[7].init; }
void sb07_main(GameObject*) { ++g_calls[7].main; }
void sb08_init(GameObject*) { ++g_calls[8].init; }
void sb08_main(GameObject*) { ++g_calls[8].main; }

SbKindCalls sb_kind_pending_calls(uint8_t kind) {
  return kind < g_calls.size() ? g_calls[kind] : SbKindCalls{};
}
void sb_kind_pending_calls_clear() { g_calls = {}; }
