// The controllers of area 0x110's two final events. Both end in the ending, skipped or not; the
// player's gauntlet is worn through either event and taken off at its end.
#include <iterator>

#include "class/c_model.h"
#include "game/area/ascr_110.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"

namespace {

using desc_recipe::Row;

// Plays the effects and costume changes of the two final events from the event frame and asks for
// the ending. One controller walks a schedule of bursts, keeping its place in its step, and spawns
// effects from this table; one of them becomes a sprite that follows an actor by its own update
// routine. The others put the gauntlet on at frame 1 and, once the script status says ended or
// skipped, take it off before asking for the ending. The schedule refers to these rows by number,
// so inserting a row shifts what it spawns.
constexpr Row kRows[] = {
    {6, 0, 1, 6, 0x800, 1, 0, 48, 2789, 2492, 2669},
    {6, 0, 1, 6, 0x800, 1, 0, 43, 2789, 2492, 2669},
    {6, 0, 1, 6, 0x800, 1, 0, 48, 2789, 2492, 2669},
    {2, 0, 1, 17, 0x800, 1, 0, 48, 2789, 2492, 2669},
    {6, 0, 1, 6, 0x800, 1, 0, 43, 2633, 2494, 2626},
    {6, 0, 1, 6, 0x800, 1, 0, 48, 2633, 2494, 2626},
    {2, 0, 1, 17, 0x800, 1, 0, 48, 2633, 2495, 2626},
    {2, 0, 1, 0, 0x800, 0, 0, 34, 3907, 2863, 1158},
    {5, 0, 1, 1, 0x800, 0, 0, 51, 3907, 2863, 1158},
    {2, 0, 1, 7, 0x800, 0, 0, 63, 3907, 2863, 1158},
    {6, 0, 1, 5, 0x802, 0, 0, 21, 3907, 2863, 1158},
    {2, 0, 1, 17, 0x800, 0, 0, 31, 3907, 2863, 1158},
    {2, 0, 1, 17, 0x800, 0, 0, 31, 3907, 2863, 1158},
    {2, 0, 1, 5, 0x800, 0, 0, 21, 3907, 2863, 1158},
    {2, 0, 0, 5, 0x800, 0, 0, 64, 3907, 2863, 1158},
};
constexpr uint32_t kDescriptions = std::size(kRows);
constexpr auto kTable = desc_recipe::describe_all(kRows);

const EffectDescription* description(uint32_t n) {
  // The table is handed out from a copy in console memory; a failed copy or a number of 15 or more
  // gives null, and the callers then spawn nothing.
  const uint32_t addr = ascr_console_copy(&kTable, sizeof(kTable));
  return addr && n < kDescriptions ? emu::to_ptr<const EffectDescription>(addr) + n : nullptr;
}

constexpr uint32_t kEventEffects = 2, kCategory = 2;
constexpr uint8_t kEventEnded = 4, kEventSkipped = 3;

bool over() {
  const uint8_t s = progress().script_status;
  return s == kEventSkipped || s == kEventEnded;
}

// ---- The gauntlet of character 0's first costume.
constexpr uint32_t kGauntletFlag = 0x200;
constexpr uint32_t kGauntletParts[] = {15, 16, 24};

void gauntlet(bool on) {
  // Any other costume leaves the model and the flag as they are.
  if (game_record().options[0] != 0) return;
  GameObject* player = ascr_event_actor_find(&progress(), 0, 0);
  if (!player) return;
  CharacterBlock* b = pl_block_of(player);
  if (on)
    b->weapon_flags |= kGauntletFlag;
  else
    b->weapon_flags &= ~kGauntletFlag;
  pl_model_groups_set(player);
  // The parts go the opposite way to the flag: hidden while the gauntlet is worn, shown again when
  // it comes off.
  for (uint32_t part : kGauntletParts) ascr_model_part_show(player->model.get(), part, !on);
}

// ---- E110B's described effects.
struct Burst {
  uint16_t frame;
  uint8_t first, last;
};
// Frames must ascend, since the walk stops at the first burst not yet due. The row numbers are
// inclusive: {5010, 1, 6} spawns six effects.
constexpr Burst kBursts[] = {{3061, 0, 0},  {3122, 0, 0},  {3148, 0, 0}, {3180, 0, 0},
                             {5010, 1, 6},  {5060, 4, 6},  {5111, 4, 6}, {5373, 0, 0},
                             {6441, 7, 10}, {6561, 11, 13}};
// Counted from 1, so it means the burst at index 8, frame 6441; the sprite then lives for up to
// 120 frames, until 6561.
constexpr uint32_t kGlowStep = 9;  // also puts the sprite on slot 2's actor
constexpr uint32_t kGlowEntry = 14;
constexpr uint16_t kGlowEnd = 6561;
constexpr uint16_t kFilterOffFirst = 942, kFilterOffLast = 1889;
constexpr int32_t kFilterModule = 12;

// The actor model's first joint, or the actor's own position without one.
Vec4 joint_position_of(const GameObject* a) {
  if (const Mat4* m = model_world_matrix(a->model.get(), 0))
    return Vec4{m->row[3].x, m->row[3].y, m->row[3].z, 1.0f};
  return a->position;
}

void actor_glow_spawn() {
  GameObject* a = emu::to_ptr<GameObject>(progress().actor_slots[2]);
  const EffectDescription* d = description(kGlowEntry);
  if (!a || !d) return;
  // The entry goes in bits 8 and up and the bank below it: entry 0x12 with bank 3 would give
  // 0xff1203.
  const uint32_t id = uint32_t(d->entry) << 8 | d->bank | 0xff0000u;
  EffectInstance* e = effect_create(id, kCategory);
  if (!e) return;
  fx03_init_sprite_event(e, d);
  // The update routine kills an effect without an owner, so this must be set before its first run.
  e->owner = a;
  e->position = joint_position_of(a);
  e->update = effect_routine_id(ascr_110_actor_glow);
}

}  // namespace

void ascr_110_actor_glow(EffectInstance* e) {
  const GameObject* a = e->owner.get();
  // The sprite ends with its actor as well as at its last frame, so it never hangs at the place of
  // an actor that is hidden or gone.
  if (!a || (a->flags & (kObjTakenAway | kObjHidden)) || progress().event_frame >= kGlowEnd) {
    e->owner = nullptr;
    fx03::kill(e);
    return;
  }
  e->position = joint_position_of(a);
  fx03_sprite_step_event(e);
}

void E110B_EFFECT_CONTROL(ControllerState* state) {
  const uint16_t f = progress().event_frame;
  ScreenEffectModule* m = screfc_find_module(kFilterModule, nullptr);
  while (m && m->pass != 0) m = screfc_find_module(kFilterModule, m);
  // Written on every call: off from frame 942 through 1889, on at any other frame.
  if (m) m->enable = f >= kFilterOffFirst && f <= kFilterOffLast ? 0 : 1;
  // A loop, not a single test, so a jump in the counter loses no burst: going from 5000 to 5070
  // spawns those of 5010 and 5060 in one call.
  while (state->step < std::size(kBursts) && f >= kBursts[state->step].frame) {
    const Burst& b = kBursts[state->step];
    for (uint32_t n = b.first; n <= b.last; ++n)
      if (const EffectDescription* d = description(n)) fx03_spawn_from_desc(d, kEventEffects);
    if (state->step + 1 == kGlowStep) actor_glow_spawn();
    ++state->step;
  }
}

void GO_TO_ENDING(ControllerState*) { ascr_end_game(true); }

void UNIT_CONTROL(ControllerState*) {
  const uint16_t f = progress().event_frame;
  // Tested first, so a skip between frames 7187 and 7275 still hides group 3, and a skip at any
  // point takes the gauntlet off.
  if (over()) {
    ascr_stage_group_show(3, false);
    gauntlet(false);
    ascr_end_game(true);
    return;
  }
  if (f == 1) gauntlet(true);
  if (f == 7187) ascr_stage_group_show(3, true);
  if (f == 7275) ascr_stage_group_show(3, false);
}

void E110A_CONTROL(ControllerState*) {
  if (over()) {
    gauntlet(false);
    ascr_end_game(true);
    return;
  }
  if (progress().event_frame == 1) gauntlet(true);
}
