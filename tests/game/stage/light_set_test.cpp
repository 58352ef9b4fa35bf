#include <gtest/gtest.h>

#include "box_recorder.h"
#include "game/stage/lighting.h"
#include "light_test_fixture.h"

namespace {

using light_test::ambient;
using light_test::kChunkAt;
using light_test::LightSetSpec;
using light_test::point;
using light_test::zone;
using LightSet = light_test::LightTest;

LightSetSpec two_zone_set() {
  LightSetSpec s;
  s.ambients = {ambient(10, 20, 30), ambient(40, 50, 60)};
  s.zones = {zone(0, 0, 100, 1, 0), zone(1000, 0, 100, 2, 1)};
  s.points = {point(0, 0, 0, 100, 200)};
  return s;
}

// The arrays follow each other; a kind without records has no array.
TEST_F(LightSet, LoadLaysTheArraysBackToBackAndLeavesAnEmptyKindNull) {
  load(two_zone_set());
  const LightManager& m = g_LightManager;
  EXPECT_EQ(m.current_set, kChunkAt);
  EXPECT_EQ(m.first_set, kChunkAt);
  EXPECT_EQ(m.set_index, 0);
  EXPECT_EQ(m.set_count, kLightNoList);
  EXPECT_EQ(m.ambients, kChunkAt + 4);
  EXPECT_EQ(m.zones, kChunkAt + 4 + 2 * 20);
  EXPECT_EQ(m.points, kChunkAt + 4 + 2 * 20 + 2 * 52);
  EXPECT_EQ(m.flickers, 0u);
  EXPECT_EQ(m.point_count, 1);
  EXPECT_EQ(m.flicker_count, 0);
}

// A set whose counts run past its chunk, or whose zone names a missing ambient record, gets one
// report and lights nothing: objects are drawn as unlit.
TEST_F(LightSet, ASetThatDoesNotFitItsChunkReportsOnceAndLightsNothing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> chunk;
    uint32_t size;
  };
  LightSetSpec bad_ambient = two_zone_set();
  bad_ambient.zones[1].ambient = 2;
  const std::vector<uint8_t> good = two_zone_set().bytes();
  const Case cases[] = {
      {"truncated by one byte", good, uint32_t(good.size() - 1)},
      {"no header", good, 3},
      {"ambient index beyond the count", bad_ambient.bytes(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::BoxRecorder boxes;
    load(c.chunk, c.size);
    EXPECT_EQ(boxes.reports("c_light", kLightLineBadSet), 1u);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(g_LightManager.current_set, 0u);
    EXPECT_EQ(g_LightManager.zone_count + g_LightManager.point_count, 0);
    place(0, 0, 0);
    light_apply_to_object(&model);
    EXPECT_FLOAT_EQ(colours().row[3].x, 0.9f);  // the unlit ambient
  }
}

// The event's list: entry 0 is the area's set, others are offsets from the list.
struct EventBlock {
  uint32_t list = 0x00580000;
  uint32_t end = 0;
};

EventBlock write_event_block(const std::vector<std::vector<uint8_t>>& sets) {
  EventBlock e;
  uint32_t* offsets = emu::to_ptr<uint32_t>(e.list);
  for (int i = 0; i < kLightSetListSize; ++i) offsets[i] = 0;
  offsets[0] = 0x1234;  // overwritten by the area's set, in the table only
  uint32_t at = kLightSetListSize * 4;
  for (size_t i = 0; i < sets.size(); ++i) {
    offsets[i + 1] = at;
    std::memcpy(emu::to_ptr<uint8_t>(e.list + at), sets[i].data(), sets[i].size());
    at += (uint32_t(sets[i].size()) + 3) & ~3u;
  }
  e.end = e.list + at;
  return e;
}

// Installing relocates into the manager's table and leaves the event's offsets alone, so an
// event started twice selects the same sets both times.
TEST_F(LightSet, AnEventStartedTwiceSelectsTheSameSetsBothTimes) {
  load(two_zone_set());
  LightSetSpec alt;
  alt.points = {point(1, 2, 3, 4, 5), point(6, 7, 8, 9, 10)};
  const EventBlock e = write_event_block({alt.bytes()});
  const uint32_t before = emu::to_ptr<uint32_t>(e.list)[1];
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    EXPECT_EQ(light_set_list_install(e.list, e.end), kLightSetListSize);
    EXPECT_EQ(light_set_select(1), 1);
    EXPECT_EQ(g_LightManager.current_set, e.list + before);
    EXPECT_EQ(g_LightManager.point_count, 2);
    EXPECT_EQ(g_LightManager.zones, 0u);
    EXPECT_EQ(light_set_select(0), 0);
    EXPECT_EQ(g_LightManager.current_set, kChunkAt);
    light_set_default();
    EXPECT_EQ(g_LightManager.set_index, kLightSetFirst);
  }
  EXPECT_EQ(emu::to_ptr<uint32_t>(e.list)[1], before);
  EXPECT_EQ(emu::to_ptr<uint32_t>(e.list)[0], 0x1234u);
}

// A set of the list that runs past the event block is refused when installed (one report);
// selecting it lights nothing. Numbers outside 0-31, empty entries and no list keep the set.
TEST_F(LightSet, SelectionOutsideTheListKeepsTheSetAndABadListedSetLightsNothing) {
  load(two_zone_set());
  EXPECT_EQ(light_set_select(1), 255);  // no list
  LightSetSpec alt;
  alt.points = {point(1, 2, 3, 4, 5)};
  EventBlock e = write_event_block({alt.bytes(), alt.bytes()});
  test::BoxRecorder boxes;
  light_set_list_install(e.list, e.end - 4);  // the second set loses its last bytes
  EXPECT_EQ(boxes.reports("c_light", kLightLineBadSet), 1u);
  for (int n : {32, -1, 3}) {
    EXPECT_EQ(light_set_select(int8_t(n)), 255) << n;
    EXPECT_EQ(g_LightManager.current_set, kChunkAt);
  }
  EXPECT_EQ(light_set_select(2), 2);
  EXPECT_EQ(g_LightManager.current_set, 0u);
  EXPECT_EQ(g_LightManager.point_count, 0);
  EXPECT_EQ(light_set_select(1), 1);
  EXPECT_EQ(g_LightManager.point_count, 1);
}

// An event block may put its list at any byte: the list is read where it lies, and its sets,
// which must be 4-aligned, are taken.
TEST_F(LightSet, AListOffItsAlignmentIsReadWhereItLies) {
  load(two_zone_set());
  LightSetSpec alt;
  alt.points = {point(1, 2, 3, 4, 5)};
  const std::vector<uint8_t> set = alt.bytes();
  const uint32_t list = 0x00580002;
  uint32_t offsets[kLightSetListSize] = {};
  offsets[1] = kLightSetListSize * 4 + 2;  // the set on the next 4-byte boundary
  std::memcpy(emu::to_ptr<uint8_t>(list), offsets, sizeof offsets);
  std::memcpy(emu::to_ptr<uint8_t>(list + offsets[1]), set.data(), set.size());
  EXPECT_EQ(light_set_list_install(list, list + offsets[1] + uint32_t(set.size())),
            kLightSetListSize);
  EXPECT_EQ(light_set_select(1), 1);
  EXPECT_EQ(g_LightManager.current_set, list + offsets[1]);
  EXPECT_EQ(g_LightManager.point_count, 1);
}

// In a damaged list two sets may overlap: a script's change to the one in use can rewrite the
// other's counts. A set is checked again when it is selected, and one that no longer fits
// lights nothing.
TEST_F(LightSet, ASetRewrittenSinceTheInstallIsCheckedAgainWhenSelected) {
  load(two_zone_set());
  LightSetSpec first;
  first.points = {point(1, 2, 3, 4, 5)};
  const std::vector<uint8_t> bytes = first.bytes();
  EventBlock e = write_event_block({bytes});
  // Set 2 starts at set 1's point record: its counts are the record's kind, flags and two bytes.
  uint32_t* offsets = emu::to_ptr<uint32_t>(e.list);
  offsets[2] = offsets[1] + kLightSetHeader;
  LightPointRecord& p = *emu::to_ptr<LightPointRecord>(e.list + offsets[2]);
  p.byte2 = p.byte3 = 0;
  p.kind = 0;  // set 2: no ambients, flags zones, no points or flickers
  p.flags = 0;
  test::BoxRecorder boxes;
  ASSERT_EQ(light_set_list_install(e.list, e.end), kLightSetListSize);
  ASSERT_EQ(boxes.count(), 0u);
  EXPECT_EQ(light_set_select(1), 1);
  light_set_param(2, 0, 200);  // the point's flags: set 2's zone count becomes 200
  EXPECT_EQ(light_set_select(2), 2);
  EXPECT_EQ(g_LightManager.current_set, 0u);
  EXPECT_EQ(g_LightManager.zone_count, 0);
  EXPECT_EQ(boxes.reports("c_light", kLightLineBadSet), 1u);
}

// Scripts switch records and move them; an index beyond the set's count changes nothing.
TEST_F(LightSet, ParametersReachTheRecordsOfTheirTypeWithinTheCount) {
  load(two_zone_set());
  const std::vector<uint8_t> before(emu::to_ptr<uint8_t>(kChunkAt),
                                    emu::to_ptr<uint8_t>(kChunkAt) + 200);
  light_set_param(1, 2, 0);
  light_set_param(2, 1, 0);
  light_set_param(3, 2, 0);
  light_set_param(5, 0, 0);
  light_set_param(4, 0, 0);
  light_add_param(1, 2, 5.0f);
  light_add_param(2, 1, 5.0f);
  light_add_param(3, 0, 5.0f);
  EXPECT_EQ(0, std::memcmp(before.data(), emu::to_ptr<uint8_t>(kChunkAt), before.size()));

  const auto* z = emu::to_ptr<LightZoneRecord>(g_LightManager.zones);
  const auto* a = emu::to_ptr<LightAmbientRecord>(g_LightManager.ambients);
  light_set_param(1, 1, 0);
  light_set_param(2, 0, 0);
  light_set_param(3, 1, 7);
  light_add_param(1, 1, 5.0f);
  light_add_param(2, 0, -2.5f);
  EXPECT_EQ(z[1].active, 0);
  EXPECT_FLOAT_EQ(z[1].cy, 5.0f);
  EXPECT_EQ(set_point(0).flags, 0);
  EXPECT_FLOAT_EQ(set_point(0).y, -2.5f);
  EXPECT_EQ(a[1].active, 7);
}

}  // namespace
