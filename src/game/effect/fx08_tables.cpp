#include "game/effect/fx08_tables.h"

#include <array>
#include <cstring>

#include "emu/memory/console_memory.h"

namespace fx08 {

namespace {

constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | g << 8 | b << 16 | a << 24;
}

// Style 0. Its first six rows and its last are the flare the heavy hits were designed around; the
// middle rows (6-18) are ours, spaced along the line in front of the light.
constexpr FlareStyle kStyle0 = {{
    {6, 269, rgba(26, 42, 74, 79), -120.0f}, {6, 507, rgba(42, 74, 74, 42), -100.0f},
    {6, 191, rgba(26, 32, 58, 64), -55.0f},  {0, 624, rgba(127, 111, 127, 127), 0.0f},
    {10, 512, rgba(103, 98, 98, 124), 0.0f}, {5, 815, rgba(72, 79, 111, 124), 0.0f},
    {2, 180, rgba(60, 60, 90, 40), 25.0f},   {6, 120, rgba(40, 70, 90, 50), 48.0f},
    {7, 96, rgba(90, 60, 40, 46), 70.0f},    {6, 240, rgba(30, 50, 80, 36), 95.0f},
    {2, 150, rgba(80, 80, 110, 44), 120.0f}, {7, 72, rgba(100, 80, 50, 60), 145.0f},
    {6, 330, rgba(26, 40, 70, 30), 170.0f},  {10, 400, rgba(60, 60, 100, 28), 195.0f},
    {6, 110, rgba(50, 80, 100, 52), 220.0f}, {2, 200, rgba(70, 50, 90, 40), 245.0f},
    {7, 140, rgba(90, 90, 60, 48), 270.0f},  {6, 90, rgba(40, 60, 100, 56), 295.0f},
    {2, 260, rgba(50, 50, 80, 34), 315.0f},  {6, 306, rgba(48, 48, 106, 34), 333.0f},
}};

// Styles 1-5 are ours: style 0's line with the elements grown by a tenth a style (at most 1500)
// and the colour channels turned, so that each style reads as its own light.
constexpr FlareRow derived(const FlareRow& r, uint32_t style) {
  int32_t size = r.size * int32_t(10 + style) / 10;
  if (size > 1500) size = 1500;
  const uint32_t c = r.colour;
  const uint32_t red = c & 0xff, green = c >> 8 & 0xff, blue = c >> 16 & 0xff, a = c >> 24;
  uint32_t colour = c;
  switch (style % 3) {
    case 1:  // warm
      colour = rgba(blue, green, red, a);
      break;
    case 2:  // green-white
      colour = rgba(green, blue, red, a);
      break;
    default:
      colour = rgba(red, blue, green, a);
      break;
  }
  return FlareRow{r.list, int16_t(size), colour, r.distance};
}

constexpr std::array<FlareStyle, kFlareStyles> make_styles() {
  std::array<FlareStyle, kFlareStyles> t{};
  t[0] = kStyle0;
  for (uint32_t s = 1; s < kFlareStyles; ++s)
    for (uint32_t i = 0; i < kFlareElements; ++i) t[s][i] = derived(kStyle0[i], s);
  return t;
}

constexpr std::array<FlareShifts, kFlareStyles> make_shifts() {
  std::array<FlareShifts, kFlareStyles> t{};
  for (auto& style : t)
    for (FlareShift& s : style) s = {2, 3};
  t[0][4] = t[1][4] = {0, 6};
  t[5][4] = {0, 7};
  t[1][13] = t[5][13] = {0, 6};
  return t;
}

constexpr std::array<uint32_t, kStreakColours> make_streak_colours() {
  // From white down to near black (0x060601).
  std::array<uint32_t, kStreakColours> t{};
  for (uint32_t i = 0; i < kStreakColours; ++i) {
    const uint32_t gb = 0xff - (0xff - 0x06) * i / (kStreakColours - 1);
    const uint32_t red = 0xff - (0xff - 0x01) * i / (kStreakColours - 1);
    t[i] = gb << 16 | gb << 8 | red;
  }
  return t;
}

uint32_t* g_streak_colours = nullptr;
uint32_t g_streak_generation = 0;

}  // namespace

const std::array<FlareStyle, kFlareStyles> FlareStyleTable = make_styles();
const std::array<FlareShifts, kFlareStyles> FlareShiftTable = make_shifts();

const std::array<AnglePair, kPartGlowKinds> PartGlowAngles = {{
    {0, 0},
    {512, 512},
    {512, 0},
    {1024, 1536},
    {512, 512},
    {0, 0},
    {0, 512},
    {1024, 1536},
    {512, 0},
    {0, 0},
}};

const std::array<int16_t, kStreakStyles> StreakStyleAngles = {1024, 2560, 2048, 1536, 3072,
                                                              1024, 1024, 3584, 0,    512};

const std::array<uint32_t, kStreakColours> StreakColorTable = make_streak_colours();

uint32_t streak_colours_addr() {
  // An emptied static region (a fresh start) needs the copy carved again.
  if (!g_streak_colours || g_streak_generation != emu::console_static_generation()) {
    g_streak_colours = emu::console_static<uint32_t>(kStreakColours);
    g_streak_generation = emu::console_static_generation();
    if (g_streak_colours)
      std::memcpy(g_streak_colours, StreakColorTable.data(), sizeof StreakColorTable);
  }
  return emu::to_addr(g_streak_colours);
}

}  // namespace fx08
