// Area 0x800: the arrival room of stage 8. Its opening event lets rain drops run over the lens
// for twenty frames while the streamed audio paces the event, then holds the player's cloth
// still until the event is over.
#include <iterator>

#include "base/rand.h"
#include "class/c_pchain.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/drops.h"

namespace {

constexpr uint32_t kFlagE800aSeen = 317;
constexpr int32_t kEventFile = 377;
constexpr AreaEntryPoint kEntries[] = {{9517, 32, 7875, 0}};
constexpr AreaObjectRecord kNoObjects[] = {{-1}};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 1, kAccept800E800a},
    {1, {0x801, 0}, 0, 2, kAccept8Flag3072Set},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtl800LifeFull, "E800A_PL_LIFE_FULL"},
    {kCtl800NextArea, "E800A_NEXT_AREA_READ"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};
constexpr auto kFlashes = ascr8::line<4>(ascr8::flash(9300, 120, 7600), 150, 100);
constexpr int32_t kNextFiles[] = {694, 413, 695, 601, 481, -1};

// The drops run on event frames 150-169; from 170 they are cleared and the cloth settles.
constexpr uint16_t kDropsFirst = 150, kDropsLast = 169, kSettleFrom = 170;
// Over the twenty frames this comes to 640 drops.
constexpr uint32_t kDropsPerFrame = 32;
constexpr uint32_t kStagePart = 7, kStagePartBit = 0x40;

// The event kind and letter are checked along with the running bit, so the frame count of another
// event cannot set off the drops.
bool event_a_runs() {
  const ProgressRecord& p = progress();
  return (state_word_a() & kSAEventRuns) && p.event_kind == 0 && p.event_letter == 0;
}

void drops() {
  for (uint32_t i = 0; i < kDropsPerFrame; ++i) {
    // Four words are drawn for each drop whichever size branch is taken. They are unsigned, so the
    // remainders cannot be negative and x stays within 4 to 507 and y within 4 to 219.
    const uint32_t r1 = rand_int32(), r2 = rand_int32(), r3 = rand_int32(), r4 = rand_int32();
    // One value in eight of r3 gives a large drop of 32 to 79, the others 4 to 19. With r3 = 16
    // and r4 = 100 the size is 32 + 4 = 36.
    const uint32_t size = (r3 & 7) ? 4 + (r4 & 15) : 32 + r4 % 48;
    scrfx_drop_add(float(4 + r1 % 504), float(4 + r2 % 216), float(size));
  }
}

void event_a_frame() {
  const uint16_t f = progress().event_frame;
  if (f >= kDropsFirst && f <= kDropsLast) drops();
  // Repeated on each frame from 170 until the event stops running, as is the presettle value
  // below, which is written as 0 on the earlier frames.
  if (f >= kSettleFrom) scrfx_drops_reset();
  if (PointChain* set = game_player().point_chains.get())
    pchain_set_presettle(set, f >= kSettleFrom ? 1 : 0);
}

}  // namespace

// The event work hangs on the area step being past 0, so it cannot run in the call that does the
// setup.
void ascr_800_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    if (event_a_runs()) event_a_frame();
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kNoObjects);
  ascr_install_controllers(kControllerList);
  ascr8_fx11_spawn_all(kFlashes.d, std::size(kFlashes.d), 0);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

// The mask bit and the extra resource are needed only while the event is unseen; the event file is
// requested either way.
void ascr_800_event_setup() {
  if (!game_flag_test(kFlagE800aSeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// The stage part is changed only when the event is accepted; once flag 317 is set the call returns
// before touching it.
int32_t ascr_800_accept_e800a() {
  if (game_flag_test(kFlagE800aSeen)) return 0;
  ascr_stage_part_flag(0, kStagePart, kStagePartBit);
  return 1;
}

// Keeps no step, so the refill is repeated on each call after the event is over. The HUD comes
// last because it takes its values from the player, who must be refilled by then.
void E800A_PL_LIFE_FULL(ControllerState*) {
  if (!ascr_event_over()) return;
  pl_set_flag_20000(&game_player());
  pl_refill(&game_player());
  hud_init_from_player(&hud_state());
}

void E800A_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kNextFiles);
}
