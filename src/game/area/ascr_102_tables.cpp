// Area 0x102's event data: the 39 described effects of its event controllers and the two of
// E102E, the spark and wisp colours, the wisp sizes and the light records of E102B.
#include <cstring>

#include "game/area/ascr_102_fx.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"

namespace a102 {
namespace {

using desc_recipe::Row;

// The row's position is its description number, and the steps in the soul event select rows by it:
// 0 to 2 and 20 to 22 ride the giver, 5 to 19 and 26 the receiver, 27 to 38 stand in the hall.
// Inserting or reordering a row shifts these ranges. Too many rows fail to compile, but missing
// ones are silently filled with zeros.
constexpr Row kRows[kDescriptions] = {
    {2, 0, 1, 17, 0x800, 3, 0, 89, 1490, 1583.2f, 1479},
    {2, 0, 1, 17, 0x800, 0, 0, 127, 1490, 1572.2f, 1479},
    {2, 0, 1, 17, 0x800, 0, 0, 112, 1490, 1582.2f, 1479},
    {1, 0, 0, 0, 0x802, 3, 0, 63, 1590.97f, 1633.8f, 1609.26f},
    {1, 0, 0, 0, 0x802, 0, 0, 21, 1590.97f, 1633.8f, 1609.26f},
    {2, 0, 1, 0, 0x800, 0, 0, 45, 1522.85f, 1581.4f, 1832.08f},
    {2, 0, 1, 4, 0x800, 3, 0, 37, 1522.85f, 1581.4f, 1832.08f},
    {2, 0, 1, 5, 0x800, 0, 0, 23, 1522.85f, 1581.4f, 1804.08f},
    {2, 0, 1, 0, 0x800, 0, 0, 45, 1522.85f, 1581.4f, 1832.08f},
    {5, 0, 1, 2, 0x800, 0, 0, 104, 1441.91f, 1599.4f, 1817.07f},
    {6, 0, 1, 5, 0x802, 0, 0, 79, 1441.91f, 1599.4f, 1817.07f},
    {2, 0, 1, 7, 0x800, 0, 0, 63, 1441.91f, 1599.4f, 1817.07f},
    {6, 0, 1, 5, 0x802, 0, 0, 79, 1441.91f, 1599.4f, 1817.07f},
    {2, 0, 1, 18, 0x800, 0, 0, 111, 1441.91f, 1599.4f, 1817.07f},
    {2, 0, 1, 0, 0x800, 0, 0, 79, 1441.91f, 1599.4f, 1817.07f},
    {2, 0, 1, 7, 0x800, 0, 0, 79, 1522.85f, 1581.4f, 1832.08f},
    {5, 0, 1, 1, 0x800, 4, 0, 32, 1366.63f, 1584, 1832.05f},
    {2, 0, 1, 17, 0x800, 0, 0, 10, 1366.63f, 1584, 1832.05f},
    {2, 0, 1, 17, 0x800, 0, 0, 9, 1366.63f, 1584, 1832.05f},
    {2, 0, 0, 5, 0x800, 0, 0, 72, 1366.63f, 1584, 1832.05f},
    {2, 0, 1, 17, 0x800, 3, 0, 31, 1500, 1633.2f, 1096},
    {2, 0, 1, 17, 0x800, 0, 0, 85, 1500, 1633.2f, 1096},
    {2, 0, 1, 17, 0x800, 0, 0, 79, 1500, 1633.2f, 1096},
    {0, 0, 4, 0, 0x1000, 0, 0, 124, 946.25f, 1518.5f, 2112.93f},
    {0, 0, 4, 0, 0x1000, 0, 0, 124, 946.25f, 1518.5f, 2112.93f},
    {0, 0, 4, 0, 0x1000, 0, 0, 92, 946.25f, 1518.5f, 2112.93f},
    {2, 0, 0, 5, 0x800, 0, 0, 23, 1366.63f, 1584, 1832.05f},
    {32, 4, 1, 0, 0x2, 0, 0, 86, 1737.39f, 1530, 1333.76f},
    {0, 0, 4, 0, 0x1000, 0, 0, 92, 1737.39f, 1510, 1320},
    {2, 0, 1, 17, 0x800, 1, 0, 56, 1737.39f, 1510, 1320},
    {0, 0, 1, 9, 0x800, 1, 0, 111, 1737.39f, 1510, 1320},
    {32, 4, 1, 0, 0x2, 0, 0, 86, 1697.81f, 1530, 1718.76f},
    {0, 0, 4, 0, 0x1000, 0, 0, 92, 1697.81f, 1500, 1718.76f},
    {2, 0, 1, 17, 0x800, 1, 0, 56, 1690, 1499.5f, 1710},
    {0, 0, 1, 9, 0x800, 1, 0, 111, 1690, 1499.5f, 1710},
    {32, 4, 1, 0, 0x2, 0, 0, 86, 1385.16f, 1530, 1810.8f},
    {0, 0, 4, 0, 0x1000, 0, 0, 92, 1385.16f, 1500, 1810.8f},
    {2, 0, 1, 17, 0x800, 1, 0, 56, 1385.16f, 1500, 1810.8f},
    {0, 0, 1, 9, 0x800, 1, 0, 111, 1385.16f, 1500, 1810.8f},
};
// Numbered separately from kRows. E102E uses row 0 as a sprite and row 1 as an emitter, so their
// order matters.
constexpr Row kSecondRows[kSecondList] = {
    {2, 0, 0, 5, 0x800, 0, 0, 96, 2794, 852.24f, 6864},
    {2, 0, 1, 0, 0x800, 0, 0, 32, 2794, 852.24f, 6864},
};
// Built at compile time and kept in static storage, so its address and size can be handed to
// ascr_console_copy as one block.
constexpr auto kTable = desc_recipe::describe_all(kRows);
constexpr auto kSecond = desc_recipe::describe_all(kSecondRows);

// The spark cycles through these colours in order and wraps. The middle byte climbs from 0x53 to
// 0x65 at index 16 and falls back, and the last entry is one unit from the first, so the wrap
// shows no jump. The top byte is 0 because the spark code keeps its own alpha.
constexpr uint32_t kSparkA[kColours] = {
    0x495388, 0x495387, 0x495487, 0x495586, 0x495685, 0x495784, 0x495983, 0x495A82,
    0x495B80, 0x495D7F, 0x495F7E, 0x49607B, 0x496179, 0x496277, 0x496375, 0x496474,
    0x496573, 0x496473, 0x496475, 0x496376, 0x496279, 0x49617B, 0x49607E, 0x495E7F,
    0x495D80, 0x495B81, 0x495A83, 0x495884, 0x495785, 0x495586, 0x495486, 0x495387};
// Same shape as the first table, with its turning point 0x041500 also at index 16. spark_start
// pairs this one with blend 0 and the first with blend 3.
constexpr uint32_t kSparkB[kColours] = {
    0x0A0D00, 0x090D00, 0x090D00, 0x090D00, 0x090D00, 0x080E00, 0x080E00, 0x080E00,
    0x080E00, 0x070F00, 0x070F00, 0x070F00, 0x071000, 0x061100, 0x051200, 0x041300,
    0x041500, 0x041300, 0x051200, 0x061100, 0x071000, 0x070F00, 0x070F00, 0x070F00,
    0x070F00, 0x080E00, 0x080E00, 0x080E00, 0x080E00, 0x090D00, 0x090D00, 0x090D00};

// The light records of E102B, as the effect reads them: four 16-byte lamps, three 64-byte panes.
struct Lamp {
  // Four bytes, four bytes and two floats make 16 bytes with no padding.
  uint8_t a[4], b[4];
  float near, far;
};
// The size is part of the data format: light_records steps from record to record by sizeof, so a
// changed member would move the later addresses as well as the fields. The Pane check serves the
// same purpose.
static_assert(sizeof(Lamp) == 16);
struct Pane {
  // The two zero words fill bytes 8 to 15, so that the three vectors begin at 16, 32 and 48.
  uint8_t a[4], b[4];
  uint32_t zero[2];
  Vec4 corner, edge_a, edge_b;
};
static_assert(sizeof(Pane) == 64);
// The four lamps differ in the second byte alone, which takes 1, 2, 5 and 6; the distances 50 and
// 220 are shared.
constexpr Lamp lamp(uint8_t k) { return Lamp{{0x00, k, 0x01, 0x03}, {0x80, 0x00, 0xff, 0x01}, 50, 220}; }
constexpr Lamp kLamps[4] = {lamp(1), lamp(2), lamp(5), lamp(6)};
// Each corner has w 1 as a point and each edge w 0 as a displacement from it. The panes join up:
// pane 1 runs from x 1889.12 by -429.12 to 1460, the corner x of pane 0, and pane 2 runs from z
// 1821 by 563.3 to 2384.3, the corner z of pane 1. Move one and its neighbour must follow.
constexpr Pane kPanes[3] = {
    {{0x01, 0x07, 0x02, 0x07}, {0x00, 0x00, 0xff, 0x03}, {}, {1460, 2040, 2384.3f, 1},
     {-351.3f, 0, 0, 0}, {0, -542, 0, 0}},
    {{0x01, 0x00, 0x02, 0x07}, {0x00, 0x00, 0xff, 0x03}, {}, {1889.12f, 2040, 2384.3f, 1},
     {-429.12f, 0, 0, 0}, {0, -542, 0, 0}},
    {{0x01, 0x01, 0x02, 0x07}, {0x00, 0x00, 0xff, 0x03}, {}, {1889.12f, 2040, 1821, 1},
     {0, 0, 563.3f, 0}, {0, -253.94f, 0, 0}},
};

const EffectDescription* entry(uint32_t addr, uint32_t n) {
  // Address 0 means there is no copy. It has to be tested before n is added, or a missing table
  // would yield a non-null pointer for n above 0.
  return addr ? emu::to_ptr<const EffectDescription>(addr) + n : nullptr;
}

}  // namespace

// wisp_step masks its index with 31, so this table has to keep 32 entries. Like the spark tables,
// it ends close to where it starts, at 0x1D0D19 against 0x1F0D1A.
const uint32_t kWispColours[kColours] = {
    0x1F0D1A, 0x1F0D19, 0x200E17, 0x210F16, 0x221114, 0x221212, 0x231411, 0x23150F,
    0x23180D, 0x21190B, 0x1F1B0A, 0x1C1D09, 0x1A1F08, 0x182007, 0x152207, 0x132306,
    0x112506, 0x102505, 0x0F2405, 0x0F2406, 0x102306, 0x102107, 0x122008, 0x131D09,
    0x141A0B, 0x16170D, 0x191410, 0x191211, 0x1B1014, 0x1C0F16, 0x1D0E17, 0x1D0D19};

// wisp_spawn chooses between row 0 and row 2, and size_row falls back to row 0 for an index past
// the end.
const WispSize kWispSizes[kWispRows] = {{56, 64, 1024}, {96, 128, 1792}, {192, 192, 2560}};

const EffectDescription* description(uint32_t n) {
  // The range test comes first, so 38 is the last number that gives a description and 39 gives
  // null. Null also means the copy could not be had, and callers treat both cases alike.
  return n < kDescriptions ? entry(ascr_console_copy(&kTable, sizeof(kTable)), n) : nullptr;
}
const EffectDescription* second_description(uint32_t n) {
  return n < kSecondList ? entry(ascr_console_copy(&kSecond, sizeof(kSecond)), n) : nullptr;
}
// Returns a 32-bit address rather than a pointer; spark_start converts it and allows for a table
// that comes back null.
uint32_t spark_table_a() { return ascr_console_table(kSparkA); }
uint32_t spark_table_b() { return ascr_console_table(kSparkB); }

// The null-terminated list: the addresses of the records, then 0.
const uint32_t* light_records() {
  // One shared list, refilled on every call. The returned pointer stays valid after the call, but
  // its contents are those of the latest call.
  static uint32_t list[kLightRecords + 1];
  const uint32_t lamps = ascr_console_table(kLamps), panes = ascr_console_table(kPanes);
  // Lamps take entries 0 to 3 at 16-byte steps, and panes take entries 4 to 6 at 64-byte steps. An
  // address of 0 also ends the list for the reader: without panes it stops after the lamps,
  // without lamps at once.
  for (uint32_t i = 0; i < 4; ++i) list[i] = lamps ? lamps + i * uint32_t(sizeof(Lamp)) : 0;
  for (uint32_t i = 0; i < 3; ++i)
    list[4 + i] = panes ? panes + i * uint32_t(sizeof(Pane)) : 0;
  list[kLightRecords] = 0;
  return list;
}

}  // namespace a102
