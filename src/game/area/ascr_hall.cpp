/*
 * Builds the hall's light items, keeps their console copy at its start values and decides which
 * stage parts are drawn. light_items_console reaches the items through the current scene, so it
 * gives null until a scene with an items address is present.
 */
#include "game/area/ascr_hall.h"

#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/area/ascr_setup.h"

namespace hall {

namespace {
constexpr uint32_t kLightStartColour = 0x00808080;  // alpha 0
}  // namespace

std::array<SceneEffectItem, kItemCount + 1> light_items() {
  std::array<SceneEffectItem, kItemCount + 1> items{};
  for (uint32_t i = 0; i < 10; ++i)
    items[i] = scene_caster_item(i < 5 ? kPlayerShadow : kObjectShadow, 0);
  for (uint32_t i = 10; i < kItemCount; ++i) {
    items[i].type = kSceneItemProjected;
    items[i].colour = kLightStartColour;
  }
  // The thirteenth item keeps its zero value and serves as the end item.
  return items;
}

uint32_t light_items_reset() {
  static const std::array<SceneEffectItem, kItemCount + 1> kItems = light_items();
  const uint32_t addr = ascr_console_copy(kItems.data(), uint32_t(sizeof kItems));
  // Writes the start values over the block whatever it held, since events change the items in
  // place.
  if (addr) std::memcpy(emu::to_ptr<void>(addr), kItems.data(), sizeof kItems);
  return addr;
}

SceneEffectItem* light_items_console() {
  const StageScene* scene = stage_scene();
  if (!scene || !scene->items ||
      !emu::mem_range_ok(scene->items, sizeof(SceneEffectItem) * kItemCount))
    return nullptr;
  return emu::to_ptr<SceneEffectItem>(scene->items);
}

int32_t stage_filter(uint32_t pass, uint32_t model, uint32_t part) {
  if (pass == 1) return 0;
  if (pass != 2) return -1;
  // Part 53 is drawn for model 0 but not for any other model.
  if (model == 0) return part <= 2 || (part >= 53 && part <= 55) ? 1 : 0;
  return part <= 3 || (part >= 9 && part <= 11) ? 1 : 0;
}

}  // namespace hall
