// The stream player: the loop table search, the folder choice, the handles' channels and status,
// and what reaches the host, with a host that records its calls and counts frame-clock restarts.
#include "sdk/stream_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Logs each stream call with its channel and keeps the path, loop flag and fraction of the latest
// open only. Clock restarts are counted outside the log, so their order relative to the stream
// calls is not recorded.
class RecordingHost final : public AdxtStreamHost {
 public:
  void StreamOpen(uint32_t channel, const char* path, bool loop, float fraction) override {
    log.push_back("open " + std::to_string(channel));
    this->path = path;
    this->loop = loop;
    this->fraction = fraction;
  }
  void StreamRestart(uint32_t channel) override {
    log.push_back("restart " + std::to_string(channel));
  }
  void StreamStop(uint32_t channel) override { log.push_back("stop " + std::to_string(channel)); }
  void StreamPause(uint32_t channel) override { log.push_back("pause " + std::to_string(channel)); }
  void StreamResume(uint32_t channel) override {
    log.push_back("resume " + std::to_string(channel));
  }
  void StreamSetVolume(uint32_t channel, int32_t v) override {
    log.push_back("volume " + std::to_string(channel) + " " + std::to_string(v));
  }
  void ResetFrameClock() override { ++clock_resets; }

  std::vector<std::string> log;
  std::string path;
  bool loop = false;
  // A fraction of 0 is a valid result, so the start value of -1 shows whether an open has set it.
  float fraction = -1.0f;
  int clock_resets = 0;
};

// Gives each test a data folder named after the process id, a recording host and two handles. The
// environment variable points the player at that folder, so the files a test creates there decide
// which path is opened.
class StreamPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("stream_player_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "Image" / "stream" / "BGM");
    fs::create_directories(dir_ / "Image" / "stream" / "BGM_JPN");
    setenv("VDR3_DATA", (dir_ / "Image").c_str(), 1);
    AdxtSetStreamHost(&host_);
    music_ = ADXT_Create(2, nullptr, 0);
    voice_ = ADXT_Create(2, nullptr, 0);
  }
  void TearDown() override {
    AdxtSetStreamHost(nullptr);
    // Channels are dealt out in creation order, so the next test's handles get 0 and 1 only if the
    // handles of this one are forgotten.
    AdxtResetForTests();
    unsetenv("VDR3_DATA");
    fs::remove_all(dir_);
  }
  // Only the file's existence matters to these tests. The temporary stream closes it at the end of
  // the statement, before the player looks for it.
  void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

  fs::path dir_;
  RecordingHost host_;
  AdxtHandle* music_ = nullptr;
  AdxtHandle* voice_ = nullptr;
};

TEST(AdxtLoopFraction, SearchesTheTableIgnoringTheCaseOfLetters) {
  struct Case {
    const char* name;
    bool loop;
    float fraction;
  };
  // The fraction is the loop start divided by the length: 629152 / 3073065 is about 0.2047. The
  // extension is part of the match, so the .ogg name finds nothing.
  const Case cases[] = {
      {"bgm119.adx", true, 0.0f},  // loop start 0: loops to its beginning
      {"BGM02c.ADX", true, float(629152.0 / 3073065.0)},
      {"bgm00B.adx", true, float(1212640.0 / 4065181.0)},  // the table spells it "bgm00b"
      {"bgm000.adx", true, float(558880.0 / 3582897.0)},   // the last row
      {"E102A_01.adx", false, 0.0f},
      {"bgm119.ogg", false, 0.0f},
      {"bgm119.adx2", false, 0.0f},
      {"", false, 0.0f},
  };
  for (const Case& c : cases) {
    // Starting at -1 proves that a miss writes 0 and does not leave the variable alone.
    float fraction = -1.0f;
    EXPECT_EQ(AdxtLoopFraction(c.name, &fraction), c.loop) << c.name;
    EXPECT_FLOAT_EQ(fraction, c.fraction) << c.name;
  }
  float fraction = -1.0f;
  // A null name counts as a miss and still writes the fraction.
  EXPECT_FALSE(AdxtLoopFraction(nullptr, &fraction));
  EXPECT_EQ(fraction, 0.0f);
}

TEST_F(StreamPlayerTest, HandlesTakeChannelsInCreationOrderAndStartStopped) {
  EXPECT_EQ(music_->channel, 0u);
  EXPECT_EQ(voice_->channel, 1u);
  EXPECT_EQ(music_->channel_count, 2);
  EXPECT_EQ(AdxtGetStat(music_), kAdxtStatStop);
  EXPECT_EQ(AdxtOpenHandles().size(), 2u);
}

// File numbers of the table: 369 "stream\BGM\E102A_01.adx", 795 "stream\BGM\bgm001.adx",
// 1164 "stream\BGM\bgm119.adx", 448 "stream\BGM\bgm02C.adx".
constexpr int32_t kOnceFile = 369, kBgm001 = 795, kBgm119 = 1164;

TEST_F(StreamPlayerTest, StartOpensTheOggFileOnTheHandlesChannelAndRestartsTheClock) {
  Touch(dir_ / "Image" / "stream" / "BGM" / "bgm119.ogg");
  ADXT_StartAfs(voice_, 1, kBgm119);
  // voice_ was created second, so its calls carry channel 1. One start makes two host calls, the
  // open and then the restart.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"open 1", "restart 1"}));
  // The table's name ends in .adx and uses backslashes; the player turns it into a host path with
  // the .ogg extension.
  EXPECT_EQ(fs::path(host_.path), dir_ / "Image" / "stream" / "BGM" / "bgm119.ogg");
  // Looping from the very beginning has fraction 0, just like a stream that plays once, so only
  // the flag tells the two apart.
  EXPECT_TRUE(host_.loop);
  EXPECT_EQ(host_.fraction, 0.0f);
  EXPECT_EQ(AdxtGetStat(voice_), kAdxtStatPlaying);
  EXPECT_EQ(host_.clock_resets, 1);
}

TEST_F(StreamPlayerTest, AStreamNotInTheTablePlaysOnce) {
  // No file was created for this number, yet the open still reaches the host, so the loop values
  // can be checked without one.
  ADXT_StartAfs(music_, 1, kOnceFile);
  EXPECT_FALSE(host_.loop);
  EXPECT_EQ(host_.fraction, 0.0f);
}

TEST_F(StreamPlayerTest, File448LoopsAtItsOwnFractionNotItsRows) {
  ADXT_StartAfs(music_, 1, kAdxtLoopOverrideFile);
  EXPECT_TRUE(host_.loop);
  // The table row for this name would give about 0.2047, so an exact match shows that the override
  // for the file number wins.
  EXPECT_EQ(host_.fraction, 0.22112606f);
  EXPECT_EQ(fs::path(host_.path).filename(), "bgm02C.ogg");
}

TEST_F(StreamPlayerTest, TheFallbackFolderPlaysOnlyWhenTheMainOneLacksTheFile) {
  const fs::path bgm = dir_ / "Image" / "stream" / "BGM" / "bgm001.ogg";
  const fs::path jpn = dir_ / "Image" / "stream" / "BGM_JPN" / "bgm001.ogg";
  Touch(bgm);
  Touch(jpn);
  ADXT_StartAfs(music_, 1, kBgm001);
  EXPECT_EQ(fs::path(host_.path), bgm);
  fs::remove(bgm);
  // The folders are searched again on each start, so removing the main file takes effect at once.
  ADXT_StartAfs(music_, 1, kBgm001);
  EXPECT_EQ(fs::path(host_.path), jpn);
  // In neither: the open is still tried (the device reports it) and the status still becomes 3.
  fs::remove(jpn);
  // Clears the calls of the two earlier starts, so the log compared below begins with the explicit
  // stop.
  host_.log.clear();
  ADXT_Stop(music_);
  ADXT_StartAfs(music_, 1, kBgm001);
  EXPECT_EQ(host_.log, (std::vector<std::string>{"stop 0", "open 0", "restart 0"}));
  EXPECT_EQ(AdxtGetStat(music_), kAdxtStatPlaying);
}

TEST_F(StreamPlayerTest, PauseThenResumeRestartsTheClockOnceOnTheResume) {
  ADXT_StartAfs(music_, 1, kBgm119);
  host_.log.clear();
  host_.clock_resets = 0;
  ADXT_Pause(music_, 1);
  // A paused stream reports the same status as a stopped one.
  EXPECT_EQ(AdxtGetStat(music_), kAdxtStatStop);
  EXPECT_EQ(host_.clock_resets, 0);
  ADXT_Pause(music_, 0);
  EXPECT_EQ(AdxtGetStat(music_), kAdxtStatPlaying);
  // The pause leaves the clock alone; the count of 1 comes from the resume.
  EXPECT_EQ(host_.clock_resets, 1);
  EXPECT_EQ(host_.log, (std::vector<std::string>{"pause 0", "resume 0"}));
}

TEST_F(StreamPlayerTest, VolumeGoesToTheChannelAndAStartDoesNotRepeatIt) {
  AdxtSetVolume(voice_, -500);
  ADXT_StartAfs(voice_, 1, kBgm119);
  // The restart plays at full volume; the earlier volume is not set again.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"volume 1 -500", "open 1", "restart 1"}));
}

TEST_F(StreamPlayerTest, AThirdHandleHasNoChannelAndItsCallsDoNothing) {
  AdxtHandle* third = ADXT_Create(2, nullptr, 0);
  // Channels 0 and 1 belong to the fixture's handles, and 2 lies past the last one the host is
  // given.
  EXPECT_EQ(third->channel, 2u);
  ADXT_StartAfs(third, 1, kBgm119);
  AdxtSetVolume(third, -40);
  ADXT_Pause(third, 0);
  ADXT_Stop(third);
  EXPECT_TRUE(host_.log.empty());
  EXPECT_EQ(host_.clock_resets, 0);
  // The start returned before it touched the status, unlike a start without a host, which does set
  // it.
  EXPECT_EQ(AdxtGetStat(third), kAdxtStatStop);
}

TEST_F(StreamPlayerTest, WithoutAHostOrWithBadInputNothingBreaks) {
  AdxtSetStreamHost(nullptr);
  ADXT_StartAfs(music_, 1, kBgm119);
  // The status belongs to the handle and changes even when there is no host to play the stream.
  EXPECT_EQ(AdxtGetStat(music_), kAdxtStatPlaying);
  // The host goes back in so that a call wrongly let through below would show up in the log.
  AdxtSetStreamHost(&host_);
  ADXT_StartAfs(nullptr, 1, kBgm119);
  ADXT_StartAfs(voice_, 1, 99999);  // no such file number: nothing to open
  AdxtSetVolume(nullptr, 0);
  ADXT_Pause(nullptr, 1);
  ADXT_Stop(nullptr);
  EXPECT_EQ(AdxtGetStat(nullptr), kAdxtStatStop);
  EXPECT_TRUE(host_.log.empty());
}

}  // namespace
