#pragma once
// What the tests of stage E share: the stage-9 harness (flags cleared, sound requests read back)
// with the mission record, the challenge counters, the course's freeze bits and any in-area
// mode put back after each test.
#include "../a900/stage9_fixture.h"
#include "class/c_pause.h"
#include "game/menu/challenge.h"
#include "game/menu/warp_record.h"
#include "game/record/game_modes.h"

namespace areatest {

class StageEArea : public Stage9Area {
 protected:
  explicit StageEArea(std::initializer_list<uint32_t> flags) : Stage9Area(flags) {}
  void SetUp() override {
    Stage9Area::SetUp();
    warp_ = g_WarpRecord;
    challenge_ = g_Challenge;
  }
  void TearDown() override {
    game_end_mode();
    pause_source_clear(kPauseM, kCourseFreeze);
    pause_source_clear(kPauseP, kPaused);
    state_word_a() &= ~kCourseMode;
    g_WarpRecord = warp_;
    g_Challenge = challenge_;
    Stage9Area::TearDown();
  }
  static constexpr uint32_t kCourseFreeze = 0x3ff00000, kPaused = 0x4000000;
  static constexpr uint32_t kCourseMode = 0x8000;

 private:
  WarpRecord warp_;
  ChallengeRecord challenge_;
};

}  // namespace areatest
