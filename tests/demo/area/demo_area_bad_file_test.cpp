// The made area's data file damaged: New Game cannot show an area whose stage, collision and
// camera did not arrive, so a file that is empty, noise or cut short stops the game with one
// report that names it, the data folder and VDR3_DATA, instead of a dark area for ever.
#include <gtest/gtest.h>

#include <string>

#include "demo_area_program.h"
#include "demo_damage.h"

namespace {

using namespace demo_area_test;
using demo_test::Damage;
using demo_test::spoil;

struct BadArea {
  const char* name;
  Damage damage;
};

class DemoBadArea : public DemoArea, public testing::WithParamInterface<BadArea> {
 protected:
  void before_start() override {
    spoil(folder_ / "Image" / "Area" / "area209.ldt", GetParam().damage);
  }
  void new_game_into_the_area() {
    reach_area();
    frames(600);
  }
};

TEST_P(DemoBadArea, StopsTheGameWithOneReportNamingTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv(kFolderBase, folder_.c_str(), 1);
  EXPECT_EXIT(new_game_into_the_area(), testing::ExitedWithCode(1),
              "\\[box: ERROR\\] [^\n]*Area.area209\\.ldt in the data folder [^\n]*VDR3_DATA");
}

INSTANTIATE_TEST_SUITE_P(AreaFile, DemoBadArea,
                         testing::Values(BadArea{"Cut", Damage::Cut},
                                         BadArea{"Emptied", Damage::Empty},
                                         BadArea{"Noise", Damage::Noise}),
                         [](const testing::TestParamInfo<BadArea>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
