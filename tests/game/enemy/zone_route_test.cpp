#include <functional>

#include "../object/collision_probe_world.h"
#include "diag/dbg_output.h"
#include "enemy_set_fixture.h"
#include "game/enemy/core/zone_route.h"
#include "game/object/collision_world.h"

namespace settest {
namespace {

using fixture::NavLink;
using fixture::NavZoneSpec;

NavZoneSpec zone(float x0, float x1, std::vector<std::vector<float>> points,
                 std::vector<NavLink> links = {}) {
  NavZoneSpec z;
  z.lo[0] = x0;
  z.hi[0] = x1;
  z.lo[1] = -100;
  z.hi[1] = 1000;
  z.lo[2] = 0;
  z.hi[2] = 1000;
  z.points = std::move(points);
  z.links = std::move(links);
  return z;
}

// Two zones side by side on x: zone 0 [0, 500] with points at x 100, 200, 300, 400 (the last the
// exit), zone 1 [500, 1000] with points at 600, 700 (entry 0).
std::vector<NavZoneSpec> two_zones() {
  return {zone(0, 500, {{100, 0, 500}, {200, 0, 500}, {300, 0, 500}, {400, 0, 500}}, {{1, 3, 0}}),
          zone(500, 1000, {{600, 0, 500}, {700, 0, 500}}, {{0, 0, 3}})};
}

class ZoneRoute : public EnemySetWorldTest {
 protected:
  void SetUp() override {
    EnemySetWorldTest::SetUp();
    zone_nav_clear();
    collision_world_reset();
    enemy = make_enemy(0x02);
    target = make_enemy(0x07);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(target, nullptr);
  }
  void TearDown() override {
    zone_nav_clear();
    EnemySetWorldTest::TearDown();
  }
  static bool nav(const std::vector<NavZoneSpec>& zones) { return nav(fixture::nav_block(zones)); }
  static bool nav(const std::vector<uint8_t>& block) {
    return zone_nav_register(in_console(block), uint32_t(block.size()));
  }
  // A floor over the grid and a wall at x = 250 (z 0-1024, y 0-200), loaded as an area does.
  static void wall() {
    g_AreaState.grid_exp = probetest::kGridExp;
    g_AreaState.grid_size = uint16_t(1u << probetest::kGridExp);
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 0, 0, 1024, 0);
    probetest::add_wall_x(spec, 250, 0, 1024, 0, 200);
    spec.grid_exp = probetest::kGridExp;
    const fixture::Bytes bytes = fixture::collision_chunk(spec);
    collision_world_reset();
    collision_data_load(in_console(bytes), uint32_t(bytes.size()));
    ASSERT_NE(collision_world_get(), nullptr);
  }
  void place(EnemyObject* e, float x, float y, float z) { e->position = Vec4{x, y, z, 1}; }

  EnemyObject* enemy = nullptr;
  EnemyObject* target = nullptr;
};

TEST_F(ZoneRoute, WithoutNavigationTheRouteIsTheTargetsPosition) {
  place(enemy, 100, 0, 500);
  place(target, 700, 500, 500);
  EXPECT_EQ(zone_route_next(enemy, target), &target->position);
  // A zone count outside 1-31 routes nothing either.
  std::vector<uint8_t> block = fixture::nav_block(two_zones());
  block[kNavZoneCountAt] = 0x80;
  ASSERT_TRUE(nav(block));
  EXPECT_EQ(zone_route_next(enemy, target), &target->position);
  EXPECT_EQ(zone_of_point(enemy->position), kNoZone);
}

TEST_F(ZoneRoute, APointBelongsToTheFirstBoxHoldingItElseToTheNearestCentre) {
  ASSERT_TRUE(nav(std::vector<NavZoneSpec>{zone(0, 500, {{1, 0, 1}}), zone(500, 1000, {{1, 0, 1}}),
                                           zone(2000, 3000, {{1, 0, 1}})}));
  struct Case {
    Vec4 p;
    uint8_t zone;
  } cases[] = {
      {{100, 0, 100, 1}, 0},    {{500, 0, 100, 1}, 0},  // the shared bound: the first box wins
      {{1000, 1000, 0, 1}, 1},                          // a corner is inside
      {{1200, 0, 500, 1}, 1},                           // nearest centre (750) rather than 2500
      {{1625, 450, 500, 1}, 1},                         // as near to 750 as to 2500: the first wins
      {{2600, 0, 2000, 1}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(zone_of_point(c.p), c.zone) << c.p.x << " " << c.p.z;
  // Corners given in either order.
  NavZoneSpec flipped = zone(0, 500, {{1, 0, 1}});
  std::swap(flipped.lo, flipped.hi);
  zone_nav_clear();
  ASSERT_TRUE(nav(std::vector<NavZoneSpec>{zone(2000, 3000, {{1, 0, 1}}), flipped}));
  EXPECT_EQ(zone_of_point(Vec4{10, 0, 10, 1}), 1);
}

TEST_F(ZoneRoute, NearestPointTakesTheFirstOfEquallyNearOnes) {
  ASSERT_TRUE(nav(std::vector<NavZoneSpec>{
      zone(0, 500, {{100, 0, 0}, {300, 0, 0}, {200, 0, 0}, {100, 0, 0}}), zone(500, 600, {})}));
  place(enemy, 200, 0, 0);
  EXPECT_EQ(zone_nearest_point(0, enemy), 2);
  place(enemy, 90, 0, 0);
  EXPECT_EQ(zone_nearest_point(0, enemy), 0);
  EXPECT_EQ(zone_nearest_point(1, enemy), kNoZone);  // no way-points
  EXPECT_EQ(zone_nearest_point(7, enemy), kNoZone);  // no such zone
}

TEST_F(ZoneRoute, WithinAZoneTheRouteMovesOneWayPointPerCall) {
  ASSERT_TRUE(nav(two_zones()));
  // Target on a high ledge above the last point: never in reach.
  place(enemy, 95, 0, 500);
  place(target, 400, 300, 500);
  for (float x : {200.0f, 300.0f, 400.0f, 400.0f}) {
    const Vec4* p = zone_route_next(enemy, target);
    ASSERT_NE(p, &target->position);
    EXPECT_FLOAT_EQ(p->x, x);
    EXPECT_EQ(enemy->route_active, 1);
    EXPECT_EQ(enemy->route_zone, 0);
    enemy->position = *p;
  }
  // And back down the list toward a target at the first point.
  place(target, 100, 300, 500);
  const Vec4* p = zone_route_next(enemy, target);
  EXPECT_FLOAT_EQ(p->x, 300.0f);
}

TEST_F(ZoneRoute, AcrossZonesTheRouteStepsFromTheNearestPointToTheExitThenCrosses) {
  ASSERT_TRUE(nav(two_zones()));
  place(enemy, 95, 0, 500);
  place(target, 700, 300, 500);
  // A stored point of an earlier route plays no part.
  enemy->route_point = 255;
  enemy->route_zone = 1;
  std::vector<std::pair<uint8_t, float>> walk;
  for (int i = 0; i < 5; ++i) {
    const Vec4* p = zone_route_next(enemy, target);
    ASSERT_NE(p, &target->position);
    walk.push_back({enemy->route_zone, p->x});
    enemy->position = *p;
  }
  const std::vector<std::pair<uint8_t, float>> want = {
      {0, 200}, {0, 300}, {0, 400}, {1, 600}, {1, 700}};
  EXPECT_EQ(walk, want);
}

TEST_F(ZoneRoute, ATargetInReachAndNearInHeightNeedsNoRoute) {
  ASSERT_TRUE(nav(two_zones()));
  wall();
  struct Case {
    float enemy_x, target_x, target_y;
    bool routed;
  } cases[] = {
      {100, 200, 100, false},  // same side of the wall, 100 apart in height
      {100, 200, 101, true},   // too high
      {100, 400, 0, true},     // the wall at x = 250 stands between
  };
  for (const Case& c : cases) {
    enemy->route_active = 1;
    place(enemy, c.enemy_x, 0, 500);
    place(target, c.target_x, c.target_y, 500);
    const Vec4* p = zone_route_next(enemy, target);
    EXPECT_EQ(p != &target->position, c.routed) << c.target_x << " " << c.target_y;
    EXPECT_EQ(enemy->route_active, c.routed ? 1 : 0);
  }
}

TEST_F(ZoneRoute, TheSearchFindsTheRouteWithFewestZoneChanges) {
  // From 0 to 4: through 1 the way is 0-1-5-3-4, through 2 it is 0-2-3-4. The first branch
  // marks zone 3 on its way, so the second finds its shorter route only when the mask is put
  // back before it.
  auto z = [](float x0, std::vector<NavLink> links) {
    return zone(x0, x0 + 100, {{x0 + 10, 0, 500}, {x0 + 50, 0, 500}, {x0 + 90, 0, 500}},
                std::move(links));
  };
  ASSERT_TRUE(nav(std::vector<NavZoneSpec>{
      z(0, {{1, 2, 0}, {2, 1, 0}}), z(200, {{0, 0, 2}, {5, 2, 0}}), z(400, {{0, 0, 1}, {3, 2, 0}}),
      z(600, {{5, 0, 2}, {2, 0, 2}, {4, 2, 0}}), z(800, {{3, 0, 2}}),
      z(1000, {{1, 0, 2}, {3, 2, 0}})}));
  enemy->route_visited = 1u << 0;
  uint32_t depth = 0;
  EXPECT_EQ(zone_route_search(enemy, 0, 4, &depth), 1);  // the second neighbour: zone 2
  EXPECT_EQ(depth, 3u);
  // Zone 4's only neighbour is marked: no route, and the depth is what it was.
  enemy->route_visited = (1u << 4) | (1u << 3);
  depth = 0;
  EXPECT_EQ(zone_route_search(enemy, 4, 0, &depth), kNoZone);
  EXPECT_EQ(depth, 0u);
}

TEST_F(ZoneRoute, ABadBlockIsRefusedWithOneReportAndRoutesNothing) {
  const std::vector<uint8_t> good = fixture::nav_block(two_zones());
  ASSERT_TRUE(zone_nav_check(good.data(), uint32_t(good.size())));
  const uint32_t g0 = kNavGraphAt, g1 = kNavGraphAt + kNavGraphBytes;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  } cases[] = {
      {"too short for its zones", [](auto& b) { b.resize(b.size() - 1); }},
      {"cut before the zone count", [](auto& b) { b.resize(kNavZoneCountAt); }},
      {"zone count beyond the boxes", [](auto& b) { b[kNavZoneCountAt] = 5; }},
      {"five neighbours", [g0](auto& b) { b[g0] = 5; }},
      {"neighbour zone past the count", [g0](auto& b) { b[g0 + 4] = 2; }},
      {"exit past the zone's points", [g0](auto& b) { b[g0 + 8] = 4; }},
      {"entry past the neighbour's points", [g0](auto& b) { b[g0 + 9] = 2; }},
      {"entry of the way back", [g1](auto& b) { b[g1 + 9] = 4; }},
      {"65 way-points", [](auto& b) { b[kNavPointCountAt] = 65; }},
  };
  place(enemy, 95, 0, 500);
  place(target, 700, 300, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    c.spoil(bad);
    EXPECT_FALSE(zone_nav_check(bad.data(), uint32_t(bad.size())));
    ASSERT_TRUE(nav(good));
    DbgReportOnceForgetAll();
    os::reset_message_box_count();
    EXPECT_FALSE(nav(bad));
    EXPECT_EQ(os::message_box_count(), 1);
    EXPECT_EQ(zone_nav_block(), 0u);
    EXPECT_EQ(zone_route_next(enemy, target), &target->position);
  }
}

}  // namespace
}  // namespace settest
