// Area 0x507: the ship's stern cabin. A beam of light stands on its lamp (class 5 kind 0x67)
// for as long as the area runs; its two events play once the cabin's papers (flag 1607) and the
// cargo (flag 310) have been found.
#include <iterator>

#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4b.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/event/event_player.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// Builds the cabin once on step 0, then works through small callbacks. ascr_507_main spawns
// objects, controllers and effects; ascr_507_event_setup marks the events that are due, requests
// their data and registers the trigger rows, whose conditions are the accept functions further
// down. Progress flags tie these together: setup and the accept functions test the same pairs, so
// an event's data is asked for under the condition that lets it start.
constexpr uint32_t kFlagE507aSeen = 307, kFlagPapers = 1607, kFlagE507bSeen = 311;
constexpr uint32_t kFlagCargo = 310, kFlagLampOut = 672, kFlagHoldOpen = 2607;
constexpr uint32_t kFlagAshore = 321;
constexpr int32_t kEventFile = 559;
constexpr int32_t kHoldKey = 429;
constexpr uint8_t kE507bEnemySet = 2;

constexpr AreaEntryPoint kEntries[] = {{1015, 500, 705, 0x11}, {1000, 500, 1300, 0x800}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x67, 0, 0, 1, {}, 0, 1000, 560, 1000},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 900, 500, 800},
    {0, 5, 0x14, 0, 1, 1, {}, 0, 1100, 500, 800},
    {0, 6, 0x6c, 0, 0, 1, {}, 0, 1000, 500, 1200},
    {-1},
};
constexpr AreaObjectRecord kPapers[] = {{0, 5, 0x68, 0, 0, 1, {}, 0, 1200, 500, 1100}, {-1}};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x506, 0}, 0, 1, kAccept507Flag321Clear},
    {1, {0x700, 2}, 0, 1, kAccept507Flag321Set},
    {1, {0x508, 0}, 0, 2, kAccept507Flag2607Set},
    {0, {0, 0}, 0, 3, kAccept507E507a},
    {1, {0x504, 0}, 0, 4, kAccept507Flag3072Set},
    {0, {1, 0}, 0, 5, kAccept507E507b},
    {1, {0x408, 0}, 0, 6, kAccept507Flag3073Set},
    {2, {0, 0}, 0, 7, kAccept507Msg0},
    {8, {0, uint16_t(kHoldKey), 1, uint16_t(kFlagHoldOpen)}, 0, 7, kAccept507ItemCheck},
    {2, {1, 0}, 0, 8, kAccept507Msg1},
    {13, {0, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 10, 0},
    {-1},
};
static_assert(std::size(kTriggers) == 13);

constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch, kAscrStage5Prefetch}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE507bEffect, "E507B_EFFECT_CONTROL"},
    {kCtlE507aPrefetch, "E507A_PREFETCH"},
    {kCtlE507bPrefetch, "E507B_PREFETCH"},
    {},
};

// The lamp's glow (its place is ours).
constexpr PlacedEffectRecord kPlaced[] = {{0x100b0005, 1000, 600, 1000, {}}, {0xff, 0, 0, 0, {}}};

// The beam: a caller-installed instance that only runs its update.
constexpr uint32_t kBeamId = 0x01ff0000, kBeamCategory = 0x100001;
constexpr uint8_t kLampKind = 0x67;
constexpr uint32_t kPlacedEffects = 1;

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_507_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  if (!flag(kFlagPapers)) area_spawn_objects(kPapers);
  ascr_install_controllers(kControllerList);
  if (!flag(kFlagLampOut)) effect_spawn_list(kPlaced);
  if (EffectInstance* beam = effect_create(kBeamId, kBeamCategory))
    beam->update = effect_routine_id(ascr_507_beam_update);
}

namespace {

// The beam's sprite and its light shaft (ours), placed about the lamp: their positions are
// offsets from it.
using desc_recipe::Row;
// ascr_507_beam_update takes these rows by position, row 0 as the sprite and row 1 as the shaft,
// so their order must hold. The last three values are the offset: with the lamp at y 560, 40 puts
// the sprite at 600 and -60 puts the shaft at 500.
constexpr Row kBeamRows[] = {
    {4, 0, 0, 1, 0x800, 1, 0, 48, 0, 40, 0},
    {4, 0, 2, 2, 0x800, 1, 0, 32, 0, -60, 0},
};
constexpr auto kBeamDescriptions = desc_recipe::describe_all(kBeamRows);

void beam_place(const EffectDescription* d, const Vec4& at,
                void (*init)(EffectInstance*, const EffectDescription*)) {
  // Packs the id a byte at a time: bank lowest, then entry, family and the kind raised by kPlaced.
  // Bank 4 with entry 2, for example, gives 0x0204 in the low half.
  const EffectId id = uint32_t(d->bank) | uint32_t(d->entry) << 8 | uint32_t(fx03::kFamily) << 16 |
                      uint32_t(d->kind + fx03::kPlaced) << 24;
  EffectInstance* e = effect_create(id, kPlacedEffects);
  if (!e) return;
  init(e, d);
  // init has to run first, because the position it leaves is the offset that the lamp's place is
  // added to. Copying the sum to prev_position keeps the new effect from seeming to have moved
  // there from the bare offset.
  e->position = Vec4{e->position.x + at.x, e->position.y + at.y, e->position.z + at.z, 1};
  e->prev_position = e->position;
}

}  // namespace

void ascr_507_beam_update(EffectInstance*) {
  // Looked up on each run instead of being kept, so the light follows the lamp's present position
  // and nothing is placed when no lamp is found. The numbers match the first row of kObjects.
  const GameObject* lamp = obj_find_numbered(5, kLampKind, 0, 0);
  if (!lamp) return;
  // The family reads descriptions in console memory.
  const uint32_t at = ascr_console_table(kBeamDescriptions.d);
  if (!at) return;
  const auto* d = emu::to_ptr<const EffectDescription>(at);
  beam_place(d, lamp->position, fx03_init_sprite_placed);
  beam_place(d + 1, lamp->position, fx03_init_quad_placed);
}

void ascr_507_event_setup() {
  ProgressRecord& p = progress();
  // Bit n of mask_a goes with the type 0 trigger row whose first argument is n: bit 0 for E507A,
  // bit 1 for E507B. Both events may be due at once, and then the same resource is requested
  // twice.
  if (!flag(kFlagE507aSeen) && flag(kFlagPapers)) {
    p.mask_a |= 0x1;
    res_request_by_kind(3, 11, nullptr);
  }
  if (!flag(kFlagE507bSeen) && flag(kFlagCargo)) {
    p.mask_a |= 0x2;
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// This and the next function are exact opposites, so of the two rows numbered 1 only one can pass:
// 0x506 while flag 321 is clear, 0x700 once it is set.
int32_t ascr_507_accept_flag321_clear() { return !flag(kFlagAshore); }
int32_t ascr_507_accept_flag321_set() { return flag(kFlagAshore); }
int32_t ascr_507_accept_flag2607_set() { return flag(kFlagHoldOpen); }
int32_t ascr_507_accept_e507a() { return !flag(kFlagE507aSeen) && flag(kFlagPapers); }
int32_t ascr_507_accept_flag3072_set() { return flag(3072); }
int32_t ascr_507_accept_e507b() {
  if (flag(kFlagE507bSeen) || !flag(kFlagCargo)) return 0;
  // Written only after both flags have passed, so a refused test leaves the enemy set as it was.
  g_AreaState.emset = kE507bEnemySet;
  return 1;
}
int32_t ascr_507_accept_flag3073_set() { return flag(3073); }
int32_t ascr_507_accept_msg0() { return ascr_message_sound_if(!flag(kFlagHoldOpen)); }
// Only tests: the trigger row itself carries the key and flag 2607. Holding key 429 passes until
// that flag is set, which also opens the exit to 0x508.
int32_t ascr_507_accept_item_check() { return !flag(kFlagHoldOpen) && item_count(1, kHoldKey) > 0; }
int32_t ascr_507_accept_msg1() { return !flag(kFlagLampOut); }

// ---- The events' controllers.

namespace {

constexpr uint32_t kOrbId = 0x181f0230;
constexpr uint32_t kOrbActor = 3;
constexpr uint16_t kOrbFrame = 1787;
constexpr AscrOrbParams kOrb = {{40, 60, 10, 30, 10}, 20.0f};                           // ours
constexpr int32_t kE507aFiles[] = {367, 406, 481, -1}, kE507bFiles[] = {406, 481, -1};  // ours

}  // namespace

void E507B_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  if (state->step == 0) state->step = 1;
  // Step 1 waits here and also retries after a call that found no actor or model, since only the
  // last line moves on to step 2. Testing for frame 1787 or later, not for that frame alone, lets
  // such a retry still succeed.
  if (state->step != 1 || progress().event_frame < kOrbFrame) return;
  GameObject* actor = event_actor(kOrbActor);
  if (!actor || !actor->model) return;
  ascr_orb_effect(kOrbId, actor->model->root.row[3], kOrb);
  state->step = 2;
}

void E507A_PREFETCH(ControllerState* state) { ascr_next_area_read_control(state, 3, kE507aFiles); }
void E507B_PREFETCH(ControllerState* state) { ascr_next_area_read_control(state, 3, kE507bFiles); }
