// The options file of the made folder damaged: read when the options menu opens, it is loaded
// with callbacks like the title data. One cut short brings what it holds, is reported once and
// the menu works without the rest; one that holds no LINK container stops the game with one
// report.
#include <gtest/gtest.h>

#include <string>

#include "demo_damage.h"
#include "demo_program.h"

namespace {

using namespace demo_test;

struct BadOptions {
  const char* name;
  Damage damage;
};

class DemoBadOptions : public DemoOptions, public testing::WithParamInterface<BadOptions> {
 protected:
  void before_start() override { spoil(folder_ / "Image" / "Etc" / "config_j.ldt", GetParam().damage); }
  // The options menu, then its left button, which closes it.
  void open_and_close() {
    open_options();
    for (int i = 0; i < 6; ++i) press(input::dik::kDown);
    ASSERT_EQ(options().cursor, 9);
    press_in_next_frame();
    until_title(1, 5, 200);
  }
};

TEST_P(DemoBadOptions, TheMenuGoesOnOrTheGameStopsWithOneReport) {
  if (GetParam().damage == Damage::Cut) {
    testing::internal::CaptureStderr();
    open_and_close();
    const std::string err = testing::internal::GetCapturedStderr();
    // The cut is reported once, naming the file; the menu goes on with what came before it.
    const size_t box = err.find("[box: ERROR]");
    ASSERT_NE(box, std::string::npos) << err;
    EXPECT_EQ(err.find("[box: ERROR]", box + 1), std::string::npos) << err;
    EXPECT_NE(err.find("(file 876, Etc\\config_j.ldt in the data folder", box), std::string::npos)
        << err;
    return;
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv(kFolderBase, folder_.c_str(), 1);
  EXPECT_EXIT(open_and_close(), testing::ExitedWithCode(1),
              "not a LINK container \\(file 876, Etc.config_j.ldt in the data folder "
              ".*VDR3_DATA.*\\); the game cannot go on");
}

INSTANTIATE_TEST_SUITE_P(ConfigFile, DemoBadOptions,
                         testing::Values(BadOptions{"Cut", Damage::Cut}, BadOptions{"Emptied", Damage::Empty},
                                         BadOptions{"Noise", Damage::Noise}),
                         [](const testing::TestParamInfo<BadOptions>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
