// The chain kinds' attack tables, keyed by the owner's action code. Every row has the form of
// its table's first: the finishing blows of a combo strike harder, and the rows of the
// swinging attacks let the body volume strike (flag bit 0) while the throws do not.
#include <array>
#include <cstdint>

#include "game/part/part_util.h"
#include "game/part/wp_chains.h"

namespace {

constexpr uint32_t kRowBody = 0x1;

// The action codes of the chain character's attacks that the plain chain knows.
constexpr std::array<uint8_t, 26> kChainCodes = {83,  84,  85,  86,  75,  74,  82,  113, 114,
                                                 115, 156, 157, 122, 94,  103, 96,  97,  98,
                                                 99,  100, 111, 102, 101, 95,  110, 121};
// What the other chains strike with besides.
constexpr std::array<uint8_t, 19> kWideCodes = {76, 77, 78, 79,  80,  81,  87,  88,  89, 90,
                                                91, 92, 93, 104, 105, 106, 107, 108, 109};
constexpr uint8_t kRopeExtra[] = {87, 88};
constexpr uint8_t kPairExtra[] = {87, 88, 89, 90, 91};
constexpr uint8_t kHeavyChainExtra = 62;

struct Form {
  uint32_t direction;
  int32_t damage;
  uint16_t stun, recovery;
};

// The damage of a row in percent of the form's: the last blows of the combos and the specials
// hit harder, the throws (the codes of 110 and up) less.
int32_t damage_pct(uint8_t id) {
  switch (id) {
    case 86:
    case 100:
    case 157:
      return 150;
    case 62:
    case 122:
      return 200;
    default:
      return id >= 110 && id < 122 ? 80 : 100;
  }
}

// Throws and wraps strike with the chain only: the body volume stays off.
bool body_strikes(uint8_t id) { return !(id >= 110 && id <= 115); }

AttackRecord row_of(uint8_t id, const Form& f) {
  return AttackRecord{
      id, f.direction, f.damage * damage_pct(id) / 100,  f.stun, f.recovery, 4, 0, 0,
      0,  0xffffffffu, body_strikes(id) ? kRowBody : 0u, 0};
}

template <size_t N>
struct Table {
  AttackRecord rows[N + 1];
};

template <size_t N>
Table<N> build(const Form& f, std::initializer_list<const uint8_t*> lists,
               std::initializer_list<size_t> sizes) {
  Table<N> t{};
  size_t n = 0;
  auto size = sizes.begin();
  for (const uint8_t* list : lists) {
    for (size_t i = 0; i < *size && n < N; ++i) t.rows[n++] = row_of(list[i], f);
    ++size;
  }
  t.rows[n] = kAttackEnd;
  return t;
}

// First rows: 83: 53, 7, 3c, 80006 (weapon 16); 53, 7, 1c2, 80006 (weapon 27); 53, 8, be, f000e
// (weapon 18).
constexpr Form kChainForm{7, 0x3c, 6, 8};
constexpr Form kHeavyForm{7, 0x1c2, 6, 8};
constexpr Form kWideForm{7, 0x50, 6, 8};
constexpr Form kRopeForm{8, 0xbe, 0xe, 0xf};
constexpr Form kPairForm{7, 0x46, 6, 8};

// The console copy of a table built once on the host (copies are made per run of the game).
template <size_t N>
const AttackRecord* console_table(const Table<N>& t) {
  return emu::to_ptr<AttackRecord>(part_console_copy(t.rows, uint32_t(sizeof t.rows)));
}

}  // namespace

const AttackRecord* wp_chain_table(uint8_t kind) {
  static const Table<26> chain = build<26>(kChainForm, {kChainCodes.data()}, {kChainCodes.size()});
  static const Table<27> heavy =
      build<27>(kHeavyForm, {kChainCodes.data(), &kHeavyChainExtra}, {kChainCodes.size(), 1});
  static const Table<45> wide = build<45>(kWideForm, {kChainCodes.data(), kWideCodes.data()},
                                          {kChainCodes.size(), kWideCodes.size()});
  static const Table<28> rope = build<28>(kRopeForm, {kChainCodes.data(), kRopeExtra},
                                          {kChainCodes.size(), sizeof kRopeExtra});
  switch (kind) {
    case 0x10:
    case 0x15:  // the two chains step with the plain chain's table
      return console_table(chain);
    case 0x1b:
      return console_table(heavy);
    case 0x11:
      return console_table(wide);
    case 0x12:
      return console_table(rope);
    default:
      return nullptr;
  }
}

const AttackRecord* wp15_window_table() {
  static const Table<31> pair = build<31>(kPairForm, {kChainCodes.data(), kPairExtra},
                                          {kChainCodes.size(), sizeof kPairExtra});
  return console_table(pair);
}
