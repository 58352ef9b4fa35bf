// The quake pillars: which enemies get one by the charge level, the order they rise in, and the
// rising volume of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/heap.h"
#include "class/c_system.h"
#include "game/effect2/attack_waves.h"
#include "game/object/hit_volume.h"
#include "game/part/wp38_pillars.h"
#include "part_world.h"

namespace {

// Checks the pillars that wp39_spawn_targets raises: one for the weapon itself, with target 0, and
// one under each enemy chosen by distance. The fixture reads the charge level from g_charge and
// gives the sort its own heap, so a test sets both before it spawns. It then finds a pillar by the
// target address in its PillarWork and steps it with part_dispatch, watching the routine change.
// Enemies and pillars stay listed until destroyed, so a looping test empties them between cases.
int32_t g_charge = 0;

class Pillars : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    ::PartWorld w{};
    // The lambda reads g_charge when it is called, so a test can change the level without
    // installing the table again.
    w.owner_charge_level = [](GameObject*) { return g_charge; };
    part_world_install(w);
    g_charge = 0;
    player->position = Vec4{0, 0, 0, 1};
    resident_heap(0x1000);
  }
  // The resident heap the list of enemies is sorted in, of `bytes` bytes.
  static void resident_heap(uint32_t bytes) {
    auto* h = emu::console_static<HeapAllocator>(1);
    void* buffer = emu::console_static_bytes(bytes, 16);
    ASSERT_TRUE(h != nullptr && buffer != nullptr);
    heap_init(h, buffer, bytes);
    g_System.system_heap = h;
  }
  // An enemy that can be aimed at, at (x, 0, z).
  GameObject* enemy(float x, float z = 0) {
    GameObject* e = actor(2);
    if (e == nullptr) return nullptr;
    e->position = Vec4{x, 0, z, 1};
    e->target_class = 1;
    return e;
  }
  // The pillars made, in the order they were listed.
  static std::vector<PartObject*> pillars() {
    std::vector<PartObject*> out;
    // The walk keeps its place outside this loop, as obj_next() takes no argument, so no other
    // walk may start inside it. Collecting first lets callers destroy the parts they got.
    for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
      if (o->kind == 0x38) out.push_back(static_cast<PartObject*>(o));
    return out;
  }
  static PillarWork* work(PartObject* p) {
    return reinterpret_cast<PillarWork*>(p->extra_work.get());
  }
  static PartObject* pillar_under(const GameObject* target) {
    for (PartObject* p : pillars())
      if (work(p)->target == emu::to_addr(target)) return p;
    return nullptr;
  }
};

TEST_F(Pillars, TheChargeLevelSetsTheReachAndHowManyEnemiesGetAPillar) {
  // The field made counts the weapon's pillar too: five enemies at level 0 give 5 pillars, one for
  // the weapon and four for 100 to 400, which leaves 500 without.
  struct Case {
    const char* name;
    int32_t charge;
    std::vector<float> enemies;  // distances along x
    int32_t made;
    uint8_t level;
  } cases[] = {
      {"level 0, five in reach", 0, {500, 100, 400, 200, 300}, 5, 0},
      {"level 0, one out of reach", 0, {100, 901}, 2, 0},
      {"level 1", 1, {100, 200, 300, 400, 500, 600, 1199}, 6, 1},
      {"charge 3 counts as 2", 3, {100, 1450, 1501}, 3, 2},
      // Pool 7 holds six parts: the sixth target's pillar is refused and only it is missing.
      {"level 2, six in reach", 2, {100, 200, 300, 400, 500, 600}, 6, 2},
      {"no enemies", 2, {}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_charge = c.charge;
    std::vector<GameObject*> made_for;
    for (float d : c.enemies) made_for.push_back(enemy(d));
    EXPECT_EQ(wp39_spawn_targets(player), c.made);
    const std::vector<PartObject*> ps = pillars();
    ASSERT_EQ(ps.size(), size_t(c.made));
    EXPECT_EQ(work(ps[0])->target, 0u) << "the weapon's pillar comes first";
    for (PartObject* p : ps) EXPECT_EQ(work(p)->level, c.level);
    // The nearest ones have pillars, numbered by distance.
    std::vector<float> sorted = c.enemies;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < made_for.size(); ++i) {
      const float d = c.enemies[i];
      // std::find gives the first match, so the rank is right only while the distances in a case
      // differ. With 5 made, ranks 0 to 3 have pillars, with index 1 to 4.
      const size_t rank = size_t(std::find(sorted.begin(), sorted.end(), d) - sorted.begin());
      PartObject* p = pillar_under(made_for[i]);
      if (rank + 1 < size_t(c.made)) {
        ASSERT_NE(p, nullptr) << "distance " << d;
        EXPECT_EQ(work(p)->index, rank + 1) << "distance " << d;
      } else {
        EXPECT_EQ(p, nullptr) << "distance " << d;
      }
    }
    for (GameObject* o : made_for) obj_destroy(o);
    for (PartObject* p : ps) obj_destroy(p);
    obj_remove_marked_all();
  }
}

TEST_F(Pillars, WithoutRoomToSortTheEnemiesNoPillarRises) {
  // Replaces the heap from SetUp with one too small for a list of eight enemies. Even the weapon's
  // pillar, which needs no target, must then stay away.
  resident_heap(64);
  for (int i = 0; i < 8; ++i) enemy(float(100 * (i + 1)));
  EXPECT_EQ(wp39_spawn_targets(player), 0);
  EXPECT_TRUE(pillars().empty());
}

TEST_F(Pillars, AnEqualDistanceGoesBehindTheEarlierEnemy) {
  GameObject* near = enemy(100);
  for (float d : {200.0f, 300.0f}) enemy(d);
  // Both stand exactly 400 from the player and level 0 serves four targets, so the tie decides
  // which of them gets the last pillar.
  GameObject* first = enemy(0, 400);
  GameObject* second = enemy(400, 0);
  ASSERT_EQ(wp39_spawn_targets(player), 5);
  EXPECT_EQ(work(pillar_under(near))->index, 1);
  ASSERT_NE(pillar_under(first), nullptr);
  EXPECT_EQ(work(pillar_under(first))->index, 4);
  EXPECT_EQ(pillar_under(second), nullptr);
}

TEST_F(Pillars, EachPillarWaitsTenFramesPerPlaceThenRisesForEightAndLivesThirty) {
  enemy(100);
  enemy(200);
  GameObject* third = enemy(300);
  ASSERT_EQ(wp39_spawn_targets(player), 4);
  PartObject* p = pillar_under(third);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(work(p)->index, 3);
  // Index 3 at ten frames a place makes 30 frames of waiting.
  for (int f = 1; f <= 30; ++f) {
    part_dispatch(p);
    ASSERT_EQ(p->routine, kRoutineInit) << "frame " << f;
  }
  part_dispatch(p);  // the 31st frame after the call: it rises
  ASSERT_EQ(p->routine, kRoutineMain);
  EXPECT_EQ(p->attack.damage, 600);
  EXPECT_FLOAT_EQ(p->position.x, 300.0f);
  const HitVolume* v = p->hit_volumes[0].get();
  EXPECT_FLOAT_EQ(v->start_radius, 60.0f);
  // Each frame lifts the start point by 12, so eight frames take it from 60 to 156 while the end
  // point stays at 60.
  for (int f = 1; f <= 8; ++f) part_dispatch(p);
  EXPECT_FLOAT_EQ(v->local_start.y, 60.0f + 8 * 12.0f);
  EXPECT_FLOAT_EQ(v->local_end.y, 60.0f);
  EXPECT_EQ(active_mask(p), 1u);
  part_dispatch(p);
  EXPECT_FLOAT_EQ(v->local_start.y, 60.0f + 8 * 12.0f) << "it stops rising";
  // Counts the nine frames already run in the main routine, not the one that entered it.
  int lived = 9;
  while (p->routine == kRoutineMain && lived < 100) {
    part_dispatch(p);
    ++lived;
  }
  EXPECT_EQ(lived, 30);
}

TEST_F(Pillars, TheWeaponsPillarRisesAtOnceAndKeepsTheWaveSlot) {
  attack_wave_slots()[kAttackWaveSlotPlayer] = AttackWaveSlot{};
  g_charge = 1;
  ASSERT_EQ(wp39_spawn_targets(player), 1);
  PartObject* p = pillars()[0];
  part_dispatch(p);
  ASSERT_EQ(p->routine, kRoutineMain);
  part_dispatch(p);
  const AttackWaveSlot& s = attack_wave_slots()[kAttackWaveSlotPlayer];
  EXPECT_EQ(s.source, 4);
  EXPECT_EQ(s.mode, 1);
  EXPECT_FLOAT_EQ(s.reach, 70.0f);
}

TEST_F(Pillars, APillarWhoseTargetEndsOrIsFreedNeverRises) {
  struct Case {
    const char* name;
    void (*change)(GameObject* target);
  } cases[] = {
      {"ending", [](GameObject* t) { t->flags |= 0x10; }},
      {"freed",
       [](GameObject* t) {
         obj_destroy(t);
         obj_remove_marked_all();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* t = enemy(100);
    ASSERT_EQ(wp39_spawn_targets(player), 2);
    PartObject* p = pillar_under(t);
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    c.change(t);
    // With index 1 the pillar would rise on its 11th frame; one frame before the change and up to
    // twelve after it cover that. Had it risen, the loop would stop in the main routine.
    for (int f = 0; f < 12 && p->routine == kRoutineInit; ++f) part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineEnd);
    EXPECT_FALSE(p->attack_found);
    for (PartObject* q : pillars()) obj_destroy(q);
    // The freed case has already destroyed its target, which must not be destroyed twice.
    if (obj_is_valid(t)) obj_destroy(t);
    obj_remove_marked_all();
  }
}

}  // namespace
