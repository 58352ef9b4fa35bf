// The impact rows and the spark parameter rows.
#include "game/effect/fx12_tables.h"

namespace fx12 {

namespace {

// Rows 10 and 11 run the ground puff (emitter 4) before their own emitter.
constexpr uint8_t kPuff = 4;

// One emitter index per material.
using SingleRows = std::array<uint8_t, kMaterials>;
// clang-format off
constexpr SingleRows kDefaultSingle = {
    1, 1, 0, 1, 0, 1, 1, 2, 5, 0,   // 0-9
    1, 1, 0, 1, 0, 0, 0, 0, 0, 0,   // 10-19
    0, 0, 0, 0, 0, 2, 6, 0, 0, 0,   // 20-29
    0, 0, 0, 0, 0, 2, 2, 2, 2, 0,   // 30-39
    2, 0, 1, 0, 1, 1, 1, 2};        // 40-47
// Differs from the default only at materials 10 and 11, which run emitter 0 instead of 1 after
// their puff.
constexpr SingleRows kA03Single = {
    1, 1, 0, 1, 0, 1, 1, 2, 5, 0,
    0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 2, 6, 0, 0, 0,
    0, 0, 0, 0, 0, 2, 2, 2, 2, 0,
    2, 0, 1, 0, 1, 1, 1, 2};
// Materials 0, 1, 5, 10 and 11 use emitter 0 here where the default has 1; the remaining entries
// match the default.
constexpr SingleRows k500Single = {
    0, 0, 0, 1, 0, 0, 1, 2, 5, 0,
    0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 2, 6, 0, 0, 0,
    0, 0, 0, 0, 0, 2, 2, 2, 2, 0,
    2, 0, 1, 0, 1, 1, 1, 2};
// clang-format on

constexpr ImpactRowTable make_rows(const SingleRows& single) {
  ImpactRowTable t{};
  for (uint32_t m = 0; m < kMaterials; ++m) {
    // Slots start as kNoEmitter because 0 is a real emitter index, so a zeroed slot would read as
    // one more emitter to run.
    ImpactRow r{kNoEmitter, kNoEmitter, kNoEmitter, kNoEmitter, kNoEmitter};
    // The puff must take slot 0 because slots run in order: by default material 10 becomes {4, 1,
    // 0xFF, 0xFF, 0xFF}, while material 3 becomes {1, 0xFF, 0xFF, 0xFF, 0xFF}.
    if (m == 10 || m == 11) {
      r[0] = kPuff;
      r[1] = single[m];
    } else {
      r[0] = single[m];
    }
    t[m] = r;
  }
  return t;
}

// The three variants are expanded at compile time, so choosing an area's table costs only a
// comparison and the returned reference stays valid for the whole run.
constexpr ImpactRowTable kDefaultRows = make_rows(kDefaultSingle);
constexpr ImpactRowTable kA03Rows = make_rows(kA03Single);
constexpr ImpactRowTable k500Rows = make_rows(k500Single);

// size, growth, mask | bank, list | draw kind, blend | rotation, spin, mask | rise 1, 2 | drag |
// jitter | tilt, yaw mask | fade-in, hold, fade-out | count | drift
constexpr SparkParamRow kStyle1Dust = {31,   3,    31,   2,    4,    1,      1,
                                       1,    1,    4095, 1.0f, 1.0f, -0.01f, {2.0f, 2.0f, 2.0f},
                                       1023, 4095, 5,    5,    5,    3,      0.02f};
// Against the other two style 1 rows, this one takes bank 0 and list 5, starts larger, and has its
// vertical jitter and its drift negated.
constexpr SparkParamRow kStyle1Water = {127,  15,   31,   0,    5,    1,      1,
                                        1,    1,    4095, 4.0f, 1.0f, -0.03f, {2.0f, -2.0f, 2.0f},
                                        1023, 4095, 5,    5,    5,    5,      -0.02f};
// Equal to the dust row except for the count, 5 instead of 3. A change to the shared look has to
// be made in both.
constexpr SparkParamRow kStyle1Other = {31,   3,    31,   2,    4,    1,      1,
                                        1,    1,    4095, 1.0f, 1.0f, -0.01f, {2.0f, 2.0f, 2.0f},
                                        1023, 4095, 5,    5,    5,    5,      0.02f};
constexpr SparkParamRow kStyle2Dust = {15,   15,   31,   2,    4,    1,      1,
                                       2,    2,    4095, 3.0f, 3.0f, -0.03f, {0, 0, 0},
                                       1023, 4095, 5,    2,    18,   40,     0.02f};
// Lasts 10 + 3 + 20 = 33 frames, against 25 for the other two style 2 rows.
constexpr SparkParamRow kStyle2Water = {15,   15,   31,   0,    5,    1,      1,
                                        2,    2,    4095, 5.0f, 3.0f, -0.03f, {0, 0, 0},
                                        1023, 4095, 10,   3,    20,   40,     -0.03f};
// Shares the dust row's total of 25 frames but divides it as 8, 5 and 12 instead of 5, 2 and 18,
// so it fades in more slowly and out faster.
constexpr SparkParamRow kStyle2Other = {15,   15,   31,   2,    4,    1,      1,
                                        2,    2,    4095, 3.0f, 3.0f, -0.03f, {0, 0, 0},
                                        1023, 4095, 8,    5,    12,   40,     0.02f};
constexpr SparkParamRow kStyle3Splash = {
    15, 15, 63, 0, 5, 1, 1, 0, 0, 0, 4.0f, 6.0f, -0.05f, {0, 0, 0}, 63, 4095, 3, 10, 5, 5, -0.02f};
constexpr SparkParamRow kStyle3Water = {12,   7,       63,        2,   3,   1, 1, 0, 0, 0,   8.0f,
                                        0.0f, -0.003f, {0, 0, 0}, 255, 255, 3, 5, 5, 5, 0.0f};
// The size mask 56 has its low three bits clear, so a value masked with it is a multiple of 8 from
// 0 to 56.
constexpr SparkParamRow kStyle3Other = {15,  15,   56, 2,    4,     1,      1,
                                        0,   0,    0,  2.0f, 12.0f, -0.06f, {0, 0, 0},
                                        255, 4095, 3,  10,   20,    5,      -0.01f};

using ParamTable = std::array<const SparkParamRow*, kMaterials>;

// Builds a style's lookup by filling it with the fallback row and then overwriting the listed
// materials. The second list is applied last and would win for a material in both.
template <std::size_t N>
constexpr ParamTable make_params(const SparkParamRow* other, const SparkParamRow* first,
                                 const uint8_t (&first_materials)[N], const SparkParamRow* second,
                                 const uint8_t (&second_materials)[3]) {
  ParamTable t{};
  // Filling first guarantees that no material is left with a null row.
  for (auto& r : t) r = other;
  for (uint8_t m : first_materials) t[m] = first;
  for (uint8_t m : second_materials) t[m] = second;
  return t;
}

constexpr uint8_t kStyle1DustMaterials[] = {0, 2, 15, 17};
constexpr uint8_t kStyle2DustMaterials[] = {0, 1, 2, 15, 16, 17};
// Used by styles 1 and 2 only. Style 3 puts material 7 in its splash list and leaves 22 and 34 to
// the fallback.
constexpr uint8_t kWaterMaterials12[] = {7, 22, 34};
constexpr uint8_t kStyle3SplashMaterials[] = {7, 35, 36, 37, 42, 43};
constexpr uint8_t kStyle3WaterMaterials[] = {8, 25, 26};

// For example, material 2 gets the dust row, 22 the water row and 5 the fallback.
constexpr ParamTable kStyle1 = make_params(&kStyle1Other, &kStyle1Dust, kStyle1DustMaterials,
                                           &kStyle1Water, kWaterMaterials12);
constexpr ParamTable kStyle2 = make_params(&kStyle2Other, &kStyle2Dust, kStyle2DustMaterials,
                                           &kStyle2Water, kWaterMaterials12);
constexpr ParamTable kStyle3 = make_params(&kStyle3Other, &kStyle3Splash, kStyle3SplashMaterials,
                                           &kStyle3Water, kStyle3WaterMaterials);

}  // namespace

// Matches the whole area code, so a neighbouring code such as 0x501 gets the default rows.
const ImpactRowTable& impact_rows_for_area(uint16_t area) {
  if (area == 0xA03) return kA03Rows;
  if (area == 0x500) return k500Rows;
  return kDefaultRows;
}

const SparkParamRow* spark_row(uint8_t style, uint8_t material) {
  // Must come before the lookups, which do not check their index: style 2 with material 60 reads
  // entry 0, the dust row.
  if (material >= kMaterials) material = 0;
  switch (style) {
    case 1:
      return kStyle1[material];
    case 2:
      return kStyle2[material];
    case 3:
      return kStyle3[material];
    default:
      return nullptr;
  }
}

}  // namespace fx12
