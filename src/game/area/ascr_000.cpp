// Area 0x000: an empty room. The script has no step: every call places its (empty) table.
#include "game/area/ascr_stage0.h"
#include "game/area_control/area_control.h"

namespace {
constexpr AreaObjectRecord kObjects[] = {{-1}};
}  // namespace

void ascr_000_main() { area_spawn_objects(kObjects); }
