#pragma once
// The upgrade screen's layout tables, drawn with the screen texture: by character the five kind
// gauges and the stock gauge and the five level-up flashes; the cursor, the unheld marks and the
// level pips (kind k, level l is row 3k + l).
#include <cstdint>

#include "game/menu/layout.h"
#include "game/menu/upgrade_screen.h"

inline constexpr int32_t kUpgradeStockGauge = 5;
inline constexpr int16_t kUpgradeCursorY[kUpgradeKinds] = {129, 169, 209, 259, 299};

struct UpgradeLayout {
  LayoutRowColouredScaled gauges[kUpgradeCharacters][kUpgradeKinds + 1];
  LayoutRowColoured flashes[kUpgradeCharacters][kUpgradeKinds];
  LayoutRow cursor[1];
  LayoutRow20 unheld[kUpgradeKinds];
  LayoutRow20 pips[kUpgradeKinds * kUpgradeLevels];
};
// The rows as the screen changes them; upgrade_layout_reset puts the start positions back.
UpgradeLayout& upgrade_layout();
void upgrade_layout_reset();
