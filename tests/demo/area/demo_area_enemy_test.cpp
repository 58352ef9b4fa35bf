// The soldier of the made area's enemy set after New Game: it stands at its start point although
// the area's entry event cannot run, and when the platform's front face hides the player from it,
// it finds its way down the ramp through the area's zones to the player.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "demo_area_program.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/zone_route.h"
#include "game/object/object_manager.h"

namespace {

using namespace demo_area_test;
using namespace demo_area;
namespace dik = input::dik;

// Against the right half of the platform's front face, on the floor: from there the face hides
// the player's hips from a soldier standing back on the platform.
constexpr float kBelowFaceX = kSoldierStartX, kBelowFaceZ = kPlatformZ1 + 30;
constexpr float kNear = 30;
// Within this the soldier's choice is its close attack: it has reached the player.
constexpr float kCloseRange = 210;

std::vector<EnemyObject*> soldiers() {
  std::vector<EnemyObject*> out;
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get())
    if (!n->removed && n->object->kind == 0) out.push_back(enemy_of(n->object.get()));
  return out;
}

class DemoAreaSoldier : public DemoArea {
 protected:
  // Holds the arrow keys toward (x, z) each frame until the player stands within kNear of it.
  void walk_to(float x, float z, int frames) {
    bool up = false, down = false, left = false, right = false;
    auto hold = [this](bool& held, bool want, uint8_t k) {
      if (held != want) key(held = want, k);
    };
    for (int i = 0; i < frames; ++i) {
      const Vec4 p = position();
      hold(right, p.x < x - kNear, dik::kRight);
      hold(left, p.x > x + kNear, dik::kLeft);
      hold(up, p.z > z + kNear, dik::kUp);
      hold(down, p.z < z - kNear, dik::kDown);
      if (!up && !down && !left && !right) return;
      frame();
    }
    hold(right, false, dik::kRight), hold(left, false, dik::kLeft);
    hold(up, false, dik::kUp), hold(down, false, dik::kDown);
  }
};

TEST_F(DemoAreaSoldier, NewGameStandsTheSetsSoldierAtItsStartPoint) {
  new_game();
  frames(2);
  const std::vector<EnemyObject*> all = soldiers();
  ASSERT_EQ(all.size(), 1u) << "one soldier, the set's entry";
  const EnemyObject* s = all[0];
  // The entry's soldier, not a respawned one: it carries the entry's defeat id and is not marked
  // as placed by a respawn.
  EXPECT_EQ(s->defeat_id, kSoldierDefeatId);
  EXPECT_EQ(s->placed_flags, 0);
  EXPECT_NEAR(s->position.x, kSoldierStartX, 20);
  EXPECT_NEAR(s->position.z, kSoldierStartZ, 20);
  EXPECT_NEAR(s->position.y, kPlatformY, 2);
  EXPECT_GT(s->hp, 0);
  ASSERT_NE(s->model.get(), nullptr);
}

TEST_F(DemoAreaSoldier, HiddenByThePlatformsFaceTheSoldierTakesTheRampAndReachesThePlayer) {
  new_game();
  walk_to(kBelowFaceX, kBelowFaceZ, 400);
  ASSERT_NEAR(position().x, kBelowFaceX, 2 * kNear);
  ASSERT_LT(position().z, kBelowFaceZ + 2 * kNear);
  ASSERT_EQ(soldiers().size(), 1u);
  EnemyObject* s = soldiers()[0];
  // Still far enough back on the platform for the face to hide the player from it.
  ASSERT_LT(s->position.z, kPlatformZ1 - 100) << "the soldier came to the edge first";
  // The zones its position passes through, each once as it enters it, until it stands within
  // its close-attack range of the player.
  std::vector<uint8_t> zones;
  bool routed = false;
  float distance = 1e9f;
  for (int i = 0; i < 2000 && distance > kCloseRange; ++i) {
    frame();
    ASSERT_EQ(soldiers().size(), 1u) << "frame " << i;
    const uint8_t z = uint8_t(zone_of_point(s->position));
    if (zones.empty() || zones.back() != z) zones.push_back(z);
    routed |= s->route_active != 0;
    const Vec4 p = position();
    distance = std::hypot(s->position.x - p.x, s->position.z - p.z);
  }
  EXPECT_TRUE(routed) << "the soldier never followed a route";
  EXPECT_LE(distance, kCloseRange) << "the soldier stopped " << distance << " away";
  // Off the platform by the ramp and on to the floor, the graph's way with the fewest zone
  // changes: not over the face's edge, which would take it from the platform straight to the
  // floor, and never back up.
  EXPECT_EQ(zones, (std::vector<uint8_t>{kNavPlatform, kNavRamp, kNavFloor}));
}

}  // namespace
