// The upgrade screen's layout rows. Their places on the screen texture are the screen's own:
// each kind's row lies at its cursor row, the gauges and pips to the right of the cursor.
#include "game/menu/upgrade_layout.h"

namespace {

constexpr uint16_t kDepth = 0xfff8;
constexpr uint16_t kGaugeX = 120, kPipX = 64, kMarkX = 24, kFlashX = 16, kCursorX = 16;
constexpr int16_t kGaugeDy = 22, kPipDy = 4;
constexpr int16_t kStockGaugeY = 120;
constexpr uint16_t kGaugeH = 6, kPipW = 16, kPipH = 16, kMarkW = 32, kMarkH = 32;
constexpr uint16_t kFlashW = 288, kFlashH = 40, kCursorW = 288, kCursorH = 40;

UpgradeLayout start() {
  // Everything starts at zero, so gauges and flashes are inactive until upgrade_layout_update or
  // pour turns them on.
  UpgradeLayout l{};
  for (int32_t c = 0; c < kUpgradeCharacters; ++c) {
    // Runs one past the kinds to reach row 5, the stock gauge.
    for (int32_t k = 0; k <= kUpgradeKinds; ++k) {
      LayoutRowColouredScaled& g = l.gauges[c][k];
      const bool stock = k == kUpgradeStockGauge;
      g.depth = kDepth;
      g.x = kGaugeX;
      // kUpgradeCursorY has only five entries, so the stock gauge must take its own y. Kind 0's
      // gauge lies at 129 + 22 = 151.
      g.y = stock ? kStockGaugeY : int16_t(kUpgradeCursorY[k] + kGaugeDy);
      g.u = 0;
      g.v = int16_t(200 + 8 * c);
      // The width starts empty; upgrade_layout_update sets it from the stock or the experience,
      // while the texture width stays 1.
      g.width = 0;
      g.height = kGaugeH;
      g.texture_width = 1;
      g.texture_height = kGaugeH;
      g.colour = 0x80808080;
    }
    for (int32_t k = 0; k < kUpgradeKinds; ++k) {
      LayoutRowColoured& f = l.flashes[c][k];
      f.depth = kDepth - 1;
      f.x = kFlashX;
      f.y = kUpgradeCursorY[k];
      f.u = 0;
      f.v = int16_t(128 + 40 * c);
      f.width = kFlashW;
      f.height = kFlashH;
      f.colour = 0x80808080;
    }
  }
  // The one row that starts active. Its y begins at kind 0 and then follows the selection.
  l.cursor[0] = LayoutRow{1,
                          0,
                          kDepth,
                          kCursorX,
                          kUpgradeCursorY[0],
                          0,
                          216,
                          int16_t(kCursorW),
                          int16_t(kCursorH),
                          kCursorW,
                          kCursorH,
                          0,
                          0};
  for (int32_t k = 0; k < kUpgradeKinds; ++k) {
    l.unheld[k] = LayoutRow20{0, 0, kDepth, kMarkX, kUpgradeCursorY[k], 0, 0, kMarkW, kMarkH, 0, 0};
    // One pip per level, each 16 further right. Kind 1, level 2 is row 5, at x 64 + 32 = 96 and y
    // 169 + 4 = 173.
    for (int32_t v = 0; v < kUpgradeLevels; ++v)
      l.pips[3 * k + v] = LayoutRow20{0,
                                      0,
                                      kDepth,
                                      uint16_t(kPipX + kPipW * v),
                                      int16_t(kUpgradeCursorY[k] + kPipDy),
                                      int16_t(32 + kPipW * v),
                                      0,
                                      kPipW,
                                      kPipH,
                                      0,
                                      0};
  }
  return l;
}

UpgradeLayout g_layout = start();

}  // namespace

// The one shared table: changes made while choosing, pouring or drawing last until they are
// overwritten or reset.
UpgradeLayout& upgrade_layout() { return g_layout; }
// Assigns over the same object, so references taken earlier from upgrade_layout stay valid.
void upgrade_layout_reset() { g_layout = start(); }
