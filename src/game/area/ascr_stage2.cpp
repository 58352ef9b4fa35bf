/*
 * Gives scripts small building blocks: presets that fill an effect's parameters by byte offset, a
 * reset of the player's routine and state, the clearing of stage part flags and a checked look-up
 * of an event actor. The ring preset also depends on console memory, because it stores the address
 * of a path there.
 */
#include "game/area/ascr_stage2.h"

#include "game/area/ascr_setup.h"
#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/stage/stage_model.h"

namespace {
// The fields' areas are not known: zero records, ring sectors of no radius about each field.
constexpr Family31Path kPaths[kFamily31PathCount + 1] = {};
constexpr uint8_t kPassiveRoutine = 4;
}  // namespace

uint32_t ascr_family31_paths() { return ascr_console_table(kPaths); }

void ascr_player_passive() {
  CharacterObject& p = game_player();
  p.routine = kPassiveRoutine;
  p.state = 0;
  p.sub_state = 0;
  p.parameter = 0;
  p.step = 0;
}

void ascr_stage_part_unflag(uint32_t slot, uint32_t part, uint32_t bits) {
  StageModel* model = scr_slot_model(slot);
  if (!model || part >= model->base.part_count) return;
  if (ModelPart* p = model_part(&model->base, part)) p->flags &= ~bits;
}

// The type of each write decides how many bytes change at its offset; bytes 1 and 12 to 15 are
// left as they were.
void ascr_flash_preset(EffectInstance* e, uint8_t b16, uint8_t b17) {
  ascr_param_put<uint8_t>(e, 0, 0);
  ascr_param_put<uint16_t>(e, 2, 32);
  ascr_param_put(e, 4, 150.0f);
  ascr_param_put(e, 8, 30.0f);
  ascr_param_put<uint8_t>(e, 16, b16);
  ascr_param_put<uint8_t>(e, 17, b17);
}

void ascr_pillar_preset(EffectInstance* e, uint16_t h30) {
  e->depth_bias = 20;
  ascr_param_put<uint16_t>(e, 0, 10);
  ascr_param_put<uint16_t>(e, 2, 20);
  ascr_param_put<uint16_t>(e, 4, 20);
  ascr_param_put(e, 16, 150.0f);
  ascr_param_put(e, 20, 0.0f);
  ascr_param_put<uint8_t>(e, 24, 1);
  ascr_param_put<uint8_t>(e, 25, 0);
  ascr_param_put<uint16_t>(e, 28, 120);
  ascr_param_put<uint16_t>(e, 30, h30);
}

// Offsets 20, 25 and 28, which the pillar preset also writes, are left untouched here.
void ascr_shaft_preset(EffectInstance* e, uint8_t b24, uint16_t h30) {
  e->depth_bias = 20;
  ascr_param_put<uint16_t>(e, 0, 10);
  ascr_param_put<uint16_t>(e, 2, 140);
  ascr_param_put<uint16_t>(e, 4, 20);
  ascr_param_put(e, 16, 160.0f);
  ascr_param_put<uint8_t>(e, 24, b24);
  ascr_param_put<uint16_t>(e, 30, h30);
}

void ascr_ring_preset(EffectInstance* e, uint32_t n, const AscrRingValues& v) {
  const uint32_t paths = ascr_family31_paths();
  e->depth_bias = v.depth_bias;
  // The address is that of entry n in the copied table. n is not checked and must be at most
  // kFamily31PathCount; without console memory the field is 0.
  ascr_param_put<uint32_t>(e, 0, paths ? paths + n * uint32_t(sizeof(Family31Path)) : 0);
  ascr_param_put(e, 4, v.radius);
  ascr_param_put<uint16_t>(e, 10, v.h10);
  ascr_param_put<uint16_t>(e, 12, v.h12);
  ascr_param_put<uint8_t>(e, 14, v.b14);
}

GameObject* ascr_event_slot(uint32_t slot) {
  // A slot past the table counts as empty, and the address must have room for a whole object
  // before it becomes a pointer.
  const uint32_t addr = slot < kEventActorSlots ? progress().actor_slots[slot] : 0;
  if (!addr || !emu::mem_range_ok(addr, sizeof(GameObject))) return nullptr;
  return emu::to_ptr<GameObject>(addr);
}
