/*
 * Gathers small services for area scripts: random fields, actor lookup, colour and water settings,
 * an effect's set-up and a costume load. Most pass straight to another system; the colour
 * correction level is the one value held here.
 */
#include "game/area/ascr_helpers.h"

#include <cstring>

#include "class/c_task.h"
#include "class/c_vram.h"
#include "game/effect/effect_core.h"
#include "game/effect/fx03_random.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/record/player_variant.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/stage_model.h"

namespace {
float g_colour_correction_level = 0.0f;
// The WATER module and its two colour words.
constexpr int32_t kWaterModule = 18;
// Byte offsets into the module's data; adding 3 reaches the top byte of each little-endian word.
constexpr uint32_t kWaterColourA = 32, kWaterColourB = 36;
}  // namespace

int32_t ascr_rand_field(uint16_t packed, uint32_t bits) { return fx03_rand_field(packed, bits); }

int32_t ascr_rand_field_signed(uint16_t packed, uint32_t bits) {
  return fx03_rand_field_signed(packed, bits);
}

// Returns the first actor matching both class and kind. Slots hold console addresses, so empty or
// out-of-range ones are skipped before being read.
GameObject* ascr_event_actor_find(ProgressRecord* event, uint8_t cls, uint8_t kind) {
  if (!event) return nullptr;
  for (uint32_t slot : event->actor_slots) {
    if (!slot || !emu::mem_range_ok(slot, sizeof(GameObject))) continue;
    auto* object = emu::to_ptr<GameObject>(slot);
    if (object->class_id == cls && object->kind == kind) return object;
  }
  return nullptr;
}

void ascr_color_correction_level_set(float level) { g_colour_correction_level = level; }
float ascr_color_correction_level() { return g_colour_correction_level; }

void ascr_water_screfc_set(uint8_t a, uint8_t b) {
  ScreenEffectModule* m = screfc_find_module(kWaterModule, nullptr);
  if (m == nullptr) return;
  // `a` is both a colour byte and the switch: 0 disables the module, yet both bytes are still
  // written.
  m->enable = a > 0 ? 1 : 0;
  m->put<uint8_t>(kWaterColourB + 3, a);
  m->put<uint8_t>(kWaterColourA + 3, b);
}

void ascr_stage_colour_blend_both(StageModel* model, int32_t set, float t) {
  scr_vertex_colour_blend(model, set, t, 0);
  scr_vertex_colour_blend(model, set, t, 1);
}

void ascr_e203c_effect_setup(EffectInstance* effect) {
  if (!effect) return;
  effect->position = Vec4{21374.5f, 892.96f, 20090.8f, 1.0f};
  const uint16_t halves[5] = {50, 60, 10, 10, 10};
  // The half-words fill bytes 0 to 9 and the float starts at 12; bytes 10 and 11 are left as they
  // were.
  std::memcpy(effect->parameters, halves, sizeof halves);
  const float after = 30.0f;
  // The float follows the five half-words on its own word boundary.
  std::memcpy(effect->parameters + 12, &after, sizeof after);
}

// Must run inside a task, as it sleeps until the loader is idle before asking for the player file.
void ascr_costume_player_file(int32_t kind, uint32_t area, uint32_t texture) {
  res_request_costume(kind);
  while (loader_busy()) task_sleep(1);
  // Only variant 0 goes on to request the player file; any other stops after the costume.
  if (pl_variant_get(&game_player(), 0) != 0) return;
  // Without a character record the file is requested for weapon level 0.
  const CharacterRecord* c = pl_char_record(0);
  res_request_player_file(emu::to_addr(vram_find_texture(area, texture)), 0,
                          c ? c->weapon_level : 0);
}
