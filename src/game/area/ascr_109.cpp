// Area 0x109: two stage objects, placed once when the area starts.
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage1.h"
#include "game/stage/area_state.h"

namespace {
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x10, 0, 0, 1, {}, 1878, 258, 729, 1470},
    {0, 5, 0x10, 0, 1, 1, {}, 2195, 1022, 729, 2195},
    {-1},
};
}  // namespace

// Asking for the objects on every frame would fill the object pools; the set-up places them.
void ascr_109_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  area_spawn_objects(kObjects);
}
