// The objects that area scripts place, loaded as the program loads them: the classes and kinds
// of each area's object table, that every one of them builds its model from the area file's
// asset sets, and the placements the areas give in full (position, yaw, trigger keys).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "area_harness.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {

using areatest::AreaHarness;

struct Kind {
  uint8_t cls, kind;
  uint32_t count;
};
struct AreaKinds {
  uint16_t area;
  std::vector<Kind> kinds;
};

const std::vector<AreaKinds>& area_kinds() {
  static const std::vector<AreaKinds> rows = {
      {0x406,
       {{5, 0xb2, 1},
        {5, 0x6b, 1},
        {5, 0x98, 1},
        {5, 0x74, 2},
        {5, 0x56, 1},
        {5, 0x14, 1},
        {6, 0xb9, 1},
        {6, 0xa1, 1}}},
      {0x700, {{5, 21, 2}, {5, 155, 1}, {5, 81, 1}, {5, 171, 6}, {5, 69, 2}}},
      {0x706, {{5, 180, 1}, {5, 213, 1}, {5, 211, 4}, {5, 212, 1}, {5, 225, 1}}},
      {0x801, {{5, 86, 1}, {5, 116, 2}, {5, 185, 2}, {5, 20, 1}, {5, 231, 1}, {6, 113, 1}}},
      {0x918, {{5, 0x14, 1}, {5, 0x18, 2}, {5, 0x69, 2}, {5, 0xea, 6}, {6, 0x72, 1}}},
      {0xc0c, {{5, 0x14, 1}}},
      {0xc0d, {{5, 0x14, 1}, {5, 0xda, 10}}},
      {0xd09, {{6, 0xa5, 1}, {5, 0x14, 2}, {5, 0x5f, 1}, {6, 0x7f, 1}}},
  };
  return rows;
}

// The stage objects (classes 5 and 6) in the manager's order; the start-up's own objects among
// them are no area's, so the tests look only at the kinds of the area's table.
std::vector<const GameObject*> placed() {
  std::vector<const GameObject*> out;
  for (GameObject* o = obj_first(5); o; o = obj_next())
    if (o->class_id == 5 || o->class_id == 6) out.push_back(o);
  if (obj_list_of(6) != obj_list_of(5))
    for (GameObject* o = obj_first(6); o; o = obj_next())
      if (o->class_id == 6) out.push_back(o);
  return out;
}

class Placement : public AreaHarness {
 protected:
  void load_area(uint16_t area, bool with_sets) {
    if (with_sets)
      for (const AreaKinds& a : area_kinds())
        if (a.area == area)
          for (const Kind& k : a.kinds)
            for (uint8_t sub = 0; sub < 8; ++sub) stage_object_set(k.cls, k.kind, sub);
    enter(area);
    load();
  }
};

// With the sets of the area file, each area places its table's classes and kinds, as many of
// each as it lists.
TEST_F(Placement, EachAreaPlacesTheClassesAndKindsOfItsTable) {
  for (const AreaKinds& a : area_kinds()) {
    SCOPED_TRACE(testing::Message() << std::hex << a.area);
    TearDown();
    SetUp();
    load_area(a.area, true);
    std::map<std::pair<int, int>, uint32_t> want, got;
    for (const Kind& k : a.kinds) want[{k.cls, k.kind}] += k.count;
    for (const GameObject* o : placed())
      if (want.count({o->class_id, o->kind})) ++got[{o->class_id, o->kind}];
    EXPECT_EQ(got, want);
  }
}

// Every placed object builds its model: without the area file's asset sets (a missing or broken
// area file) none of them is placed, rather than placed without a model.
TEST_F(Placement, WithoutTheAreaFilesSetsNoObjectIsPlaced) {
  for (const AreaKinds& a : area_kinds()) {
    SCOPED_TRACE(testing::Message() << std::hex << a.area);
    TearDown();
    SetUp();
    load_area(a.area, false);
    uint32_t listed = 0;
    for (const GameObject* o : placed())
      for (const Kind& k : a.kinds)
        if (o->class_id == k.cls && o->kind == k.kind) ++listed;
    EXPECT_EQ(listed, 0u);
  }
}

// Where an area numbers the objects of a kind, the numbers it gives them (the shuttling blocks
// of 0x706 move by theirs, odd ones the other way).
TEST_F(Placement, NumberedKindsCarryTheirNumbers) {
  struct Numbers {
    uint16_t area;
    uint8_t cls, kind;
    std::vector<int> numbers;  // sorted
  };
  const Numbers rows[] = {
      {0x706, 5, 211, {0, 1, 2, 3}},
      {0x801, 5, 185, {0, 1}},
  };
  for (const Numbers& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.area);
    TearDown();
    SetUp();
    load_area(r.area, true);
    std::vector<int> got;
    for (const GameObject* o : placed())
      if (o->class_id == r.cls && o->kind == r.kind) got.push_back(o->number);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, r.numbers);
  }
}

struct Given {
  uint16_t area;
  uint8_t cls, kind;
  uint32_t nth;  // of that class and kind, in placing order
  Vec4 position;
  int16_t yaw;
  std::array<uint16_t, 6> keys;
};

// The placements the areas give in full: where the object stands, which way it faces and the
// trigger keys it carries.
TEST_F(Placement, GivenPlacementsStandWhereTheAreaPutsThem) {
  const Given rows[] = {
      {0xc0c, 5, 0x14, 0, {8926, 1918, 10181, 1}, 0x236, {1585, 3072, 354, 1, 0, 0}},
      {0xc0d, 5, 0x14, 0, {5662, 520, 5170, 1}, 0, {1612, 3072, 190, 1, 0, 0}},
      {0xc0d, 5, 0xda, 0, {5953, 500, 6173, 1}, 0x25c, {640, 0, 0, 0, 0, 0}},
      {0xd09, 6, 0xa5, 0, {1867, 956.7f, 2061.3f, 1}, 0xfe5, {}},
      {0xd09, 5, 0x14, 0, {3500, 545, 3140, 1}, 0x800, {1541, 3079, 356, 1, 0, 0}},
      {0xd09, 5, 0x5f, 0, {3150, 845, 1470, 1}, 0, {2065, 3080, 254, 10, 0, 0}},
      {0xd09, 5, 0x14, 1, {3200, 545, 950, 1}, 0xac, {2434, 3081, 65535, 22, 0, 0}},
      {0xd09, 6, 0x7f, 0, {2134, 852, 1832, 1}, 0xcc6, {2209, 0, 122, 1, 0, 0}},
  };
  uint16_t loaded = 0;
  for (const Given& g : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << g.area << " " << int(g.kind) << " " << g.nth);
    if (g.area != loaded) {
      TearDown();
      SetUp();
      load_area(g.area, true);
      loaded = g.area;
    }
    const GameObject* found = nullptr;
    uint32_t seen = 0;
    for (const GameObject* o : placed())
      if (o->class_id == g.cls && o->kind == g.kind && seen++ == g.nth) found = o;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((std::vector<float>{found->position.x, found->position.y, found->position.z}),
              (std::vector<float>{g.position.x, g.position.y, g.position.z}));
    EXPECT_EQ(found->angles.y, g.yaw);
    const auto* a = static_cast<const ActorObject*>(found);
    std::array<uint16_t, 6> keys{};
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = a->trigger_keys[i];
    EXPECT_EQ(keys, g.keys);
  }
}

}  // namespace
