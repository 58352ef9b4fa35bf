/*
 * Answers both override queries with a zero byte: no special kind selected.
 */
#include "game/object/object_services.h"

namespace {
const uint8_t kNoOverride[1] = {0};
}

const uint8_t* enemy_override_select(int32_t) { return kNoOverride; }
const uint8_t* enemy_override_selected() { return kNoOverride; }
