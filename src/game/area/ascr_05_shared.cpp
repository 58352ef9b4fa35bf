// Acceptance forms that many rooms of stage 0 share: the visit's enemy set, and game flag 383.
#include "game/area/ascr_stage0_rooms.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {
constexpr uint32_t kFlagRescued = 383;
}

int32_t ascr_accept_emset1() { return g_AreaState.emset == 1; }
int32_t ascr_accept_emset2() { return g_AreaState.emset == 2; }
int32_t ascr_accept_emset3() { return g_AreaState.emset == 3; }
int32_t ascr_accept_flag383_clear() { return !game_flag_test(kFlagRescued); }
int32_t ascr_accept_flag383_set() { return game_flag_test(kFlagRescued); }
