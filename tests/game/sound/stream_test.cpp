// The stream player over a double of the stream library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class/c_system.h"
#include "game/sound/sound_services.h"
#include "game/sound/stream_channel.h"
#include "program_startup.h"
#include "sdk/stream_player.h"
#include "stream_double.h"

namespace {

using streamtest::double_library;
using streamtest::g_lib;
using streamtest::Library;

// Each test runs the real player code on the double's two handles. The player is global, so its
// state is saved before it is changed and put back afterwards.
class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    g_lib = &lib_;
    saved_ = stream_player();
    stream_set_library(double_library());
    StreamPlayer& p = stream_player();
    p.handle[0] = &lib_.handles[0];
    p.handle[1] = &lib_.handles[1];
    p.file[0] = p.file[1] = -1;
    p.starting[0] = p.starting[1] = 1;
    p.frames[0] = p.frames[1] = 0;
    g_System.general[kSysStreamSwitchWord] = 0;
    g_System.state_a = 0;
  }
  void TearDown() override {
    // The double's functions go through g_lib, so the library is swapped out before that pointer
    // is cleared.
    stream_set_library(stream_library_default());
    stream_player() = saved_;
    g_System.general[kSysStreamSwitchWord] = 0;
    g_lib = nullptr;
  }
  Library lib_;
  StreamPlayer saved_{};
};

TEST_F(Streams, WithTheOffBitNothingStartsAndEveryQuestionAnswersTrue) {
  // Channel 1 was never started and still counts as playing: with the bit set, code waiting on
  // either question is not held up.
  g_System.general[kSysStreamSwitchWord] = kSysStreamOff;
  stream_start_afs(0, 12);
  EXPECT_TRUE(lib_.calls.empty());
  EXPECT_TRUE(stream_is_ready(0));
  EXPECT_TRUE(stream_is_playing(1));
}

TEST_F(Streams, AStartStopsFirstAndStartsAtTheStartVolume) {
  stream_start_afs(1, 12);
  // The start volume depends on this state word: -80 while it is 0, -40 with this value.
  g_System.state_a = 0x40000000;
  stream_start_afs(0, 13);
  EXPECT_EQ(lib_.calls, (std::vector<std::string>{"stop 1", "volume 1 -80", "start 1 12", "stop 0",
                                                  "volume 0 -40", "start 0 13"}));
  EXPECT_EQ(stream_player().file[1], 12);
  EXPECT_TRUE(stream_is_playing(0));
  EXPECT_TRUE(stream_is_playing(2));  // no such channel: answered true
  lib_.calls.clear();
  stream_start_afs(2, 14);
  stream_pause(5, 1);
  EXPECT_TRUE(lib_.calls.empty());
}

TEST_F(Streams, AnEndedStreamIsStoppedByTheNextPoll) {
  stream_start_afs(0, 12);
  // The double changes a status only on start and stop, so the test sets the ended value 5 itself.
  lib_.status[0] = 5;
  lib_.calls.clear();
  stream_poll();
  EXPECT_EQ(lib_.calls, std::vector<std::string>{"stop 0"});
  EXPECT_EQ(stream_player().file[0], -1);
}

TEST_F(Streams, AStartedStreamIsReadyAfterAtMost61PollsWithoutASafeBuffer) {
  stream_start_afs(0, 12);
  // The double reports no safe buffer and no sectors, so only the count of polls can end the wait:
  // 60 are not enough, the 61st is.
  for (int i = 0; i < 60; ++i) stream_poll();
  EXPECT_FALSE(stream_none_starting());
  EXPECT_FALSE(stream_is_ready(1));  // any channel still starting holds both
  stream_poll();
  EXPECT_TRUE(stream_none_starting());
  EXPECT_TRUE(stream_is_ready(0));
}

TEST_F(Streams, ASafeBufferOrEnoughSectorsMakeItReadyAtOnce) {
  // The sector limit is 150, so 149 still waits. Each case starts the stream anew, which puts it
  // back into the starting state.
  struct Case {
    int32_t safe, sectors;
    bool ready;
  } cases[] = {{1, 0, true}, {0, 150, true}, {0, 149, false}};
  for (const Case& c : cases) {
    lib_.safe = c.safe;
    lib_.sectors = c.sectors;
    stream_start_afs(0, 12);
    stream_poll();
    EXPECT_EQ(stream_none_starting(), c.ready) << c.safe << " " << c.sectors;
  }
}

TEST_F(Streams, StopAllUnpausesBothChannels) {
  stream_pause(0, 1);
  lib_.calls.clear();
  stream_stop_all();
  // Channel 1 was not paused but is unpaused all the same, and each channel is stopped before its
  // pause is lifted.
  EXPECT_EQ(lib_.calls, (std::vector<std::string>{"stop 0", "pause 0 0", "stop 1", "pause 1 0"}));
  EXPECT_EQ(stream_player().paused[0], 0);
}

// A volume reaches the channel's handle and answers 0; a channel without a handle answers -1.
TEST_F(Streams, AVolumeNeedsTheChannelsHandle) {
  EXPECT_EQ(stream_set_volume(1, -300), 0);
  EXPECT_EQ(lib_.calls, std::vector<std::string>{"volume 1 -300"});
  // The handle is removed only for this test; TearDown restores the saved player.
  stream_player().handle[1] = nullptr;
  lib_.calls.clear();
  EXPECT_EQ(stream_set_volume(1, -300), -1);
  EXPECT_EQ(stream_set_volume(2, -300), -1);  // no such channel
  EXPECT_TRUE(lib_.calls.empty());
}

}  // namespace
