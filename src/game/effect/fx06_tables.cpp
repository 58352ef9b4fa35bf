/*
 * Holds the orbs' sizes, draw points and flight speeds, and chooses among them. A size or pull
 * past the end of its table reads the last entry, so callers may pass them unchecked;
 * OrbDrawPoints has no such guard here.
 */
#include "game/effect/fx06_tables.h"

// The score mode row is the normal one times 2.5: 56 becomes 140, 1024 becomes 2560.
const OrbScale OrbScales[2][kOrbSizes] = {
    {{56, 64, 1024}, {96, 128, 1792}, {192, 192, 2560}, {256, 256, 3328}},
    {{140, 160, 2560}, {240, 320, 4480}, {480, 480, 6400}, {640, 640, 8320}},
};

const OrbScale& orb_scale(uint8_t size, bool score_mode) {
  return OrbScales[score_mode ? 1 : 0][size < kOrbSizes ? size : kOrbSizes - 1];
}

const OrbDrawPoint OrbDrawPoints[kOrbDrawPointKinds] = {
    {16, {-33, 9, -1, 1}}, {15, {-32, 6, 0.5f, 1}}, {20, {0, 2, 0, 1}},
    {20, {5, -2, 0, 1}},   {10, {0, 9, 14, 1}},
};

namespace {
// Indexed by pull. The first row at distance 100 gives 6 + (400 - 100) x 0.05 = 21, and 6 from 400
// outward.
constexpr OrbSpeed kSmall[5] = {
    {400, 0.05f, 6}, {400, 0.065f, 6.5f}, {450, 0.08f, 7}, {600, 0.1f, 10}, {1800, 0.12f, 9}};
constexpr OrbSpeed kLarge[5] = {
    {300, 0.03f, 5}, {300, 0.04f, 5.5f}, {300, 0.05f, 6}, {500, 0.06f, 8}, {1700, 0.1f, 7}};
constexpr uint8_t kAttracting = 8;
}  // namespace

OrbSpeed orb_speed_to_player(uint8_t kind, uint8_t type, uint8_t size, uint8_t pull, bool special,
                             bool absorber) {
  // Tested first, as this kind ignores type, size and pull.
  if (kind == kAttracting)
    return absorber ? OrbSpeed{110, 0.012f, 1.5f} : OrbSpeed{200, 0.022f, 2.5f};
  // Any size but 0 flies by the large table.
  if (type <= 2) return (size ? kLarge : kSmall)[pull < 4 ? pull : 4];
  if (type == 3) return special ? OrbSpeed{300, 0.04f, 4} : OrbSpeed{300, 0.025f, 2.8f};
  if (type == 4) return {450, 0.035f, 5.4f};
  return {280, 0.028f, 2.7f};
}

OrbSpeed orb_speed_to_absorber(uint8_t kind, uint8_t size) {
  if (kind == kAttracting) return {270, 0.028f, 2.8f};
  // A fifth faster than the plain table, at the same reach.
  return size ? OrbSpeed{300, 0.03f * 1.2f, 5 * 1.2f} : OrbSpeed{400, 0.05f * 1.2f, 6 * 1.2f};
}
