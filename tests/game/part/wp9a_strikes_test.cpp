// The arena boss's falling strikes as the program's kind table steps them: the set by difficulty
// and its slots, the pattern's centre near and far from the boss, the flight from the weapon's
// tip to the target above the floor, the phases' lengths and the strike's column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../object/collision_probe_world.h"
#include "class/c_system.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/part/wp9a_strikes.h"
#include "game/record/game_record.h"
#include "part_world.h"

namespace {

constexpr float kFloor = 10240.0f;

// Reads the extra work bytes as FallingStrikeWork, so the object must be one of the strikes.
FallingStrikeWork* work(GameObject* p) {
  return reinterpret_cast<FallingStrikeWork*>(p->extra_work.get());
}

// Sets up a boss holding a weapon of kind 0x98 above a flat floor, with the player 800 away along
// +z. Tests spawn a set through wp9a_spawn_near_player and then step chosen parts by hand; parts
// that are not dispatched stay as they were spawned.
class Wp9a : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    difficulty = game_record().difficulty;
    game_record().difficulty = 1;
    g_System.resident_top = 0x1000000;
    effect_pool_build(256);
    effect_tables_reset();
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(8, {fixture::EffectFrame{0, 200}}));
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    std::memcpy(at, blob.data(), blob.size());
    for (uint8_t bank : {2, 5, 26})
      for (uint8_t entry = 0; entry < 4; ++entry)
        effect_register_data(emu::to_addr(at), bank, entry, uint32_t(blob.size()));
    // A flat arena floor on a grid of 2048-unit cells.
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 10000, 10000, 4000, kFloor);
    probetest::load_chunk(spec, 11);
    boss = make(2, 0x1d);
    ASSERT_NE(boss, nullptr);
    boss->position = Vec4{11800, kFloor, 11800, 1};
    weapon = attach(boss, 0x98);
    ASSERT_NE(weapon, nullptr);
    weapon->model = posed_model(1);
    // This points into the weapon's own model, so writing the row below moves the joint from which
    // the strikes take their start.
    tip_joint() = model_world_matrix(weapon->model.get(), 0);
    tip_joint()->row[3] = Vec4{11900, kFloor + 300, 11800, 1};
    player->position = Vec4{11800, kFloor, 12600, 1};
    // The line from boss to player has heading 0, so a player heading of 1024 lets the tests tell
    // which of the two a pattern used.
    player->angles.y = 1024;
  }
  void TearDown() override {
    game_record().difficulty = difficulty;
    collision_world_reset();
    PartWorld::TearDown();
  }
  // One pointer shared by all tests of the fixture. Each SetUp aims it at the new weapon's model,
  // and it is meaningful just while that model lives.
  static Mat4*& tip_joint() {
    static Mat4* m = nullptr;
    return m;
  }
  std::vector<PartObject*> strikes() {
    std::vector<PartObject*> out;
    // obj_next takes no argument, so the walk's position is shared and no other walk may start
    // inside the loop. Parts past their main routine are left out. The order is the list's, which
    // the tests rely on to find slot 2 at the front.
    for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
      if (o->kind == 0x9a && o->routine <= kRoutineMain) out.push_back(static_cast<PartObject*>(o));
    return out;
  }
  void clear() {
    // strikes() hands back a finished list, so destroying parts does not disturb a walk under way.
    for (PartObject* p : strikes()) obj_destroy(p);
    obj_remove_marked_all();
  }
  // Frames of p until its routine and state are the given ones (at most n); -1 when never.
  static int until(PartObject* p, uint8_t routine, uint8_t state, int n = 200) {
    // Each frame is run before it is tested, so a part already in the wanted state is still
    // stepped. Flags are cleared first, leaving those of the last frame for the caller.
    for (int f = 1; f <= n; ++f) {
      p->frame_flags = 0;
      part_dispatch(p);
      if (p->routine == routine && p->state == state) return f;
    }
    return -1;
  }

  GameObject* boss = nullptr;
  PartObject* weapon = nullptr;
  uint8_t difficulty = 1;
};

// Difficulty 0 leaves out the outer slots 0 and 7 and makes six parts; 1 and 3 make all eight. The
// set is cleared after each case so that the sizes do not add up.
TEST_F(Wp9a, TheDifficultyGivesTheSetsPartsAndTheirSlotsInOrder) {
  struct Case {
    uint8_t difficulty;
    std::vector<int16_t> slots;
  } cases[] = {
      {0, {2, 3, 4, 5, 1, 6}}, {1, {2, 3, 4, 5, 1, 6, 0, 7}}, {3, {2, 3, 4, 5, 1, 6, 0, 7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.difficulty));
    game_record().difficulty = c.difficulty;
    ASSERT_NE(wp9a_spawn_near_player(boss), nullptr);
    const std::vector<PartObject*> set = strikes();
    ASSERT_EQ(set.size(), c.slots.size());
    for (size_t i = 0; i < set.size(); ++i) EXPECT_EQ(work(set[i])->slot, c.slots[i]);
    clear();
  }
}

TEST_F(Wp9a, WithoutItsWeaponTheBossMakesNoSet) {
  // With another kind attached, the boss counts as unarmed: the spawn returns null and leaves no
  // part behind.
  weapon->kind = 0x97;
  EXPECT_EQ(wp9a_spawn_near_player(boss), nullptr);
  EXPECT_TRUE(strikes().empty());
}

TEST_F(Wp9a, NearTheBossThePatternLiesAroundItFartherAroundThePlayerOrTheMidpoint) {
  struct Case {
    float player_z;
    bool near;
  } cases[] = {{11800 + 399, true}, {11800 + 800, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player_z);
    player->position.z = c.player_z;
    // The pattern differs from spawn to spawn, so a dozen sets are made and each is checked
    // against the rules of the pattern it got.
    for (int n = 0; n < 12; ++n) {
      ASSERT_NE(wp9a_spawn_near_player(boss), nullptr);
      const PartObject* p = strikes().front();
      const FallingStrikeWork* w = work(const_cast<PartObject*>(p));
      if (c.near) {
        EXPECT_LE(w->pattern, 1);
        // No part has been dispatched yet, so centre still holds the pattern's middle. Once a part
        // flies it holds that part's own target.
        EXPECT_FLOAT_EQ(w->centre.z, 11800.0f);
        EXPECT_EQ(p->angles.y, 0) << "toward the player (+z)";
      } else if (w->pattern <= 3) {
        EXPECT_GE(w->pattern, 2);
        EXPECT_FLOAT_EQ(w->centre.z, c.player_z);
        EXPECT_EQ(p->angles.y, 1024) << "the player's own heading";
      } else {
        EXPECT_LE(w->pattern, 5);
        // Patterns 4 and 5 lie halfway between the two: with the player at 12600, (11800 + 12600)
        // / 2 = 12200.
        EXPECT_FLOAT_EQ(w->centre.z, (11800 + c.player_z) / 2);
        EXPECT_EQ(p->angles.y, 0);
      }
      clear();
    }
  }
}

TEST_F(Wp9a, APartLeavesTheTipInTurnFliesToItsPointAndStrikesFromTheFloorUp) {
  game_record().difficulty = 0;
  player->position.z = 11800 + 300;  // near: patterns 0 and 1 from the boss along +z
  ASSERT_NE(wp9a_spawn_near_player(boss), nullptr);
  PartObject* p = strikes().front();  // slot 2
  FallingStrikeWork* w = work(p);
  ASSERT_EQ(w->slot, 2);
  // It waits slot x 4 frames after its first, then starts at the weapon's tip.
  EXPECT_EQ(until(p, kRoutineMain, 0), 2 + 8);
  EXPECT_NEAR(w->start_point.x, 11900.0f, 0.01f);
  // The start lies 98 further along z than the joint itself, which stands at 11800.
  EXPECT_NEAR(w->start_point.z, 11800.0f + 98.0f, 0.01f);
  // Its target: 200 at 440 (pattern 0) or 350 at 682 (pattern 1) from the boss, 400 above the
  // floor.
  const float distance = w->pattern == 0 ? 200.0f : 350.0f;
  const int32_t yaw = w->pattern == 0 ? 440 : 682;
  EXPECT_EQ(p->angles.y, yaw);
  // Heading 0 is +z, so sine gives the x offset and cosine the z offset from the boss.
  EXPECT_NEAR(w->centre.x, 11800 + distance * calc_sin(yaw), 0.01f);
  EXPECT_NEAR(w->centre.z, 11800 + distance * calc_cos(yaw), 0.01f);
  EXPECT_NEAR(w->centre.y, kFloor + 400, 0.01f);
  // 30 frames of flight end on the target; it hovers slot x 4 + 15, charges 5.
  EXPECT_EQ(until(p, kRoutineMain, 1), 30);
  EXPECT_NEAR(p->position.x, w->centre.x, 0.01f);
  EXPECT_NEAR(p->position.y, kFloor + 400, 0.01f);
  // For slot 2 the hover is 2 x 4 + 15 = 23 frames, so later slots also strike later.
  EXPECT_EQ(until(p, kRoutineMain, 2), 8 + 15);
  EXPECT_EQ(until(p, kRoutineMain, 3), 5);
  EXPECT_NE(p->frame_flags & kStrikeStarts, 0u);
  EXPECT_EQ(active_volumes(p), 0u) << "on from the strike's second frame";
  p->frame_flags = 0;
  part_dispatch(p);
  ASSERT_EQ(active_volumes(p), 1u);
  const HitVolume* v = p->hit_volumes[0].get();
  // The column hangs from 240 down to 60 above the floor; with a radius of 60 at its upper end it
  // reaches up to 300.
  EXPECT_NEAR(v->world_start.y, kFloor + 240, 0.01f);
  EXPECT_NEAR(v->world_end.y, kFloor + 60, 0.01f);
  EXPECT_FLOAT_EQ(v->start_radius, 60.0f);
  EXPECT_EQ(p->attack.damage, 400);
  // One strike frame was already run by hand above, so 24 more make the 25.
  EXPECT_EQ(until(p, kRoutineEnd, 0), 24) << "25 frames of strike in all";
}

TEST_F(Wp9a, AHiddenBossEndsEveryPartAHiddenWeaponOnlyThoseNotYetFlying) {
  // Slot 0 is missing at difficulty 0, and this test needs it as the part that flies first.
  game_record().difficulty = 1;
  ASSERT_NE(wp9a_spawn_near_player(boss), nullptr);
  // The list is kept from the start, because a later call to strikes() would leave out the parts
  // that have ended.
  std::vector<PartObject*> set = strikes();
  // Slot 0 is off first: three frames see it flying while the slot-2 part still waits.
  for (int f = 0; f < 3; ++f)
    for (PartObject* p : set) part_dispatch(p);
  PartObject *flying = nullptr, *waiting = nullptr;
  for (PartObject* p : set) {
    if (work(p)->slot == 0) flying = p;
    if (work(p)->slot == 2) waiting = p;
  }
  ASSERT_TRUE(flying != nullptr && waiting != nullptr);
  ASSERT_EQ(flying->routine, kRoutineMain);
  ASSERT_EQ(waiting->routine, kRoutineInit);
  weapon->flags |= kObjHidden;
  // Slot 0 is in flight after 2 frames and slot 2 after 10, so here the hidden weapon meets one
  // part of each sort. The flying part no longer needs the weapon and goes on.
  for (PartObject* p : set) part_dispatch(p);
  EXPECT_EQ(flying->routine, kRoutineMain);
  EXPECT_NE(waiting->routine, kRoutineInit);
  boss->flags |= kObjHidden;
  part_dispatch(flying);
  EXPECT_NE(flying->routine, kRoutineMain);
}

}  // namespace

namespace {

TEST_F(Wp9a, AtTheStrikeTheJitteringGlowGoesAndTheOthersFadeOut) {
  game_record().difficulty = 0;
  ASSERT_NE(wp9a_spawn_near_player(boss), nullptr);
  PartObject* p = strikes().front();
  auto glows = [] {
    std::vector<EffectInstance*> out;
    for (EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr; i = i->next.get())
      if ((i->id >> 24) == 0 && (i->flags & kEffectKillAfter) == 0) out.push_back(i);
    return out;
  };
  auto update_all = [] {
    for (EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr;) {
      EffectInstance* next = i->next.get();
      wp9a_fx_update(i);
      i = (i->flags & kEffectKillAfter) ? effect_kill(i) : next;
    }
  };
  // Just this part is stepped, so the five glows counted next are its own and not those of the
  // whole set.
  ASSERT_EQ(until(p, kRoutineMain, 0), 10);
  update_all();
  ASSERT_EQ(glows().size(), 5u);
  ASSERT_GT(until(p, kRoutineMain, 3), 0);
  // This update sees the flags of the frame that began the strike. The two glows whose first
  // parameter is 2 go at once, while the other three stay and fade.
  update_all();
  std::vector<EffectInstance*> left = glows();
  ASSERT_EQ(left.size(), 3u) << "both jittering glows go";
  for (EffectInstance* g : left) EXPECT_NE(g->parameters[0], 2);
  // Without this the updates below would see the strike begin again each time.
  p->frame_flags = 0;
  for (int n = 0; n < 8; ++n) update_all();
  EXPECT_EQ(glows().size(), 3u) << "a tenth of their strength a frame";
  // At a tenth a frame the strength lasts ten updates: after eight the glows are still there, and
  // after ten they must be gone.
  for (int n = 0; n < 2; ++n) update_all();
  EXPECT_TRUE(glows().empty());
}

}  // namespace
