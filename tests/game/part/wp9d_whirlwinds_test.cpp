// The arena boss's whirlwinds as the program's kind table steps them: the set by difficulty, the
// lanes they leave on, their life and speed, the cut chase once the player is stunned, their turn,
// the floor they run on, and the funnel's strips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../effect/effect_draw_support.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/part/wp9d_whirlwinds.h"
#include "game/record/game_record.h"
#include "part_world.h"

namespace {

constexpr uint8_t kPlayerStunned = 19;  // a player state of class 7
constexpr float kRimFloor = 10262.38f;

WhirlwindWork* work(GameObject* p) { return reinterpret_cast<WhirlwindWork*>(p->extra_work.get()); }

class Wp9d : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    difficulty = game_record().difficulty;
    g_System.resident_top = 0x1000000;
    effect_pool_build(256);
    effect_tables_reset();
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(4, {fixture::EffectFrame{0, 200}}));
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    std::memcpy(at, blob.data(), blob.size());
    effect_register_data(emu::to_addr(at), 2, 0, uint32_t(blob.size()));
    effect_register_data(emu::to_addr(at), 26, 2, uint32_t(blob.size()));
    boss = make(2, 0x1d);
    ASSERT_NE(boss, nullptr);
    // In the arena's middle, facing +z; the player far ahead.
    boss->position = Vec4{11800, 10240, 11800, 1};
    boss->angles.y = 0;
    player->position = Vec4{11800, 10240, 12400, 1};
    player->state = 0;
  }
  void TearDown() override {
    game_record().difficulty = difficulty;
    PartWorld::TearDown();
  }
  std::vector<PartObject*> whirlwinds() {
    std::vector<PartObject*> out;
    for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
      if (o->kind == 0x9d) out.push_back(static_cast<PartObject*>(o));
    return out;
  }
  void clear() {
    for (PartObject* p : whirlwinds()) obj_destroy(p);
    obj_remove_marked_all();
  }
  // The set with its first frame run; the first of it.
  PartObject* started(uint8_t diff) {
    game_record().difficulty = diff;
    EXPECT_NE(wp9d_spawn_set(boss), nullptr);
    for (PartObject* p : whirlwinds()) part_dispatch(p);
    return whirlwinds().empty() ? nullptr : whirlwinds().front();
  }
  static int frames_to_end(PartObject* p, int n = 1000) {
    int f = 0;
    while (p->routine == kRoutineMain && f < n) {
      part_dispatch(p);
      ++f;
    }
    return f;
  }

  GameObject* boss = nullptr;
  uint8_t difficulty = 1;
};

TEST_F(Wp9d, TheDifficultyGivesTheSetAndItsLanes) {
  struct Case {
    uint8_t difficulty;
    std::vector<uint16_t> lanes;
  } cases[] = {{0, {0, 2}}, {1, {0, 1, 2}}, {3, {0, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.difficulty));
    PartObject* first = started(c.difficulty);
    ASSERT_NE(first, nullptr);
    const std::vector<PartObject*> set = whirlwinds();
    ASSERT_EQ(set.size(), c.lanes.size());
    for (size_t i = 0; i < set.size(); ++i) {
      const uint16_t lane = work(set[i])->lane;
      EXPECT_EQ(lane, c.lanes[i]);
      // A quarter turn to the boss's one side, its heading, a quarter turn to the other; 100
      // out from it.
      const int32_t yaw = (int32_t(lane) * 1024 - 1024) & 0xfff;
      EXPECT_EQ(set[i]->angles.y, yaw);
      EXPECT_NEAR(set[i]->position.x, 11800 + 100 * calc_sin(yaw), 0.5f);
      EXPECT_NEAR(set[i]->position.z, 11800 + 100 * calc_cos(yaw), 0.5f);
    }
    clear();
  }
}

TEST_F(Wp9d, EachRunsItsStartAndChaseAtTheDifficultysSpeed) {
  struct Case {
    uint8_t difficulty;
    int frames;
    float speed;
  } cases[] = {{0, 15 + 210, 4.0f}, {1, 15 + 240, 5.0f}, {2, 15 + 280, 6.0f}, {3, 15 + 300, 6.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.difficulty));
    PartObject* p = started(c.difficulty);
    ASSERT_NE(p, nullptr);
    const Vec4 v = p->destination;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), c.speed, 1e-3f);
    EXPECT_EQ(frames_to_end(p), c.frames);
    EXPECT_EQ(p->routine, kRoutineEnd);
    clear();
  }
}

TEST_F(Wp9d, AStunnedPlayerCutsTheChaseTo50FramesEvenWhenHeRecovers) {
  PartObject* p = started(2);
  ASSERT_NE(p, nullptr);
  for (int f = 0; f < 15 + 20; ++f) part_dispatch(p);
  player->state = kPlayerStunned;
  part_dispatch(p);
  player->state = 0;
  EXPECT_EQ(frames_to_end(p), 50);
}

TEST_F(Wp9d, ItTurnsTowardTheSideOfThePlayerAtItsLimit) {
  PartObject* p = started(3);
  ASSERT_NE(p, nullptr);
  for (int f = 0; f < 15; ++f) part_dispatch(p);
  // Behind it: every frame turns by the whole limit until it heads back.
  player->position = Vec4{p->position.x - 500, 10240, p->position.z - 2000, 1};
  int32_t yaw = p->angles.y;
  part_dispatch(p);
  EXPECT_EQ(std::abs(int16_t(((p->angles.y - yaw) & 0xfff) << 4) >> 4), 40);
  yaw = p->angles.y;
  part_dispatch(p);
  EXPECT_EQ(std::abs(int16_t(((p->angles.y - yaw) & 0xfff) << 4) >> 4), 40);
}

TEST_F(Wp9d, ItRunsOnTheArenaFloorAndOnTheRimHeightOutsideIt) {
  PartObject* p = started(0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  float bowl = 0;
  const float dx = p->position.x - 11800, dz = p->position.z - 11800;
  bowl = 10234.56f + std::sqrt(dx * dx + dz * dz) * 0.004767566f;
  EXPECT_NEAR(p->position.y, bowl + 5.0f, 0.01f);
  p->position = Vec4{13000, 0, 11800, 1};
  part_dispatch(p);
  EXPECT_NEAR(p->position.y, kRimFloor + 5.0f, 0.01f) << "nothing ends it there";
  EXPECT_EQ(p->routine, kRoutineMain);
  EXPECT_EQ(active_volumes(p), 1u);
}

TEST_F(Wp9d, TheFunnelGrowsInHoldsWhileItsWhirlwindRunsAndFadesAfterIt) {
  PartObject* p = started(1);
  ASSERT_NE(p, nullptr);
  EffectInstance* vortex = nullptr;
  for (EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr; i = i->next.get())
    if (i->id == 0x00ff021a && i->owner2.get() == p) vortex = i;
  ASSERT_NE(vortex, nullptr);
  EXPECT_NE(vortex->draw, 0u) << "drawn by its own routine";
  auto alpha = [&] { return vortex->colour >> 24; };
  wp9d_fx_update(vortex);
  EXPECT_EQ(alpha(), 0u);
  for (int n = 0; n < 9; ++n) wp9d_fx_update(vortex);
  EXPECT_LT(alpha(), 96u);
  wp9d_fx_update(vortex);
  EXPECT_EQ(alpha(), 96u);
  for (int n = 0; n < 20; ++n) wp9d_fx_update(vortex);
  EXPECT_EQ(alpha(), 96u) << "held while the whirlwind runs";
  frames_to_end(p);
  part_dispatch(p);  // its end: no model, so it goes at once
  int updates = 0;
  while ((vortex->flags & kEffectKillAfter) == 0 && updates < 100) {
    wp9d_fx_update(vortex);
    ++updates;
  }
  EXPECT_EQ(updates, 32) << "three a frame from 96";
}

// The funnel in front of a camera at the origin: its strips in the frame's records.
class Wp9dVortex : public drawtest::EffectDraw {};

TEST_F(Wp9dVortex, TheFunnelDrawsEveryHalfColumnThatProjectsAsOneStripFadingAtItsEnds) {
  place.reg(26, 2, blob);
  struct Case {
    float z;
    size_t strips;
  } cases[] = {{4000, 2 * 16 * 2}, {-4000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    EffectInstance* e = effect_create(0x00ff021a, 1);
    ASSERT_NE(e, nullptr);
    e->update = effect_routine_id(wp9d_fx_update);
    e->draw = effect_routine_id(wp9d_fx_vortex_draw);
    // Grown to its full strength.
    e->position = Vec4{0, -240, c.z, 1};
    e->colour = 0x60000000;
    e->rotation = 0;
    std::memset(e->parameters, 0, sizeof e->parameters);
    const float strength = 1.0f;
    std::memcpy(&e->parameters[8], &strength, 4);
    e->parameters[0] = 1;
    const size_t before = drawtest::records().size();
    wp9d_fx_vortex_draw(e);
    std::vector<drawtest::Record> all = drawtest::records();
    ASSERT_EQ(all.size() - before, c.strips);
    if (c.strips != 0) {
      // The foot ring is 0.3 of the full 120 wide: point 0 of column 0 lies 36 along +z.
      EXPECT_EQ(drawtest::rd32(all[before].at, 24), drawtest::xy_at(0, -240, c.z + 36));
    }
    for (size_t i = before; i < all.size(); ++i) {
      const uint8_t* r = all[i].at;
      EXPECT_EQ(((all[i].code() >> 19) & 0x7f) / 2, 18u) << "nine rings of a half, two a ring";
      const uint32_t light = (i - before) < 32 ? 0x505050 : 0x303030;
      const bool lower = (i - before) % 2 == 0;
      // The bottom ring of the lower halves and the top ring of the upper ones lose their alpha.
      const uint32_t first = drawtest::rd32(r, 24 + 8), last = drawtest::rd32(r, 24 + 17 * 24 + 8);
      EXPECT_EQ(first, lower ? light : (light | 0x60000000u)) << i;
      EXPECT_EQ(last, lower ? (light | 0x60000000u) : light) << i;
    }
    effect_kill(e);
  }
}

}  // namespace
