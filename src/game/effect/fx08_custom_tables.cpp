// Tables of family 8's own-update effects.
#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/effect/fx08_custom_fields.h"

namespace fx08 {

// Our own values: the joint sparks' colours run from a white-hot yellow through orange and red
// to a dark ember.
const std::array<uint32_t, kSparkColours> SparkColorTable = {
    0x5a787f, 0x52727e, 0x4a6d7c, 0x42677b, 0x3b627a, 0x355c79, 0x2f5777, 0x2a5276,
    0x254d75, 0x204873, 0x1c4372, 0x183e71, 0x153a70, 0x12356e, 0x0f316d, 0x0c2c6c,
    0x0a286a, 0x082469, 0x072168, 0x051d66, 0x041965, 0x031664, 0x021363, 0x021061,
    0x010d60, 0x010a5f, 0x00085d, 0x00065c, 0x00045b, 0x00025a, 0x000158, 0x000057,
};

const std::array<uint16_t, kMarks> MarkScales = {96, 64, 56, 48, 48, 48};

const std::array<Vec4, kMarks> MarkOffsets = {{
    {0, 0, 173, 1},
    {0, 0, 179, 1},
    {0, 0, 186, 1},
    {0, 0, 193, 1},
    {0, 0, 200, 1},
    {0, 0, 207, 1},
}};

// The ends are given (0x1d2f1a, 0x232c04 at word 16); the words between are ours: linear there
// and back.
const std::array<uint32_t, kMarkColours> MarkColours = {
    0x1d2f1a, 0x1d2f19, 0x1e2f17, 0x1e2e16, 0x1e2e14, 0x1f2e13, 0x1f2e12, 0x202e10,
    0x202e0f, 0x202d0e, 0x212d0c, 0x212d0b, 0x222d0a, 0x222d08, 0x222c07, 0x232c05,
    0x232c04, 0x232c05, 0x222c07, 0x222d08, 0x222d0a, 0x212d0b, 0x212d0c, 0x202d0e,
    0x202e0f, 0x202e10, 0x1f2e12, 0x1f2e13, 0x1e2e14, 0x1e2e16, 0x1e2f17, 0x1d2f19,
};

namespace {
uint32_t* g_spark_colours = nullptr;
uint32_t g_spark_generation = 0;
}  // namespace

uint32_t spark_colours_addr() {
  // An emptied static region (a fresh start) needs the copy carved again.
  if (!g_spark_colours || g_spark_generation != emu::console_static_generation()) {
    g_spark_colours = emu::console_static<uint32_t>(kSparkColours);
    g_spark_generation = emu::console_static_generation();
    if (g_spark_colours)
      std::memcpy(g_spark_colours, SparkColorTable.data(), sizeof SparkColorTable);
  }
  return emu::to_addr(g_spark_colours);
}

}  // namespace fx08
