// Family 28's descriptions: fifteen lists of the stage objects' described effects (per-object
// looks of our own), set A's pair and set C's emitter, and the row table over the lists.
#include <array>
#include <iterator>

#include "game/effect2/effect2_descs.h"
#include "game/effect2/fx28_internal.h"

namespace fx28 {

namespace {

using fx2::DescSpec;
using fx2::EmitterSpec;

// Builds fifty effect descriptions at compile time as one flat array and finds one by a list
// number counted from 1 and an index, or by the fixed places of set A and set C at its end. A row
// names a list and the indices to spawn from it, so a caller walks the row and asks list_desc for
// each entry. The pointers handed out lead into one console copy of the whole array, kept through
// g_copy. Sizes, array order and rows depend on each other and must change together.
constexpr EffectDescription glow(uint32_t colour, uint16_t scale, uint8_t list = 7) {
  return fx2::sprite_desc(DescSpec{.colour = colour, .list = list, .scale = scale});
}
constexpr EffectDescription sparks(uint32_t colour, uint16_t scale, uint16_t burst = 0x1001) {
  return fx2::emitter_desc(DescSpec{.colour = colour, .list = 6, .scale = scale},
                           EmitterSpec{.burst = burst});
}

// The array has no boundaries of its own, so a description added to a list must also raise that
// list's size here and kListed below.
constexpr uint8_t kListSizes[kLists] = {5, 7, 1, 3, 2, 2, 2, 2, 2, 4, 2, 2, 3, 3, 7};
constexpr uint32_t kListed = 47, kSetA = kListed, kSetC = kListed + 2, kAll = kListed + 3;

// Too many initialisers fail to compile, but too few leave value-initialised entries at the end,
// just where set A and set C are looked up.
constexpr std::array<EffectDescription, kAll> kDescs = {
    // List 1: the lit pillar's glows and its sparks.
    glow(0x40706040, 160), glow(0x40806850, 200), glow(0x30a08060, 240), sparks(0x50806040, 64),
    glow(0x48605838, 128),
    // List 2: the gate's seven.
    glow(0x40406080, 256), sparks(0x40507090, 48, 0x2001), glow(0x30608098, 180),
    sparks(0x38405878, 56), glow(0x28506070, 320), glow(0x20405868, 400), glow(0x20304858, 480),
    // List 3.
    glow(0x40687058, 192),
    // List 4.
    glow(0x48786040, 144), sparks(0x40806848, 40), glow(0x30605040, 96),
    // Lists 5-9: pairs.
    glow(0x40708868, 176), sparks(0x38688060, 52), glow(0x40806858, 160), glow(0x30705848, 224),
    glow(0x40586878, 192), sparks(0x40607080, 48), glow(0x38807050, 208), glow(0x28605040, 288),
    glow(0x40808070, 150), glow(0x30707060, 210),
    // List 10: set B's pair first.
    glow(0x40709080, 96), glow(0x40709080, 96), sparks(0x40608070, 44), glow(0x30506858, 256),
    // Lists 11-13.
    glow(0x40806040, 176), sparks(0x48907050, 60), glow(0x40607868, 168), glow(0x30506050, 232),
    glow(0x40886848, 184), sparks(0x40785838, 50), glow(0x38604830, 264),
    // List 14: set D's sprite first.
    glow(0x40688878, 140), glow(0x38587060, 200), sparks(0x40688070, 46),
    // List 15: the target course's seven.
    glow(0x40a07040, 224), glow(0x40807090, 160), sparks(0x40909060, 56), glow(0x3070a080, 180),
    glow(0x40a09050, 240), glow(0x4070a070, 200), glow(0x40a06080, 210),
    // Set A, set C.
    glow(0x40809070, 128), glow(0x30607058, 200), sparks(0x40807060, 48, 0x2002)};

// Running sum of the sizes before a list: list 4 starts at 5 + 7 + 1 = 13.
constexpr std::array<uint32_t, kLists> list_starts() {
  std::array<uint32_t, kLists> at{};
  for (uint32_t i = 1; i < kLists; ++i) at[i] = at[i - 1] + kListSizes[i - 1];
  return at;
}
constexpr std::array<uint32_t, kLists> kListStart = list_starts();
static_assert(kListStart[kLists - 1] + kListSizes[kLists - 1] == kListed);

// An index may repeat to spawn one description several times: row 5 makes element 0 of list 2
// three times. Row 18 begins at element 2 of list 10, past the pair that set B mounts.
constexpr Row kRows[] = {{1, 1, {0}},     {1, 1, {1}},       {1, 1, {2}},
                         {1, 1, {3}},     {2, 3, {4, 5, 6}}, {2, 6, {0, 1, 2, 3, 0, 0}},
                         {3, 1, {0}},     {4, 2, {0, 1}},    {4, 1, {2}},
                         {1, 1, {4}},     {5, 2, {0, 1}},    {6, 1, {0}},
                         {6, 1, {1}},     {7, 1, {0}},       {7, 1, {1}},
                         {8, 1, {0}},     {8, 1, {1}},       {9, 1, {1}},
                         {10, 2, {2, 3}}, {11, 2, {0, 1}},   {12, 2, {0, 1}},
                         {13, 2, {0, 1}}, {13, 1, {2}},      {14, 2, {1, 2}},
                         {15, 2, {1, 2}}, {15, 1, {3}}};
// walk() bounds its row number by its own constant of 26 and then uses row() without a null test,
// so the two numbers must stay equal.
static_assert(std::size(kRows) == 26);

// Run at compile time, this also rejects a count above 7, since reading past an array is not a
// constant expression.
constexpr bool rows_in_lists() {
  for (const Row& r : kRows)
    for (uint32_t i = 0; i < r.count; ++i)
      if (r.index[i] >= kListSizes[r.list - 1]) return false;
  return true;
}
static_assert(rows_in_lists());

fx2::ConsoleCopy g_copy;

EffectDescription* desc(uint32_t at) {
  EffectDescription* all = fx2::in_console(g_copy, kDescs.data(), kDescs.size());
  return all ? all + at : nullptr;
}

}  // namespace

// List 10, index 1 gives 26 + 1 = 27, the second of set B's pair. The list is tested first because
// list - 1 would wrap for 0.
EffectDescription* list_desc(uint32_t list, uint32_t index) {
  if (list < 1 || list > kLists || index >= kListSizes[list - 1]) return nullptr;
  return desc(kListStart[list - 1] + index);
}
EffectDescription* set_a_desc(uint32_t index) { return index < 2 ? desc(kSetA + index) : nullptr; }
EffectDescription* set_c_desc() { return desc(kSetC); }
const Row* row(uint32_t r) { return r < std::size(kRows) ? &kRows[r] : nullptr; }

}  // namespace fx28
