// Stage 3's areas ask for their event file in the trigger hook: the masks the hook sets pick the
// parts of it to keep, so the file is asked for while some event of the area is still to come
// and not once every one of them was seen. (0x307's request is checked with its room's hook.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "../stage3_fixture.h"
#include "game/flow/progress.h"

namespace {

struct EventFile {
  uint16_t area;
  int32_t file;
  std::vector<uint32_t> seen;  // the flags of every event the area's file holds
};

const EventFile kAreas[] = {
    {0x300, 156, {272}},      {0x301, 405, {271, 278, 274}},
    {0x302, 759, {280, 277}}, {0x303, 762, {284, 273, 456, 459}},
    {0x304, 350, {281}},      {0x309, 391, {286, 287, 276, 303}},
};

class Stage3EventFiles : public areatest::Stage3Area {
 protected:
  void TearDown() override {
    for (const EventFile& a : kAreas)
      for (uint32_t f : a.seen) flag(f, false);
    Stage3Area::TearDown();
  }
  long asked(int32_t file) const {
    return std::count(queued_files.begin(), queued_files.end(), file);
  }
};

TEST_F(Stage3EventFiles, TheEventFileIsAskedForUntilEveryEventOfTheAreaWasSeen) {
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
