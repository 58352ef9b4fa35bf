// The loader's view of the stream channels over the stream player's handles: a started stream
// holds the disc until one poll finds it ready.
#include "game/sound/stream_channel.h"

#include <gtest/gtest.h>

#include "sdk/stream_player.h"

namespace {

constexpr int32_t kBgm119 = 1164;  // "stream\BGM\bgm119.adx"

class StreamChannelTest : public testing::Test {
 protected:
  void SetUp() override {
    music_ = ADXT_Create(2, nullptr, 0);
    voice_ = ADXT_Create(2, nullptr, 0);
  }
  void TearDown() override { AdxtResetForTests(); }
  AdxtHandle* music_ = nullptr;
  AdxtHandle* voice_ = nullptr;
};

TEST_F(StreamChannelTest, AStartedStreamHoldsTheLoaderUntilOnePoll) {
  EXPECT_TRUE(stream_none_starting());
  ADXT_StartAfs(voice_, 1, kBgm119);
  EXPECT_FALSE(stream_none_starting());
  stream_poll();
  EXPECT_TRUE(stream_none_starting());
  stream_poll();
  EXPECT_TRUE(stream_none_starting());
}

TEST_F(StreamChannelTest, OnlyAPlayingStartedStreamHolds) {
  ADXT_StartAfs(music_, 1, kBgm119);
  ADXT_Pause(music_, 1);
  EXPECT_TRUE(stream_none_starting());
  ADXT_Pause(music_, 0);  // resumed before any poll: still starting
  EXPECT_FALSE(stream_none_starting());
  ADXT_Stop(music_);
  EXPECT_TRUE(stream_none_starting());
  ADXT_StartAfs(music_, 1, kBgm119);
  EXPECT_FALSE(stream_none_starting());
  // A third handle has no channel: its start is ignored and holds nothing.
  AdxtHandle* third = ADXT_Create(2, nullptr, 0);
  stream_poll();
  ADXT_StartAfs(third, 1, kBgm119);
  EXPECT_TRUE(stream_none_starting());
}

}  // namespace
