// The area music table, the per-area music flags the save data keeps, and the choice of an
// area's music when the area changes.
#include <array>
#include <cstring>

#include "diag/dbg_output.h"
#include "game/sound/bgm_tables.h"
#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint16_t kNone = 0xffff;
constexpr uint16_t kAreaMask = 0x0fff;
constexpr uint16_t kStartCommand = 0x100, kFadeOutStop = 0x8000;
constexpr uint32_t kVariantMask = 0x0f;
constexpr uint32_t kKnownBit = 0x10;
constexpr uint32_t kFlagWords = 4;

struct Range {
  uint16_t first, last;
};
// The area codes of the table's rows, in table order.
constexpr Range kCodes[] = {
    {0x050, 0x055}, {0x059, 0x05B}, {0x070, 0x073}, {0x075, 0x075}, {0x076, 0x076}, {0x100, 0x103},
    {0x108, 0x108}, {0x110, 0x110}, {0x111, 0x111}, {0x200, 0x205}, {0x207, 0x209}, {0x300, 0x30A},
    {0x400, 0x408}, {0x410, 0x410}, {0x413, 0x413}, {0x500, 0x50B}, {0x600, 0x604}, {0x700, 0x708},
    {0x70B, 0x70D}, {0x710, 0x719}, {0x71B, 0x71B}, {0x800, 0x809}, {0x80B, 0x80B}, {0x80C, 0x80C},
    {0x903, 0x903}, {0x904, 0x904}, {0x906, 0x90D}, {0x910, 0x91A}, {0x91C, 0x91C}, {0x923, 0x923},
    {0x925, 0x925}, {0x927, 0x927}, {0x928, 0x928}, {0xA00, 0xA07}, {0xB00, 0xB04}, {0xB10, 0xB15},
    {0xB20, 0xB27}, {0xB30, 0xB39}, {0xB40, 0xB4B}, {0xB50, 0xB63}, {0xB70, 0xB81}, {0xB90, 0xBA3},
    {0xBB0, 0xBBB}, {0xC00, 0xC04}, {0xC0C, 0xC0E}, {0xD01, 0xD05}, {0xD07, 0xD0B}, {0xE00, 0xE03}};

// The rows whose group and music are known; every other row has neither. The first area's
// music (file 1154) is our own choice.
constexpr BgmAreaRow kKnownRows[] = {
    {0x050, 0xb4, {0x1c0, 0x22a, kNone, kNone}},
    {0x054, 0xb4, {kNone, 0x1c0, kNone, kNone}},
    {0x209, kNone, {1154, kNone, kNone, kNone}},
    {0xe02, kNone, {0x1d4, 0x21c, 0x197, 0x276}},
};

// A row's index is also its index in flag_block, which is saved as it stands, so inserting or
// reordering ranges would shift the flags of existing saves. The ranges hold 272 codes;
// kBgmAreaRows must equal their number, or the array is overrun or left with rows after the end
// mark.
std::array<BgmAreaRow, kBgmAreaRows + 1> build_table() {
  std::array<BgmAreaRow, kBgmAreaRows + 1> t{};
  uint32_t n = 0;
  for (const Range& r : kCodes)
    for (uint32_t code = r.first; code <= r.last; ++code) {
      BgmAreaRow row{uint16_t(code), kNone, {kNone, kNone, kNone, kNone}};
      for (const BgmAreaRow& k : kKnownRows)
        if (k.area == code) row = k;
      t[n++] = row;
    }
  t[n] = BgmAreaRow{kNone, kNone, {kNone, kNone, kNone, kNone}};
  return t;
}

struct Link {
  uint16_t from, to;
};
// One way only: changing 0x410 also changes 0x400, but not the reverse.
constexpr Link kLinked[] = {{0x410, 0x400}, {0x413, 0x403}, {0x805, 0x80c}};

uint8_t character_type() {
  const SoundWorldLink& l = se_world_link();
  return l.character_type ? l.character_type() : 0;
}

int32_t file_or_none(uint16_t file) { return file == kNone ? -1 : int32_t(file); }

// Rows are six words: the area code, the group and the four files. A variant reads the word
// variant + 2 from its row's start, so one past 3 reads on into the rows that follow; a word that
// is no file slot there (an area code or a group) gives no music, never a file of that number.
constexpr uint32_t kRowWords = 6, kFileWord = 2;
// Row 0 with variant 1 reads word 3, its own second file 0x22a. Row 3 with variant 7 reads word 9,
// which is slot 3 of row 4 and so 0x1c0, while row 0 with variant 5 lands on row 1's group and
// gives -1.
int32_t variant_file(int32_t row, uint32_t variant) {
  const auto& t = bgm_area_table();
  const uint32_t word = variant + kFileWord;
  const uint32_t at = uint32_t(row) + word / kRowWords, slot = word % kRowWords;
  // Variant 15 reaches two rows ahead, so a row near the end could read beyond the table without
  // this test.
  if (at > kBgmAreaRows || t[at].area == kNone) return -1;
  if (slot < kFileWord) {
    static bool reported = false;
    if (!reported)
      DbgPrintf("area music: variant %u of row %d reads a row's %s word, not a file\n", variant,
                row, slot == 0 ? "area" : "group");
    reported = true;
    return -1;
  }
  return file_or_none(t[at].files[slot - kFileWord]);
}

}  // namespace

const std::array<BgmAreaRow, kBgmAreaRows + 1>& bgm_area_table() {
  static const auto table = build_table();
  return table;
}

// Compares the low twelve bits only, so 0x1050 finds the row of 0x050; -1 means no row.
int32_t bgm_area_row(uint16_t area) {
  const auto& t = bgm_area_table();
  for (uint32_t i = 0; t[i].area != kNone; ++i)
    if ((t[i].area & kAreaMask) == (area & kAreaMask)) return int32_t(i);
  return -1;
}

// Type 3 moves codes to the same place in another range, for example 0x052 to 0x502 and 0x05a to
// 0x50a. A mapped code loses its top four bits; any other is returned unchanged.
uint16_t bgm_remap_area(uint16_t area) {
  const uint8_t type = character_type();
  const uint16_t a = area & kAreaMask;
  if (type == 1 && a == 0x91a) return 0x91c;
  if (type == 3) {
    if (a >= 0x050 && a <= 0x055) return uint16_t(a - 0x050 + 0x500);
    if (a >= 0x059 && a <= 0x05b) return uint16_t(a - 0x059 + 0x509);
    if (a >= 0x070 && a <= 0x073) return uint16_t(a - 0x070 + 0x700);
    if (a == 0x075) return 0x705;
    if (a == 0x076) return 0x706;
  }
  return area;
}

// Looks the code up as given: unlike the group and flag calls, it does not remap it.
int32_t bgm_area_music(uint16_t area) {
  const int32_t row = bgm_area_row(area);
  if (row < 0) return -1;
  return variant_file(row, sound_manager().flag_block[row] & kVariantMask);
}

int32_t bgm_area_variant(uint16_t area, uint32_t n) {
  const int32_t row = bgm_area_row(area);
  if (row < 0) return -1;
  uint8_t& flags = sound_manager().flag_block[row];
  // The upper four bits stay, the known bit among them: 0x13 with n = 2 becomes 0x12.
  flags = uint8_t((flags & ~kVariantMask) | (n & kVariantMask));
  return variant_file(row, n & kVariantMask);
}

int32_t bgm_area_group(uint16_t area) {
  const int32_t row = bgm_area_row(bgm_remap_area(area));
  if (row < 0 || bgm_area_table()[row].group == kNone) return -1;
  return bgm_area_table()[row].group;
}

// Several rows can share a group: 0xb4 marks both 0x050 and 0x054. The key must be a real group,
// as 0xffff would match all the rows without one.
void bgm_mark_group(uint16_t key) {
  const auto& t = bgm_area_table();
  for (uint32_t i = 0; t[i].area != kNone; ++i)
    if (t[i].group == key) sound_manager().flag_block[i] |= kKnownBit;
}

uint32_t bgm_area_flag_byte(uint16_t area) {
  const int32_t row = bgm_area_row(bgm_remap_area(area));
  if (row < 0) return kNone & 0xff00;
  // Area 0x209 with flag byte 0x10 gives 0x210; an area with no row gives 0xff00 instead.
  return (bgm_area_table()[row].area & 0xf00u) | sound_manager().flag_block[row];
}

// Only set == 1 sets the bits; any other value clears them. The result is the area's own value
// after the change, without the linked area's.
uint32_t bgm_area_flags_set(uint16_t area, uint32_t bits, int32_t set) {
  const uint16_t a = bgm_remap_area(area);
  uint32_t result = kNone & 0xff00;
  auto apply = [&](uint16_t code) {
    const int32_t row = bgm_area_row(code);
    if (row < 0) return false;
    uint8_t& f = sound_manager().flag_block[row];
    f = uint8_t(set == 1 ? f | bits : f & ~bits);
    return true;
  };
  if (apply(a)) result = bgm_area_flag_byte(a);
  for (const Link& l : kLinked)
    if (l.from == (a & kAreaMask)) apply(l.to);
  return result;
}

void bgm_flags_reset() {
  uint8_t* b = sound_manager().flag_block;
  std::memset(b, 0, kBgmAreaRows);
  std::memset(b + kBgmAreaRows, 0xff, kFlagWords * 4);
}

void bgm_area_flags_save(uint8_t* out) {
  std::memcpy(out, sound_manager().flag_block, kBgmFlagBlockBytes);
}

void bgm_area_flags_load(const uint8_t* in) {
  std::memcpy(sound_manager().flag_block, in, kBgmFlagBlockBytes);
}

// When the music changes, a channel with either of its low two flag bits set fades out while the
// other one starts the new file; otherwise the current channel is reused. The same music goes on
// untouched.
void bgm_select_music() {
  SoundManager& m = sound_manager();
  const SoundWorldLink& l = se_world_link();
  uint16_t area = l.area_code ? l.area_code() : 0;
  // Only this mapping applies here, so type 3 gets the music of the unmapped area.
  if (character_type() == 1 && (area & kAreaMask) == 0x91a) area = 0x91c;
  const int32_t id = bgm_area_music(area);
  BgmChannel& current = m.channels[m.current_channel];
  if (id == -1) {
    if (current.flags & 0x3) {
      current.flags |= kFadeOutStop;
      current.file = kNone;
    }
  } else if (id != m.music_id) {
    if (current.flags & 0x3) {
      current.flags |= kFadeOutStop;
      m.current_channel ^= 1;
    }
    BgmChannel& next = m.channels[m.current_channel];
    next.file = id;
    next.volume = 0;
    // Keeps the low four bits and drops all pending work, so a fade-out still waiting on this
    // channel is cancelled.
    next.flags = uint16_t((next.flags & 0xf) | kStartCommand);
    next.counter = 0;
  }
  // Stored even when -1, so that the next area with music counts as a change.
  m.music_id = id;
}
