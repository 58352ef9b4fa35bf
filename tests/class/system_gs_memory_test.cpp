// The GS memory layout that the system start-up defines: its palette regions and texture areas,
// read from the manager that sys_init set up.
#include <cstring>
#include <ostream>
#include <vector>

#include "box_recorder.h"
#include "class/c_vram.h"
#include "fixtures/fixtures.h"
#include "system_fixture.h"

namespace {

class SystemGsMemoryTest : public test::SystemTest {
 protected:
  // Returns the in-use entry with this id, or null. An entry that is not in use is passed over
  // even when its id matches.
  static const VramArea* area(uint32_t id) {
    for (const VramArea& a : vram_manager()->areas)
      if (a.in_use && a.id == id) return &a;
    return nullptr;
  }
};

// Plain copies of the manager's entries. The defaulted comparison lets a whole table be checked in
// one EXPECT_EQ, and the stream operators below print the differing entries in hex.
struct Region {
  uint32_t index, base, size, used;
  bool operator==(const Region&) const = default;
};
struct Area {
  uint32_t id, base, cursor, size, clut;
  bool operator==(const Area&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Region& r) {
  return o << std::hex << r.index << ": " << r.base << " " << r.size << " used " << r.used;
}
std::ostream& operator<<(std::ostream& o, const Area& a) {
  return o << std::hex << a.id << ": " << a.base << " cursor " << a.cursor << " " << a.size
           << " clut " << a.clut;
}

TEST_F(SystemGsMemoryTest, StartUpDefinesTheClutRegionsAndTextureAreas) {
  start();
  ASSERT_NE(vram_manager(), nullptr);
  // Region 1 ends where region 2 starts (0xf80 + 0x180 = 0x1100), and region 2 ends at 0x1180, the
  // base of area 8.
  const std::vector<Region> regions = {{0, 0xe70, 0x3c, 0},  {1, 0xf80, 0x180, 0},
                                       {2, 0x1100, 0x80, 0}, {3, 0xe00, 0x2c, 0},
                                       {4, 0xe58, 0xc, 0},   {5, 0xee8, 0xc, 0}};
  std::vector<Region> defined;
  for (uint32_t i = 0; i < kVramClutRegionCount; ++i) {
    const VramClutRegion& c = vram_manager()->clut[i];
    defined.push_back({i, c.base, c.size, c.used});
  }
  EXPECT_EQ(defined, regions);
  // The order is that of the manager's array, not of the ids. Areas 8, 9, 0 and 1 follow one
  // another without a gap: 0x1180 + 0x300 = 0x1480, and so on up to 0x2480 + 0x1b80 = 0x4000.
  // Areas 2 to 7 share the base 0x200, so they overlap.
  const std::vector<Area> areas = {{8, 0x1180, 0x1180, 0x300, 3}, {9, 0x1480, 0x1480, 0x240, 4},
                                   {0, 0x16c0, 0x16c0, 0xdc0, 0}, {1, 0x2480, 0x2480, 0x1b80, 1},
                                   {2, 0x200, 0x200, 0x700, 1},   {3, 0x200, 0x200, 0x700, 1},
                                   {4, 0x200, 0x200, 0x700, 1},   {5, 0x200, 0x200, 0x700, 1},
                                   {6, 0x200, 0x200, 0x700, 5},   {7, 0x200, 0x200, 0x900, 2}};
  std::vector<Area> in_use;
  for (const VramArea& a : vram_manager()->areas)
    if (a.in_use) in_use.push_back({a.id, a.base, a.cursor, a.size, a.clut_region});
  EXPECT_EQ(in_use, areas);
}

// Area 7 holds 0x900 blocks: a set that fills it exactly is no overflow, one block more is.
TEST_F(SystemGsMemoryTest, AreaSevenHoldsItsWholeSizeWithoutAnOverflowReport) {
  start();
  // Must exist before the first registration, so that the count of 0 below covers it.
  test::BoxRecorder boxes;
  // 64 x 64 PSMCT32 images of 64 blocks each: 36 of them make 0x900 blocks.
  const fixture::Bytes full = fixture::texture_set({std::vector<fixture::TexSpec>(36, {6, 6})});
  const fixture::Bytes one = fixture::texture_set({{{6, 6}}});
  uint8_t* set = emu::to_ptr<uint8_t>(0x00200000);
  std::memcpy(set, full.data(), full.size());
  // Puts the second set behind the first, with the offset rounded up to 16 bytes: a size of 100
  // would give 112.
  uint8_t* more = set + ((full.size() + 15) & ~size_t(15));
  std::memcpy(more, one.data(), one.size());
  ASSERT_NE(vram_register_set(set, 7, 1, kVramLookUpOnly), nullptr);
  EXPECT_EQ(area(7)->cursor, 0x200u + 0x900);
  EXPECT_EQ(boxes.reports("c_vram", 818), 0u);
  // The set that does not fit still gets a record; the overflow shows in the report count alone.
  ASSERT_NE(vram_register_set(more, 7, 2, kVramLookUpOnly), nullptr);
  EXPECT_EQ(boxes.reports("c_vram", 818), 1u);
}

}  // namespace
