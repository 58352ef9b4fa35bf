// Area 0x112: the stage-1 hall once more, without its events: the pedestals carry no keys and
// the room has no controllers.
#include "game/area/ascr_hall.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_placed_list.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {
constexpr AreaEntryPoint kEntries[] = {{1500, 1500, 1890, 2048}};
constexpr auto kObjects = hall::pedestals(false);
// Holds only the end mark, so spawning it places nothing.
constexpr AreaObjectRecord kNoObjects[] = {{-1}};
constexpr ControllerDescriptor kControllerList[] = {{}};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};
constexpr uint32_t kFlagHallLit = 313, kFlagHallSeen = 130;
}  // namespace

int32_t ascr_112_stage_filter(uint32_t pass, uint32_t model, uint32_t part) {
  return hall::stage_filter(pass, model, part);
}

void ascr_112_main() {
  // Set-up runs only at step 0. Later calls keep the ambient sound going and must return here, or
  // the objects and flames would be placed again.
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(hall::light_items_reset(), 0,
                       ascr_stage_filter_index(ascr_112_stage_filter));
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects.data());
  ascr_install_controllers(kControllerList);
  effect_spawn_list(hall::kFlames);
  // While flag 313 is clear, each set-up raises flag 130; the spawn beside it adds no object. Once
  // 313 is set, flag 130 is left as it stands.
  if (!game_flag_test(kFlagHallLit)) {
    game_flag_set(kFlagHallSeen);
    area_spawn_objects(kNoObjects);
  }
  ascr_ambient_start(kSounds, std::size(kSounds));
}
