// The HUD's layout records and colour tables. The texture rectangles are those of the HUD sheet
// the program makes: the digit strip at v 0, the frames and their pieces from v 64, the bar
// fills, orbs and emblems from v 160, the preview frame at v 200 and the tall gauges' frame at
// u 232; the glows take the whole glow sheet.
#include "game/menu/hud_internal.h"

namespace hud {
namespace {
constexpr uint16_t T(int texel) { return uint16_t(texel * 16); }
// Every bar stretches one neutral fill (8 x 8 texels) that its colour tints: the horizontal bars
// the fill shaded from top to bottom, the vertical ones the fill shaded from left to right. The
// pulses are drawn untextured and carry the fill of their bar.
constexpr int kBarFillU = 0, kColumnFillU = 8, kFillV = 160, kFill = 8;
constexpr Sprite bar(uint32_t c, int x, int y, int w, int h, bool column = false) {
  const int u = column ? kColumnFillU : kBarFillU;
  return {uint8_t(c),         uint8_t(c >> 8), uint8_t(c >> 16),  int16_t(x),
          int16_t(y),         uint16_t(w),     uint16_t(h),       T(u),
          T(kFillV),          T(u + kFill),    T(kFillV + kFill), int16_t(-1),
          uint16_t(kGroupAll)};
}
constexpr Sprite row(uint32_t c, int x, int y, int w, int h, int u, int v, int tw, int th,
                     int palette, uint16_t flags) {
  return {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), int16_t(x),
          int16_t(y), uint16_t(w),     uint16_t(h),      T(u),
          T(v),       T(u + tw),       T(v + th),        int16_t(palette),
          flags};
}
}  // namespace

const Sprite kBarRows[16] = {
    bar(0x606060, 48, 21, 0, 5),
    bar(0x909090, 48, 21, 0, 5),
    bar(0x000090, 48, 21, 0, 5),
    bar(0x000000, 48, 21, 0, 5),
    bar(0, 48, 29, 0, 3),
    bar(0, 48, 29, 0, 3),
    bar(0, 48, 29, 0, 3),
    bar(0x505050, 48, 29, 0, 3),
    bar(0x7f7f7f, 48, 22, 0, 9),
    bar(0x7f7f7f, 74, 39, 0, 2),
    bar(0x806000, 12, 297, 14, 0, true),
    bar(0x403800, 12, 297, 14, 0, true),
    bar(0x900000, 12, 297, 14, 0, true),
    bar(0, 444, 297, 14, 0, true),
    bar(0, 318, 223, 0, 3),
    bar(0, 318, 223, 0, 3),
};

const Sprite kIconRows[13] = {
    row(0xc0c0c0, 8, 22, 8, 8, 96, 160, 8, 8, 3, kGroupAll),
    row(0xc0c0c0, 13, 32, 8, 8, 96, 160, 8, 8, 3, kGroupAll),
    row(0xc0c0c0, 22, 40, 8, 8, 96, 160, 8, 8, 3, kGroupAll),
    row(0xc0c0c0, 34, 38, 8, 8, 96, 160, 8, 8, 3, kGroupAll),
    row(0xc0c0c0, 46, 40, 8, 8, 96, 160, 8, 8, 3, kGroupAll),
    row(0, 20, 16, 18, 18, 104, 160, 18, 18, 8, kGroupAll),
    row(0, 24, 22, 15, 22, 124, 160, 15, 22, 8, kGroupAll),
    row(0x784860, 0, -8, 64, 64, 0, 0, 32, 32, -1, kGroupAll),
    row(0x503040, -4, 10, 32, 32, 0, 0, 32, 32, -1, kGroupAll),
    row(0x503040, 1, 20, 32, 32, 0, 0, 32, 32, -1, kGroupAll),
    row(0x503040, 10, 28, 32, 32, 0, 0, 32, 32, -1, kGroupAll),
    row(0x503040, 22, 26, 32, 32, 0, 0, 32, 32, -1, kGroupAll),
    row(0x503040, 34, 28, 32, 32, 0, 0, 32, 32, -1, kGroupAll),
};

const uint32_t kGaugeColours[14] = {0x606060, 0x7f2f0f, 0x3f1f7f, 0x3f7f1f, 0x4f7f7f,
                                    0x0f3f7f, 0x7f7f4f, 0x3f1f7f, 0x7f2f0f, 0x7f374f,
                                    0x7f4b65, 0x7f4b65, 0x7e6c5a, 0x0f1f7f};

uint32_t gauge_colour(uint32_t kind) {
  return kind >= 1 && kind <= 13 ? kGaugeColours[kind] : kGaugeColours[0];
}

// Red falls from 0xfc while green and blue swing once round: a warm cycle of 64 steps.
const uint8_t kColourCycle[64][3] = {
    {0xfc, 0xa2, 0x71}, {0xfc, 0x9c, 0x76}, {0xfc, 0x96, 0x7c}, {0xfc, 0x90, 0x82},
    {0xfa, 0x8a, 0x88}, {0xf8, 0x84, 0x8e}, {0xf6, 0x7e, 0x94}, {0xf4, 0x78, 0x9a},
    {0xf2, 0x72, 0xa0}, {0xf0, 0x6c, 0xa6}, {0xee, 0x66, 0xac}, {0xec, 0x60, 0xb2},
    {0xea, 0x5a, 0xb8}, {0xe8, 0x54, 0xbe}, {0xe6, 0x4e, 0xc4}, {0xe4, 0x48, 0xca},
    {0xe2, 0x42, 0xd0}, {0xe0, 0x3c, 0xd6}, {0xde, 0x36, 0xdc}, {0xdc, 0x30, 0xe2},
    {0xda, 0x2a, 0xe8}, {0xd8, 0x24, 0xee}, {0xd6, 0x1e, 0xf4}, {0xd4, 0x18, 0xfa},
    {0xd4, 0x1e, 0xf4}, {0xd6, 0x24, 0xee}, {0xd8, 0x2a, 0xe8}, {0xda, 0x30, 0xe2},
    {0xdc, 0x36, 0xdc}, {0xde, 0x3c, 0xd6}, {0xe0, 0x42, 0xd0}, {0xe2, 0x48, 0xca},
    {0xe4, 0x4e, 0xc4}, {0xe6, 0x54, 0xbe}, {0xe8, 0x5a, 0xb8}, {0xea, 0x60, 0xb2},
    {0xec, 0x66, 0xac}, {0xee, 0x6c, 0xa6}, {0xf0, 0x72, 0xa0}, {0xf2, 0x78, 0x9a},
    {0xf4, 0x7e, 0x94}, {0xf6, 0x84, 0x8e}, {0xf8, 0x8a, 0x88}, {0xfa, 0x90, 0x82},
    {0xfc, 0x96, 0x7c}, {0xfc, 0x9c, 0x76}, {0xfc, 0xa2, 0x71}, {0xfc, 0xa8, 0x6c},
    {0xfc, 0xae, 0x66}, {0xfc, 0xb4, 0x60}, {0xfc, 0xba, 0x5a}, {0xfc, 0xc0, 0x54},
    {0xfc, 0xc6, 0x4e}, {0xfc, 0xcc, 0x48}, {0xfc, 0xd2, 0x42}, {0xfc, 0xd8, 0x3c},
    {0xfc, 0xd2, 0x42}, {0xfc, 0xcc, 0x48}, {0xfc, 0xc6, 0x4e}, {0xfc, 0xc0, 0x54},
    {0xfc, 0xba, 0x5a}, {0xfc, 0xb4, 0x60}, {0xfc, 0xae, 0x66}, {0xfc, 0xa8, 0x6c},
};

const uint16_t kBonusNormal[41] = {0,   0,   10,  15,  20,  25,  30,  35,  40,  45,  50,
                                   60,  70,  80,  90,  100, 110, 120, 130, 140, 150, 160,
                                   170, 180, 190, 200, 220, 240, 260, 280, 300, 340, 380,
                                   420, 460, 500, 600, 700, 800, 900, 1000};
const uint16_t kBonusStageB[41] = {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   10,
                                   15,  20,  25,  30,  35,  40,  45,  50,  55,  60,  65,
                                   70,  80,  90,  100, 110, 120, 130, 140, 150, 160, 170,
                                   180, 190, 200, 250, 300, 350, 400, 500};

namespace {
constexpr uint16_t kAll = kGroupAll, kNormal = kGroupNormal, kSpecial = kGroupSpecial;
// Types 0 and 4: the main frame with the hit-point and gauge extensions and caps, their joins,
// the special gauge's extension and cap, and the equipment badge.
const Sprite kFrameMain[] = {
    row(0x808080, 0, 0, 176, 48, 0, 64, 176, 48, -1, kAll),
    row(0x808080, 176, 18, 0, 11, 176, 64, 4, 11, -1, kAll | 1),
    row(0x808080, 176, 18, 6, 11, 180, 64, 6, 11, -1, kAll | 2),
    row(0x808080, 176, 27, 0, 7, 176, 76, 4, 7, -1, kNormal | 3),
    row(0x808080, 176, 27, 6, 7, 180, 76, 6, 7, -1, kNormal | 4),
    row(0x808080, 176, 27, 0, 2, 176, 84, 4, 2, -1, kNormal | 15),
    row(0x808080, 176, 27, 6, 2, 180, 84, 6, 2, -1, kNormal | 16),
    row(0x808080, 176, 25, 0, 2, 176, 87, 4, 2, -1, kNormal | 17),
    row(0x808080, 176, 25, 6, 2, 180, 87, 6, 2, -1, kNormal | 18),
    row(0x808080, 176, 19, 0, 15, 186, 64, 4, 15, -1, kSpecial | 5),
    row(0x808080, 176, 19, 6, 15, 190, 64, 6, 15, -1, kSpecial | 6),
    row(0x404040, 60, 0, 32, 16, 196, 64, 32, 16, -1, kAll | 7),
    {},
};
// Type 1: the same frame cut in three pieces (of the main frame's picture).
const Sprite kFrameCut[] = {
    row(0x808080, 0, 0, 64, 48, 0, 64, 64, 48, -1, kAll),
    row(0x808080, 64, 0, 64, 48, 64, 64, 64, 48, -1, kAll),
    row(0x808080, 128, 0, 48, 48, 128, 64, 48, 48, -1, kAll),
    row(0x808080, 176, 18, 0, 11, 176, 64, 4, 11, -1, kAll | 1),
    row(0x808080, 176, 18, 6, 11, 180, 64, 6, 11, -1, kAll | 2),
    row(0x808080, 176, 27, 0, 7, 176, 76, 4, 7, -1, kNormal | 3),
    row(0x808080, 176, 27, 6, 7, 180, 76, 6, 7, -1, kNormal | 4),
    row(0x808080, 176, 27, 0, 2, 176, 84, 4, 2, -1, kNormal | 15),
    row(0x808080, 176, 27, 6, 2, 180, 84, 6, 2, -1, kNormal | 16),
    row(0x808080, 176, 25, 0, 2, 176, 87, 4, 2, -1, kNormal | 17),
    row(0x808080, 176, 25, 6, 2, 180, 87, 6, 2, -1, kNormal | 18),
    row(0x808080, 176, 19, 0, 15, 186, 64, 4, 15, -1, kSpecial | 5),
    row(0x808080, 176, 19, 6, 15, 190, 64, 6, 15, -1, kSpecial | 6),
    {},
};
// Types 2 and 3: a shorter frame without gauge.
const Sprite kFrameShort[] = {
    row(0x808080, 0, 0, 176, 36, 0, 112, 176, 36, -1, kAll),
    row(0x808080, 176, 18, 0, 11, 176, 64, 4, 11, -1, kAll | 1),
    row(0x808080, 176, 18, 6, 11, 180, 64, 6, 11, -1, kAll | 2),
    {},
};
}  // namespace

const Sprite* const kFrameLists[kCharacterTypes] = {kFrameMain, kFrameCut, kFrameShort, kFrameShort,
                                                    kFrameMain};
const int16_t kFramePalettes[kCharacterTypes] = {6, 0, 7, 7, 6};
const Sprite kTimeFrame = row(0x808080, 8, 90, 22, 213, 232, 0, 22, 213, -1, kAll);
const Sprite kPuzzleFrame = row(0x808080, 440, 90, 22, 213, 232, 0, 22, 213, -1, kAll);
const Sprite kPreviewFrame = row(0x808080, 313, 220, 160, 10, 0, 200, 160, 10, -1, kAll);

}  // namespace hud
