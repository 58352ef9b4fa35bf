/*
 * Supplies the family's dissolve settings per enemy kind, a colour ramp, and its frame and random
 * lookups. The rows are built at compile time from lists of kinds and copied into a plain array,
 * which dissolve_row reads with a bounds check. draw advances one shared random word, and r_of
 * turns bits of such a word into a table value, so one draw can feed several values through
 * different shifts.
 */
#include <array>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/fx04_fields.h"

namespace fx04 {

namespace {

constexpr std::array<DissolveKindRow, kDissolveKinds> make_rows() {
  // Kinds that no list names, such as 1, keep an all-zero row.
  std::array<DissolveKindRow, kDissolveKinds> t{};
  auto set = [&t](std::initializer_list<int> kinds, int8_t pool, uint8_t step, uint8_t mode) {
    for (int k : kinds) t[size_t(k)] = {pool, step, mode, 0};
  };
  set({0, 8}, 0, 1, 0);
  set({3, 14, 31, 49, 50}, 0, 1, 0x04);
  set({6, 45}, 0, 2, 0x08);
  set({9, 15}, 0, 0, 0x04);
  set({10}, 1, 1, 0x04);
  set({11, 16}, 1, 1, 0x08);
  set({12}, 0, 0, 0x84);
  set({13, 40, 51}, 0, 1, 0x08);
  set({17, 18, 42}, 0, 0, 0x80);
  set({23, 24}, 2, 3, 0x04);
  set({25}, 1, 0, 0);
  set({26, 27}, 2, 1, 0x04);
  set({33, 34, 35, 36, 48}, -1, 1, 0x08);
  set({37}, 0, 0, 0x08);
  set({52}, 3, 3, 0);
  return t;
}
constexpr std::array<DissolveKindRow, kDissolveKinds> kRows = make_rows();
constexpr DissolveKindRow kZeroRow{};

}  // namespace

const DissolveKindRow DissolveKindRows[kDissolveKinds] = {
#define R(i) kRows[i]
    R(0),  R(1),  R(2),  R(3),  R(4),  R(5),  R(6),  R(7),  R(8),  R(9),  R(10),
    R(11), R(12), R(13), R(14), R(15), R(16), R(17), R(18), R(19), R(20), R(21),
    R(22), R(23), R(24), R(25), R(26), R(27), R(28), R(29), R(30), R(31), R(32),
    R(33), R(34), R(35), R(36), R(37), R(38), R(39), R(40), R(41), R(42), R(43),
    R(44), R(45), R(46), R(47), R(48), R(49), R(50), R(51), R(52),
#undef R
};

const DissolveKindRow& dissolve_row(uint8_t enemy_kind) {
  // A kind past the table gets the same zeros as an unlisted one.
  return enemy_kind < kDissolveKinds ? DissolveKindRows[enemy_kind] : kZeroRow;
}

const uint32_t DissolveColourRamp[16] = {
    0x3385e7, 0x2557b2, 0x1c3a89, 0x162968, 0x112255, 0x0c1c46, 0x0b1b42, 0x0a193e,
    0x091839, 0x081635, 0x061531, 0x05132c, 0x041228, 0x031024, 0x020f1f, 0x010d1b,
};

uint32_t frame_record(const EffectInstance* e, uint32_t list, uint32_t entry) {
  return effect_frame_record(e, list, entry);
}

// Each call changes the shared state, so adding or reordering draws alters all later results.
uint32_t draw() { return frand_step(g_System.fast_random[0]); }

float r_of(uint32_t state, uint32_t shift) {
  // The mask needs a power-of-two table size.
  return FastRandTable[(state >> shift) & (kFastRandTableSize - 1)];
}

}  // namespace fx04
