/*
 * Exercises the sound-effect path from queued request to the voice block sent for one frame. A
 * test installs an entry table under a bank key, queues requests or stops whose ids carry that
 * key, runs a frame, then reads the key-on masks, voice commands and voice records. All of this
 * lives in one shared sound manager, so the fixture resets it, and a few tests put back extra
 * switches themselves. Which voices still sound comes from the chip recorder, and tests mark that
 * by hand between frames. Volume, panning, Doppler and random pitch are also checked by calling
 * their functions directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "DRIVER/sound_test_support.h"
#include "base/calc.h"
#include "base/rand.h"
#include "base/snd_iface.h"
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "program_startup.h"

namespace {

using soundtest::Entry;

constexpr uint32_t kBankKey = 0x01020f;
constexpr uint32_t kBody = 0x20000;
constexpr uint32_t kBank = 2;  // below 8: voices are not searched

// The entry index takes the top byte and the bank key the lower three, so id_of(7) is 0x0701020f.
uint32_t id_of(uint32_t entry, uint32_t key = kBankKey) { return entry << 24 | key; }

class SoundRequests : public ::testing::Test {
 protected:
  // Loops over cases also call this directly to start each case afresh. It does not touch chip_,
  // so voices marked as sounding stay marked until the test clears them.
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    SoundManager& m = sound_manager();
    m.request_count = m.stop_count = 0;
    for (SeVoiceRecord& v : m.voices) v = SeVoiceRecord{};
    for (SeDelayedSlot& d : m.delayed) d = SeDelayedSlot{};
    // A key of 0xffffff equals neither key used here, 0x01020f or 0x06090f, so only banks filled
    // by set_table carry those.
    for (SeBankRecord& b : m.banks) std::memset(b.key, 0xff, 3);
    m.effects_option = 1;
    m.pause_flags = 0;
    m.player_listener = 0;
    // A voice search looks at four candidates six apart: from voice 2 these are 2, 8, 14 and 20.
    m.stride = 6;
    m.candidates = 4;
    // The third point is left for ListenerCodes, which uses it as the player's position.
    points_ = emu::console_static<Vec4>(3);
    points_[0] = Vec4{0, 0, 0, 1};    // listener and facing origin
    points_[1] = Vec4{0, 0, 100, 1};  // facing target: +z
    m.listener_position = emu::cptr<Vec4>{emu::to_addr(&points_[0])};
    m.listener_origin = emu::cptr<Vec4>{emu::to_addr(&points_[0])};
    m.listener_target = emu::cptr<Vec4>{emu::to_addr(&points_[1])};
    saved_link_ = se_world_link();
    se_set_world_link(SoundWorldLink{});
    soundtest::put_sample(kBody);
    auto* record = emu::console_static<SoundBankRecord>(1);
    *record = soundtest::bank_record(soundtest::place_header(soundtest::bank_header({})), kBody);
    // The bank record goes in through the command queue, and the flush comes here so that no
    // test's first request precedes it.
    snd_cmd_push(snd_code(0x09, kBank), emu::to_addr(record));
    snd_cmd_flush();
  }
  void TearDown() override { se_set_world_link(saved_link_); }

  // Installs a table as if its bank had been loaded. Banks below 8 play the entry's own voice
  // unless the entry asks for a search; from bank 8 on that voice is only the start of one.
  void set_table(const std::vector<uint8_t>& table, uint32_t bank = kBank, uint32_t key = kBankKey) {
    SoundManager& m = sound_manager();
    // The manager refers to tables by console address, so the bytes are copied into console memory
    // and the caller's vector may be a temporary.
    auto* area = static_cast<uint8_t*>(emu::console_static_bytes(table.size(), 16));
    std::memcpy(area, table.data(), table.size());
    SeBankRecord& b = m.banks[bank];
    // The key is stored lowest byte first: 0x01020f becomes 0x0f, 0x02, 0x01, matching the low
    // three bytes of an id.
    b.key[0] = uint8_t(key);
    b.key[1] = uint8_t(key >> 8);
    b.key[2] = uint8_t(key >> 16);
    b.slot = int8_t(bank);
    b.entry_table = emu::to_addr(area);
    b.entry_table_size = uint32_t(table.size());
    // The table's address is kept both in the bank record and in this array, and the two must
    // agree.
    m.entry_tables[bank] = b.entry_table;
  }
  // The voices the frame's play block keys on.
  std::vector<uint32_t> keyed() {
    const SeVoiceBlock& b = sound_manager().block;
    std::vector<uint32_t> v;
    // Header word 6 holds voices 0 to 23 and word 7 voices 24 to 47, one bit each: voice 30 is bit
    // 6 of word 7. The result is in ascending order, so expected lists must be too.
    for (uint32_t i = 0; i < 48; ++i)
      if (b.header[6 + i / 24] & (1u << (i % 24))) v.push_back(i);
    return v;
  }
  // This refers to the live block, so values must be read before another frame is run.
  const SeVoiceCommand& sent(uint32_t voice) { return sound_manager().block.voices[voice]; }

  soundtest::ChipRecorder chip_;
  Vec4* points_ = nullptr;
  SoundWorldLink saved_link_;
};

TEST_F(SoundRequests, ANullPositionPlaysWithoutPosition) {
  se_request(id_of(0), 5, nullptr, 0, 0, 0, 0);
  const SeRequest& r = sound_manager().requests[0];
  EXPECT_EQ(r.flags & kSeNoPosition, kSeNoPosition);
  EXPECT_EQ(r.cut_off, 1.0f);
  EXPECT_EQ(r.priority, 0x80000000u);
  // The w of a request's position is its reach, not a coordinate: 900 moves to cut_off and the
  // stored position gets w = 1.
  const Vec4 at{1, 2, 3, 900};
  se_request(id_of(7), 5, &at, 0, 0, 0, 0);
  EXPECT_EQ(sound_manager().requests[1].flags, 0u);
  EXPECT_EQ(sound_manager().requests[1].cut_off, 900.0f);
  EXPECT_EQ(sound_manager().requests[1].position.w, 1.0f);
}

TEST_F(SoundRequests, TheSixtyFifthRequestIsDropped) {
  // Values 0 to 63 of i fill the queue, and the call with i = 64 leaves the count as it was. No
  // frame runs in between to empty it.
  for (int i = 0; i < 65; ++i) se_request(id_of(0), i, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(sound_manager().request_count, 64);
  se_request(kSeNoSound, 0, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(sound_manager().request_count, 64);
}

// The start-up's second step leaves the queue empty, so the frame after it takes 64 requests.
TEST_F(SoundRequests, TheFrameAfterTheStartUpsSecondStepTakesAFullQueue) {
  snd_control(1);
  set_table(soundtest::entry_table({Entry{.voice = 10}, Entry{.voice = 20}}));
  // Entry 0 takes 63 places and entry 1 the 64th. Had the start-up step left even one request
  // behind, the last would be dropped and voice 20 would be missing.
  for (int i = 0; i < 63; ++i) se_request(id_of(0), i, nullptr, 0, 0, 0, 0);
  se_request(id_of(1), 0, nullptr, 0, 0, 0, 0);
  se_frame_send();
  EXPECT_EQ(keyed(), (std::vector<uint32_t>{10, 20}));
}

TEST_F(SoundRequests, AGuardOf255DropsTheSecondOfTwo) {
  for (uint8_t guard : {uint8_t(255), uint8_t(0)}) {
    SetUp();
    // Priority bit 7 lets a sound replace one of equal priority, so without the guard the second
    // request wins voice 10.
    set_table(soundtest::entry_table({Entry{.priority = 0x80 | 5, .voice = 10, .guard = guard}}));
    se_request(id_of(0), 1, nullptr, 0, 0, 0, 0);
    se_request(id_of(0), 2, nullptr, 0, 0, 0, 0);
    se_frame_send();
    // The request slots can still be read after the frame. An empty mask means the request keyed
    // nothing; otherwise it has bit 10 set, and the voice record then carries param 2 instead of
    // 1.
    const uint32_t second = sound_manager().requests[1].key_mask[0];
    EXPECT_EQ(second, guard == 255 ? 0u : 1u << 10) << int(guard);
    EXPECT_EQ(sound_manager().voices[10].param, guard == 255 ? 1u : 2u);
  }
}

TEST_F(SoundRequests, ConsecutiveVoicesAndTheLoneVoice23) {
  // In the voice byte 0x20 adds 24 to the low five bits, so 0x20 | 22 is voice 46. Three voices
  // from 22 run across into the second core, from 46 they are cut at 47, and a start on 23 gives
  // that voice alone.
  struct Case {
    uint8_t voice;
    std::vector<uint32_t> want;
  } cases[] = {{22, {22, 23, 24}}, {23, {23}}, {0x20 | 22, {46, 47}}, {0x20 | 23, {47}}};
  for (const Case& c : cases) {
    SetUp();
    set_table(soundtest::entry_table({Entry{.voice = c.voice, .voices = 3}}));
    se_request(id_of(0), 0, nullptr, 0, 0, 0, 0);
    se_frame_send();
    EXPECT_EQ(keyed(), c.want) << int(c.voice);
  }
}

// A seed whose next step rolls exactly this.
uint32_t seed_for_roll(uint32_t want) {
  // The step runs on a copy, so the returned seed is the state before the roll. The wanted value
  // must be below 100: no remainder could match a larger one and the loop has no other exit.
  for (uint32_t s = 1;; ++s) {
    uint32_t w = s;
    if ((frand_step(w) >> 8) % 100 == want) return s;
  }
}

// The variant's weight of 5 covers the rolls below 50: 49 plays it, 50 and above keep the entry.
TEST_F(SoundRequests, VariantWeightsBelowTenKeepTheEntryForHighRolls) {
  // Entry 1 names slot 2 as its variant. That slot is no sound: its 16 bytes are overwritten below
  // with a row giving entry 3 a weight of 5, so a low roll plays voice 6 and a high one voice 5.
  std::vector<uint8_t> table = soundtest::entry_table(
      {Entry{.voice = 1}, Entry{.voice = 5, .variant = 2}, Entry{}, Entry{.voice = 6}});
  const std::vector<uint8_t> variant = soundtest::variant_row({{3, 5}});
  std::copy(variant.begin(), variant.end(), table.begin() + 2 * 16);
  for (uint32_t roll : {0u, 49u, 50u, 99u}) {
    SetUp();
    set_table(table);
    // The seed is set after the other preparation, so the variant's roll is the first draw from
    // it.
    g_System.fast_random[0] = seed_for_roll(roll);
    se_request(id_of(1), 0, nullptr, 0, 0, 0, 0);
    se_frame_send();
    EXPECT_EQ(keyed(), std::vector<uint32_t>{roll < 50 ? 6u : 5u}) << roll;
  }
}

TEST_F(SoundRequests, WithEffectsOffEveryVoiceIsSentSilent) {
  const Vec4 at{0, 0, 100, 1};
  set_table(soundtest::entry_table({Entry{.voice = 4}, Entry{.voice = 9, .positional = true}}));
  sound_manager().effects_option = 0;
  se_request(id_of(0), 0, nullptr, 0, 0, 0, 0);
  se_request(id_of(1), 0, &at, 0, 0, 0, 0);
  se_frame_send();
  // The voices are still sent, but with both levels at 0. Entry 0 is not positional and had no
  // position, yet its command is marked positional as well.
  for (uint32_t v : {4u, 9u}) {
    EXPECT_EQ(sent(v).left | sent(v).right, 0) << v;
    EXPECT_EQ(sent(v).positional, 1) << v;
  }
}

TEST_F(SoundRequests, AStopMatchesIdAndParamAndFreesTheVoiceForThisFrame) {
  set_table(soundtest::entry_table({Entry{.priority = 50, .voice = 10}, Entry{.priority = 10, .voice = 10}}));
  se_request(id_of(0), 1, nullptr, 0, 0, 0, 0);
  // The offset of 1 moves the same entry from voice 10 to 11, so two copies differ only in param
  // and voice.
  se_request(id_of(0), 2, nullptr, kSeVoiceOffset, 1, 0, 0);
  se_frame_send();
  ASSERT_EQ(keyed(), (std::vector<uint32_t>{10, 11}));
  // Without this mark the voices would count as free and the priority rule would not come into
  // play.
  chip_.sounding[10] = chip_.sounding[11] = true;
  se_stop(id_of(0), 1);
  // The lower-priority sound would not take voice 10 while it played.
  se_request(id_of(1), 3, nullptr, 0, 0, 0, 0);
  se_frame_send();
  // Header word 2 is the key-off mask of voices 0 to 23. Bit 10 alone shows that the copy with
  // param 2 on voice 11 was left playing.
  EXPECT_EQ(sound_manager().block.header[2], 1u << 10);
  EXPECT_EQ(keyed(), std::vector<uint32_t>{10});
  EXPECT_EQ(sound_manager().voices[10].param, 3u);
  EXPECT_EQ(sound_manager().voices[11].param, 2u);
}

TEST_F(SoundRequests, EchoRepeatsAtFortyThenTwentyPercentOfTheReducedPair) {
  set_table(soundtest::entry_table({Entry{.voice = 12}}));
  se_request(id_of(0), 0, nullptr, kSeEcho, 0, 0, 0);
  std::vector<std::pair<uint32_t, uint16_t>> heard;  // frame, voice << 8 ... right level
  for (uint32_t frame = 1; frame <= 7; ++frame) {
    se_frame_send();
    for (uint32_t v : keyed()) heard.push_back({frame * 100 + v, sent(v).right});
  }
  // The levels are whole numbers: 240 cut to 70 percent is 168, then 40 percent of 168 gives 67
  // and 20 percent gives 33. Both repeats are taken from 168, not from each other. They fall on
  // frames 4 and 6, one and two voices up.
  const uint16_t first = 240 * 70 / 100;
  const std::vector<std::pair<uint32_t, uint16_t>> want = {
      {112, first}, {413, uint16_t(first * 40 / 100)}, {614, uint16_t(first * 20 / 100)}};
  EXPECT_EQ(heard, want);
  // Once the last repeat has played, the delayed slots are free again, which an id of 0 marks.
  for (const SeDelayedSlot& d : sound_manager().delayed) EXPECT_EQ(d.id, 0u);
}

// The start-up leaves core 0's first eight voices out of the free-voice pool and core 1 whole:
// mode 0 searches core 0, mode 1 core 1, mode 2 both.
TEST_F(SoundRequests, AFreeVoiceIsTheFirstOfItsModesCoresInTheStartUpsPool) {
  struct Case {
    uint8_t mode;
    uint32_t want;
  } cases[] = {{0, 8}, {1, 24}, {2, 8}};
  for (const Case& c : cases) {
    SetUp();
    // The mode sits above the five voice bits, so mode 1 is 0x20 and mode 2 is 0x40. The voice
    // bits are 0, so a result of 8 comes from the search and not from the entry.
    set_table(soundtest::entry_table({Entry{.voice = uint8_t(c.mode << 5), .search = true}}));
    se_request(id_of(0), 0, nullptr, 0, 0, 0, 0);
    se_frame_send();
    EXPECT_EQ(keyed(), std::vector<uint32_t>{c.want}) << int(c.mode);
  }
}

// From bank 8 on, the entry's voice is only where a search starts: every sixth voice, four in
// all, a free one first, then one of lower priority, then (priority bit 7) one of the same; a
// candidate past voice 47 ends the request. A free voice keeps the priority of its last sound.
TEST_F(SoundRequests, ASearchBankTakesAFreeThenALowerThenAnEqualVoiceByStride) {
  // Examples from voice 2: with {3, -1, 9, 9} the free voice 8 wins although voice 2 holds a lower
  // priority. With {5, 5, 5, 5} and priority 5 nothing is taken, while 0x80 | 5 against {9, 5, 5,
  // 9} takes voice 8, the first equal one. A start at 0x20 | 5 reaches 47 as its fourth candidate;
  // 0x20 | 6 would reach 48, so it plays nothing.
  struct Case {
    uint8_t voice, priority;
    int held[4];  // priority of the sounding voice at the four candidates; -1 free
    std::vector<uint32_t> want;
  } cases[] = {
      {2, 5, {-1, -1, -1, -1}, {2}},       {2, 5, {9, 9, -1, 9}, {14}},
      {2, 5, {3, -1, 9, 9}, {8}},          {2, 5, {9, 9, 3, 4}, {14}},
      {2, 5, {5, 5, 5, 5}, {}},            {2, 0x80 | 5, {9, 5, 5, 9}, {8}},
      {2, 0x80 | 5, {9, 9, 9, 9}, {}},     {0x20 | 5, 5, {9, 9, 9, -1}, {47}},
      {0x20 | 6, 5, {9, 9, 9, -1}, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    set_table(soundtest::entry_table({Entry{.priority = c.priority, .voice = c.voice}}), 8);
    SoundManager& m = sound_manager();
    const uint32_t first = (c.voice & 0x1f) + (c.voice & 0x20 ? 24 : 0);
    // The bound keeps the last candidate inside the 48 records: from voice 30 the fourth would be
    // 48.
    for (uint32_t k = 0; k < 4 && first + 6 * k < 48; ++k) {
      const uint32_t v = first + 6 * k;
      // Free voices get a priority of 9, above the request's 5, to show that a leftover priority
      // does not protect a voice that no longer sounds.
      m.voices[v].priority = 9;
      if (c.held[k] < 0) continue;
      chip_.sounding[v] = true;
      m.voices[v].priority = uint8_t(c.held[k]);
    }
    se_request(id_of(0), 0, nullptr, 0, 0, 0, 0);
    se_frame_send();
    EXPECT_EQ(keyed(), c.want) << int(c.voice) << " " << int(c.priority) << " " << c.held[0]
                               << c.held[1] << c.held[2] << c.held[3];
    // SetUp does not clear these marks, so they would otherwise carry over into the next case.
    chip_.sounding.clear();
  }
}

// A stop of a second-core voice is sent in its frame and not again in the next.
TEST_F(SoundRequests, AStopOnTheSecondCoreIsSentOnlyInItsFrame) {
  set_table(soundtest::entry_table({Entry{.voice = 0x20 | 6}}));
  se_request(id_of(0), 1, nullptr, 0, 0, 0, 0);
  se_frame_send();
  ASSERT_EQ(keyed(), std::vector<uint32_t>{30});
  chip_.sounding[30] = true;
  se_stop(id_of(0), 1);
  se_frame_send();
  // Word 3 is the key-off mask of the second core: voice 30 is 24 + 6, hence bit 6.
  EXPECT_EQ(sound_manager().block.header[3], 1u << 6);
  se_frame_send();
  EXPECT_EQ(sound_manager().block.header[3], 0u);
  chip_.sounding.clear();
}

// An area's reset keys off core 0's fixed voices and all of core 1; a stop of all, both cores.
TEST_F(SoundRequests, TheResetsKeyOffTheirVoices) {
  // The area reset covers voices 0 to 7 and 24 to 47, leaving out 8 to 23, the first core's share
  // of the free-voice pool.
  std::vector<uint32_t> area, all;
  for (uint32_t v = 0; v < 48; ++v) {
    if (v < 8 || v >= 24) area.push_back(v);
    all.push_back(v);
  }
  struct Case {
    int32_t command;
    std::vector<uint32_t> want;
  } cases[] = {{4, area}, {5, all}};
  for (const Case& c : cases) {
    chip_.key_offs.clear();
    snd_control(c.command);
    snd_cmd_flush();
    std::vector<uint32_t> off = chip_.key_offs;
    // Neither the order of the key-offs nor repeats matter here. The sort must come first, since
    // unique removes only neighbouring duplicates.
    std::sort(off.begin(), off.end());
    off.erase(std::unique(off.begin(), off.end()), off.end());
    EXPECT_EQ(off, c.want) << c.command;
  }
}

// The master level is the one the program's sound start-up set.
TEST_F(SoundRequests, MasterVolume240Gives1927) {
  set_table(soundtest::entry_table({Entry{.voice = 10}}));
  se_request(id_of(0), 4, nullptr, 0, 0, 0, 0);
  se_frame_send();
  chip_.sounding[10] = true;
  // The update repeats the id and param of the sound that is already playing, and voice 10 has
  // been marked as sounding so that there is one to update.
  se_request(id_of(0), 4, nullptr, kSeUpdate, 0, 0, 0);
  se_frame_send();
  EXPECT_EQ(sent(10).left, 1927);
  EXPECT_EQ(sent(10).right, 1927);
  EXPECT_EQ(sent(10).positional, 1);
}

// Row 0 in front and row 8 behind: points {level %, distance x 100 units}.
void put_curves() {
  SoundManager& m = sound_manager();
  m.curves = emu::to_addr(m.curve_area);
  std::memset(m.curve_area, 0, sizeof m.curve_area);
  // The level stays at 100 percent up to 1000 units, then falls in a line to 50 percent at 3000.
  // At 2000 it is 75 percent, and 1927 x 75 / 100 gives the 1445 expected below.
  const int8_t front[] = {100, 0, 100, 10, 50, 30};
  const int8_t behind[] = {50, 0, 50, 10, 20, 30};
  std::memcpy(m.curve_area, front, sizeof front);
  // A row takes 20 bytes, so row 8 starts at byte 160. Its 50 percent at 500 units gives 963 from
  // 1927.
  std::memcpy(m.curve_area + 8 * 20, behind, sizeof behind);
}

// The zone lookup is a lambda without captures, so it reads its answer from here. An answer of -1
// leaves the level unchanged.
int32_t zone_answer = -1;

TEST_F(SoundRequests, VolumeLawOverATwoSegmentCurve) {
  put_curves();
  constexpr int32_t m = 1927;
  const auto c45 = calc_cos(512), s45 = calc_sin(512);
  // Sources lie straight ahead or behind, so the level is split by cosine and sine of one angle.
  // The zone percentage applies after the split level has been cut to a whole number; changing
  // that order could shift a result by one.
  struct Case {
    const char* name;
    Vec4 at;
    int32_t zone;
    uint32_t left, right;
  } cases[] = {
      {"front", {0, 0, 500, 1}, -1, uint32_t(int32_t(c45 * m)), uint32_t(int32_t(s45 * m))},
      {"second segment", {0, 0, 2000, 1}, -1, uint32_t(int32_t(c45 * 1445)), uint32_t(int32_t(s45 * 1445))},
      {"behind", {0, 0, -500, 1}, -1, uint32_t(int32_t(c45 * 963)), uint32_t(int32_t(s45 * 963))},
      {"beyond", {0, 0, 5000, 1}, -1, 0, 0},
      {"zone 0", {0, 0, 500, 1}, 0, uint32_t(int32_t(c45 * m)) * 30 / 100, uint32_t(int32_t(s45 * m)) * 30 / 100},
      {"zone 1", {0, 0, 500, 1}, 1, uint32_t(int32_t(c45 * m)) * 70 / 100, uint32_t(int32_t(s45 * m)) * 70 / 100},
      {"zone 2", {0, 0, 500, 1}, 2, 0, 0},
  };
  SoundWorldLink link;
  link.zone_flagged_at = [](const Vec4&, const Vec4&) { return zone_answer; };
  se_set_world_link(link);
  for (const Case& c : cases) {
    zone_answer = c.zone;
    // A fresh record for each case keeps the previous distance from turning into a Doppler step.
    SeVoiceRecord r{};
    // The result packs the left level in the upper 16 bits and the right in the lower 16.
    const uint32_t pair = se_voice_volume_pan(c.at, r, 0);
    EXPECT_EQ(pair >> 16, c.left) << c.name;
    EXPECT_EQ(pair & 0xffff, c.right) << c.name;
  }
}

TEST_F(SoundRequests, DopplerStepFromTheChangeOfDistance) {
  put_curves();
  SeVoiceRecord r{};
  se_voice_volume_pan(Vec4{0, 0, 500, 1}, r, 0);
  EXPECT_EQ(r.doppler_coarse, 0);  // no previous distance
  EXPECT_EQ(r.previous_distance, 500.0f);
  r.previous_change = 0.0f;
  se_voice_volume_pan(Vec4{0, 0, 600, 1}, r, 0);
  // t = 10 x 100 / 266; moving away: k = t x -100 = -375, kept as a byte (-119).
  EXPECT_EQ(r.doppler_coarse, -1);
  // The byte -119 splits into -1 whole step and -19 hundredths, both parts keeping the sign.
  EXPECT_EQ(r.doppler_fine, -19);
  sound_manager().doppler_off = 1;
  se_voice_volume_pan(Vec4{0, 0, 700, 1}, r, 0);
  EXPECT_EQ(r.doppler_coarse, 0);
  EXPECT_EQ(r.doppler_fine, 0);
  // SetUp does not reset this switch, so it must be cleared here for later tests.
  sound_manager().doppler_off = 0;
}

TEST_F(SoundRequests, AChainCycleEndsAndIndexesPastTheTableEndTheirEntry) {
  // The table has four entries. Entries 0 and 1 point at each other, yet voices 1 and 2 are each
  // keyed and the chain ends. Variant 40 and next 77 lie past the end, so entries 2 and 3 play
  // just themselves, and a request for entry 9 plays nothing.
  set_table(soundtest::entry_table(
      {Entry{.voice = 1, .next = 1}, Entry{.voice = 2, .next = 0}, Entry{.voice = 3, .variant = 40},
       Entry{.voice = 4, .next = 77}}));
  se_request(id_of(0), 0, nullptr, 0, 0, 0, 0);
  se_request(id_of(2), 0, nullptr, 0, 0, 0, 0);
  se_request(id_of(3), 0, nullptr, 0, 0, 0, 0);
  se_request(id_of(9), 0, nullptr, 0, 0, 0, 0);
  se_frame_send();
  EXPECT_EQ(keyed(), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(SoundRequests, ASegmentOfNoLengthGivesItsFarPointsLevel) {
  SoundManager& m = sound_manager();
  m.curves = emu::to_addr(m.curve_area);
  std::memset(m.curve_area, 0, sizeof m.curve_area);
  // The first two points share distance 10, so interpolating between them would divide by zero.
  // The second point's 60 percent is expected, which is 1156 of 1927.
  const int8_t row[] = {100, 10, 60, 10, 20, 30};
  std::memcpy(m.curve_area, row, sizeof row);
  SeVoiceRecord r{};
  const uint32_t pair = se_voice_volume_pan(Vec4{0, 0, 500, 1}, r, 0);
  const int32_t f = 60 * 1927 / 100;
  EXPECT_EQ(pair >> 16, uint32_t(int32_t(calc_cos(512) * f)));
}

// A voice started at a point keeps that point's w as its reach: an update at exactly that
// distance is still heard, one unit farther it is silent.
TEST_F(SoundRequests, AnUpdatedVoiceFallsSilentOnlyPastItsReach) {
  put_curves();
  set_table(soundtest::entry_table({Entry{.voice = 10, .positional = true}}));
  // The reach of 300 is given only at the start. The updates below carry w = 1, which does not
  // replace it.
  const Vec4 start{0, 0, 100, 300};
  se_request(id_of(0), 4, &start, 0, 0, 0, 0);
  se_frame_send();
  chip_.sounding[10] = true;
  // The curve is still at 100 percent at both distances, so the silence at 301 can come only from
  // the reach.
  const struct {
    float z;
    bool heard;
  } cases[] = {{300, true}, {301, false}};
  for (const auto& c : cases) {
    const Vec4 at{0, 0, c.z, 1};
    se_request(id_of(0), 4, &at, kSeUpdate, 0, 0, 0);
    se_frame_send();
    // This makes sure a command really went out for voice 10; otherwise zero levels could belong
    // to an unused slot.
    ASSERT_EQ(sent(10).voice, 10u) << c.z;
    EXPECT_EQ((sent(10).left | sent(10).right) != 0, c.heard) << c.z;
  }
}

// A motion key that asks for echo, on a kind that allows it, is repeated like any echo: on the
// fourth frame a voice up and on the sixth two up.
TEST_F(SoundRequests, AMotionKeysEchoRepeatsOnTheEchosFrames) {
  set_table(soundtest::entry_table({Entry{.voice = 12}}));
  auto words = [](const std::vector<uint32_t>& w) {
    auto* p = static_cast<uint32_t*>(emu::console_static_bytes(w.size() * 4, 16));
    std::memcpy(p, w.data(), w.size() * 4);
    return emu::to_addr(p);
  };
  auto* model = emu::console_static<Model>(1);
  auto* world = emu::console_static<Mat4>(1);
  world[0].row[3] = Vec4{0, 0, 50, 1};
  model->world = emu::to_addr(world);
  model->joint_count = 1;
  // Six groups of three words, each starting with a sound id and its flags. Only the first names a
  // sound; the others hold the no-sound id.
  std::vector<uint32_t> entries(6 * 3, 0);
  entries[0] = id_of(0);
  entries[1] = kSeEcho;
  for (uint32_t n = 1; n < 6; ++n) entries[3 * n] = kSeNoSound;
  // Both lists are made of pairs, a number and the address of what it leads to, closed by
  // 0xffffffff. The 9 in the outer list is the number passed in the request.
  const uint32_t keys = words({0x20007, words(entries), 0xffffffff, 0});
  SoundManager& m = sound_manager();
  m.motion_key_lists[2] = words({9, keys, 0xffffffff, 0});
  se_request_motion_key(0x80000002u, 0, 9, 0, model, 0x8000, 0x7);
  // The lists are put back before any frame runs: the request has already read what it needs, and
  // later tests must not find this one's data.
  for (uint32_t& list : m.motion_key_lists) list = emu::to_addr(m.builtin_end_pair);
  std::vector<uint32_t> heard;  // frame x 100 + voice
  for (uint32_t frame = 1; frame <= 7; ++frame) {
    se_frame_send();
    for (uint32_t v : keyed()) heard.push_back(frame * 100 + v);
  }
  EXPECT_EQ(heard, (std::vector<uint32_t>{112, 413, 614}));
}

TEST_F(SoundRequests, TheSurfaceLayerAddsACompanionTwoSemitonesUp) {
  set_table(soundtest::entry_table({Entry{.voice = 3}}));
  // Twenty entries make index 0x13 the last valid one. The companion is that entry under key
  // 0x06090f, hence the id 0x1306090f on voice 7.
  set_table(soundtest::entry_table(std::vector<Entry>(0x14, Entry{.voice = 7})), 5, 0x06090f);
  sound_manager().surface_layer = 1;
  se_request(id_of(0), 0, nullptr, 0, 0, 0, 0);
  se_frame_send();
  // SetUp leaves this switch alone, so it is cleared before the checks.
  sound_manager().surface_layer = 0;
  EXPECT_EQ(keyed(), (std::vector<uint32_t>{3, 7}));
  EXPECT_EQ(sent(3).coarse, -2);
  EXPECT_EQ(sound_manager().voices[7].id, 0x1306090fu);
}

}  // namespace

namespace {

TEST_F(SoundRequests, APausedFrameSilencesVoices0To7And23To47Only) {
  set_table(soundtest::entry_table({Entry{}}));
  SoundManager& m = sound_manager();
  // The records are filled in by hand, as if all 48 voices had been started, because the pause
  // acts on playing voices and not on requests.
  for (uint32_t v = 0; v < 48; ++v) {
    chip_.sounding[v] = true;
    m.voices[v].id = id_of(0);
    m.voices[v].param = v;
    m.voices[v].bank = kBank;
    m.voices[v].busy = 1;
  }
  m.pause_flags = kSePaused;
  snd_frame();
  for (uint32_t v = 0; v < 48; ++v) {
    const bool silenced = v < 8 || v >= 23;
    // A voice number of 255 marks a command that is not sent, so voices 8 to 22 get no command and
    // keep their levels.
    EXPECT_EQ(sent(v).voice, silenced ? v : 255u) << v;
    if (silenced) EXPECT_EQ(sent(v).left | sent(v).right, 0) << v;
  }
  m.pause_flags = 0;
}

uint32_t g_player_at = 0;

TEST_F(SoundRequests, ListenerCodes) {
  SoundManager& m = sound_manager();
  Camera* camera = cam_game_camera();
  // Codes 2 and 129 both listen at the fixed point with no origin, and differ only in the player
  // value. That value is also what ends up in listener_code, so the code passed in is not kept as
  // it was.
  struct Case {
    int32_t code;
    uint32_t position, origin;
    uint8_t player;
  } cases[] = {
      {0, emu::to_addr(&camera->eye), emu::to_addr(&camera->eye), 0},
      {1, emu::to_addr(&points_[2]), emu::to_addr(&camera->eye), 1},
      {2, emu::to_addr(&m.fixed_point), 0, 0},
      {129, emu::to_addr(&m.fixed_point), 0, 1},
  };
  g_player_at = emu::to_addr(&points_[2]);
  SoundWorldLink link;
  link.player_position = [] { return g_player_at; };
  se_set_world_link(link);
  for (const Case& c : cases) {
    se_set_listener(c.code);
    EXPECT_EQ(m.listener_position.addr, c.position) << c.code;
    EXPECT_EQ(m.listener_origin.addr, c.origin) << c.code;
    EXPECT_EQ(m.player_listener, c.player) << c.code;
    EXPECT_EQ(m.listener_code, c.player) << c.code;
  }
  // The player value is still 1 from code 129, the last case, which is how an ignored code shows.
  se_set_listener(7);  // no such code: nothing changes
  EXPECT_EQ(m.player_listener, 1);
  se_set_listener(0);
}

// A voice's random pitch: coarse from +hi down to -lo (byte 13's nibbles), fine in tenths of
// 0-90 inside the range and, at its two ends, up to byte 11's nibble for that end (0 when the
// nibble is 0). Bytes 13 and 11 both 0 draw nothing.
TEST(SoundPitch, RandomPitchRunsOverTheEntrysRanges) {
  ASSERT_TRUE(test::program_startup().started);
  using Pair = std::pair<int, int>;
  const auto all = [](std::initializer_list<int> coarse, std::initializer_list<int> fines) {
    std::set<Pair> s;
    for (int c : coarse)
      for (int f : fines) s.insert({c, f});
    return s;
  };
  // For range 0x21 the coarse value runs from 2 to -1, and 1 and 0 lie inside it with all ten fine
  // values. With fine byte 0x12 the top end adds 0 and 10, the bottom end 0, 10 and 20, making 25
  // pairs.
  std::set<Pair> inner = all({1, 0}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
  std::set<Pair> both_ends = inner, top_only = inner;
  for (const Pair& p : all({2}, {0, 10})) both_ends.insert(p);
  for (const Pair& p : all({-1}, {0, 10, 20})) both_ends.insert(p);
  for (const Pair& p : all({2, -1}, {0})) top_only.insert(p);
  const struct {
    uint8_t range, fine_ends;
    std::set<Pair> seen;
  } cases[] = {
      {0x00, 0x00, {{0, 0}}},  {0x00, 0x30, all({0}, {0, 10, 20, 30})},
      {0x00, 0x03, {{0, 0}}},  // F is always 0: the top, whose nibble is 0
      {0x21, 0x12, both_ends}, {0x21, 0x00, top_only},
  };
  for (const auto& c : cases) {
    uint8_t entry[16] = {};
    entry[13] = c.range;
    entry[11] = c.fine_ends;
    std::set<Pair> seen;
    const uint32_t before = g_System.fast_random[0];
    // The sets must match exactly, so there have to be enough draws for even the rarest pair to
    // turn up.
    for (int i = 0; i < 2000; ++i) {
      // The value 99 is in no expected set, so an output left unwritten would show as a mismatch.
      int8_t coarse = 99, fine = 99;
      se_random_pitch(entry, &coarse, &fine);
      seen.insert({coarse, fine});
    }
    EXPECT_EQ(seen, c.seen) << std::hex << int(c.range) << " " << int(c.fine_ends);
    // With both bytes 0 the generator must not advance, or every later random result would shift.
    if (c.range == 0 && c.fine_ends == 0) EXPECT_EQ(g_System.fast_random[0], before);
  }
}

}  // namespace
