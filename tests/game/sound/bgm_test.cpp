#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "class/c_system.h"
#include "game/sound/bgm_tables.h"
#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "program_startup.h"
#include "stream_double.h"

namespace {

uint16_t g_area = 0;
uint8_t g_type = 0;
uint32_t g_event_bytes = 0;

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    streamtest::g_lib = &lib_;
    saved_player_ = stream_player();
    stream_set_library(streamtest::double_library());
    StreamPlayer& p = stream_player();
    p.handle[0] = &lib_.handles[0];
    p.handle[1] = &lib_.handles[1];
    saved_link_ = se_world_link();
    SoundWorldLink link = saved_link_;
    link.area_code = [] { return g_area; };
    link.character_type = [] { return g_type; };
    link.event_bytes = [] { return g_event_bytes; };
    se_set_world_link(link);
    SoundManager& m = sound_manager();
    for (BgmChannel& c : m.channels) c = BgmChannel{0, -1, 0, 0};
    m.current_channel = 0;
    m.music_id = -1;
    m.music_option = 1;
    m.event_step = 0;
    m.event_flags = 0;
    bgm_area_flags_clear();
    g_area = 0;
    g_type = 0;
    g_event_bytes = 0;
    g_System.state_a = 0;
  }
  void TearDown() override {
    bgm_use_event_rows(nullptr, 0);
    stream_set_library(stream_library_default());
    stream_player() = saved_player_;
    se_set_world_link(saved_link_);
    sound_manager().pause_flags = 0;
    streamtest::g_lib = nullptr;
  }
  size_t count(const std::string& call) const {
    return size_t(std::count(lib_.calls.begin(), lib_.calls.end(), call));
  }
  streamtest::Library lib_;
  StreamPlayer saved_player_{};
  SoundWorldLink saved_link_;
};

TEST_F(Music, WithMusicOffEveryVolumeIsSilentWhileTheChannelsKeepFading) {
  SoundManager& m = sound_manager();
  m.music_option = 0;
  m.channels[0] = BgmChannel{0, 12, -100, 0x2001};  // playing, fading out
  for (int i = 0; i < 3; ++i) bgm_channel_update();
  EXPECT_EQ(m.channels[0].volume, -115);
  EXPECT_EQ(lib_.calls, std::vector<std::string>(3, "volume 0 -999"));
}

TEST_F(Music, AFadeOutThenStopOnAStoppedChannelEndsAtOnce) {
  SoundManager& m = sound_manager();
  m.channels[1] = BgmChannel{0, 12, 0, 0x8000};
  bgm_channel_update();
  EXPECT_EQ(m.channels[1].flags, 0);
  EXPECT_TRUE(lib_.calls.empty());
  // A playing one fades to below the floor, then stops the next frame.
  m.channels[1] = BgmChannel{0, 12, -496, 0x8001};
  bgm_channel_update();
  bgm_channel_update();
  EXPECT_EQ(m.channels[1].flags & 0xf, 0);
  EXPECT_EQ(count("stop 1"), 1u);
}

TEST_F(Music, AreaMusic) {
  SoundManager& m = sound_manager();
  // 0x051 has no music: the playing channel fades out and nothing starts.
  m.channels[0] = BgmChannel{0, 0x1c0, 0, 0x1};
  m.music_id = 0x1c0;
  g_area = 0x051;
  bgm_select_for_area();
  EXPECT_EQ(m.channels[0].flags, 0x8001);
  EXPECT_EQ(m.channels[0].file, 0xffff);
  EXPECT_EQ(m.channels[1].flags, 0);
  EXPECT_EQ(m.music_id, -1);
  // The same music is left alone.
  m.channels[0] = BgmChannel{0, 0x1c0, 0, 0x1};
  m.music_id = 0x1c0;
  g_area = 0x050;
  bgm_select_for_area();
  EXPECT_EQ(m.channels[0].flags, 0x1);
  EXPECT_EQ(m.current_channel, 0);
  // Other music: the old fades out and the new starts on the other channel.
  m.music_id = 5;
  bgm_select_for_area();
  EXPECT_EQ(m.channels[0].flags, 0x8001);
  EXPECT_EQ(m.current_channel, 1);
  EXPECT_EQ(m.channels[1].file, 0x1c0);
  EXPECT_EQ(m.channels[1].flags, 0x100);
  EXPECT_EQ(m.music_id, 0x1c0);
}

TEST_F(Music, VariantsAboveThreeReadOnIntoTheFollowingRowsFileSlotsOnly) {
  EXPECT_EQ(bgm_area_variant(0xe02, 2), 0x197);
  EXPECT_EQ(bgm_area_music(0xe02), 0x197);
  // Variant 4 reads the word after the row: the next row's area code, no file.
  EXPECT_EQ(bgm_area_variant(0xe02, 4), -1);
  EXPECT_EQ(bgm_area_flag_byte(0xe02) & 0xf, 4u);
  EXPECT_EQ(bgm_area_music(0xe02), -1);
  // Variants 12 and 7 of 0xE00's row land on 0xE02's first file and on 0xE01's second.
  EXPECT_EQ(bgm_area_variant(0xe00, 12), 0x1d4);
  EXPECT_EQ(bgm_area_music(0xe00), 0x1d4);
  EXPECT_EQ(bgm_area_variant(0xe00, 7), -1);  // a slot with no file
  // 0xE02's variant 10 (course 7) lands on the area word of the second row after it.
  EXPECT_EQ(bgm_area_variant(0xe02, 10), -1);
  // 0xE03 is the last row: reading past it gives no music.
  EXPECT_EQ(bgm_area_variant(0xe03, 6), -1);
  bgm_area_flags(0x053, 0x4, 1);  // variant 4: 0x054's area word
  EXPECT_EQ(bgm_area_music(0x053), -1);
  EXPECT_EQ(bgm_area_music(0x123), -1);  // no row
}

// Entering an area starts the file its row gives for the area's variant.
TEST_F(Music, EnteringAnAreaStartsTheFileOfItsVariant) {
  const struct {
    uint16_t area;
    uint32_t variant;
    int32_t file;
  } cases[] = {{0x050, 0, 0x1c0}, {0x050, 1, 0x22a}, {0x054, 1, 0x1c0}, {0x209, 0, 1154},
               {0xe02, 0, 0x1d4}, {0xe02, 1, 0x21c}, {0xe02, 2, 0x197}, {0xe02, 3, 0x276}};
  SoundManager& m = sound_manager();
  for (const auto& c : cases) {
    for (BgmChannel& ch : m.channels) ch = BgmChannel{0, -1, 0, 0};
    m.current_channel = 0;
    m.music_id = -1;
    bgm_area_flags_clear();
    bgm_area_variant(c.area, c.variant);
    g_area = c.area;
    bgm_select_for_area();
    EXPECT_EQ(m.channels[0].file, c.file) << std::hex << c.area << " " << c.variant;
    EXPECT_EQ(m.channels[0].flags, 0x100) << std::hex << c.area << " " << c.variant;
  }
}

// The third character's early areas keep their flags in the rows of the areas they stand for:
// a flag given to either end of each range lands on that row and on neither neighbour.
TEST_F(Music, TheThirdCharactersAreasKeepTheirFlagsInTheRowsTheyStandFor) {
  const struct {
    uint16_t area, row;
  } cases[] = {{0x050, 0x500}, {0x055, 0x505}, {0x059, 0x509}, {0x05b, 0x50b},
               {0x070, 0x700}, {0x073, 0x703}, {0x075, 0x705}, {0x076, 0x706}};
  for (const auto& c : cases) {
    bgm_area_flags_clear();
    g_type = 3;
    bgm_area_flags(c.area, 0x20, 1);
    g_type = 0;
    EXPECT_EQ(bgm_area_flag_byte(c.row) & 0x20, 0x20u) << std::hex << c.area;
    EXPECT_EQ(bgm_area_flag_byte(c.row - 1) & 0x20, 0u) << std::hex << c.area;
    EXPECT_EQ(bgm_area_flag_byte(c.row + 1) & 0x20, 0u) << std::hex << c.area;
    EXPECT_EQ(bgm_area_flag_byte(c.area) & 0x20, 0u) << std::hex << c.area;
  }
}

TEST_F(Music, TheTableHasItsRowsInOrderAndTheFlagsTheirRemapsAndLinks) {
  const auto& t = bgm_area_table();
  EXPECT_EQ(t[0].area, 0x050);
  EXPECT_EQ(t[kBgmAreaRows - 1].area, 0xe03);
  EXPECT_EQ(t[kBgmAreaRows].area, 0xffff);
  EXPECT_EQ(bgm_area_row(0x1050), 0);  // low 12 bits compared
  g_type = 3;
  bgm_area_flags(0x052, 0x20, 1);
  EXPECT_EQ(bgm_area_flag_byte(0x052), 0x520u);  // the remapped area 0x502
  g_type = 0;
  EXPECT_EQ(bgm_area_flag_byte(0x052), 0x000u);
  bgm_area_flags(0x410, 0x10, 1);
  EXPECT_EQ(bgm_area_flag_byte(0x400) & 0xff, 0x10u);
  EXPECT_EQ(bgm_area_flag_byte(0x123), 0xff00u);
  bgm_mark_group(0xb4);
  EXPECT_EQ(bgm_area_flag_byte(0x054) & 0x10, 0x10u);
  EXPECT_EQ(bgm_area_group(0x054), 0xb4);
  // The map page's value is the group key; an area without a row has none.
  EXPECT_EQ(snd_area_map_value(0x054), 0xb4u);
  EXPECT_EQ(snd_area_map_value(0x123), kNoAreaMapValue);
}

// Each of the three linked areas passes a flag it is given on to its partner's row, and to no
// row beside the partner's.
TEST_F(Music, ALinkedAreasFlagReachesItsPartnerAndNotThePartnersNeighbour) {
  const struct {
    uint16_t from, to, beside;
  } links[] = {{0x410, 0x400, 0x401}, {0x413, 0x403, 0x404}, {0x805, 0x80c, 0x80b}};
  for (const auto& l : links) {
    bgm_area_flags_clear();
    bgm_area_flags(l.from, 0x10, 1);
    EXPECT_EQ(bgm_area_flag_byte(l.to) & 0x10, 0x10u) << std::hex << l.from;
    EXPECT_EQ(bgm_area_flag_byte(l.beside) & 0x10, 0u) << std::hex << l.from;
  }
}

TEST_F(Music, TheFlagBlockRoundTripsItsBytes) {
  uint8_t image[kBgmFlagBlockBytes];
  bgm_area_flags_save(image);
  for (uint32_t i = 272; i < kBgmFlagBlockBytes; ++i) EXPECT_EQ(image[i], 0xff) << i;
  for (uint32_t i = 0; i < kBgmFlagBlockBytes; ++i) image[i] = uint8_t(i * 13 + 1);
  bgm_area_flags_load(image);
  uint8_t back[kBgmFlagBlockBytes];
  bgm_area_flags_save(back);
  EXPECT_EQ(std::memcmp(image, back, sizeof image), 0);
}

TEST_F(Music, TwoEventTracksStartPausedAndAreReleasedTogether) {
  const BgmEventRow rows[] = {{0x1234, 1, 2, 0, 0, 5, 40, 41, -1}};
  bgm_use_event_rows(rows, 1);
  g_area = 0x123;
  g_event_bytes = 0x0405;  // story state 5, sub-key 4
  ASSERT_EQ(bgm_event_step(), 1);
  EXPECT_EQ(count("start 1 40"), 1u);
  EXPECT_EQ(count("start 0 41"), 1u);
  // Neither is released while a stream is still starting.
  EXPECT_EQ(bgm_event_step(), 1);
  EXPECT_EQ(count("pause 0 0") + count("pause 1 0"), 0u);
  stream_player().starting[0] = stream_player().starting[1] = 0;
  EXPECT_EQ(bgm_event_step(), 0);
  EXPECT_EQ(count("pause 0 0"), 1u);
  EXPECT_EQ(count("pause 1 0"), 1u);
  EXPECT_EQ(sound_manager().pause_flags, kSePaused);
  bgm_event_apply(0);
  EXPECT_EQ(sound_manager().pause_flags, kSePaused);
  EXPECT_NE(sound_manager().event_flags & 0x80000000u, 0u);
}

TEST_F(Music, TheSpecialRowsAndTheFirstRowsAreAsGiven) {
  const BgmEventRow* r = bgm_special_row(3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->key, 0x1022);
  EXPECT_EQ(r->area, 0x102);
  EXPECT_EQ(r->variant, 2);
  EXPECT_EQ(r->other_file, 69);
  EXPECT_EQ(bgm_special_row(5), nullptr);
  EXPECT_EQ(bgm_event_table()[2].key, 0x1020);
  EXPECT_EQ(bgm_event_table()[2].other_file, 369);
  EXPECT_EQ(bgm_event_table()[3].key, 0xffff);
  // An event's apply sets the row's area variant: area 0x102, variant 1.
  g_area = 0x102;
  g_event_bytes = 0;
  bgm_event_apply(1);
  EXPECT_EQ(sound_manager().flag_block[bgm_area_row(0x102)] & 0xf, 1);
}

// An event's end chooses the area's music again only when its row's apply mode asks for it (1,
// or 2 on a skipped event's call); without a row, or with modes 0 and 2, the music stays.
TEST_F(Music, AnEventsEndChoosesTheAreaMusicByItsRowsApplyMode) {
  const struct {
    bool row;
    uint8_t apply;
    int32_t mode;
    bool chooses;
  } cases[] = {{true, 0, 0, false}, {true, 1, 0, true}, {true, 2, 0, false},
               {true, 2, 1, true},  {true, 1, 1, true}, {false, 1, 0, false}};
  SoundManager& m = sound_manager();
  for (const auto& c : cases) {
    const BgmEventRow rows[] = {{0x0500, 1, c.apply, 0, 0, 0, -1, -1, -1}};
    bgm_use_event_rows(rows, c.row ? 1 : 0);
    for (BgmChannel& ch : m.channels) ch = BgmChannel{0, -1, 0, 0};
    m.current_channel = 0;
    m.music_id = -1;
    m.event_flags = 0;
    g_area = 0x050;  // variant 0 plays 0x1C0
    bgm_event_apply(c.mode);
    EXPECT_EQ(m.music_id, c.chooses ? 0x1c0 : -1) << c.row << " " << int(c.apply) << " " << c.mode;
  }
}

// A request's volume of 1 keeps the channel's own: the release of paused event tracks sends it.
TEST_F(Music, ARequestVolumeOfOneKeepsTheChannelsVolume) {
  struct Case {
    int32_t volume;
    int16_t want;
  } cases[] = {{1, -200}, {0, 0}, {-300, -300}};
  for (const Case& c : cases) {
    SoundManager& m = sound_manager();
    m.channels[0] = BgmChannel{0, 12, -200, 0x2};  // paused
    bgm_request(0x400, c.volume, -1);
    EXPECT_EQ(m.channels[0].volume, c.want) << c.volume;
  }
}

}  // namespace
