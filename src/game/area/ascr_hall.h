#pragma once
// What the stage-1 hall (areas 0x102 and 0x112) places in both of its uses: the seven pedestals,
// the twelve torch flames, its light items and its draw rule for the stage models.
#include <array>
#include <cstdint>

#include "game/area_control/area_control.h"
#include "game/effect/effect_core.h"
#include "game/stage/scene.h"

namespace hall {

struct Pedestal {
  uint8_t sub;
  uint16_t key;  // the pedestal's flag in area 0x102
  float x, y, z;
};
inline constexpr Pedestal kPedestals[] = {
    {0, 777, 1903, 1500.5f, 2153.8f}, {1, 778, 1897, 1500.5f, 1997.2f},
    {2, 779, 1903, 1500.5f, 1803.8f}, {3, 780, 1897, 1500.5f, 1647.2f},
    {5, 781, 1097, 1500.5f, 1296.2f}, {4, 782, 1103, 1500.5f, 1452.8f},
    {3, 783, 1097, 1500.5f, 1646.2f},
};
inline constexpr int16_t kPedestalYaw = 1024;
inline constexpr uint8_t kPedestalKind = 0x1f;

// The pedestals as an object table; `keyed` gives each its flag key.
constexpr std::array<AreaObjectRecord, std::size(kPedestals) + 1> pedestals(bool keyed) {
  std::array<AreaObjectRecord, std::size(kPedestals) + 1> t{};
  for (size_t i = 0; i < std::size(kPedestals); ++i) {
    const Pedestal& p = kPedestals[i];
    t[i] = AreaObjectRecord{0,
                            5,
                            kPedestalKind,
                            p.sub,
                            0,
                            1,
                            {uint16_t(keyed ? p.key : 0), 0, 0, 0, 0, 0},
                            kPedestalYaw,
                            p.x,
                            p.y,
                            p.z};
  }
  t[std::size(kPedestals)].end_mark = -1;
  return t;
}

inline constexpr uint32_t kFlameId = 0x040b0021;
inline constexpr PlacedEffectRecord kFlames[] = {
    {kFlameId, 1344.6f, 1692.2f, 825.2f, {}},
    {kFlameId, 1364.1f, 1709, 839.3f, {}},
    {kFlameId, 1355.4f, 1773.2f, 823.5f, {}},
    {kFlameId, 1370, 1784.3f, 815, {}},
    {kFlameId, 1384.6f, 1773.2f, 806.3f, {}},
    {kFlameId, 1635.8f, 1709, 839.3f, {}},
    {kFlameId, 1655.4f, 1692.2f, 825.2f, {}},
    {kFlameId, 1644.6f, 1773.2f, 823.5f, {}},
    {kFlameId, 1615.3f, 1773.2f, 806.3f, {}},
    {kFlameId, 1630, 1784.3f, 815, {}},
    {kFlameId, 975.3f, 1694.5f, 626.1f, {}},
    {kFlameId, 2024.7f, 1694.5f, 626.1f, {}},
    {0xff, 0, 0, 0, {}},
};

// The hall's light items: 0-4 player shadows and 5-9 object shadows (the lit hall), 10 and 11
// the two projected lights that an event raises from alpha 0, then the end item.
inline constexpr uint32_t kItemCount = 12;
inline constexpr uint32_t kPlayerShadow = 5, kObjectShadow = 9;
std::array<SceneEffectItem, kItemCount + 1> light_items();
// Console copy of the light items, put back to their start values (events change them).
uint32_t light_items_reset();
SceneEffectItem* light_items_console();

// Pass 1 draws nothing; pass 2 draws parts 0-2 and 53-55 of the first model and 0-3 and 9-11
// of the second; other passes leave the default.
int32_t stage_filter(uint32_t pass, uint32_t model, uint32_t part);

}  // namespace hall
