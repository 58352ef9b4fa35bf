// The chain-weapon character's action rows: the combos of every weapon, the back evade, the
// special moves with their aim rows, and the chain throw's aim.
#include <array>

#include "game/player/pl01_actions.h"

namespace {

// Holds the constant rows that the combo, evade, special-move and throw code plays. Small
// constexpr helpers fill in the fields most rows share, and the lookup functions at the end pick a
// table by weapon number. They hand out a pointer into the constant data together with its row
// count, or the two start frames for the throw. A weapon number without a case of its own gets the
// rows of weapon 16.
constexpr uint16_t kBank1 = 0x100;
constexpr uint32_t kPlain = 0x40;

// For example row(2, 83, 1, 0, 20) becomes motion 0x102, hit 83, flags 1, trail 0 and recover 20,
// with speed 256, blend 8 and start 0 filled in.
constexpr ComboStep row(uint16_t motion, uint8_t hit, uint8_t flags, uint8_t trail,
                        uint8_t recover = 0, uint16_t start = 0, uint16_t face = 0,
                        uint32_t start_flags = kPlain, uint32_t blend = 8) {
  return ComboStep{uint16_t(kBank1 | motion), hit, flags, 256,  blend,  start,
                   0,                        start_flags, face, trail, recover};
}

// Takes the table by value, so the source rows keep their own trail and only the returned copy
// changes.
template <size_t N>
constexpr std::array<ComboStep, N> with_trail(std::array<ComboStep, N> t, uint8_t trail) {
  for (ComboStep& r : t) r.trail = trail;
  return t;
}

constexpr std::array<ComboStep, 4> kCombo16 = {
    row(2, 83, 1, 0, 20), row(3, 84, 1, 0, 20), row(4, 85, 5, 0, 20, 0, 0, 0x840),
    row(22, 86, 0, 0)};
constexpr auto kCombo27 = with_trail(kCombo16, 27);
constexpr std::array<ComboStep, 4> kCombo17 = {row(2, 83, 3, 3, 20), row(3, 84, 1, 3, 20),
                                               row(4, 85, 5, 3, 20), row(5, 86, 0, 3)};
// The hit code 86 in the fourth row is what pl01_combo_d looks for before it resets the hit;
// changing it here needs the same change there.
constexpr std::array<ComboStep, 5> kCombo21 = {
    row(2, 83, 1, 6, 0, 0, 45), row(3, 84, 1, 21, 0, 0, 4018), row(4, 85, 1, 6, 0, 3, 50),
    row(5, 86, 1, 21, 0, 0, 4018), row(6, 87, 0, 6, 0, 0, 96)};
// pl01_combo_c jumps into these rows by number: from 1 to 2 or 3, and from 3 or 5 to 5 or 6.
// Inserting or moving a row therefore breaks the branches. Row 5 can follow itself and repeats row
// 3's motion with a blend of 0.
constexpr std::array<ComboStep, 7> kCombo18 = {
    row(7, 83, 1, 9, 0, 1), row(3, 84, 1, 9, 20), row(4, 85, 0, 9),
    row(5, 86, 1, 9, 20),   row(4, 85, 0, 9),     row(5, 86, 1, 9, 20, 0, 0, kPlain, 0),
    row(4, 85, 0, 9)};

constexpr std::array<EvadeStep, 3> kEvade = {EvadeStep{11, 71, 1, 8, 6, 0, -1},
                                             EvadeStep{12, 72, 1, 8, 5, 0, -1},
                                             EvadeStep{13, 73, 1, 8, 2, 1, 0}};

// Special-move rows: the motion is not read; the aim rows give the motions.
constexpr ComboStep move(uint8_t hit, uint8_t flags, uint8_t trail, uint16_t face = 0,
                         uint16_t start = 0, uint8_t recover = 0) {
  // The trailing arguments come as face, start, recover, while row takes recover, start, face. So
  // move(157, 0, 3, 0, 5, 8) means trail 3, face 0, start 5 and recover 8.
  return ComboStep{0, hit, flags, 256, 8, start, 0, kPlain, face, trail, recover};
}
// Angles come first and motions second, but in different orders: middle, upper, lower against
// base, up, down.
constexpr AimRecord aim(float middle, float upper, float lower, uint16_t base, uint16_t up,
                        uint16_t down) {
  return AimRecord{middle, upper, lower, uint16_t(kBank1 | base), uint16_t(kBank1 | up),
                   uint16_t(kBank1 | down)};
}

constexpr std::array<ComboStep, 2> kMove16 = {move(156, 1, 0, 30), move(157, 0, 0)};
constexpr auto kMove27 = with_trail(kMove16, 27);
// Each weapon's aim table has as many rows as its move table, two here and three for weapon 21;
// add or remove rows in both together.
constexpr std::array<AimRecord, 2> kAim16 = {aim(-8.8272f, 88.5588f, -40.437f, 135, 134, 136),
                                             aim(3.435f, 62.679f, -43.0341f, 39, 37, 38)};
constexpr std::array<ComboStep, 2> kMove17 = {move(156, 1, 3), move(157, 0, 3, 0, 5, 8)};
constexpr std::array<AimRecord, 2> kAim17 = {aim(1.4744f, 57.0f, -51.7903f, 39, 37, 38),
                                             aim(-0.0731f, 90.0f, -43.1405f, 113, 112, 114)};
constexpr std::array<ComboStep, 3> kMove21 = {move(156, 1, 6), move(157, 1, 6), move(158, 0, 6)};
constexpr std::array<AimRecord, 3> kAim21 = {aim(-3.2559f, 52.1505f, -39.2798f, 39, 41, 38),
                                             aim(0.8641f, 56.9637f, -54.9207f, 44, 42, 43),
                                             aim(0.1067f, 60.0794f, -45.2921f, 113, 112, 114)};

// The chain throw's aim rows, with the start frames without and with a type-1 point.
struct ThrowAim {
  AimRecord aim;
  uint16_t frames[2];
};
// The position is the key: pl01_throw_aim maps weapon 17 to row 1, 18 to row 2, 21 to row 3 and
// the rest to row 0.
constexpr ThrowAim kThrow[4] = {
    {aim(-8.8272f, 88.5588f, -40.437f, 113, 112, 114), {0, 21}},
    {aim(-0.0731f, 90.0f, -43.1405f, 113, 112, 114), {5, 19}},
    {aim(-3.8181f, 59.5362f, -44.2601f, 113, 112, 114), {2, 22}},
    {aim(-0.2008f, 61.2775f, -43.7306f, 113, 112, 114), {5, 21}},
};

// The count comes from the array's type, so it follows when a row is added. The array is taken by
// reference, which makes the pointer refer to the constant table and stay valid after the call.
template <class T, size_t N>
const T* answer(const std::array<T, N>& t, uint32_t* count) {
  *count = uint32_t(N);
  return t.data();
}

}  // namespace

const ComboStep* pl01_combo_table(uint32_t weapon, uint32_t* count) {
  switch (weapon) {
    case 17:
      return answer(kCombo17, count);
    case 18:
      return answer(kCombo18, count);
    case 21:
      return answer(kCombo21, count);
    case 27:
      return answer(kCombo27, count);
    default:
      return answer(kCombo16, count);
  }
}

const EvadeStep* pl01_evade_table(uint32_t* count) { return answer(kEvade, count); }

const ComboStep* pl01_special_move_table(uint32_t weapon, uint32_t* count) {
  switch (weapon) {
    case 17:
      return answer(kMove17, count);
    case 21:
      return answer(kMove21, count);
    case 27:
      return answer(kMove27, count);
    default:
      return answer(kMove16, count);
  }
}

// Weapon 27 needs no case: its moves are those of weapon 16 with another trail, so the default aim
// rows fit them.
const AimRecord* pl01_special_move_aim(uint32_t weapon, uint32_t* count) {
  switch (weapon) {
    case 17:
      return answer(kAim17, count);
    case 21:
      return answer(kAim21, count);
    default:
      return answer(kAim16, count);
  }
}

// The caller must provide room for both start frames; they are copied out, while the aim row is
// returned by pointer.
const AimRecord* pl01_throw_aim(uint32_t weapon, uint16_t frames[2]) {
  const uint32_t i = weapon == 17 ? 1 : weapon == 18 ? 2 : weapon == 21 ? 3 : 0;
  frames[0] = kThrow[i].frames[0];
  frames[1] = kThrow[i].frames[1];
  return &kThrow[i].aim;
}
