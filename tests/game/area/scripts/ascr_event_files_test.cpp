// The areas' trigger hooks ask for the area's event file: the masks the hook sets pick the parts
// of it to keep, so the file is asked for while some event of the area is still to come and not
// once every one of them was seen. A few areas of other stages than stage 3 (whose areas have a
// table of their own).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "area_harness.h"
#include "game/flow/progress.h"

namespace {

struct EventFile {
  uint16_t area;
  int32_t file;
  std::vector<uint32_t> seen;  // the flags of every event the area's file holds
};

const EventFile kAreas[] = {
    {0x200, 161, {258}},
    {0x205, 101, {264, 265}},
    {0x401, 489, {279, 305}},
    {0x702, 863, {479}},
    {0x703, 865, {322, 454, 537}},
    {0x400, 716, {453}},
    {0x700, 922, {321, 492}},
};

class AreaEventFiles : public areatest::AreaHarness {
 protected:
  void TearDown() override {
    for (const EventFile& a : kAreas)
      for (uint32_t f : a.seen) flag(f, false);
    ProgressRecord& p = progress();
    p.mask_a = p.mask_b = 0;
    AreaHarness::TearDown();
  }
  long asked(int32_t file) const {
    return std::count(queued_files.begin(), queued_files.end(), file);
  }
};

TEST_F(AreaEventFiles, TheEventFileIsAskedForUntilEveryEventOfTheAreaWasSeen) {
  for (const EventFile& a : kAreas) {
    for (bool seen : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << a.area << (seen ? " all seen" : " none seen"));
      for (uint32_t f : a.seen) flag(f, seen);
      progress().mask_a = progress().mask_b = 0;
      enter(a.area);
      load();
      EXPECT_EQ(asked(a.file), seen ? 0 : 1);
    }
  }
}

}  // namespace
