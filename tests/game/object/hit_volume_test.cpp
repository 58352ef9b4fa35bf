#include <gtest/gtest.h>

#include <vector>

#include "box_recorder.h"
#include "class/c_system.h"
#include "hit_volume_world.h"

namespace {

using hittest::HitWorld;
using objtest::ObjectWorld;

uint16_t slot_of(const HitVolume* v) { return uint16_t(v - hit_volume_pool()->records); }

TEST_F(ObjectWorld, PoolAndAttachShareTheRecordsThroughOneFreeList) {
  // Two parts of two volumes each take records 0-1 and 2-3 as chains in list order.
  GameObject* a = make(4, 0x10);
  GameObject* b = make(4, 0x10);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(slot_of(a->hit_volumes[0].get()), 0);
  EXPECT_EQ(slot_of(b->hit_volumes[1].get()), 3);
  EXPECT_EQ(hit_volume_pool()->next[0], 1);
  EXPECT_EQ(hit_volume_pool()->next[1], kHitChainEnd);
  EXPECT_EQ(b->hit_volumes[1]->index, 1);
  EXPECT_EQ(volumes_free(), 252);

  // Detaching puts a's chain in front of the free list; the next three come from there.
  a->hit_volumes[1]->kind = 9;
  hit_volume_detach_all(a);
  EXPECT_EQ(a->hit_volume_count, 0);
  EXPECT_FALSE(a->hit_volumes[1]);
  EXPECT_EQ(volumes_free(), 254);
  HitVolume* c = hit_volume_alloc(3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(slot_of(c), 0);
  EXPECT_EQ(hit_volume_pool()->next[0], 1);
  EXPECT_EQ(hit_volume_pool()->next[1], 4);
  EXPECT_EQ(hit_volume_pool()->next[4], kHitChainEnd);
  EXPECT_EQ(hit_volume_pool()->records[1].kind, 0);  // handed out zeroed
  EXPECT_EQ(volumes_free(), 251);

  // A short pool takes nothing and fails the attach.
  GameObject* d = make(4, 0x11);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(hit_volume_alloc(252), nullptr);
  EXPECT_EQ(hit_volume_attach(d, 252), 1);
  EXPECT_EQ(d->hit_volume_count, 0);
  EXPECT_EQ(volumes_free(), 251);
  hit_volume_free(c);
  hit_volume_free(nullptr);
  EXPECT_EQ(volumes_free(), 254);
}

TEST(HitKindTable, MatchesTheListOfKindsThatMeet) {
  const std::vector<std::vector<uint32_t>> meets = {
      {3, 5, 10}, {6, 10}, {4, 7},    {0, 4, 7},
      {2, 3, 11}, {0, 7},  {1, 7},    {2, 3, 5, 6, 9, 10, 11},
      {9, 11},    {7, 8},  {0, 1, 7}, {4, 7, 8}};
  for (uint32_t a = 0; a < kHitKinds; ++a) {
    for (uint32_t b = 0; b < kHitKinds; ++b) {
      const bool listed = std::find(meets[a].begin(), meets[a].end(), b) != meets[a].end();
      EXPECT_EQ(hit_kind_meets(a, b), listed ? 1 : 0) << a << " " << b;
    }
  }
  EXPECT_EQ(hit_kind_meets(12, 7), 0);
  EXPECT_EQ(hit_kind_meets(7, 200), 0);
}

TEST_F(HitWorld, SetUpPlacesThePointsInTheFrameAndIgnoresTooLargeGrids) {
  GameObject* o = actor(3);
  Mat4* frame = emu::console_static<Mat4>(1);
  frame->row[0] = {1, 0, 0, 0};
  frame->row[1] = {0, 1, 0, 0};
  frame->row[2] = {0, 0, 1, 0};
  frame->row[3] = {10, 0, 0, 1};
  const Vec4 start{1, 2, 3, 0};  // w is forced to 1, so the frame's translation applies
  const Vec4 end{0, 5, 0, 7};
  hit_volume_setup(o, 1, 4, 8, frame, 2.0f, &start, 3.0f, &end, 7, 0x10);
  HitVolume* v = o->hit_volumes[1].get();
  EXPECT_EQ(v->world_start, (Vec4{11, 2, 3, 1}));
  EXPECT_EQ(v->prev_world_end, (Vec4{10, 5, 0, 1}));
  EXPECT_EQ(v->local_end.w, 1.0f);
  EXPECT_EQ(v->frame.get(), frame);
  EXPECT_EQ(v->rows * v->columns, 32);
  EXPECT_EQ(v->active, 0);

  test::BoxRecorder boxes;
  hit_volume_setup(o, 1, 5, 7, nullptr, 9.0f, nullptr, 9.0f, nullptr, 1, 0);  // 35 points
  hit_volume_setup(o, 1, 33, 1, nullptr, 9.0f, nullptr, 9.0f, nullptr, 1, 0);
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(v->rows, 4);
  EXPECT_EQ(v->kind, 7);
  EXPECT_EQ(v->start_radius, 2.0f);
  EXPECT_EQ(v->world_start, (Vec4{11, 2, 3, 1}));

  // Null points are the origin; without a model a null frame leaves the points in world space.
  hit_volume_setup(o, 0, 1, 1, nullptr, 1.0f, nullptr, 1.0f, nullptr, 0, 0);
  EXPECT_EQ(o->hit_volumes[0]->world_start, (Vec4{0, 0, 0, 1}));
}

TEST_F(HitWorld, UpdateSweepsTheGridFromLastFramesPlace) {
  GameObject* o = actor(3);
  HitVolume* v = put(o, 0, 0, {0, 0, 0}, 1.0f, 0, 3, 3, {0, 10, 0}, 1.0f);
  // First frame: off last frame, so column 0 only, at this frame's place.
  move(v, {4, 0, 0}, {4, 10, 0});
  list({o});
  EXPECT_EQ(v->points[0], (Vec4{4, 0, 0, 1}));
  EXPECT_EQ(v->points[3], (Vec4{4, 5, 0, 1}));
  EXPECT_EQ(v->points[6], (Vec4{4, 10, 0, 1}));
  EXPECT_EQ(v->points[1], (Vec4{}));
  EXPECT_EQ(v->points[4], (Vec4{}));
  // Second frame: every column from last frame's ends to this frame's.
  hit_volume_save_previous(o);
  move(v, {10, 0, 0}, {10, 10, 0});
  list({o});
  const float xs[3] = {4, 7, 10};
  for (uint32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(v->points[c], (Vec4{xs[c], 0, 0, 1})) << c;
    EXPECT_EQ(v->points[3 + c], (Vec4{xs[c], 5, 0, 1})) << c;
    EXPECT_EQ(v->points[6 + c], (Vec4{xs[c], 10, 0, 1})) << c;
  }
  EXPECT_EQ(hit_volume_pool()->active_count, 1);
}

TEST_F(HitWorld, AnOwnerOffLastFrameTestsOneColumnAtThisFramesPlace) {
  GameObject* a = actor(4);
  GameObject* e = actor(2);
  // Four columns, but off last frame: the stale columns (zeroes at the origin) and last frame's
  // place (x = 0) must not touch the enemy at the origin.
  HitVolume* v = put(a, 0, 0, {0, 0, 0}, 1.0f, 0, 1, 4);
  move(v, {20, 0, 0});
  put(e, 0, 3, {0, 0, 0}, 1.0f);
  list({a, e});
  EXPECT_EQ(hit_volume_test_all(), 0u);
  move(v, {1, 0, 0});
  list({a, e});
  EXPECT_EQ(hit_volume_test_all(), 1u);
  EXPECT_EQ(v->contact_columns[0], 0);
}

TEST_F(HitWorld, AOneRowVolumeUsesOnlyItsStartPointAndStartRadius) {
  GameObject* a = actor(4);
  GameObject* e = actor(2);
  put(a, 0, 0, {0, 0, 0}, 1.0f, 0, 1, 1, {0, 50, 0}, 100.0f);
  HitVolume* b = put(e, 0, 3, {0, 50, 0}, 1.0f);
  list({a, e});
  EXPECT_EQ(hit_volume_test_all(), 0u);
  move(b, {0, 1.5f, 0});
  list({a, e});
  EXPECT_EQ(hit_volume_test_all(), 1u);
}

TEST_F(HitWorld, PairRulesDecideWhichVolumesMeet) {
  enum Relation { kApart, kAPartOfB, kBPartOfA, kSameOwner };
  struct Case {
    const char* what;
    uint32_t kind_a, flags_a, kind_b, flags_b;
    Relation relation;
    float distance;  // radii 1 + 1
    uint32_t contacts;
  } cases[] = {
      {"kinds that meet", 0, 0, 3, 0, kApart, 1.0f, 1},
      {"kinds 7 and 7", 7, 0, 7, 0, kApart, 1.0f, 0},
      {"kinds 0 and 1", 0, 0, 1, 0, kApart, 1.0f, 0},
      {"exactly the summed radius", 0, 0, 3, 0, kApart, 2.0f, 0},
      {"just inside", 0, 0, 3, 0, kApart, 1.99f, 1},
      {"A disabled", 0, kHitDisabled, 3, 0, kApart, 1.0f, 0},
      {"B disabled", 0, 0, 3, kHitDisabled, kApart, 1.0f, 0},
      {"group bit on one side", 0, kHitGroupA, 3, 0, kApart, 1.0f, 0},
      {"group bit on both", 0, kHitGroupA, 3, kHitGroupA, kApart, 1.0f, 1},
      {"other group bit on one", 0, kHitGroupA, 3, kHitGroupA | kHitGroupB, kApart, 1.0f, 0},
      {"side bit A on both", 0, kHitSideA, 3, kHitSideA, kApart, 1.0f, 0},
      {"side bit B on both", 0, kHitSideB, 3, kHitSideB, kApart, 1.0f, 0},
      {"different side bits", 0, kHitSideA, 3, kHitSideB, kApart, 1.0f, 1},
      {"side bit on one", 0, kHitSideA, 3, 0, kApart, 1.0f, 1},
      {"B kind 3, A not-kind-3", 0, kHitNotKind3, 3, 0, kApart, 1.0f, 0},
      {"A kind 3, B not-kind-3", 3, 0, 0, kHitNotKind3, kApart, 1.0f, 0},
      {"not-kind-3 against kind 4", 3, 0, 4, 0, kApart, 1.0f, 1},
      {"part first, its parent second", 7, 0, 2, 0, kAPartOfB, 1.0f, 0},
      {"parent first, its part second", 7, 0, 2, 0, kBPartOfA, 1.0f, 0},
      {"one owner's own volumes", 7, 0, 2, 0, kSameOwner, 1.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hit_volume_pool_init();
    GameObject* a = actor(c.relation == kAPartOfB ? 4 : 3);
    GameObject* b = c.relation == kSameOwner ? a : actor(c.relation == kBPartOfA ? 4 : 2);
    if (c.relation == kAPartOfB) a->owner = b;
    if (c.relation == kBPartOfA) b->owner = a;
    put(a, 0, c.kind_a, {0, 0, 0}, 1.0f, c.flags_a);
    put(b, 1, c.kind_b, {c.distance, 0, 0}, 1.0f, c.flags_b);
    if (a == b) {
      list({a});
    } else {
      list({a, b});
    }
    EXPECT_EQ(hit_volume_test_all(), c.contacts);
  }
}

TEST_F(HitWorld, SearchFollowsRowsOfABThenColumnsOfAB) {
  // A three-row blade sweeping past a two-row body: the first pair in loop order is the contact.
  GameObject* a = actor(4);
  GameObject* e = actor(2);
  HitVolume* blade = put(a, 0, 0, {0, 0, 0}, 0.5f, 0, 3, 3, {0, 20, 0}, 0.5f);
  HitVolume* body = put(e, 0, 3, {5, 10, 0}, 0.5f, 0, 2, 1, {5, 30, 0}, 0.5f);
  hit_volume_save_previous(a);
  hit_volume_save_previous(e);
  move(blade, {10, 0, 0}, {10, 20, 0});
  list({a, e});
  EXPECT_EQ(hit_volume_test_all(), 1u);
  ASSERT_EQ(blade->record_count, 1);
  // Row 1 of the blade (y 10) meets row 0 of the body (y 10) at column 1 (x 5).
  EXPECT_EQ(blade->own_positions[0], 0.5f);
  EXPECT_EQ(blade->partner_positions[0], 0.0f);
  EXPECT_EQ(blade->contact_columns[0], 1);
  EXPECT_EQ(blade->contact_points[0], (Vec4{5, 10, 0, 1}));
  EXPECT_EQ(blade->partners[0].get(), body);
}

TEST_F(HitWorld, TwoVolumesOfOneEnemyKeepOneRecordAtTheLowerColumn) {
  GameObject* a = actor(4);
  GameObject* e = actor(2);
  HitVolume* blade = put(a, 0, 0, {0, 0, 0}, 0.5f, 0, 1, 5);
  HitVolume* far = put(e, 0, 3, {6, 0, 0}, 0.5f);   // column 3 of the sweep, listed first
  HitVolume* near = put(e, 1, 3, {2, 0, 0}, 0.5f);  // column 1
  hit_volume_save_previous(a);
  move(blade, {8, 0, 0});
  list({a, e});
  EXPECT_EQ(hit_volume_test_all(), 2u);
  ASSERT_EQ(blade->record_count, 1);
  EXPECT_EQ(blade->partners[0].get(), near);
  EXPECT_EQ(blade->contact_columns[0], 1);
  EXPECT_EQ(blade->contact_points[0], (Vec4{2, 0, 0, 1}));
  // Only the record that stayed is mirrored.
  EXPECT_EQ(far->record_count, 0);
  ASSERT_EQ(near->record_count, 1);
  EXPECT_EQ(near->partners[0].get(), blade);
}

TEST_F(HitWorld, MirroredRecordsRaiseTheCountersOfTheAttackingSide) {
  struct Case {
    uint32_t flags_a;
    uint8_t a_dealt, a_taken, b_dealt, b_taken;
  } cases[] = {
      {kHitAttacker, 2, 0, 0, 1},  // A strikes: its hit counts for it and against B
      {0, 1, 1, 1, 0},             // A is struck: only the record itself counts as dealt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags_a);
    hit_volume_pool_init();
    GameObject* a = actor(4);
    GameObject* b = actor(2);
    HitVolume* va = put(a, 0, 0, {0, 0, 0}, 1.0f, c.flags_a, 2, 1, {0, 10, 0}, 1.0f);
    put(a, 1, 0, {0, 10, 0}, 1.0f, c.flags_a);  // a second volume of A on the same body
    HitVolume* vb = put(b, 0, 3, {0, 10, 0}, 1.0f);
    vb->own_positions[0] = 0.25f;  // the mirror leaves the partner's own fields alone
    list({a, b});
    EXPECT_EQ(hit_volume_test_all(), 2u);
    ASSERT_EQ(vb->record_count, 1);  // one record per opposing object
    EXPECT_EQ(vb->partners[0].get(), va);
    EXPECT_EQ(vb->partner_positions[0], 1.0f);
    EXPECT_EQ(vb->own_positions[0], 0.25f);
    EXPECT_EQ(vb->contact_points[0], va->contact_points[0]);
    EXPECT_EQ(a->hits_dealt, c.a_dealt + 1);  // the second volume's own record
    EXPECT_EQ(a->hits_taken, c.a_taken);
    EXPECT_EQ(b->hits_dealt, c.b_dealt);
    EXPECT_EQ(b->hits_taken, c.b_taken);
  }
}

TEST_F(HitWorld, FirstContactVolumesGoFirstAndRecordOnlyTheOwnersFirstHit) {
  GameObject* o = actor(3);
  GameObject* e1 = actor(2);
  GameObject* e2 = actor(2);
  HitVolume* n0 = put(o, 0, 9, {100, 0, 0}, 1.0f);
  HitVolume* f1 = put(o, 1, 0, {0, 0, 0}, 1.0f, kHitFirstContact);
  HitVolume* n2 = put(o, 2, 9, {200, 0, 0}, 1.0f);
  HitVolume* f3 = put(o, 3, 0, {50, 0, 0}, 1.0f, kHitFirstContact);
  list({o});
  hit_volume_sort_priority();
  const HitVolume* want[] = {f1, f3, n2, n0};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(hit_volume_pool()->active[i].get(), want[i]) << i;

  // f1 touches both enemies but keeps one record; f3 touches e2 after its owner's first hit.
  put(e1, 0, 3, {1, 0, 0}, 1.0f);
  put(e2, 0, 3, {-1, 0, 0}, 1.0f);
  put(e2, 1, 3, {50, 0, 0}, 1.0f);
  list({e1, e2, o});
  EXPECT_EQ(hit_volume_test_all(), 3u);
  EXPECT_EQ(f1->record_count, 1);
  EXPECT_EQ(f3->record_count, 0);
  EXPECT_EQ(o->hits_dealt, 1);
}

TEST_F(HitWorld, TheListStopsTakingVolumesAt256) {
  // Owners that update more than once a frame list their volumes again: 3 + 63 x 4 = 255 entries
  // before z, whose second volume is the 257th.
  for (bool toucher_listed : {true, false}) {
    SCOPED_TRACE(toucher_listed);
    hit_volume_pool_init();
    GameObject* x = actor(3);
    GameObject* y = actor(5);
    GameObject* z = actor(2);
    put(x, 0, 0, {0, 0, 0}, 1.0f);
    for (uint32_t i = 0; i < 4; ++i) put(y, i, 9, {1000, 0, 0}, 1.0f);
    put(z, 0, 3, {toucher_listed ? 0.0f : 500.0f, 0, 0}, 1.0f);
    put(z, 1, 3, {toucher_listed ? 500.0f : 0.0f, 0, 0}, 1.0f);
    hit_volume_list_clear();
    for (int i = 0; i < 3; ++i) hit_volume_update(x);
    for (int i = 0; i < 63; ++i) hit_volume_update(y);
    hit_volume_update(z);
    EXPECT_EQ(hit_volume_pool()->active_count, 256);
    EXPECT_EQ(hit_volume_test_all(), toucher_listed ? 3u : 0u);
  }
}

}  // namespace

namespace {

std::vector<GameObject*>* g_reacted = nullptr;
void record_reaction(GameObject* o) { g_reacted->push_back(o); }

TEST_F(HitWorld, ReactionsRunByClassAndSkipTheClassesTheResetKept) {
  std::vector<GameObject*> reacted;
  g_reacted = &reacted;
  const ObjCode react = obj_code_register(record_reaction);
  // Created in an order unlike the reactions' own.
  GameObject* part = actor(4);
  GameObject* prop6 = actor(6);
  GameObject* npc = actor(3);
  GameObject* enemy = actor(2);
  GameObject* prop5 = actor(5);
  GameObject* buddy = actor(1);
  GameObject* scenery = actor(7);
  GameObject* dead = actor(3);
  dead->alive = 0;
  GameObject* all[] = {player, part, prop6, npc, enemy, prop5, buddy, scenery, dead};
  for (GameObject* o : all) {
    o->hit_reaction = react;
    o->hits_dealt = 5;
    o->hits_taken = 6;
  }
  hit_volume_list_clear();
  EXPECT_EQ(hit_volume_test_all(), 0u);
  hit_reactions_run();
  // Class 7 is not visited; the alive byte counts for the reset only.
  const std::vector<GameObject*> order = {player, buddy, enemy, npc, dead, prop6, prop5, part};
  EXPECT_EQ(reacted, order);
  EXPECT_EQ(player->hits_dealt + npc->hits_taken + part->hits_dealt, 0);
  EXPECT_EQ(dead->hits_dealt, 5);
  EXPECT_EQ(scenery->hits_taken, 6);

  // Frozen enemies and player keep their counters, and their reactions do not run again.
  reacted.clear();
  enemy->hits_taken = 1;
  player->hits_dealt = 2;
  npc->hits_taken = 3;
  g_System.freeze[0] = 0x4000000 | 0x8000000;
  hit_volume_test_all();
  hit_reactions_run();
  const std::vector<GameObject*> unfrozen = {buddy, npc, dead, prop6, prop5, part};
  EXPECT_EQ(reacted, unfrozen);
  EXPECT_EQ(enemy->hits_taken, 1);
  EXPECT_EQ(player->hits_dealt, 2);
  EXPECT_EQ(npc->hits_taken, 0);
  g_System.freeze[0] = 0;
  g_reacted = nullptr;
}

}  // namespace
