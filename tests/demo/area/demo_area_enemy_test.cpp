// The soldier of the made area's enemy set after New Game: it stands at its start point once the
// area's opening event has ended, and when the platform's front face hides the player from it,
// it finds its way down the ramp through the area's zones to the player; the armoured giant
// stands at its own start point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "box_recorder.h"
#include "demo_area_program.h"
#include "game/enemy/core/enemy_damage_tables.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/enemy/core/zone_route.h"
#include "game/object/attack_record.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/special/em17.h"
#include "game/stageobj/stage_kinds.h"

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
// Heights closer than this stand on one floor.
constexpr float kSameFloor = 40;
// The attack attribute bit of a row that is taken once for every volume it touches.
constexpr uint32_t kRepeatingRow = 0x4;
// The attack flags of a row scaled by the struck kind's percentages (its first, or its second
// for a special row), as a blow on a downed soldier is.
constexpr uint32_t kSpecialRow = 0x1, kKindPercentRow = 0x10000000;

std::vector<EnemyObject*> soldiers() {
  std::vector<EnemyObject*> out;
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get())
    if (!n->removed && n->object->kind == 0) out.push_back(enemy_of(n->object.get()));
  return out;
}

class DemoAreaSoldier : public DemoArea {
 protected:
  void walk_to(float x, float z, int frames) { DemoArea::walk_to(x, z, frames, kNear); }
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

// The set's second entry: the armoured giant, its own kind's program bound at its creation,
// stands at its start point with the weapon part it carries, and its frame runs.
TEST_F(DemoAreaSoldier, NewGameStandsTheArmouredGiantAtItsStartPointWithItsWeapon) {
  test::BoxRecorder boxes;
  new_game();
  frames(2);
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
  std::vector<EnemyObject*> giants;
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get())
    if (!n->removed && n->object->kind == kGiantKind) giants.push_back(enemy_of(n->object.get()));
  ASSERT_EQ(giants.size(), 1u);
  EnemyObject* g = giants[0];
  EXPECT_NEAR(g->position.x, kGiantStartX, 20);
  EXPECT_NEAR(g->position.z, kGiantStartZ, 20);
  EXPECT_NEAR(g->position.y, kPlatformY, 2);
  EXPECT_GT(g->hp, 0);
  ASSERT_NE(g->model.get(), nullptr);
  uint32_t weapons = 0;
  for (auto& slot : g->children)
    if (GameObject* c = slot.get(); c != nullptr && c->kind == 0xf4) ++weapons;
  EXPECT_EQ(weapons, 1u);
  const Em17Work* w = em17_work(g);
  ASSERT_NE(w, nullptr);
  const uint32_t before = w->frame_count;
  frames(10);
  EXPECT_EQ(w->frame_count, before + 10) << "its main runs once a frame";
  EXPECT_EQ(soldiers().size(), 1u) << "the soldier keeps its place beside it";
}

TEST_F(DemoAreaSoldier, HiddenByThePlatformsFaceTheSoldierTakesTheRampAndReachesThePlayer) {
  // Seeded: unseeded, the draws depend on how long the boot took by the wall clock. From some
  // seeds (1 among them) a combo's step-in leaves the soldier so near the face's edge that its
  // next walk, still turning toward the ramp's way-point, brings the player into its sight over
  // the edge; it then walks straight at him. Nothing keeps a walk from a drop: the face is lower
  // than the floor probe's reach, so the soldier simply stands on the floor below.
  new_game(2);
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
    // Standing at the platform's edge above the player is not reaching it: the soldier has to
    // come down to the player's floor.
    const bool level = std::fabs(s->position.y - p.y) < kSameFloor;
    distance = level ? std::hypot(s->position.x - p.x, s->position.z - p.z) : 1e9f;
  }
  EXPECT_TRUE(routed) << "the soldier never followed a route";
  EXPECT_LE(distance, kCloseRange) << "the soldier stopped " << distance << " away";
  // Off the platform by the ramp and on to the floor, the graph's way with the fewest zone
  // changes: not over the face's edge, which would take it from the platform straight to the
  // floor, and never back up.
  EXPECT_EQ(zones, (std::vector<uint8_t>{kNavPlatform, kNavRamp, kNavFloor}));
}

// The absolute difference of two 12-bit angles, 0-2048.
int32_t angle_apart(int32_t a, int32_t b) {
  const int32_t d = (a - b) & 0xfff;
  return d > 2048 ? 4096 - d : d;
}

TEST_F(DemoAreaSoldier, ALockedOnSwingBegunFacingAwayTurnsToTheSoldierBeforeItStrikes) {
  new_game();
  frames(30);
  ASSERT_EQ(soldiers().size(), 1u);
  const EnemyObject* s = soldiers()[0];
  auto off_target = [&] {
    return angle_apart(player().angles.y,
                       obj_angle_to_point(&player(), s->position.x, s->position.z));
  };
  // The player stands facing the camera, the soldier far behind him on the platform.
  const int32_t away = off_target();
  ASSERT_GT(away, 1500);
  key(true, dik::kLControl);
  press_in_next_frame(dik::kJ);
  int i = 0;
  for (; i < 60; ++i) {
    const Playing now = playing();
    if (now.bank == 1 && now.motion == kMotionAttack && now.frame >= int32_t(kHeroStrikeFirst))
      break;
    frame();
  }
  ASSERT_LT(i, 60) << "the swing never reached its strike";
  // Locked on, the wind-up turns him toward it; the rest of the turn the lock's facing finishes.
  const int32_t left = off_target();
  EXPECT_LT(left, away / 2) << "from " << away;
  key(false, dik::kLControl);
}

// The weapon part the player holds.
const PartObject* held_weapon() {
  for (const auto& c : game_player().children)
    if (c.get() != nullptr && c->class_id == 4 && c->kind >= 0x0d && c->kind <= 0x0f)
      return static_cast<const PartObject*>(c.get());
  return nullptr;
}

// A hit shell with its model on one of the two objects.
bool shell_on(const GameObject* a, const GameObject* b) {
  for (ObjectNode* node = obj_manager()->head[obj_list_of(5)].get(); node;
       node = node->next.get()) {
    GameObject* o = node->object.get();
    if (node->removed || o->kind != 0 || !o->model || !o->extra_work) continue;
    const GameObject* owner =
        reinterpret_cast<const HitShellWork*>(o->extra_work.get())->owner.get();
    if (owner == a || owner == b) return true;
  }
  return false;
}

uint32_t parts_of(const GameObject* owner) {
  uint32_t n = 0;
  for (ObjectNode* node = obj_manager()->head[obj_list_of(4)].get(); node; node = node->next.get())
    n += !node->removed && node->object->owner.get() == owner;
  return n;
}

TEST_F(DemoAreaSoldier, LockedOnTheSwingsDefeatTheSoldierInTheHitsItsHitPointsAndTheRowGive) {
  new_game();
  walk_to(kBelowFaceX, kBelowFaceZ, 400);
  ASSERT_EQ(soldiers().size(), 1u);
  EnemyObject* s = soldiers()[0];
  float distance = 1e9f;
  for (int i = 0; i < 2000 && distance > kCloseRange; ++i) {
    frame();
    distance = std::hypot(s->position.x - position().x, s->position.z - position().z);
  }
  ASSERT_LE(distance, kCloseRange) << "the soldier never came";
  // Its hit points are a draw from its parameter row at the game's difficulty.
  const int32_t hp = s->hp;
  const HpRow& row = EnemyParamTable[0].hp[game_record().difficulty];
  ASSERT_NE(std::find(row.begin(), row.end(), hp), row.end()) << hp;
  ASSERT_EQ(parts_of(s), 1u) << "the soldier's blade";
  const PartObject* weapon = held_weapon();
  ASSERT_NE(weapon, nullptr);
  // Locked on, the player faces the soldier; an attack press every 20 frames.
  key(true, dik::kLControl);
  std::vector<int32_t> blows;
  int32_t last = hp;
  uint32_t whole = 0;
  int frame_of_death = -1;
  bool shell_seen = false, player_struck = false;
  const int32_t player_hp = static_cast<ActorObject&>(player()).hp;
  for (int i = 0; i < 3000 && frame_of_death < 0; ++i) {
    key(i % 20 == 0, dik::kJ);
    frame();
    shell_seen = shell_seen || shell_on(s, &player());
    player_struck = player_struck || static_cast<ActorObject&>(player()).hp < player_hp;
    if (s->hp == last) continue;
    // A blow takes the row its striking part loaded (the blade's or a kick's), at that part's
    // attack level; a repeating row takes it once for every volume that touched. The soldier's
    // guard may take part of one.
    const GameObject* by = s->last_hit.attacker.get();
    ASSERT_NE(by, nullptr) << "blow " << blows.size();
    ASSERT_EQ(by->class_id, 4) << "the hero strikes with its parts";
    const PartObject& striker = static_cast<const PartObject&>(*by);
    const uint32_t f = s->last_hit.attack_flags;
    const int32_t pct = (f & kKindPercentRow) ? KindDamagePct[0][(f & kSpecialRow) ? 1 : 0] : 100;
    const int32_t row = striker.attack_level * striker.attack.damage / 100 * pct / 100;
    const bool repeats = (s->last_hit.second_flags & kRepeatingRow) != 0;
    const int32_t most = repeats ? row * int32_t(striker.hit_volume_count) : row;
    const int32_t taken = last - s->hp;
    EXPECT_GT(taken, 0) << "blow " << blows.size();
    EXPECT_LE(taken, most) << "blow " << blows.size() << ", row " << int(striker.attack.id)
                           << " of kind " << int(striker.kind);
    whole += row > 0 && (taken == row || (repeats && taken % row == 0));
    blows.push_back(taken);
    last = s->hp;
    if (s->hp < 0) frame_of_death = i;
  }
  key(false, dik::kJ);
  key(false, dik::kLControl);
  ASSERT_GE(frame_of_death, 0) << "the soldier still stands with " << s->hp;
  EXPECT_GT(whole, 0u) << "no blow took its row whole";
  // A blow whose hit effect asks for a shell (the soldier's on the player) hangs the made shell
  // model on the struck joint; a fight the player wins untouched shows none.
  if (player_struck) EXPECT_TRUE(shell_seen);
  EXPECT_GE(static_cast<ActorObject&>(player()).hp, 0) << "the player fell first";
  // A soldier dies with the blow that takes its hit points below 0, and not one blow sooner.
  int32_t before_last = hp;
  for (size_t b = 0; b + 1 < blows.size(); ++b) before_last -= blows[b];
  EXPECT_GE(before_last, 0) << "a blow after the soldier's death";
  EXPECT_LT(before_last - blows.back(), 0);
  EXPECT_FALSE(enemy_set_is_defeated(kSoldierDefeatId)) << "marked before its disposal";
  // Its fall and fade, then its disposal: the object and its blade leave the lists, and the
  // area's defeat mask keeps the entry's bit.
  const GameObject* gone = s;
  for (int i = 0; i < 600 && !soldiers().empty(); ++i) frame();
  EXPECT_TRUE(soldiers().empty());
  EXPECT_EQ(parts_of(gone), 0u);
  EXPECT_TRUE(enemy_set_is_defeated(kSoldierDefeatId));
}

}  // namespace
