// The two companion area lists, by stage (bits 8-11 of the area code) and the area's low four
// bits: list A picks the areas whose companion data stays resident, list B the areas that do not
// count as listed.
#include <array>
#include <cstdint>

#include "game/player/player_data.h"
#include "game/player/sb_shared.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint8_t kRowEnd = 0xff;
constexpr uint8_t kStages = 16;

// Rows for stages 0-0xc; the stage nibble reaches 0xf, and the stages past the table have no
// row, so they count as empty rows.
constexpr uint8_t kEmpty[] = {kRowEnd};
constexpr uint8_t kA0[] = {0x0f, kRowEnd};
constexpr uint8_t kA3[] = {0x01, 0x0a, kRowEnd};
constexpr uint8_t kAa[] = {0x01, 0x02, 0x06, 0x07, kRowEnd};
constexpr std::array<const uint8_t*, 13> kListA = {
    kA0, kEmpty, kEmpty, kA3, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kAa, kEmpty, kEmpty};
constexpr uint8_t kB2[] = {0x03, kRowEnd};
constexpr std::array<const uint8_t*, 13> kListB = {kEmpty, kEmpty, kB2,    kEmpty, kEmpty,
                                                   kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                                                   kEmpty, kEmpty, kEmpty};
static_assert(kListA.size() < kStages && kListB.size() < kStages);

bool in_list(const std::array<const uint8_t*, 13>& list) {
  const uint16_t area = area_current_code();
  const uint32_t stage = (area >> 8) & 0xf;
  if (stage >= list.size()) return false;
  for (const uint8_t* p = list[stage]; *p != kRowEnd; ++p)
    if (*p == (area & 0xf)) return true;
  return false;
}

}  // namespace

bool sb_area_in_list_a() { return in_list(kListA); }
bool sb_area_not_in_list_b() { return !in_list(kListB); }

bool pl_area_listed() { return sb_area_in_list_a(); }
bool pl_area_listed_alt() { return !sb_area_not_in_list_b(); }
