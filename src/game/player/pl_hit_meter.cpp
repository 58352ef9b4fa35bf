// Type 3's meter as the hit reactions move it: a guarded hit by the parts that feed it adds to it,
// guard levels and reactions take from it; each change shows the meter object's effect.
#include <algorithm>

#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/player/pl_hit_meter.h"

namespace {

constexpr uint32_t kMeterActiveFlag = 9;
constexpr uint32_t kMeterFedFlag = 1497;
constexpr uint8_t kMeterClass = 6, kMeterKind = 181;
constexpr uint8_t kFeedingParts[] = {238, 203};
constexpr int32_t kFeed = 11;
constexpr int32_t kMeterMax = 100;

int32_t g_meter = 0;

void show(GameObject* meter, uint8_t style) {
  if (meter) fx08_spawn_player_a(meter, style);
}

}  // namespace

int32_t& pl03_meter() { return g_meter; }

GameObject* pl03_meter_object() { return obj_find(kMeterClass, kMeterKind, 0); }

bool pl03_meter_active(const GameObject* player) {
  return player->kind == 3 && game_flag_test(kMeterActiveFlag);
}

void pl03_meter_guard(GameObject* player, GameObject* meter, const GameObject* part, int32_t level) {
  if (!pl03_meter_active(player)) return;
  if (part && (part->kind == kFeedingParts[0] || part->kind == kFeedingParts[1])) {
    if (!game_flag_test(kMeterFedFlag)) game_flag_set(kMeterFedFlag);
    g_meter += kFeed;
  }
  constexpr int32_t kTake[4] = {0, 1, 3, 6};
  if (level >= 1 && level <= 3) {
    g_meter -= kTake[level];
    show(meter, uint8_t(level - 1));
  }
  g_meter = std::clamp(g_meter, 0, kMeterMax);
}

void pl03_meter_reaction(GameObject* player, GameObject* meter, uint8_t sub_state) {
  if (!pl03_meter_active(player)) return;
  switch (sub_state) {
    case 0:
      g_meter -= 10;
      show(meter, 1);
      break;
    case 1:
    case 5:
      g_meter -= 15;
      show(meter, 1);
      break;
    case 2:
    case 4:
    case 6:
      g_meter = 0;
      show(meter, 2);
      break;
    default:
      break;
  }
  g_meter = std::max(g_meter, 0);
}
