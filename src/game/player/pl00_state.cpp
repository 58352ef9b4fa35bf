#include "game/player/pl00_state.h"

namespace {
Pl00State g_state{};
}  // namespace

Pl00State& pl00_state() { return g_state; }
