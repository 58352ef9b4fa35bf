// Family 30's descriptions (the looks of our own of the aura, the stage object's two sets and the
// companion's sprays) and its four looping colour tables.
#include <array>

#include "game/effect2/effect2_descs.h"
#include "game/effect2/fx30_internal.h"

namespace fx30 {

namespace {

using fx2::DescSpec;
using fx2::EmitterSpec;

constexpr uint8_t kBank = 3;
// A colour value naming a family table: one entry a frame, stepping 8 entries.
constexpr uint16_t kCycled = 0x1110;

constexpr EffectDescription glow(uint32_t colour, uint16_t scale, uint16_t value = 0) {
  return fx2::sprite_desc(
      DescSpec{.bank = kBank, .colour = colour, .list = 7, .scale = scale, .colour_value = value});
}
constexpr EffectDescription spray(uint32_t colour, uint16_t ax, uint16_t ay, uint16_t value = 0) {
  return fx2::spray_desc(
      DescSpec{.bank = kBank, .colour = colour, .list = 6, .scale = 48, .colour_value = value}, ax,
      ay);
}
constexpr EffectDescription sparks(uint32_t colour, uint16_t value, const EmitterSpec& e) {
  return fx2::emitter_desc(
      DescSpec{.bank = kBank, .colour = colour, .list = 6, .scale = 56, .colour_value = value}, e);
}

// Kind bytes 4, 0, 0, 4, 0, 0, 1, 4, 0, 0, 4, 4; the aura last.
constexpr std::array<EffectDescription, kDescriptions + 1> kDescs = {
    spray(0x40608070, 0xc00, 0),  // the companion's and set A's rising spray
    glow(0x38708060, 200, kCycled), glow(0x30506070, 320), spray(0x38507060, 0xc00, 0x400, kCycled),
    glow(0x40807050, 160, kCycled), glow(0x28405060, 400),
    sparks(0x40708060, kCycled, EmitterSpec{.burst = 0x2001, .delay = 0x2008}),
    spray(0x40806050, 0xc00, 0),  // set B
    glow(0x38806048, 220, kCycled), glow(0x30604840, 340), spray(0x38705040, 0xc00, 0x800, kCycled),
    spray(0x30604838, 0xd00, 0xc00),
    // The enemy's aura: short bursts of rising motes, pausing 16-31 frames between runs.
    sparks(0x40a06040, 0x1110,
           EmitterSpec{.burst = 0x2002, .duration = 0x2010, .delay = 0x4010, .interval = 0x1002})};

constexpr uint8_t kKindBytes[kDescriptions] = {4, 0, 0, 4, 0, 0, 1, 4, 0, 0, 4, 4};
constexpr bool kinds_match() {
  for (uint32_t i = 0; i < kDescriptions; ++i)
    if (kDescs[i].kind != kKindBytes[i]) return false;
  return kDescs[kDescriptions].kind == 1;
}
static_assert(kinds_match());

// Table t runs from its first colour to its second and back over its 256 entries, and loops.
struct Ramp {
  uint32_t from, to;
};
constexpr Ramp kRamps[kColourTables] = {
    {0x406080, 0x80a0c0}, {0x305070, 0x60c0a0}, {0x604030, 0xc09060}, {0x503060, 0xa070c0}};
constexpr uint32_t kTableBytes = kColourAnimationEntrySize;

constexpr uint8_t mix(uint32_t a, uint32_t b, uint32_t shift, uint32_t t) {
  const int32_t x = int32_t(a >> shift & 0xff), y = int32_t(b >> shift & 0xff);
  return uint8_t(x + (y - x) * int32_t(t) / 128);
}
constexpr std::array<uint8_t, kColourTables * kTableBytes> tables() {
  std::array<uint8_t, kColourTables * kTableBytes> out{};
  for (uint32_t t = 0; t < kColourTables; ++t) {
    const uint32_t at = t * kTableBytes;
    out[at + 1] = 1;  // loops
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t k = i < 128 ? i : 256 - i;
      const uint32_t c = at + 4 + 4 * i;
      out[c] = mix(kRamps[t].from, kRamps[t].to, 0, k);
      out[c + 1] = mix(kRamps[t].from, kRamps[t].to, 8, k);
      out[c + 2] = mix(kRamps[t].from, kRamps[t].to, 16, k);
    }
  }
  return out;
}
// The tables' words are read in place: kept on a word boundary.
alignas(4) constexpr std::array<uint8_t, kColourTables* kTableBytes> kTables = tables();

fx2::ConsoleCopy g_descs, g_tables;

}  // namespace

EffectDescription* desc(uint32_t n) {
  if (n >= kDescriptions) return nullptr;
  EffectDescription* all = fx2::in_console(g_descs, kDescs.data(), kDescs.size());
  return all ? all + n : nullptr;
}

EffectDescription* aura_desc() {
  EffectDescription* all = fx2::in_console(g_descs, kDescs.data(), kDescs.size());
  return all ? all + kDescriptions : nullptr;
}

const uint8_t* colour_table(uint32_t t) {
  const uint8_t* all = fx2::in_console(g_tables, kTables.data(), kTables.size());
  return all ? all + (t % kColourTables) * kTableBytes : nullptr;
}

}  // namespace fx30
