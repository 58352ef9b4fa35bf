// The one script of stage B's rooms: the common objects and the room's own, its triggers, the
// extra pick-up that comes a few frames after the room starts, the glints, the stage filter, the
// chain rooms' sound, the seal effects of the treasure rooms, and every frame the clear rule.
#include <cstring>
#include <iterator>

#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage_b.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/trigger/triggers.h"

uint16_t ascr_b_pickup_delay = 0;

namespace {

constexpr uint32_t kFlagCleared = 3199, kFlagExitsOpen = 3198;
constexpr uint32_t kSwitchA = 3072, kSwitchB = 3073, kSwitchC = 3074;
constexpr uint32_t kFlagExtraTaken = 2207;
constexpr uint16_t kPickupDelay = 2;
constexpr uint16_t kChainRooms = 0xbb0;
constexpr uint32_t kChainSound = 0x2006080f;
constexpr uint16_t kSealPreroll = 360;
constexpr uint32_t kSealCategory = 1;
// The seal effect's set index, past the emitter's own work.
constexpr uint32_t kSetByteAt = 31;

// Shared by every room (the door entered by picks the row).
constexpr AreaEntryPoint kEntries[] = {{1600, 1000, 1500, 0, 0},    {1000, 1000, 1500, 1024, 0},
                                       {2200, 1000, 1500, 3072, 0}, {1600, 1000, 1500, 0, 0},
                                       {1600, 1000, 1900, 2048, 0}, {1600, 1000, 1100, 0, 0}};
// One object on each side of the room.
constexpr AreaObjectRecord kCommon[] = {
    {0, 5, 49, 0, 0, 1, {}, 0, 1600, 1520, 2300}, {0, 5, 49, 0, 1, 1, {}, 0, 1600, 1520, 700},
    {0, 5, 49, 0, 2, 1, {}, 0, 2557, 1520, 1500}, {0, 5, 49, 0, 3, 1, {}, 0, 643, 1520, 1500},
    {-1, 0, 0, 0, 0, 0, {}, 0, 0, 0, 0},
};
constexpr TriggerRecord kExtraPickup = {3, {2207, 0, 150, 1}, 0, 0, kAcceptBPickupDelay};
constexpr TriggerRecord kNoTriggers[] = {{-1, {}, 0, 0, 0}};

constexpr uint8_t kChoiceHeld = 2;
constexpr int8_t kAnyDifficulty = -1;
constexpr TriggerPickupChoice kChoices[] = {
    {1841, 360, 1, kChoiceHeld, kAnyDifficulty, 247},
    {1842, 360, 1, kChoiceHeld, kAnyDifficulty, 261},
    {0, 0, 0, 0, 0, 0},
};
// The scene's effect items: the list is empty (its first item ends it).
constexpr SceneEffectItem kNoItems[1] = {};

// The seal sets of rooms 0xB40, 0xB50, 0xB70 and 0xB90; their effects (ours) stand over the
// sealed pick-up.
struct SealSet {
  uint16_t room;
  uint32_t flag;
};
constexpr SealSet kSeals[] = {{0xb40, 2611}, {0xb50, 2612}, {0xb70, 2609}, {0xb90, 2610}};
constexpr auto kSealDescs =
    desc_recipe::describe_all({desc_recipe::Row{2, 0, 1, 1, 0x800, 1, 0, 64, 904, 1035, 1694},
                               desc_recipe::Row{2, 0, 1, 2, 0x800, 1, 0, 48, 904, 1000, 1690}});

// The room's trigger list and the extra pick-up, copied afresh at every set-up: the pick-up
// choice writes its item into the records, and it must be made again on every entry. One block
// per console generation, not one cached copy per room.
struct RoomTriggers {
  TriggerRecord list[kAscrBRoomTriggers];
  TriggerRecord extra;
};
RoomTriggers* room_triggers() {
  static uint32_t generation = ~0u;
  static RoomTriggers* block = nullptr;
  if (generation != emu::console_static_generation()) {
    block = static_cast<RoomTriggers*>(emu::console_static_bytes(sizeof(RoomTriggers), 16));
    generation = emu::console_static_generation();
  }
  return block;
}

bool flag(uint32_t n) { return game_flag_test(n); }
uint16_t area() { return g_AreaState.area; }
bool chain_room() { return (area() & 0xff0) == kChainRooms; }
bool chain_end() { return area() == 0xbb3 || area() == 0xbb7 || area() == 0xbbb; }

void setup() {
  ascr_setup_begin();
  ascr_b_pickup_delay = kPickupDelay;
  ascr_place_player(kEntries);
  area_spawn_objects(kCommon);
  // A room without rows has no room objects, triggers or glints of its own.
  const AscrBRoom* room = ascr_b_room(uint8_t(area()));
  if (room) area_spawn_objects(room->objects);
  RoomTriggers* t = room_triggers();
  if (t) {
    std::memcpy(t->list, room ? room->triggers : kNoTriggers,
                (room ? ascr_b_trigger_count(*room) + 1 : 1) * sizeof(TriggerRecord));
    t->extra = kExtraPickup;
  }
  trigger_list_register(&g_MapTriggers, t ? emu::to_addr(t->list) : 0);
  if (!chain_room() && t) trigger_add(&g_MapTriggers, nullptr, emu::to_addr(&t->extra), 0, 0);
  trigger_pickup_choose(&g_MapTriggers, ascr_console_table(kChoices));
  if (room) fx11_spawn_glints(room->glints[0], room->glints[1], room->glints[2], room->glints[3]);
  scrfx_set_stage_data(ascr_console_table(kNoItems), 0,
                       ascr_stage_filter_index(ascr_b_part_filter));
  if ((area() & 0xbb0) == kChainRooms) se_request(kChainSound, 0, nullptr, 0, 0, 0, 0);
  ascr_b_spawn_seal_effects();
}

void clear_rule() {
  if (ascr_b_pickup_delay) --ascr_b_pickup_delay;
  if (enemy_set_count_left()) return;
  game_flag_set(kFlagCleared);
  const bool open = !chain_room() || (chain_end() && flag(kSwitchA)) ||
                    (flag(kSwitchA) && flag(kSwitchB) && flag(kSwitchC));
  if (open) game_flag_set(kFlagExitsOpen);
}

bool lacks(int32_t character, int32_t kind) { return item_count(character, kind) <= 0; }

}  // namespace

void ascr_b_shared_main() {
  if (g_AreaState.step == 0) {
    setup();
    return;
  }
  if (g_AreaState.step == 1) clear_rule();
}

void ascr_b_spawn_seal_effects() {
  for (uint32_t set = 0; set < std::size(kSeals); ++set) {
    if (kSeals[set].room != area()) continue;
    if (flag(kSeals[set].flag)) return;
    const EffectDescription* list = ascr8_description(kSealDescs.d, std::size(kSealDescs.d), 0);
    if (list)
      for (size_t i = 0; i < std::size(kSealDescs.d); ++i) {
        const EffectDescription* d = list + i;
        EffectInstance* e =
            effect_create(uint32_t(d->bank) | uint32_t(d->entry) << 8 | 0xff0000u, kSealCategory);
        if (!e) continue;
        e->update = effect_routine_id(ascr_b_seal_effect_update);
        fx03_init_emitter(e, d);
        e->parameters[kSetByteAt] = uint8_t(set);
      }
    effect_set_preroll_steps(kSealPreroll);
    return;
  }
}

void ascr_b_seal_effect_update(EffectInstance* e) {
  const uint8_t set = e->parameters[kSetByteAt];
  if (set < std::size(kSeals) && flag(kSeals[set].flag)) {
    e->flags |= kEffectKillAfter;
    return;
  }
  fx03_emitter_step(e);
}

int32_t ascr_b_part_filter(uint32_t pass, uint32_t model, uint32_t part) {
  if (pass != 1) return -1;
  if (model != 0) return 0;
  return part == 1 || part == 2 || (part >= 28 && part <= 31) || (part >= 74 && part <= 76);
}

int32_t ascr_b40_message_cond() { return !flag(2611) && lacks(1, 371); }
int32_t ascr_b40_check_cond() { return !flag(2611); }
int32_t ascr_b40_pickup_cond() { return flag(2611) && !flag(1839); }
int32_t ascr_b50_message_cond() { return !flag(2612) && lacks(0, 370); }
int32_t ascr_b50_check_cond() { return !flag(2612) && !flag(1840); }
int32_t ascr_b50_pickup_cond() { return flag(2612) && !flag(1840); }
int32_t ascr_b70_message_cond() { return !flag(2609) && lacks(0, 368); }
int32_t ascr_b70_check_cond() { return !flag(2609); }
int32_t ascr_b70_pickup_cond() { return flag(2609) && !flag(1841); }
int32_t ascr_b90_message_cond() { return !flag(2610) && lacks(0, 369); }
int32_t ascr_b90_check_cond() { return !flag(2610); }
int32_t ascr_b90_pickup_cond() { return flag(2610) && !flag(1842); }
int32_t ascr_b_pickup_delay_cond() { return !flag(kFlagExtraTaken) && ascr_b_pickup_delay == 0; }
