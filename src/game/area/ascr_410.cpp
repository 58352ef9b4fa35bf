// Area 0x410: the shrine's back room, between stage 2 and area 0x401. Its question's answer
// shows a follow-up message once; the message's test takes the answer back.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4b.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagAnswered = 3072;

// Entries, objects and the second sound's position are ours.
constexpr AreaEntryPoint kEntries[] = {{1200, 0, 600, 0}, {1200, 0, 2400, 0x800}};
constexpr AreaObjectRecord kObjects[] = {{0, 5, 0x14, 0, 0, 1, {}, 0, 1000, 0, 1500}, {-1}};

// Condition indices and the plain messages' regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x202, 2}, 0, 1, 0},
    {1, {0x401, 0}, 0, 2, 0},
    {2, {4, 0}, 0, 3, 0},
    {2, {7, 0}, 0, 3, 0},
    {2, {1, 0}, 0, 4, kAccept4xxFollowUp},
    {18, {2, uint16_t(kFlagAnswered)}, 0, 4, 0},
    {2, {0, 0}, 0, 5, 0},
    {2, {5, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},
    {13, {1, 0}, 0, 8, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage4Prefetch, kAscrStage4Prefetch}};

constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0x1106080f, 1, true, {1200, 200, 1500}, 94000},
};

constexpr SceneEffectItem kNoItems[1] = {};
constexpr ControllerDescriptor kNoControllers[1] = {};

}  // namespace

int32_t ascr_4xx_accept_follow_up() {
  if (!game_flag_test(kFlagAnswered)) return 0;
  game_flag_clear(kFlagAnswered);
  return 1;
}

void ascr_side_room_main(const AscrSideRoom& room) {
  if (g_AreaState.step != 0) {
    // Only the unplaced sound is kept; the placed one plays out.
    ascr_ambient_keep(room.sounds, 1);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  area_place_player(ascr_entry(room.entries, room.entry_count, ascr_current_door()));
  area_spawn_objects(room.objects);
  ascr_register_triggers(room.triggers, room.trigger_bytes);
  if (room.no_controllers) ascr_install_controllers(kNoControllers);
  scrfx_set_stage_data(ascr_console_table(kNoItems), 0, 0);
  ascr_ambient_start(room.sounds, 2);
}

void ascr_410_main() {
  ascr_side_room_main(
      {kEntries, std::size(kEntries), kObjects, kTriggers, sizeof(kTriggers), kSounds, false});
}
