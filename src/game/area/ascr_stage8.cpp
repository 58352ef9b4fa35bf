/*
 * Shared pieces for stage 8's areas that spawn effects from description lists and pick camera
 * data, layer, prefetch and bloom state from a flag, the enemy set or a zone. The spawners first
 * copy the whole list through console_list and hand out pointers into that copy, not the caller's
 * list. When the copy fails they spawn nothing.
 */
#include "game/area/ascr_stage8.h"

#include "emu/memory/console_memory.h"
#include "game/area/ascr_setup.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/loader/loader.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"

namespace {
constexpr uint32_t kPlacedEffects = 1;
constexpr uint32_t kFlagHallLit = 318;

// The families keep the description's console address, so the list lives there.
const EffectDescription* console_list(const EffectDescription* list, size_t count) {
  const uint32_t at = ascr_console_copy(list, uint32_t(count * sizeof(EffectDescription)));
  return at ? emu::to_ptr<const EffectDescription>(at) : nullptr;
}
}  // namespace

int32_t ascr8_accept_passage_shut() { return ascr_message_sound_if(!game_flag_test(1296)); }

void ascr8_fx11_spawn_all(const EffectDescription* list, size_t count, uint8_t variant) {
  if (const EffectDescription* copy = console_list(list, count))
    for (size_t i = 0; i < count; ++i) fx11_spawn_desc_one(copy + i, variant, kPlacedEffects);
  // This is set even when the copy failed and nothing was spawned.
  g_EffectManager.placed_effects = 1;
}

void ascr8_fx03_spawn_all(const EffectDescription* list, size_t count, uint32_t category,
                          bool drawn) {
  const EffectDescription* copy = console_list(list, count);
  if (!copy) return;
  for (size_t i = 0; i < count; ++i)
    if (drawn)
      fx03_spawn_from_desc_drawn(copy + i, category);
    else
      fx03_spawn_from_desc(copy + i, category);
}

const EffectDescription* ascr8_description(const EffectDescription* list, size_t count, size_t n) {
  // An n past the end is refused before any copying; a valid n copies the whole list on each call,
  // not just its entry.
  const EffectDescription* copy = n < count ? console_list(list, count) : nullptr;
  return copy ? copy + n : nullptr;
}

void ascr8_next_area_by_set(const int32_t* set1, const int32_t* other) {
  loader_next_area_read(g_AreaState.emset == 1 ? set1 : other);
}

void ascr8_bloom_glare_first_off() {
  // Each search continues from m, passing over modules of other priorities until the first with
  // priority 0.
  for (ScreenEffectModule* m = screfc_find_module(kScreenEffectBloomGlare, nullptr); m;
       m = screfc_find_module(kScreenEffectBloomGlare, m))
    if (m->priority == 0) {
      m->enable = 0;
      return;
    }
}

void ascr8_camera_set_by_318() {
  cam_select_data_set(&game_record().camera_controller, game_flag_test(kFlagHallLit) ? 0 : 1);
}

void ascr8_layer_by_zone(int32_t& last, int32_t zone, const uint8_t* switches, size_t count) {
  if (zone == last) return;
  // A zone outside the list keeps the current layer but is still remembered. Going from 2 to -1
  // switches nothing, and returning to 2 applies switches[2] again.
  if (zone >= 0 && size_t(zone) < count) effect_set_layer_switch(switches[zone]);
  last = zone;
}
