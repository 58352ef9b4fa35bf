/*
 * Supplies the numbers behind the blade weapons: their attack rows, the two-point edges their
 * trails follow and the hit volumes they set up. The attack tables are computed at compile time,
 * where rows() copies one form per table for each id and scales its damage. Tables and edges sit
 * together in kData; data() copies that block into console memory on demand, and table() and
 * trail_edge() return pointers into the copy, or null when it could not be made. volumes() needs
 * no copy: it writes plain values to the caller's array, in a slot order that volumes_by_row in
 * wp_swords.cpp depends on.
 */
#include <array>
#include <cstring>
#include <initializer_list>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/part/wp_swords_data.h"

namespace wp_swords {
namespace {

constexpr const char* kModule = "game\\part\\wp_swords_data";
constexpr uint32_t kVariants = 3;

// A w of 1 marks a position, so a joint's matrix moves it as well as turning it.
constexpr Vec4 pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

// ---- Attack tables. Every row of a table has the form of its first (row 74); the damage grows
// along a combo, the charged swings also strike with the wide volume, the specials (ids below
// 64) with the body volume, which also marks them special for the weapon's damage scale.
constexpr uint32_t kRowWide = 0x2;
// Both row bits repeat the constants of the same names in wp_swords.cpp, which tests them in
// attack_flags to switch slots off. Change them in both places together, or the wrong volumes
// strike.
constexpr uint32_t kRowBody = 0x1;
constexpr uint8_t kFirstNonSpecial = 64;

// The values shared by a whole table. The id 0x4a (74) set here does not last: rows() writes each
// row's own id and damage over the form's.
constexpr AttackRecord form(int32_t damage, uint8_t hit_stop, uint8_t p17, uint8_t p18,
                            uint32_t sound) {
  return AttackRecord{0x4a, 5, damage, 8, 0xa, hit_stop, p17, p18, 0, sound, 0x00204000, 0};
}

// The damage of a row in percent of the form's.
constexpr int32_t damage_pct(uint8_t id) {
  // This test must come before the switch: special ids such as 11 or 32 have no case of their own
  // and would otherwise fall to the 60 percent of the default.
  if (id < kFirstNonSpecial) return 300;
  switch (id) {
    case 74:
    case 83:
      return 100;
    case 84:
    case 89:
      return 110;
    case 85:
    case 90:
      return 120;
    case 75:
      return 125;
    case 82:
      return 130;
    case 86:
    case 91:
      return 140;
    case 87:
    case 77:
      return 150;
    case 113:
    case 117:
      return 160;
    case 114:
    case 118:
      return 180;
    case 115:
    case 119:
      return 200;
    case 123:
      return 150;
    case 129:
      return 200;
    case 135:
    case 136:
      return 250;
    // A new id from 64 up also lands here until it gets a case, and so strikes at 60 percent.
    default:  // 141-150: the repeated strikes
      return 60;
  }
}

// A row gets at most one of the two bits: specials the body bit, the four listed ids the wide bit,
// and the others none, which leaves them with the blade volumes alone.
constexpr uint32_t row_flags(uint8_t id) {
  if (id < kFirstNonSpecial) return kRowBody;
  return (id == 123 || id == 129 || id == 135 || id == 136) ? kRowWide : 0;
}

// A run of attack ids with both ends included: {141, 150} stands for ten rows. The one-argument
// constructor is implicit so that single ids and runs can be mixed in one list.
struct IdRun {
  uint8_t first, last;
  constexpr IdRun(uint8_t id) : first(id), last(id) {}  // NOLINT: a single id reads as a run
  constexpr IdRun(uint8_t a, uint8_t b) : first(a), last(b) {}
};

// Expands the id runs into a table of N rows plus an end row, keeping the order of the list. N
// counts the rows without the end row, so the array type must be one longer.
template <size_t N>
constexpr std::array<AttackRecord, N + 1> rows(const AttackRecord& f,
                                               std::initializer_list<IdRun> runs) {
  std::array<AttackRecord, N + 1> t{};
  size_t n = 0;
  for (const IdRun& r : runs) {
    // The counter is wider than the uint8_t bounds, so a run ending at 255 would still finish
    // instead of wrapping to 0.
    for (uint32_t id = r.first; id <= r.last; ++id, ++n) {
      if (n >= N) break;
      AttackRecord a = f;
      a.id = id;
      // Multiplying before dividing keeps the precision, and the integer division drops the
      // fraction: a form damage of 75 at 110 percent is 8250 / 100 = 82.
      a.damage = f.damage * damage_pct(uint8_t(id)) / 100;
      // Added with OR, so flags already present in the form are kept.
      a.attack_flags |= row_flags(uint8_t(id));
      t[n] = a;
    }
  }
  // The tables are constants: ids that do not add up to the row count stop the compilation.
  if (n != N) throw "attack table: the ids do not match the row count";
  // Tables are handed out as bare pointers without a length, so this row is what marks their end.
  t[N] = AttackRecord{kAttackTableEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return t;
}

// One form per table. Kinds 0x0d to 0x0f have a player and a twin form, the twin's with half the
// damage: 0xb4 (180) against 0x5a (90) for kind 0x0d.
constexpr AttackRecord kForm00 = form(0x46, 1, 2, 3, 0x15000004);
constexpr AttackRecord kForm01 = form(0x3c, 1, 2, 3, 0x15000004);
constexpr AttackRecord kForm02 = form(0x5a, 2, 3, 3, 0x15000004);
constexpr AttackRecord kForm03 = form(0x50, 2, 3, 3, 0x15000004);
constexpr AttackRecord kForm04 = form(0x1f4, 3, 4, 5, 0x1b000404);
constexpr AttackRecord kForm0dPlayer = form(0xb4, 1, 2, 2, 0x1b000d04);
constexpr AttackRecord kForm0dTwin = form(0x5a, 3, 3, 2, 0x1b000d04);
constexpr AttackRecord kForm0ePlayer = form(0xa0, 1, 2, 2, 0x1b000d04);
constexpr AttackRecord kForm0eTwin = form(0x50, 3, 3, 2, 0x1b000d04);
constexpr AttackRecord kForm0fPlayer = form(0x96, 1, 2, 2, 0x1b000d04);
constexpr AttackRecord kForm0fTwin = form(0x4b, 3, 3, 2, 0x1b000d04);

// What the console copy holds: every table, then the trail edges.
struct Data {
  // 21 rows and the end row make 22: eleven single ids and the ten of 141 to 150. Adding an id
  // means raising both numbers.
  std::array<AttackRecord, 22> t00 =
      rows<21>(kForm00, {74, 83, 84, 85, 86, 75, 82, 77, 113, 114, 115, {141, 150}});
  // The two pieces of kind 0x01 share a form but not their rows: 84 is only in the right table,
  // while 83, 85, 86, 77, 115 and 136 are only in the left.
  std::array<AttackRecord, 47> t01_left = rows<46>(
      kForm01,
      {74, 83, 85, 86, 87, 75, 82, 77, 113, 114, 115, 123, 129, 135, 136, {11, 31}, {141, 150}});
  std::array<AttackRecord, 42> t01_right =
      rows<41>(kForm01, {74, 84, 87, 75, 82, 113, 114, 123, 129, 135, {11, 31}, {141, 150}});
  std::array<AttackRecord, 31> t02 = rows<30>(
      kForm02,
      {74, 83, 84, 85, 86, 75, 82, 77, 113, 114, 115, 123, 129, 135, 136, {34, 38}, {141, 150}});
  std::array<AttackRecord, 28> t03 = rows<27>(
      kForm03,
      {83, 84, 85, 89, 90, 91, 75, 74, 82, 77, 113, 114, 115, 123, 129, 135, 32, {141, 150}});
  // Id 61 is below 64, so it strikes at 300 percent: 500 * 300 / 100 = 1500.
  std::array<AttackRecord, 13> t04 =
      rows<12>(kForm04, {74, 83, 84, 85, 86, 75, 82, 77, 113, 114, 115, 61});
  std::array<AttackRecord, 20> t0d_player =
      rows<19>(kForm0dPlayer, {74, 83, 84, 85, 86, 75, 82, 77, {113, 115}, {0, 7}});
  // The twin has ids 117 to 119 where the player has 113 to 115, at the same 160, 180 and 200
  // percent. With the halved form, row 119 deals 180 where the player's row 115 deals 360.
  std::array<AttackRecord, 20> t0d_twin =
      rows<19>(kForm0dTwin, {74, 83, 84, 85, 86, 75, 82, 77, {117, 119}, {0, 7}});
  std::array<AttackRecord, 12> t0e_player =
      rows<11>(kForm0ePlayer, {74, 83, 84, 85, 75, 82, 77, {113, 115}, 9});
  std::array<AttackRecord, 12> t0e_twin =
      rows<11>(kForm0eTwin, {74, 83, 84, 85, 75, 82, 77, {117, 119}, 9});
  std::array<AttackRecord, 11> t0f_player =
      rows<10>(kForm0fPlayer, {74, 83, 84, 85, 75, 82, 77, {113, 115}});
  // Id 10 is the one special of kind 0x0f, and the player's table has none. Its body bit lets the
  // fourth volume of that kind strike.
  std::array<AttackRecord, 12> t0f_twin =
      rows<11>(kForm0fTwin, {74, 83, 84, 85, 75, 82, 77, {117, 119}, 10});

  // Fixed edges: kinds 0x00, 0x04, 0x0d, 0x0e, 0x0f.
  Vec4 e00[2] = {pt(1.3f, 0, 3.5f), pt(8.6f, 0, 74.8f)};
  // Each edge is two points, the first near the grip and the second out along the blade.
  Vec4 e04[2] = {pt(0, 0, 13), pt(0, 0, 104.1f)};
  Vec4 e0d[2] = {pt(0, 0, 16), pt(14.7f, 0, 103.1f)};
  Vec4 e0e[2] = {pt(1, 0, 25.5f), pt(1, 0, 112.3f)};
  Vec4 e0f[2] = {pt(-9, 0, 24), pt(9, 0, 99)};
  // By variant: kind 0x01's two pieces, kinds 0x02 and 0x03.
  Vec4 e01[2][kVariants][2] = {
      {{pt(-2, 0, 5), pt(10.7f, 0, 82.7f)},
       {pt(-3, 0, 5.3f), pt(15.2f, 0, 110.7f)},
       {pt(-3, 0, 5.3f), pt(19.2f, 0, 107.7f)}},
      {{pt(2, 0, 6), pt(-9.4f, 0, 65.5f)},
       {pt(2, 0, 6), pt(-13.3f, -1.2f, 98.8f)},
       {pt(3, 0, 7), pt(-20.3f, 0, 107.8f)}},
  };
  // The first index is the variant, which callers must pass through checked_variant before it
  // reaches these arrays.
  Vec4 e02[kVariants][2] = {{pt(-4, 0, 0), pt(8.7f, 0, 110.3f)},
                            {pt(-6, 0, 0), pt(8.7f, 0, 110.3f)},
                            {pt(-8, 0, 0), pt(11.1f, 0, 129.6f)}};
  Vec4 e03[kVariants][2] = {{pt(-13.8f, 0, 27.7f), pt(-3.2f, 0, 94.3f)},
                            {pt(-15.7f, 0, 19.9f), pt(-2, 0, 102.9f)},
                            {pt(-16.8f, 0, 19.5f), pt(-16.8f, 0, 110.6f)}};
};
// The constant original, never written, from which data() can refill the console copy at any time.
constexpr Data kData{};

// The copy the parts point at, carved on first use and again after console memory was emptied;
// null when the region is full (the carve reports it).
Data* data() {
  static Data* copy = nullptr;
  static uint32_t generation = 0;
  // A changed generation means the old carve no longer holds, so pointers from table() or
  // trail_edge() must be fetched again too. After a failed carve copy stays null, and the next
  // call tries once more.
  if (copy == nullptr || generation != emu::console_static_generation()) {
    copy = emu::console_static<Data>(1);
    generation = emu::console_static_generation();
    if (copy != nullptr) std::memcpy(static_cast<void*>(copy), &kData, sizeof(Data));
  }
  return copy;
}

// Keeps the variant within the three-entry arrays: 3 or more is reported and treated as variant 0,
// so the weapon still gets a valid edge and volumes.
uint8_t checked_variant(uint8_t variant) {
  if (variant < kVariants) return variant;
  DbgReportOnce(kModule, __LINE__);
  return 0;
}

// ---- Hit volumes.
constexpr Volume capsule(uint8_t rows, uint8_t columns, int8_t joint, float r0, Vec4 p0, float r1,
                         Vec4 p1) {
  return Volume{rows, columns, joint, r0, p0, r1, p1};
}
// A capsule whose two ends coincide, which makes it a sphere.
constexpr Volume ball(int8_t joint, float r, Vec4 p) { return Volume{1, 1, joint, r, p, r, p}; }

// The joint is a parameter because the second piece of kind 0x01 hangs on joint 1.
constexpr Volume wide22(int8_t joint) { return ball(joint, 50, pt(0, 40, 22)); }
constexpr Volume kWide46 = ball(0, 50, pt(0, 40, 46.3f));
// Set on the owner's root instead of a weapon joint, so it stays in front of the body however the
// blade is swung. volumes_setup resolves kOwnerRoot to the root matrix of the owner's model.
constexpr Volume kBody = ball(kOwnerRoot, 40, pt(0, 75, 120));

// First index the piece, second the variant. The pieces use different joints, 0 and 1, matching
// the joints their trails are hung on.
constexpr Volume kBlade01[2][kVariants] = {
    {capsule(3, 2, 0, 22, pt(0, 0, 22), 22, pt(5, 0, 62)),
     capsule(3, 2, 0, 24, pt(0, 0, 22), 24, pt(9, 0, 82)),
     capsule(3, 2, 0, 25, pt(0, 0, 22), 25, pt(12, 0, 90))},
    {capsule(3, 2, 1, 20, pt(0, 0, 15), 20, pt(-4, 0, 50)),
     capsule(3, 2, 1, 22, pt(0, 0, 17), 22, pt(-7, 0, 75)),
     capsule(3, 2, 1, 26, pt(0, 0, 17), 25, pt(-10, 0, 85))},
};
constexpr Volume kBlade02[kVariants] = {
    capsule(4, 2, 0, 23, pt(0, 0, 0), 23, pt(0, 0, 100)),
    capsule(4, 2, 0, 25, pt(-5, 0, 0), 25, pt(0, 0, 105)),
    capsule(4, 2, 0, 30, pt(-5, 0, 0), 28, pt(0, 0, 120)),
};
constexpr Volume kBlade03[kVariants] = {
    capsule(3, 2, 0, 25, pt(-20, 0, 20), 25, pt(-20, 0, 80)),
    capsule(3, 2, 0, 30, pt(-20, 0, 20), 30, pt(-20, 0, 90)),
    capsule(3, 2, 0, 35, pt(-20, 0, 20), 35, pt(-20, 0, 95)),
};

// Does no bounds check: out must have room for the whole list, and the longest one passed here has
// four volumes.
uint32_t put(Volume* out, std::initializer_list<Volume> list) {
  uint32_t n = 0;
  for (const Volume& v : list) out[n++] = v;
  return n;
}

}  // namespace

// Fills out with the volumes of a blade and returns how many there are, 0 for an unknown kind. The
// kind must already be mapped from a twin kind to its base, as sword_of does; 0x30, for example,
// has no case here.
uint32_t volumes(uint8_t base_kind, uint8_t key, uint8_t variant, Volume* out) {
  const uint8_t v = checked_variant(variant);
  // Key 0 is the left piece; any other key counts as the right one, which keeps the index within
  // the two rows.
  const uint8_t piece = key == 0 ? 0 : 1;
  switch (base_kind) {
    case 0x00:
      return put(out, {capsule(3, 2, 0, 20, pt(0, 0, 20), 20, pt(8, 0, 57)), wide22(0)});
    case 0x01:
      // Slot order is fixed by volumes_by_row: 0 the blade, 1 the wide volume, 2 the body volume.
      return put(out, {kBlade01[piece][v], wide22(int8_t(piece)), kBody});
    case 0x02:
      return put(out, {kBlade02[v]});
    case 0x03:
      return put(out, {kBlade03[v]});
    case 0x04:
      return put(out, {capsule(3, 2, 0, 25, pt(0, 0, 10), 25, pt(0, 0, 100))});
    case 0x0d:
      return put(out, {capsule(3, 2, 0, 26, pt(2, 0, 24), 26, pt(13, 0, 95)), kWide46, kBody});
    case 0x0e:
      return put(out, {capsule(3, 3, 0, 26, pt(0, 0, 8.9f), 26, pt(0, 0, 94.3f)), kWide46});
    case 0x0f:
      // This kind has two blades, so its slots shift: 0 and 1 are the blades, pointing opposite
      // ways along z and opened by separate keys, 2 is the wide volume and 3 the body volume.
      return put(out, {capsule(3, 2, 0, 25, pt(0, 0, 0), 25, pt(0, 0, 84)),
                       capsule(3, 2, 0, 25, pt(0, 0, 0), 25, pt(0, 0, -84)), kWide46,
                       capsule(1, 1, 0, 170, pt(0, 0, 0), 170, pt(0, 160, 0))});
    default:
      DbgReportOnce(kModule, __LINE__);
      return 0;
  }
}

// Returns the first of the edge's two points, inside the shared console copy: parts of the same
// kind, piece and variant point at the same data, so writing through it would change them all.
Vec4* trail_edge(uint8_t base_kind, uint8_t key, uint8_t variant) {
  Data* c = data();
  if (c == nullptr) return nullptr;
  Data& d = *c;
  const uint8_t v = checked_variant(variant);
  switch (base_kind) {
    case 0x00:
      return d.e00;
    case 0x01:
      return d.e01[key == 0 ? 0 : 1][v];
    case 0x02:
      return d.e02[v];
    case 0x03:
      return d.e03[v];
    case 0x04:
      return d.e04;
    case 0x0d:
      return d.e0d;
    case 0x0e:
      return d.e0e;
    case 0x0f:
      return d.e0f;
    default:
      DbgReportOnce(kModule, __LINE__);
      return nullptr;
  }
}

// The result is likewise shared and not a copy per part. Null means that console memory had no
// room, or that the value is not one of the enumerators.
AttackRecord* table(Table t) {
  Data* c = data();
  if (c == nullptr) return nullptr;
  Data& d = *c;
  switch (t) {
    case Table::k00:
      return d.t00.data();
    case Table::k01Left:
      return d.t01_left.data();
    case Table::k01Right:
      return d.t01_right.data();
    case Table::k02:
      return d.t02.data();
    case Table::k03:
      return d.t03.data();
    case Table::k04:
      return d.t04.data();
    case Table::k0dPlayer:
      return d.t0d_player.data();
    case Table::k0dTwin:
      return d.t0d_twin.data();
    case Table::k0ePlayer:
      return d.t0e_player.data();
    case Table::k0eTwin:
      return d.t0e_twin.data();
    case Table::k0fPlayer:
      return d.t0f_player.data();
    case Table::k0fTwin:
      return d.t0f_twin.data();
  }
  return nullptr;
}

}  // namespace wp_swords
