// Area 0x809: a room of stage 8 with set-up only; its family-3 emitter plays a sound when it
// emits, at most once in 64 frames.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/fx03_described.h"
#include "game/loader/loader.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{13200, 1000, 8400, 3072}, {11640, 1000, 9655, 1024}};
// Positions, numbers and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 86, 0, 0, 1, {}, 0, 12900, 1000, 8700},  {0, 5, 184, 0, 0, 1, {}, 0, 12000, 1000, 8500},
    {0, 5, 184, 0, 1, 1, {}, 0, 12200, 1000, 8600}, {0, 5, 184, 0, 2, 1, {}, 0, 12400, 1000, 8700},
    {0, 5, 184, 0, 3, 1, {}, 0, 12600, 1000, 8800}, {0, 5, 184, 0, 4, 1, {}, 0, 12000, 1000, 9200},
    {0, 5, 184, 0, 5, 1, {}, 0, 12200, 1000, 9300}, {0, 5, 184, 0, 6, 1, {}, 0, 12400, 1000, 9400},
    {0, 5, 21, 0, 0, 1, {}, 0, 11900, 1000, 9500},  {0, 6, 124, 0, 0, 1, {}, 0, 12700, 1000, 9100},
    {0, 6, 185, 0, 0, 1, {}, 0, 12500, 1000, 9600}, {-1},
};
// Condition indices and the records' other bytes are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x807, 1}, 0, 1, 0},        {1, {0x80b, 0}, 0, 2, 0},
    {3, {2192, 0, 142, 1}, 0, 3, 0}, {13, {0, 0}, 0, 4, 0},
    {13, {0, 0}, 0, 5, 0},           {13, {1, 0}, 0, 6, 0},
    {13, {1, 0}, 0, 7, 0},           {-1},
};
// The order counts: the first hook prefetches kNext0 and the second kNext1.
constexpr AreaExitHookTable kCallbacks = {{kAscr809Prefetch0, kAscr809Prefetch1}};
constexpr int32_t kNext0[] = {706, 406, 481, -1};
constexpr int32_t kNext1[] = {546, 547, 548, 549, 547, 550, 551, 406, -1};

constexpr uint32_t kPlacedId = 0x100b0005;
constexpr PlacedEffectRecord kPlaced[] = {
    {kPlacedId, 12860, 1000, 8460, {0, 0, 0, 0, 8, 0, 0, 0, 30}},
    {kPlacedId, 12140, 1000, 8900, {0, 0, 0, 0, 6, 0, 0, 0, 30}},
    {kPlacedId, 12190, 1000, 9550, {0, 0, 0, 0, 5, 0, 0, 0, 30}},
    {0xff},
};
// The emitter (ours: the steam over the room's vent).
constexpr desc_recipe::Row kEmitterRow = {4, 0, 1, 1, 0x800, 1, 0, 48, 12500, 1000, 9000};
constexpr EffectDescription kEmitter[] = {desc_recipe::describe(kEmitterRow)};

constexpr uint32_t kEmitSound = 0x1006080f;
constexpr int32_t kEmitParam = 0x8090;
constexpr uint8_t kSoundHold = 64;
constexpr uint32_t kHoldAt = 2, kCountAt = 3;  // the work bytes after state and sub-state

}  // namespace

void ascr_809_prefetch_0() { loader_next_area_read(kNext0); }
void ascr_809_prefetch_1() { loader_next_area_read(kNext1); }

void ascr_809_main() {
  // There is nothing to do after set-up. The emitter carries on through its own update routine.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  // Either step may yield null, and the room then simply has no emitter. The update routine is
  // replaced after the spawn, so the replacement has to do the emitting itself as well as the
  // sound.
  if (const EffectDescription* d = ascr8_description(kEmitter, std::size(kEmitter), 0))
    if (EffectInstance* e = fx03_spawn_from_desc(d, 1))
      e->update = effect_routine_id(ascr_809_emitter_update);
  effect_spawn_list(kPlaced);
}

void ascr_809_emitter_update(EffectInstance* e) {
  // Emission is run on every call, before the hold is looked at. The hold silences the sound,
  // never the emitter.
  const bool emitted = fx03_emitter_emit_placed(e) != 0;
  // Both counters live in the effect's own state bytes, so they belong to this instance and go
  // with it.
  uint8_t& hold = e->state[kHoldAt];
  uint8_t& count = e->state[kCountAt];
  // Hold 0 means a sound may start, 1 means one was started lately. An emission during the hold is
  // neither queued nor does it restart the count.
  if (hold == 0 && emitted) {
    se_request(kEmitSound, kEmitParam, &e->position, 0, 0, 0, 0);
    hold = 1;
    count = kSoundHold;
  }
  // The count drops in the same call that set it. With a sound at call 100 it goes from 64 to 63
  // at once, reaches 0 at call 163, and call 164 is the first that can sound again. The hold is
  // tested first so that the unsigned count can't wrap below 0 while idle.
  if (hold == 1 && --count == 0) hold = 0;
}
