/*
 * Computes and checks the two checksums of a save part, merges rankings and range-checks restored
 * values, all in memory. save_seal and save_sealed share the same sum and XOR routines, which skip
 * a part's last 8 bytes, so storing the results there does not change them. A part must be sealed
 * after its last change, or save_sealed rejects it.
 */
#include "game/menu/save_format.h"

#include <cstring>

namespace {

constexpr uint32_t kChecksumBytes = 8;
constexpr uint8_t kCharacters = 4, kDifficulties = 4, kResolutions = 7, kLightModes = 2,
                  kOutputModes = 4;

// Sizes of 8 or less give 0, so the subtraction cannot wrap and the checksum loops read nothing.
uint32_t covered(uint32_t size) { return size > kChecksumBytes ? size - kChecksumBytes : 0; }

// Built byte by byte, so the value is little-endian on any host and p needs no alignment.
uint32_t load_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

uint32_t save_byte_sum(const void* part, uint32_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(part);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < covered(size); ++i) sum += p[i];
  return sum;
}

uint32_t save_word_xor(const void* part, uint32_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(part);
  uint32_t x = 0;
  for (uint32_t i = 0; i + 4 <= covered(size); i += 4) x ^= load_u32(p + i);
  return x;
}

void save_seal(void* part, uint32_t size) {
  if (size < kChecksumBytes) return;
  uint8_t* p = static_cast<uint8_t*>(part);
  store_u32(p + size - 8, save_byte_sum(part, size));
  store_u32(p + size - 4, save_word_xor(part, size));
}

bool save_sealed(const void* part, uint32_t size) {
  if (size < kChecksumBytes) return false;
  const uint8_t* p = static_cast<const uint8_t*>(part);
  return load_u32(p + size - 8) == save_byte_sum(part, size) &&
         load_u32(p + size - 4) == save_word_xor(part, size);
}

void save_rank_merge(RankRecord* a, const RankRecord* b) {
  // Merged into a copy because a's entries are still being read; only the two arrays are copied
  // back, which keeps a's word.
  RankRecord out = *a;
  uint32_t i = 0, j = 0;
  for (uint32_t k = 0; k < kRankEntries; ++k) {
    // Each place takes at most one entry from each side, so neither cursor passes place k.
    const int32_t as = a->scores[i], bs = b->scores[j];
    const int32_t av = a->values[i], bv = b->values[j];
    // Equal scores are ordered by the higher value. When score and value both match, both flags
    // are set and both cursors advance, so the entry appears once: scores 90, 70 and 90, 80 with
    // equal values at 90 give 90, 80, 70.
    const bool take_a = as > bs || (as == bs && av >= bv);
    const bool take_b = bs > as || (as == bs && bv >= av);
    out.scores[k] = take_a ? as : bs;
    out.values[k] = take_a ? av : bv;
    if (take_a) ++i;
    if (take_b) ++j;
  }
  std::memcpy(a->scores, out.scores, sizeof out.scores);
  std::memcpy(a->values, out.values, sizeof out.values);
}

bool save_header_options_fix(SaveHeader* h) {
  bool fixed = false;
  OptionSettings& o = h->options;
  // The comma keeps both assignments under the if, so fixed is set only when a default was stored.
  if (o.resolution_index >= kResolutions) o.resolution_index = kSaveResolutionDefault, fixed = true;
  if (o.light_mode >= kLightModes) o.light_mode = kSaveLightModeDefault, fixed = true;
  if (o.sound_output_mode >= kOutputModes)
    o.sound_output_mode = kSaveOutputModeDefault, fixed = true;
  return fixed;
}

bool save_block_in_range(const SaveBlock& b) {
  return b.character < kCharacters && b.difficulty < kDifficulties;
}
