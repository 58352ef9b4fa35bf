/*
 * Remembers the latest part-mode request and counts the requests; nothing is applied to the model
 * here.
 */
#include "game/enemy/kinds/em03_screen.h"

namespace {
Em03PartModeCall g_last{nullptr, 0, 0};
uint32_t g_calls = 0;
}  // namespace

void em03_part_mode_set(Model* model, uint32_t part, uint8_t value) {
  g_last = Em03PartModeCall{model, part, value};
  ++g_calls;
}
const Em03PartModeCall& em03_part_mode_last() { return g_last; }
uint32_t em03_part_mode_calls() { return g_calls; }
