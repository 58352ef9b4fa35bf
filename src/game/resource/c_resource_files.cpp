/*
 * Turns the game's own indexes (kind, character, status, variant, area code) into file ids by
 * composing file names and looking each one up in the file-name table. The first call to any
 * accessor builds the whole set, and later calls reuse that one instance. A name unknown at that
 * moment therefore stays 0 unless its entry is overwritten. Area entries can be changed through
 * the pointer from res_area_file_entry, and both the const view and res_area_file_id then see the
 * new id.
 */
#include "game/resource/c_resource_files.h"

#include <cstdio>
#include <string>

#include "game/resource/c_resource.h"
#include "sdk/file_names.h"

namespace {

// Unknown names give the filler, 0.
uint16_t id_of(const std::string& name) {
  int32_t id = FileNameLookup(name.c_str());
  // The sign test has to come before the cast: -1 would turn into 65535 and pass for an id.
  return id < 0 ? 0 : uint16_t(id);
}

// b may go unused: printf formatting ignores surplus arguments, so one-number formats work too.
std::string fmt(const char* format, unsigned a, unsigned b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

void build_weapons(ResFileTables& t) {
  struct Row {
    int kind;
    const char* names[3];
  };
  static const Row rows[] = {
      {1, {"wp0100", "wp0101", "wp0102"}},  {2, {"wp0200", "wp0201", "wp0202"}},
      {3, {"wp0300", "wp0301", "wp0302"}},  {4, {"wp0400", "wp0400", "wp0400"}},
      {13, {"wp0d02", "wp0d02", "wp0d02"}}, {14, {"wp0e02", "wp0e02", "wp0e02"}},
      {15, {"wp0f02", "wp0f02", "wp0f02"}}, {16, {"wp1000", "wp1000", "wp1000"}},
      {17, {"wp1100", "wp1101", "wp1102"}}, {18, {"wp1200", "wp1201", "wp1202"}},
      {20, {"wp1400", "wp1400", "wp1400"}}, {21, {"wp1500", "wp1501", "wp1502"}},
      {23, {"wp1700", "wp1700", "wp1700"}}, {27, {"wp1b00", "wp1b00", "wp1b00"}},
      {32, {"wp2000", "wp2000", "wp2000"}}, {35, {"wp2300", "wp2300", "wp2300"}},
      {36, {"wp2400", "wp2400", "wp2400"}}, {38, {"wp2600", "wp2600", "wp2600"}},
      {40, {"wp2800", "wp2800", "wp2800"}}, {57, {"wp3900", "wp3900", "wp3900"}},
      {58, {"wp3a00", "wp3a00", "wp3a00"}}, {63, {"wpex00", "wpex00", "wpex01"}},
      {64, {"wpex02", "wpex03", "wpex04"}},
  };
  // Every kind starts with this file, so a kind without a row, such as 5, keeps it; the later
  // steps overwrite and must stay after this fill.
  uint16_t plain = id_of("Weapon\\wp0000.ldt");
  for (uint16_t& e : t.weapon) e = plain;
  auto set = [&](int kind, const char* const* names) {
    for (int v = 0; v < 3; ++v)
      t.weapon[kind * 3 + v] = id_of(std::string("Weapon\\") + names[v] + ".ldt");
  };
  for (const Row& r : rows) set(r.kind, r.names);
  static const char* const ex00[3] = {"wpex00", "wpex00", "wpex00"};
  for (int k : {60, 61, 62, 65, 66, 67, 68, 69}) set(k, ex00);
  // Kind 59 gets no file at all, not even the plain one, so this must follow the fill.
  for (int v = 0; v < 3; ++v) t.weapon[59 * 3 + v] = 0;
}

void build_players(ResFileTables& t) {
  // Two hex digits per (character, status, variant).
  static const uint8_t xx[5][4][3] = {
      {{0x00, 0x01, 0x02}, {0x06, 0x07, 0x08}, {0x06, 0x07, 0x08}, {0x09, 0x0a, 0x0b}},
      {{0x00, 0x01, 0x02}, {0x03, 0x04, 0x05}, {0x00, 0x01, 0x02}, {0x00, 0x01, 0x02}},
      {{0x00, 0x00, 0x00}, {0x03, 0x03, 0x03}, {0x03, 0x03, 0x03}, {0x03, 0x03, 0x03}},
      {{0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}},
      {{0x00, 0x01, 0x02}, {0x00, 0x01, 0x02}, {0x00, 0x01, 0x02}, {0x00, 0x01, 0x02}},
  };
  // Character 1, status 1, variant 2 lands at 12 + 3 + 2 = 17 and takes 0x05, giving
  // Pld\pl0105.ldt.
  for (unsigned c = 0; c < 5; ++c)
    for (unsigned s = 0; s < 4; ++s)
      for (unsigned v = 0; v < 3; ++v)
        t.player[c * 12 + s * 3 + v] = id_of(fmt("Pld\\pl%02x%02x.ldt", c, xx[c][s][v]));
  // Variants 0 and 1 share a file. Status does not enter the name, so each character's four status
  // groups are identical.
  static const unsigned kt[4] = {0, 0, 1, 2};
  for (unsigned c = 0; c < 2; ++c)
    for (unsigned s = 0; s < 4; ++s)
      for (unsigned v = 0; v < 4; ++v)
        t.player_object[s * 4 + c * 16 + v] = id_of(fmt("Pld\\kt%02x%02x.ldt", c, kt[v]));
}

void build_areas(ResFileTables& t) {
  // The stage is one upper-case hex digit: stage 10, area 5 gives Area\areaA05.ldt. Row 11 is
  // filled separately below.
  for (unsigned s = 0; s <= 10; ++s)
    for (unsigned a = 0; a < 256; ++a)
      t.stage_area[s][a] = id_of(fmt("Area\\area%X%02x.ldt", s, a));
  struct Range {
    unsigned first, last;
    const char* name;  // null: one file per area, named by its low byte from first_name on
    unsigned first_name;
  };
  static const Range ranges[] = {
      {0x00, 0x07, "Area\\areab00.ldt", 0}, {0x10, 0x15, "Area\\areab10.ldt", 0},
      {0x20, 0x27, "Area\\areab20.ldt", 0}, {0x30, 0x39, "Area\\areab30.ldt", 0},
      {0x40, 0x4b, "Area\\areab40.ldt", 0}, {0x50, 0x63, "Area\\areab50.ldt", 0},
      {0x70, 0x81, "Area\\areab70.ldt", 0}, {0x90, 0xa3, "Area\\areab90.ldt", 0},
      {0xb0, 0xbb, "Area\\areabb0.ldt", 0}, {0xc0, 0xc4, nullptr, 0xc00},
      {0xcc, 0xce, nullptr, 0xc0c},         {0xd0, 0xd3, nullptr, 0xd00},
  };
  // Both ends are inclusive. Area 0xcd gives 0xc0c + 0xcd - 0xcc = 0xc0d, so Area\areac0d.ldt;
  // areas outside the ranges keep the 0 from build().
  for (const Range& r : ranges)
    for (unsigned a = r.first; a <= r.last; ++a)
      t.stage_area[11][a] =
          r.name ? id_of(r.name) : id_of(fmt("Area\\area%03x.ldt", r.first_name + a - r.first));
  static const char* const indexed[12] = {
      "Area\\areaD04.ldt", "Area\\areaD05.ldt", nullptr,
      "Area\\areaD07.ldt", "Area\\areaD08.ldt", "Area\\areaD09.ldt",
      "Area\\aread0a.ldt", "Area\\areaD0B.ldt", "Area\\areae00.ldt",
      "Area\\areae01.ldt", "Area\\areae02.ldt", nullptr};
  // The null test guards the std::string conversion, which must not get a null pointer. Entries 12
  // to 27 share one file.
  for (int i = 0; i < kIndexedAreas; ++i)
    t.indexed_area[i] = i < 12 ? (indexed[i] ? id_of(indexed[i]) : 0) : id_of("Area\\areaf00.ldt");
}

ResFileTables build() {
  // Zeroing matters: the gaps in stage 11 are never written afterwards.
  ResFileTables t{};
  for (unsigned k = 0; k < kSbKinds; ++k) t.sb[k] = id_of(fmt("Sb\\sb0%u.ldt", k == 6 ? 0 : k));
  for (unsigned k = 0; k < kEnemyKinds; ++k)
    t.enemy[k] = id_of(fmt("Enemy\\em%02x.ldt", k == 0x12 || k == 0x2c || k == 0x30 ? 0 : k));
  for (unsigned k = 0; k < kNpcKinds; ++k) {
    // Kinds 9 and 29 fall back to npc00, while 22, 24 and 25 borrow the file of kind 26 (0x1a).
    unsigned n = k == 9 || k == 29 ? 0 : (k == 22 || (k >= 24 && k <= 26)) ? 0x1a : k;
    t.npc[k] = k == 37 ? 0 : id_of(fmt("Npc\\npc%02x.ldt", n));
  }
  // Each row is itself a format taking the variant: row 2, variant 1 gives Npc\npc1c0103.ldt.
  // res_request_costume picks rows by position, so their order is fixed.
  static const char* const costume[kCostumeRows] = {"1c0%u",   "1d0%u",   "1c0%u03",
                                                    "1c0%u06", "1c0%u09", "1d0%u03"};
  for (int r = 0; r < kCostumeRows; ++r)
    for (unsigned v = 0; v < 3; ++v)
      t.costume[r][v] = id_of("Npc\\npc" + fmt(costume[r], v) + ".ldt");
  build_weapons(t);
  build_players(t);
  build_areas(t);
  return t;
}

// Writable: the area file hooks switch an area's entry between versions of its data.
ResFileTables& tables() {
  static ResFileTables built = build();
  return built;
}

}  // namespace

const ResFileTables& res_file_tables() { return tables(); }

uint16_t* res_area_file_entry(uint16_t area_code) {
  // High byte is the stage, low byte the area: 0x0b05 is row 11, entry 5.
  unsigned stage = area_code >> 8 & 0xff;
  return stage < 12 ? &tables().stage_area[stage][area_code & 0xff] : nullptr;
}

int32_t res_area_file_id(uint16_t area_code) {
  const uint16_t* entry = res_area_file_entry(area_code);
  return entry ? *entry : 0;
}
