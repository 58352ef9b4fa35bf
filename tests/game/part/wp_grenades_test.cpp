// The type-2 character's grenade and shell launcher: the fuse that blows the grenade wherever it
// is, its bounce off a wall met head-on, which shell the launcher loads and fires, and how long a
// shell flies and blasts.
#include <gtest/gtest.h>

#include <cmath>

#include "game/part/wp_grenades.h"
#include "ranged_world.h"

namespace {

using parttest::kFireKey;
using parttest::kWallZ;

class Grenades : public parttest::RangedWorld {
 protected:
  void SetUp() override {
    RangedWorld::SetUp();
    player->routine = kRoutineMain;
    player->state = 8;  // the throw
    player->model = posed_model(13);
    pl_block_of(player)->actor_weapon_byte = 36;
  }
  static void stage() { RangedWorld::stage(0x100); }
  // A grenade in the player's hand through its first frame (the made data has no model to build:
  // the test gives it one).
  PartObject* grenade() {
    PartObject* g = part_spawn(player, 0x25, 0, 255, 6, 0);
    EXPECT_NE(g, nullptr);
    if (g == nullptr) return nullptr;
    wp25_thrower_set(g, player);
    g->model = posed_model(1);
    part_dispatch(g);
    return g;
  }
  // The player's launcher through its first frame, with three shells through theirs. The made
  // data has no shell model to build, so the launcher makes none: the test gives it its shells.
  PartObject* launcher() {
    PartObject* l = part_create(player, 0x2a, 0, 9, 3, 6, 0);
    EXPECT_NE(l, nullptr);
    if (l == nullptr) return nullptr;
    part_dispatch(l);
    for (uint32_t i = 0; i < kLauncherShells; ++i) {
      EXPECT_EQ(l->children[i].get(), nullptr);
      PartObject* s = part_spawn(player, 0x27, 0, 3, 6, 0);
      EXPECT_NE(s, nullptr) << i;
      if (s == nullptr) continue;
      s->model = posed_model(1);
      l->children[i] = s;
      shell_work(s)->launcher = emu::to_addr(l);
      part_dispatch(s);
    }
    return l;
  }
  PartObject* weapon_body() {
    PartObject* b = part_create(player, 0x24, 0, 9, 3, 1, 0);
    EXPECT_NE(b, nullptr);
    if (b != nullptr) b->model = posed_model(1);
    return b;
  }
  // The launcher fires with the action; the shell it fired.
  PartObject* fire(PartObject* l, uint8_t action) {
    act(action, kFireKey);
    part_dispatch(l);
    act(action, 0);
    return shell(l, wp2a_shell_to_fire(l));
  }
  static PartObject* shell(PartObject* l, uint32_t i) {
    return static_cast<PartObject*>(l->children[i].get());
  }
};

TEST_F(Grenades, AGrenadeNeverThrownBlastsInTheHandThenEnds) {
  PartObject* g = grenade();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(grenade_work(g)->thrower, emu::to_addr(player));
  struct Expect {
    int frame;  // main frames after the first
    uint32_t volumes;
    float radius;
    uint8_t row;
    uint8_t routine;
  } script[] = {{1, 0, 0, 0, kRoutineMain},        {180, 0, 0, 0, kRoutineMain},
                {181, 1, 200, 0xa0, kRoutineMain}, {183, 1, 200, 0xa0, kRoutineMain},
                {184, 1, 300, 0xa1, kRoutineMain}, {188, 1, 300, 0xa1, kRoutineMain},
                {189, 0, 0, 0xa1, kRoutineEnd}};
  int at = 0;
  for (const Expect& e : script) {
    SCOPED_TRACE(e.frame);
    while (at < e.frame) {
      part_dispatch(g);
      ++at;
    }
    EXPECT_EQ(g->routine, e.routine);
    EXPECT_EQ(active_mask(g), e.volumes);
    if (e.volumes != 0) EXPECT_FLOAT_EQ(g->hit_volumes[0]->start_radius, e.radius);
    if (e.row != 0) EXPECT_EQ(uint8_t(g->attack.id), e.row);
    if (e.frame == 181) EXPECT_TRUE(sounded(0x1D002404));
  }
  EXPECT_EQ(g->attack.damage, 350);
}

TEST_F(Grenades, AGrenadeEndsWhenItsThrowerLeavesTheThrow) {
  PartObject* g = grenade();
  ASSERT_NE(g, nullptr);
  part_dispatch(g);
  EXPECT_EQ(g->routine, kRoutineMain);
  player->state = 0;
  part_dispatch(g);
  EXPECT_EQ(g->routine, kRoutineEnd);
}

TEST_F(Grenades, AHeadOnWallHitLeavesThePositionFiniteOnTheNearSide) {
  stage();
  PartObject* g = grenade();
  ASSERT_NE(g, nullptr);
  g->state = 2;
  g->step = 1;
  g->position = Vec4{100, 200, kWallZ - 10, 1};
  g->destination = Vec4{0, 1, 20, 0};  // gravity makes it (0, 0, 20): straight at the wall
  part_dispatch(g);
  for (float c : {g->position.x, g->position.y, g->position.z, g->destination.x, g->destination.y,
                  g->destination.z})
    EXPECT_TRUE(std::isfinite(c));
  // Put back on the near side by the distance it went through, at 0.7 of its speed.
  EXPECT_NEAR(g->position.z, kWallZ - 10, 1e-3);
  EXPECT_NEAR(g->destination.z, 0.7f * 20, 1e-3);
  EXPECT_TRUE(sounded(0x1C002404)) << "a bounce above speed 7 sounds";
}

TEST_F(Grenades, TheLauncherLoadsTheFirstIdleShellOnceIntoTheWeapon) {
  ASSERT_NE(weapon_body(), nullptr);
  PartObject* l = launcher();
  ASSERT_NE(l, nullptr);
  shell_work(shell(l, 0))->phase = 2;
  EXPECT_EQ(wp2a_attach_wp24(player), 1);
  EXPECT_EQ(shell_work(shell(l, 1))->phase, 1);
  EXPECT_EQ(wp2a_attach_wp24(player), 0) << "one is loaded already";
  EXPECT_EQ(shell_work(shell(l, 2))->phase, 0);
  EXPECT_EQ(wp2a_shell_to_fire(l), 1u);
}

TEST_F(Grenades, FiringWithNoShellLoadedTakesTheShellThatHasFlownLongest) {
  ASSERT_NE(weapon_body(), nullptr);
  PartObject* l = launcher();
  ASSERT_NE(l, nullptr);
  const uint16_t flown[kLauncherShells] = {10, 50, 30};
  for (uint32_t i = 0; i < kLauncherShells; ++i) {
    shell_work(shell(l, i))->phase = 2;
    shell_work(shell(l, i))->flight_frames = flown[i];
  }
  l->sub_state = 1;
  act(0x98, kFireKey);
  part_dispatch(l);
  ShellWork* w = shell_work(shell(l, 1));
  EXPECT_EQ(w->flight_frames, 0);
  EXPECT_EQ(w->shot_action, 0x98);
  EXPECT_NEAR(w->shell_vel.z, 35.0f, 1e-4);
  EXPECT_EQ(shell(l, 1)->hit_volumes[0]->kind, 6);
  EXPECT_FLOAT_EQ(shell(l, 1)->position.z, 57.3861f);
  EXPECT_EQ(shell_work(shell(l, 0))->flight_frames, 10);
  EXPECT_EQ(shell_work(shell(l, 2))->flight_frames, 30);
}

TEST_F(Grenades, AShellThatFlies300FramesVanishesWithoutABlast) {
  ASSERT_NE(weapon_body(), nullptr);
  PartObject* l = launcher();
  ASSERT_NE(l, nullptr);
  PartObject* s = fire(l, 0x97);
  ASSERT_EQ(s, shell(l, 0));
  ShellWork* w = shell_work(s);
  ASSERT_EQ(w->phase, 2);
  int flying = 0;
  while (w->phase == 2 && flying < 400) {
    part_dispatch(s);
    ++flying;
  }
  EXPECT_EQ(flying, 301);
  EXPECT_EQ(w->display, 0);
  EXPECT_EQ(w->volumes, 0);
  EXPECT_FALSE(sounded(0x1D002404));
}

TEST_F(Grenades, AShellThatStrikesBlastsWithAVolumeGrowingTo220InTwelveFrames) {
  ASSERT_NE(weapon_body(), nullptr);
  PartObject* l = launcher();
  ASSERT_NE(l, nullptr);
  PartObject* s = fire(l, 0x97);
  ASSERT_EQ(s, shell(l, 0));
  part_dispatch(s);
  s->hits_dealt = 1;
  part_dispatch(l);
  ASSERT_EQ(shell_work(s)->phase, 3);
  part_dispatch(s);
  EXPECT_TRUE(sounded(0x1D002404));
  EXPECT_EQ(uint8_t(s->attack.id), 0x9a);
  EXPECT_EQ(shell_work(s)->volumes, 2);
  EXPECT_FLOAT_EQ(s->hit_volumes[1]->start_radius, 30.0f);
  for (int f = 1; f <= 12; ++f) part_dispatch(s);
  EXPECT_FLOAT_EQ(s->hit_volumes[1]->start_radius, 220.0f);
  part_dispatch(s);
  EXPECT_EQ(shell_work(s)->phase, 0) << "idle again, ready to be loaded";
}

}  // namespace
