// Frame pacing on a clock that moves only when the game frame or a sleep moves it.
#include <gtest/gtest.h>

#include <vector>

#include "class/c_system_hooks.h"
#include "pacing_fakes.h"
#include "shell/input_device.h"
#include "shell/system_hooks.h"

namespace pacing {
namespace {

TEST_F(PacingTest, SlowMachineSkipsAtMostFourFramesThenResetsAndDraws) {
  frame_cost_ms() = 20;
  std::vector<Frame> frames;
  for (int i = 0; i < 120; ++i) frames.push_back(run_frame());

  int run = 0, resets_after_run = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].marked) {
      ++run;
      ASSERT_LE(run, 4) << "frame " << i;
      continue;
    }
    if (run == 4) {
      // The fifth late frame restarts the clock and is drawn.
      EXPECT_EQ(frames[i].count_after_move, 0u) << "frame " << i;
      ++resets_after_run;
    }
    run = 0;
  }
  EXPECT_GE(resets_after_run, 5);
  // The mark reaches the Present of the next frame: frame n's table is rendered in frame n + 1.
  for (size_t i = 1; i < frames.size(); ++i)
    EXPECT_EQ(frames[i].presented, !frames[i - 1].marked) << "frame " << i;
}

TEST_F(PacingTest, AudioTimedLateFramesAreSkippedButNeverReset) {
  g_System.state_b = kAppAudioTimedBit;
  streams_.play(0, 0);
  streams_.play(1, 0);
  frame_cost_ms() = 20;
  uint32_t last = 0;
  int marked = 0;
  for (int i = 0; i < 120; ++i) {
    Frame f = run_frame();
    marked += f.marked;
    if (i > 0) {
      EXPECT_GT(f.count_after_move, last) << "frame " << i;
    }
    last = f.count_after_move;
  }
  EXPECT_GT(marked, 60);
  EXPECT_EQ(AppGetFrameClock().audio_timed, 1);
}

TEST_F(PacingTest, ElapsedTimeTakesTheEarlierStreamAndFallsBackToTheTimer) {
  g_System.state_b = kAppAudioTimedBit;
  struct Case {
    std::optional<double> s0, s1;
    double want;
    bool audio;
  };
  const Case cases[] = {
      {5.0, 7.0, 5.0, true},          {7.0, 5.0, 5.0, true},
      {-1.0, 2.0, 0.0, true},         {-1.0, std::nullopt, 0.0, true},
      {std::nullopt, 3.0, 3.0, true}, {std::nullopt, std::nullopt, 0.25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case want " << c.want);
    AppResetFramePacing();
    streams_.streams = {};
    // The timer runs 0.25 s past the clock's base.
    AppOnFrameMove(&device_, 0, 0, nullptr);
    advance_ms(250);
    if (c.s0) streams_.play(0, *c.s0);
    if (c.s1) streams_.play(1, *c.s1);
    EXPECT_NEAR(AppGetElapsedTime(), c.want, 1e-4);
    EXPECT_EQ(AppGetFrameClock().audio_timed, c.audio ? 1 : 0);
  }
}

TEST_F(PacingTest, BothStreamsSilentKeepTheTimerWithoutAReset) {
  g_System.state_b = kAppAudioTimedBit;
  streams_.play(0, 10.0);
  AppOnFrameMove(&device_, 0, 0, nullptr);
  ASSERT_EQ(AppGetFrameClock().audio_timed, 1);
  AppOnFrameRender(&device_, 0, 0, nullptr);
  const uint32_t frames = AppGetFrameClock().frame_count;
  streams_.streams = {};  // the stream stops answering
  advance_ms(100);
  const double expected = AppTimerSeconds(kAppTimerApplication) - AppGetFrameClock().base;
  EXPECT_NEAR(AppGetElapsedSeconds(), expected, 1e-9);
  EXPECT_EQ(AppGetFrameClock().audio_timed, 0);
  EXPECT_EQ(AppGetFrameClock().frame_count, frames);
}

// A stream resumed 30 s in: the clock counts the frames already played, so the next frames wait
// for their own 1/60 s slots instead of all being late.
TEST_F(PacingTest, ResumeIntoAStreamSleepsFramesToTheirSlots) {
  g_System.state_b = kAppAudioTimedBit;
  run_frame();
  streams_.play(0, 30.0);
  streams_.play(1, 30.0);
  AppResetFrameClock();
  EXPECT_EQ(AppGetFrameClock().frame_count, 1800u);
  frame_cost_ms() = 5;
  for (int i = 0; i < 30; ++i) {
    sleeps() = 0;
    Frame f = run_frame();
    EXPECT_FALSE(f.marked) << "frame " << i;
    const uint32_t n = AppGetFrameClock().frame_count;
    const double t = AppGetElapsedSeconds();
    EXPECT_GE(t, n * double(kAppFrameSeconds)) << "frame " << i;
    EXPECT_LT(t, n * double(kAppFrameSeconds) + 0.0011) << "frame " << i;
    EXPECT_GT(sleeps(), 5) << "frame " << i;
  }
}

TEST_F(PacingTest, ClockResetsCountTheFramesAStreamHasPlayed) {
  struct Case {
    const char* what;
    bool event;
    std::optional<double> stream;
    void (*reset)();
    uint32_t frames;
  };
  const Case cases[] = {
      {"stream start", true, 0.0, AppResetFrameClock, 0},
      {"resume", true, 30.0, AppResetFrameClock, 1800},
      {"area start", true, 12.5, AppRestartFrameClock, 750},
      {"no event", false, 30.0, AppRestartFrameClock, 0},
      {"silent streams", true, std::nullopt, AppResetFrameClock, 0},
      {"switch-on", true, 30.0, [] { AppGetElapsedTime(); }, 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppResetFramePacing();
    g_System.state_b = 0;
    for (int i = 0; i < 10; ++i) run_frame();
    streams_.streams = {};
    if (c.stream) streams_.play(0, *c.stream);
    g_System.state_b = c.event ? kAppAudioTimedBit : 0;
    c.reset();
    EXPECT_EQ(AppGetFrameClock().frame_count, c.frames);
    EXPECT_NEAR(AppTimerSeconds(kAppTimerApplication) - AppGetFrameClock().base, 0.0, 1e-9);
  }
}

TEST_F(PacingTest, FailedBeginSceneDrawsNothingCountsNothingAndSuppressesPresent) {
  run_frame();
  run_frame();
  const uint32_t frames = AppGetFrameClock().frame_count;
  const int sent = tables_sent();
  device_.fail_scene = true;
  AppOnFrameMove(&device_, 0, 0, nullptr);
  ASSERT_EQ(SkipPresent, 0);
  sleeps() = 0;
  AppOnFrameRender(&device_, 0, 0, nullptr);
  EXPECT_EQ(SkipPresent, 1);
  EXPECT_EQ(AppGetFrameClock().frame_count, frames);
  EXPECT_EQ(tables_sent(), sent);
  EXPECT_EQ(sleeps(), 0);
}

TEST_F(PacingTest, OnTimeFramesSleepToTheirSlotsAndSendTheOtherTable) {
  frame_cost_ms() = 3;
  for (int i = 0; i < 10; ++i) {
    const uint8_t building = g_System.buffer_index;
    Frame f = run_frame();
    EXPECT_FALSE(f.marked);
    EXPECT_EQ(SendBufferIndex, building);
    EXPECT_EQ(g_System.buffer_index, building ^ 1);
    EXPECT_GE(AppGetElapsedSeconds(), AppGetFrameClock().frame_count * double(kAppFrameSeconds));
  }
  EXPECT_EQ(tables_sent(), 10);
}

// Hours into a run the application time no longer fits a float to the millisecond; the frame
// clock still measures a 10 ms step.
TEST_F(PacingTest, FrameClockKeepsMillisecondsAfterADayOfUptime) {
  advance_ms(86400.0 * 1000 + 3);  // 3 ms past a value a float holds
  AppOnFrameMove(&device_, 0, 0, nullptr);
  advance_ms(10);
  EXPECT_NEAR(AppGetElapsedSeconds(), 0.010, 1e-6);
  EXPECT_NEAR(AppGetElapsedTime(), float(AppGetElapsedSeconds()), 1e-6);
}

TEST_F(PacingTest, AppTimerCommands) {
  EXPECT_EQ(AppTimer(7), -1.0f);
  EXPECT_EQ(AppTimer(-1), -1.0f);
  AppTimer(kAppTimerReset);
  advance_ms(1000);
  EXPECT_NEAR(AppTimer(kAppTimerApplication), 1.0f, 1e-6);
  AppTimer(kAppTimerStop);
  advance_ms(5000);  // stopped: time stands
  EXPECT_NEAR(AppTimer(kAppTimerApplication), 1.0f, 1e-6);
  AppTimer(kAppTimerAdvance);
  EXPECT_NEAR(AppTimer(kAppTimerApplication), 1.1f, 1e-6);
  // The absolute time reads the counter, stopped or not.
  EXPECT_NEAR(AppTimerSeconds(kAppTimerAbsolute), now_s(), 1e-9);
  AppTimer(kAppTimerStart);
  EXPECT_NEAR(AppTimer(kAppTimerApplication), 1.1f, 1e-6);
  advance_ms(500);
  EXPECT_NEAR(AppTimer(kAppTimerApplication), 1.6f, 1e-6);
  EXPECT_NEAR(AppTimer(kAppTimerElapsed), 0.5f, 1e-6);
  advance_ms(250);
  EXPECT_NEAR(AppTimer(kAppTimerElapsed), 0.25f, 1e-6);
}

class CountingInput final : public InputDeviceBase {
 public:
  int polls = 0;
  HRESULT Create(SDL_Window*, uint8_t) override { return S_OK; }
  HRESULT Poll() override {
    ++polls;
    return S_OK;
  }
  void ResetState() override {}
  void SetActive(bool) override {}
  void RequestConfiguration() override {}
  int GetPadRecord(uint8_t*) override { return 0; }
};

// The game frame reads the pad the frame move polled; the first frame runs no game frame, but
// every frame ends one.
TEST_F(PacingTest, FrameMovePollsInputAndRunsTheGameFrameFromTheSecondFrameOn) {
  CountingInput input;
  AppInputDevice = &input;
  static int frames = 0, ends = 0, polls_seen = 0;
  frames = ends = polls_seen = 0;
  static CountingInput* seen = nullptr;
  seen = &input;
  AppGetGameCalls().frame = [] {
    ++frames;
    polls_seen = seen->polls;
  };
  AppGetGameCalls().frame_end = [] { ++ends; };
  for (int i = 0; i < 3; ++i) run_frame();
  AppInputDevice = nullptr;
  EXPECT_EQ(input.polls, 3);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(ends, 3);
  EXPECT_EQ(polls_seen, 3);  // polled before the game frame
}

// A late frame's mark reaches the game frame, which then skips its drawing work.
TEST_F(PacingTest, TheGameSeesTheSkipMark) {
  AppInstallSystemHooks();
  frame_cost_ms() = 100;
  bool seen = false;
  for (int i = 0; i < 3 && !seen; ++i) {
    run_frame();
    EXPECT_EQ(sys_skip_draw(), SkipDraw != 0);
    seen = SkipDraw != 0;
  }
  EXPECT_TRUE(seen);
  SkipDraw = 0;
  EXPECT_FALSE(sys_skip_draw());
}

}  // namespace
}  // namespace pacing
