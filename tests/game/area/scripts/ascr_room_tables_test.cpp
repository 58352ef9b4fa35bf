// Rooms whose set-up is only their data: the objects they place and the triggers they register,
// loaded as the program loads them, against the rooms' own tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "area_harness.h"

namespace {

using areatest::AreaHarness;
using areatest::ObjectRow;

// A trigger as the room's table gives it: whether an acceptance test guards it, not which.
struct Trigger {
  int32_t type;
  uint16_t first, second, condition;
  bool guarded;
  bool operator==(const Trigger&) const = default;
};

class RoomTables : public AreaHarness {
 protected:
  std::vector<Trigger> room_triggers() const {
    std::vector<Trigger> out;
    for (const auto& t : triggers())
      out.push_back(Trigger{t.type, t.first, t.second, t.condition, t.accept != 0});
    return out;
  }
};

constexpr Vec4 at(float x, float y, float z) { return Vec4{x, y, z, 1}; }

TEST_F(RoomTables, TheRoomsPlaceTheirObjectsWhereTheirTablesPutThem) {
  struct Case {
    uint16_t area;
    std::initializer_list<uint32_t> flags;
    std::vector<ObjectRow> objects;
  };
  const Case cases[] = {
      {0x059,
       {},
       {{5, 0x9e, 0, 0, at(6672, 249, 4817)},
        {5, 0x9e, 0, 0, at(6673.2f, 302, 4820)},
        {5, 0x9e, 0, 0, at(6685, 249, 4695)},
        {5, 0x9e, 0, 0, at(6674.3f, 302, 4700.7f)}}},
      {0x070,
       {},
       {{5, 0x9b, 0, 0, at(2130, 1700, 400)},
        {5, 0xab, 0, 0, at(250, 1057.5f, 3500)},
        {5, 0xab, 0, 0, at(255, 1177.5f, 3510)},
        {5, 0xab, 0, 0, at(400, 1057.5f, 3510)},
        {5, 0xab, 0, 0, at(400, 1177.5f, 3530)},
        {5, 0xab, 0, 0, at(430, 1057.5f, 3680)},
        {5, 0xab, 0, 0, at(420, 1177.5f, 3685)}}},
      {0x073,
       {},
       {{5, 0x14, 0, 0, at(1358, 4, 1540)},
        {5, 0x14, 0, 0, at(274, 4, 980)},
        {5, 0xae, 0, 1, at(600, 604.1f, 1000)},
        {5, 0xae, 0, 1, at(1400, 604.1f, 1000)},
        {5, 0x5c, 0, 3, at(1556, 162, 1483)}}},
      // With flag 262 the second list stands beside the first.
      {0x203,
       {262},
       {{5, 0x33, 0, 1, at(20000, 699.74f, 19426)},
        {5, 0x14, 0, 0, at(17844, 700, 20854)},
        {5, 0x5f, 0, 0, at(21898, 714, 21114)},
        {5, 0x14, 0, 0, at(20530, 712, 21010)},
        {5, 0x14, 0, 0, at(20528, 700, 19694)},
        {5, 0x34, 0, 0, at(21231, 726, 19584)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.area);
    std::vector<uint8_t> kinds;
    for (const ObjectRow& r : c.objects) kinds.push_back(r.kind);
    for (uint8_t kind : kinds) stage_object_set(5, kind);
    for (uint32_t f : c.flags) flag(f);
    character(0);
    enter(c.area);
    load();
    std::vector<ObjectRow> placed;
    for (const ObjectRow& r : objects())
      if (r.cls == 5) placed.push_back(r);
    EXPECT_EQ(placed, c.objects);
    for (uint32_t f : c.flags) flag(f, false);
    TearDown();
    SetUp();
  }
}

TEST_F(RoomTables, TheRoomsRegisterTheirTriggersInTheirTablesOrder) {
  struct Case {
    uint16_t area;
    std::vector<Trigger> triggers;
  };
  const Case cases[] = {
      {0x059,
       {{1, 0x052, 1, 1, false},
        {1, 0x051, 1, 2, false},
        {1, 0x05a, 0, 3, false},
        {13, 0, 0, 5, true},
        {13, 1, 0, 5, true},
        {13, 3, 0, 5, true},
        {13, 2, 0, 4, false}}},
      // The way out and the message of character 3.
      {0x070, {{1, 0x071, 0, 1, false}, {2, 5, 3, 3, false}}},
      {0x073,
       {{1, 0x072, 1, 1, false},
        {2, 1, 3, 2, false},
        {2, 2, 3, 3, false},
        {18, 4, 3072, 6, true},
        {1, 0x05a, 1, 0, true},
        {13, 0, 0, 8, false},
        {13, 1, 0, 7, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.area);
    enter(c.area);
    load();
    EXPECT_EQ(room_triggers(), c.triggers);
  }
}

// The long lists of stage 7's gate rooms, by what each record is: how many records, which
// areas the ways out lead to, and the callback slots of the type-13 records, none of which is
// guarded.
TEST_F(RoomTables, TheGateRoomsListTheirWaysOutAndTheirCallbackSlots) {
  struct Case {
    uint16_t area;
    size_t records;
    std::vector<uint16_t> ways_out;  // in the list's order, each once
    std::vector<uint16_t> slots;     // empty: only their number and range are given
    size_t callbacks;
  };
  const Case cases[] = {
      {0x701, 33, {0x700, 0x702, 0x705, 0x70b}, {}, 11},
      {0x711, 41, {0x710, 0x712, 0x715, 0x71b}, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3}, 11},
      {0x716, 19, {0x715, 0x717, 0x718}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.area);
    enter(c.area);
    load();
    const std::vector<Trigger> list = room_triggers();
    EXPECT_EQ(list.size(), c.records);
    std::vector<uint16_t> ways_out, slots;
    for (const Trigger& t : list) {
      if (t.type == 1 && std::count(c.ways_out.begin(), c.ways_out.end(), t.first))
        ways_out.push_back(t.first);
      if (t.type == 13) {
        slots.push_back(t.first);
        EXPECT_FALSE(t.guarded) << t.first;
        EXPECT_LT(t.first, 4) << "past the four callbacks";
      }
    }
    EXPECT_EQ(ways_out, c.ways_out);
    if (!c.slots.empty()) EXPECT_EQ(slots, c.slots);
    if (c.callbacks) EXPECT_EQ(slots.size(), c.callbacks);
  }
}

// Area 0x904's list as its table gives it; kAny marks a parameter the table leaves to the area.
TEST_F(RoomTables, Area904RegistersItsTwentyNineTriggersWithTheirRegionsAndTests) {
  constexpr uint16_t kAny = 0xffff;
  const std::vector<Trigger> expected = {
      {1, 0x903, 0, 1, false},     {1, 0x906, 1, 2, false},     {11, kAny, kAny, 8, false},
      {11, kAny, kAny, 9, false},  {1, 0x90d, 0, 3, true},      {2, 6, 1, 3, true},
      {8, kAny, 422, 3, true},     {0, 0, 0, 0, true},          {5, 0, 0, 0, true},
      {18, 0, 3082, 4, true},      {5, 2, 0, 0, true},          {5, 3, 0, 0, true},
      {5, 4, 0, 0, true},          {2, 13, 1, 4, true},         {5, 5, 0, 0, true},
      {8, kAny, 420, 4, true},     {2, 2, 1, 4, true},          {5, 1, 0, 0, true},
      {2, 4, 1, 5, true},          {18, 5, 3073, 6, true},      {2, 3, 1, 7, true},
      {3, 2357, kAny, 0, true},    {3, 2358, kAny, 0, true},    {1, 0xb40, 0, 0, true},
      {13, 0, kAny, 10, false},    {13, 1, kAny, 12, false},    {13, 2, kAny, 13, false},
      {13, 2, kAny, 14, false},    {13, 3, kAny, 15, false},
  };
  enter(0x904);
  load();
  std::vector<Trigger> got = room_triggers();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (expected[i].first == kAny) got[i].first = kAny;
    if (expected[i].second == kAny) got[i].second = kAny;
  }
  EXPECT_EQ(got, expected);
}

// Entered by door 3, the hall marks the door with a glint and its sound at the entry.
TEST_F(RoomTables, Area904sDoor3SoundsAtItsEntry) {
  for (uint8_t door : {uint8_t(3), uint8_t(0)}) {
    SCOPED_TRACE(int(door));
    enter(0x904, door);
    load();
    size_t found = 0;
    for (const auto& r : sounds) {
      if (r.id != 0x4001a03u) continue;
      ++found;
      EXPECT_EQ(r.param, 0x9041u);
      EXPECT_EQ(r.position, at(2163, 1528, 990));
    }
    EXPECT_EQ(found, door == 3 ? 1u : 0u);
  }
}

}  // namespace
