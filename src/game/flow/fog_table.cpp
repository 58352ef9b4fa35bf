// The fog table: per stage, one record per area byte. Rows not listed are zero (no fog, no
// fill).
#include <array>
#include <span>

#include "game/flow/fog.h"

namespace {

template <size_t N>
using Rows = std::array<AreaFogRecord, N>;

constexpr AreaFogRecord fog(uint8_t r, uint8_t g, uint8_t b, float distance, uint8_t fill_r = 0,
                            uint8_t fill_g = 0, uint8_t fill_b = 0, uint8_t fill_param = 0) {
  return AreaFogRecord{1, r, g, b, fill_r, fill_g, fill_b, fill_param, distance};
}

constexpr auto kStage0 = [] {
  Rows<120> a{};
  a[0x20] = fog(100, 100, 80, 0.45f);
  a[0x21] = fog(170, 170, 135, 0.65f, 40, 40, 30, 10);
  return a;
}();
constexpr Rows<17> kStage1{};
constexpr Rows<10> kStage2{};
constexpr Rows<10> kStage3{};
constexpr Rows<20> kStage4{};
constexpr Rows<18> kStage5{};
constexpr Rows<5> kStage6{};
// Stages 7 and 8 reach as far as their areas 0x2C and 0x22, which have fog.
constexpr auto kStage7 = [] {
  Rows<0x2D> a{};
  a[0x2C] = fog(0, 60, 50, 3.2f);
  return a;
}();
constexpr auto kStage8 = [] {
  Rows<0x23> a{};
  a[0x22] = fog(0, 0, 0, 1.0f, 130, 100, 50, 8);
  return a;
}();
constexpr Rows<41> kStage9{};
constexpr Rows<9> kStageA{};
constexpr auto kStageB = [] {
  Rows<164> a{};
  a[0x00] = fog(50, 100, 140, 1.27f, 0, 50, 100, 25);
  return a;
}();
constexpr Rows<15> kStageC{};
constexpr Rows<3> kStageE{};

// AreaFogTable: one array per stage 0-0xE; stage 0xD has none.
constexpr std::array<std::span<const AreaFogRecord>, 15> kAreaFogTable{
    kStage0, kStage1, kStage2, kStage3, kStage4, kStage5, kStage6, kStage7,
    kStage8, kStage9, kStageA, kStageB, kStageC, {},      kStageE,
};

}  // namespace

const AreaFogRecord* area_fog_record(uint16_t area) {
  const uint32_t stage = area >> 8, index = area & 0xFF;
  if (stage >= kAreaFogTable.size()) return nullptr;
  const std::span<const AreaFogRecord> rows = kAreaFogTable[stage];
  return index < rows.size() ? &rows[index] : nullptr;
}
