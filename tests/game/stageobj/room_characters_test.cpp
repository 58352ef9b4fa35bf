#include <gtest/gtest.h>
#include <algorithm>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "game/object/object_manager.h"
#include "game/stage/shadow.h"
#include "game/stageobj/object_services.h"
#include "sdk/vu0_math.h"
#include "stageobj_world.h"

namespace {

constexpr uint16_t kStaticProp = 0x2c;  // a class-5 kind with a row and no code of its own

using sotest::StageObjWorld;

TEST_F(StageObjWorld, CharacterExistsOnlyWithAPartListRowForItsKindAndSub) {
  struct Case {
    uint16_t kind, sub;
    bool made;
    uint32_t parts;
  };
  const Case cases[] = {
      {0, 1, true, 1},   {0, 0, false, 0},  {2, 0, true, 1},   {2, 1, false, 0}, {4, 0, true, 1},
      {4, 3, false, 0},  {10, 0, true, 1},  {10, 1, false, 0}, {9, 0, false, 0}, {22, 0, false, 0},
      {24, 0, false, 0}, {25, 0, false, 0}, {37, 0, false, 0}, {1, 7, true, 0},  {19, 200, true, 0},
  };
  for (const Case& c : cases) {
    const uint32_t free_before = volumes_free();
    GameObject* o = npc_create(npc_manager(), at(c.kind, c.sub));
    EXPECT_EQ(o != nullptr, c.made) << "kind " << c.kind << " sub " << c.sub;
    if (o == nullptr) {
      EXPECT_EQ(volumes_free(), free_before) << "kind " << c.kind << ": volumes came back";
      continue;
    }
    uint32_t parts = 0;
    for (auto& child : o->children) parts += child ? 1 : 0;
    EXPECT_EQ(parts, c.parts) << "kind " << c.kind;
  }
}

TEST_F(StageObjWorld, FailedPartTakesTheCharacterAndItsVolumesDown) {
  part_rows = {objtest::end_row()};  // no part can be made, neither of the class's own kinds
  obj_descriptor_install(4, part_rows.data());  // nor of the kinds in the shared table
  obj_descriptor_install(kDescriptorShared, part_rows.data());
  const uint32_t free_before = volumes_free();
  EXPECT_EQ(npc_create(npc_manager(), at(0, 1)), nullptr);
  EXPECT_EQ(volumes_free(), free_before);
  obj_remove_marked_all();
  EXPECT_EQ(count(3), 0u);
}

TEST_F(StageObjWorld, KindOneTakesHitPointsFromItsSubsRow) {
  for (uint16_t sub : {0, 0x80}) {
    auto* a = static_cast<ActorObject*>(npc_create(npc_manager(), at(1, sub)));
    ASSERT_NE(a, nullptr);
    const auto& row = kNpc01HitPoints[sub ? 1 : 0];
    EXPECT_NE(std::find(std::begin(row), std::end(row), a->hp), std::end(row)) << a->hp;
    EXPECT_EQ(a->hp_max, a->hp);
  }
}

TEST_F(StageObjWorld, RowMatchesDoorAndSetTogetherUnlessEitherIsAny) {
  g_AreaState.area = 0x204;
  g_AreaState.door = 2;
  g_AreaState.emset = 5;
  game_difficulty = 1;
  struct Case {
    NpcListRow row;
    bool match;
  };
  const Case cases[] = {
      {{0x204, 2, 5, 0xff, nullptr}, true},    {{0x204, 2, 4, 0xff, nullptr}, false},
      {{0x204, 3, 5, 0xff, nullptr}, false},   {{0x204, 0xff, 4, 0xff, nullptr}, true},
      {{0x204, 7, 0xff, 0xff, nullptr}, true}, {{0x205, 0xff, 0xff, 0xff, nullptr}, false},
      {{0x204, 2, 5, 1, nullptr}, true},       {{0x204, 2, 5, 2, nullptr}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(npc_row_matches(c.row), c.match)
        << int(c.row.door) << "/" << int(c.row.emset) << "/" << int(c.row.difficulty);
}

bool g_condition = false;

TEST_F(StageObjWorld, RoomPlacementSkipsFailedConditionsAndStopsAtAFailedCreation) {
  const NpcPlacement list[] = {
      at(1, 0, 10.0f), {7, 0, 0, Vec4{}, 0, [] { return g_condition; }},
      at(1, 0, 20.0f), at(9, 0),  // no part-list row: creation fails, the walk stops
      at(1, 0, 30.0f), {0, kNpcListEnd, 0, Vec4{}, 0, nullptr}};
  const NpcListRow rooms[] = {{0x300, 0xff, 0xff, 0xff, list}, {kNpcTableEnd, 0, 0, 0, nullptr}};
  const NpcListRow none[] = {{kNpcTableEnd, 0, 0, 0, nullptr}};
  npc_tables_install(none, rooms, nullptr);
  g_AreaState.area = 0x300;
  NpcManager* m = npc_manager();
  EXPECT_EQ(npc_place_room(m), 0);
  obj_remove_marked_all();  // the failed kind-9 character
  EXPECT_EQ(count(3), 2u);
  EXPECT_EQ(m->placed, 2);
  // Each character keeps how many the placer had made before it; a skipped entry is not counted.
  for (GameObject* o = obj_first(3); o != nullptr; o = obj_next()) {
    const auto* a = static_cast<ActorObject*>(o);
    EXPECT_EQ(a->place_index, o->position.x == 10.0f ? 0 : 1) << o->position.x;
  }

  g_AreaState.area = 0x301;
  EXPECT_EQ(npc_place_room(m), 1);  // no room list
}

// A soldier of area 0x101 whose bit (by the count placed so far) is in the placer's mask is
// counted but not made again: the next soldier takes the next bit. The mask holds only for
// kind 1 and only in that area.
TEST_F(StageObjWorld, MaskedSoldierOfArea101IsCountedButNotMade) {
  const NpcPlacement list[] = {at(1, 0, 10.0f),
                               at(1, 0, 20.0f),
                               at(7, 0, 25.0f),
                               at(1, 0, 30.0f),
                               {0, kNpcListEnd, 0, Vec4{}, 0, nullptr}};
  struct Case {
    uint16_t area;
    std::vector<float> made;
  } cases[] = {{0x101, {10.0f, 25.0f, 30.0f}}, {0x102, {10.0f, 20.0f, 25.0f, 30.0f}}};
  for (const Case& c : cases) {
    const NpcListRow rooms[] = {{c.area, 0xff, 0xff, 0xff, list}, {kNpcTableEnd, 0, 0, 0, nullptr}};
    npc_tables_install(nullptr, rooms, nullptr);
    NpcManager* m = npc_manager();
    m->placed_mask = 0b0110;  // the second soldier's bit and the figure's
    g_AreaState.area = c.area;
    npc_place_room(m);
    EXPECT_EQ(m->placed, 4) << c.area;
    std::vector<float> made;
    std::vector<GameObject*> objects;
    for (GameObject* o = obj_first(3); o != nullptr; o = obj_next()) objects.push_back(o);
    for (GameObject* o : objects) {
      made.push_back(o->position.x);
      obj_destroy(o);
    }
    obj_remove_marked_all();
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, c.made) << c.area;
  }
}

TEST_F(StageObjWorld, RoomEntryListsKindsOnceAndRequestsOnlyThoseWhoseConditionHolds) {
  static std::vector<uint16_t> requested;
  requested.clear();
  g_condition = false;
  const NpcPlacement list[] = {at(1, 0),
                               at(1, 3),
                               {7, 0, 0, Vec4{}, 0, [] { return g_condition; }},
                               at(8, 0),
                               {0, kNpcListEnd, 0, Vec4{}, 0, nullptr}};
  const NpcListRow rooms[] = {{0x300, 0xff, 0xff, 0xff, list}, {kNpcTableEnd, 0, 0, 0, nullptr}};
  npc_tables_install(nullptr, rooms, nullptr);
  g_AreaState.area = 0x300;
  npc_room_entry_find(npc_manager(), [](uint16_t k) { requested.push_back(k); });
  EXPECT_EQ(npc_manager()->kind_count, 3);
  EXPECT_EQ(requested, (std::vector<uint16_t>{1, 8}));
}

TEST_F(StageObjWorld, PlacementConditionsFollowTheirGameFlags) {
  // Every setting of the eight flags the conditions read.
  constexpr uint32_t kFlags[] = {283, 343, 363, 1481, 1482, 1483, 1484, 1496};
  struct Condition {
    const char* name;
    bool (*test)();
    std::vector<uint32_t> set, clear;  // true when all of set are set and all of clear are clear
  } conditions[] = {
      {"A", npc_condition_a, {343}, {}},       {"B", npc_condition_b, {283}, {}},
      {"C", npc_condition_c, {283}, {}},       {"D", npc_condition_d, {}, {1481, 363}},
      {"E", npc_condition_e, {}, {1482, 363}}, {"F", npc_condition_f, {}, {1483}},
      {"G", npc_condition_g, {}, {1484, 363}}, {"H", npc_condition_h, {}, {363}},
      {"I", npc_condition_i, {}, {1496, 363}},
  };
  for (uint32_t bits = 0; bits < (1u << std::size(kFlags)); ++bits) {
    for (uint32_t i = 0; i < std::size(kFlags); ++i) {
      if (bits >> i & 1)
        game_flag_set(kFlags[i]);
      else
        game_flag_clear(kFlags[i]);
    }
    auto is_set = [&](uint32_t flag) {
      const auto* at = std::find(std::begin(kFlags), std::end(kFlags), flag);
      return (bits >> (at - std::begin(kFlags)) & 1) != 0;
    };
    for (const Condition& c : conditions) {
      bool want = true;
      for (uint32_t f : c.set) want = want && is_set(f);
      for (uint32_t f : c.clear) want = want && !is_set(f);
      EXPECT_EQ(c.test(), want) << c.name << " with flag bits 0x" << std::hex << bits;
    }
  }
}

TEST_F(StageObjWorld, CreateByClassReachesTheClassCreatorsAndRefusesOtherClasses) {
  GameObject* n = obj_create_by_class(3, 1, 0);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->class_id, 3);
  GameObject* s = obj_create_by_class(5, kStaticProp, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->class_id, 5);
  EXPECT_EQ(s->sub, 2);
  for (uint8_t cls : {0, 7, 8, 255}) EXPECT_EQ(obj_create_by_class(cls, 1, 0), nullptr) << int(cls);
}

// The end and free routines take the object down in three frames: its free routine's second
// frame must still be stepped to give its volumes back and destroy it.
TEST_F(StageObjWorld, AnEndedStageObjectOrCharacterIsGoneAfterThreeFrames) {
  GameObject* s = stage_obj_create(StageObjPlacement{5, kStaticProp, 0});
  GameObject* n = npc_create(npc_manager(), at(1, 7));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(n, nullptr);
  for (GameObject* o : {s, n}) {
    obj_step(o);  // the init frame
    o->routine = kRoutineEnd;
    o->state = 0;
  }
  for (int frame = 0; frame < 3; ++frame) {
    if (count(5) != 0) obj_step(s);
    if (count(3) != 0) obj_step(n);
    obj_remove_marked_all();
  }
  EXPECT_EQ(count(5), 0u);
  EXPECT_EQ(count(3), 0u);
}

TEST_F(StageObjWorld, StageObjectHeldByAnEventGoesPassiveInItsInitFrame) {
  GameObject* s = stage_obj_create(StageObjPlacement{5, kStaticProp, 0});
  ASSERT_NE(s, nullptr);
  s->flags |= kObjEventHeld;
  stage_obj_dispatch(s);
  EXPECT_EQ(s->routine, kRoutinePassive);
  EXPECT_EQ(s->sub_state, 1);  // the first passive frame already ran
  GameObject* t = stage_obj_create(StageObjPlacement{5, kStaticProp, 0});
  stage_obj_dispatch(t);
  EXPECT_EQ(t->routine, kRoutineMain);  // the default kind's init
}

// Init turns a character's shadow on as a joint shadow and culls its model by a sphere of 100
// around its root position.
TEST_F(StageObjWorld, CharacterInitTurnsItsShadowOnAndCullsItsModelBySphere) {
  GameObject* o = npc_create(npc_manager(), at(1, 7));
  ASSERT_NE(o, nullptr);
  auto* m = static_cast<Model*>(emu::console_static_bytes(sizeof(Model), 16));
  *m = Model{};
  auto* r = static_cast<ShadowRecord*>(emu::console_static_bytes(sizeof(ShadowRecord), 16));
  *r = ShadowRecord{0, kShadowMesh, 0, 0, 0};
  o->model = m;
  o->shadow_records = r;
  npc_dispatch(o);
  EXPECT_EQ(r->mode, kShadowJoints);
  EXPECT_EQ(m->bound_centre, emu::to_addr(&m->root.row[3]));
  EXPECT_EQ(m->bound_radius, 100.0f);
  EXPECT_TRUE(m->flags & kModelFlagViewTest);
}

// The hit guard and the damage sum fall by one a frame down to 0, even in a hit-stop frame.
TEST_F(StageObjWorld, MainRunsTheHitGuardAndDamageSumDown) {
  // A kind without code of its own, so that only the class routine runs.
  auto* a = static_cast<ActorObject*>(npc_create(npc_manager(), at(0x13, 0)));
  ASSERT_NE(a, nullptr);
  npc_dispatch(a);  // init
  a->countdown = 2;
  a->damage_sum = 1;
  a->hit_stop = 1;
  const uint16_t think = a->think_timer = 5;
  struct Expect {
    uint8_t guard;
    uint16_t sum;
  } frames[] = {{1, 0}, {0, 0}, {0, 0}};
  for (const Expect& e : frames) {
    npc_dispatch(a);
    EXPECT_EQ(a->countdown, e.guard);
    EXPECT_EQ(a->damage_sum, e.sum);
  }
  EXPECT_EQ(a->think_timer, think);  // the kind's own timer is the kind's
}

// Kind 26 probes the floor once more, 500 below, and keeps that floor's plane (normal x, 1 /
// normal y, normal z, d) in its controller; other kinds probe once.
int g_probes = 0;
float g_second_bottom = 0.0f;
TEST_F(StageObjWorld, KindTwentySixKeepsTheGroundPlaneOfADeeperSecondProbe) {
  static const CollisionQueryHooks kFloor{[](CollisionBody* b, CollisionWorld*, float* h, Vec4* n) {
                                            if (++g_probes == 2) g_second_bottom = b->bottom;
                                            *h = 5.0f;
                                            *n = Vec4{0.6f, 0.8f, 0.0f, 0.0f};
                                            return int32_t(1);
                                          },
                                          nullptr, nullptr};
  const CollisionQueryHooks* kept = collision_query_hooks();
  collision_set_query_hooks(&kFloor);
  for (uint16_t kind : {26, 1}) {
    GameObject* o = npc_create(npc_manager(), at(kind, kind == 1 ? 7 : 0, 2.0f));
    ASSERT_NE(o, nullptr) << kind;
    auto* a = static_cast<ActorObject*>(o);
    auto* body = static_cast<CollisionBody*>(emu::console_static_bytes(sizeof(CollisionBody), 16));
    *body = CollisionBody{};
    body->bottom = -50.0f;
    a->body = body;
    const uint32_t bytes = motion_controller_size(2, 0, 0, 0);
    motion_controller_create(emu::to_addr(emu::console_static_bytes(bytes, 16)), &o->motion_links,
                             2, 0, 0, 0);
    MotionController* c = o->motion_links.motion_current.get();
    ASSERT_NE(c, nullptr);
    npc_dispatch(o);  // init
    a->actor_flag_word = 0;
    g_probes = 0;
    npc_dispatch(o);  // main: the floor probe
    EXPECT_EQ(body->bottom, -50.0f) << kind;
    if (kind == 1) {
      EXPECT_EQ(g_probes, 1);
      EXPECT_EQ(c->plane_valid, -1);
      continue;
    }
    EXPECT_EQ(g_probes, 2);
    EXPECT_EQ(g_second_bottom, -500.0f);
    EXPECT_EQ(c->plane_valid, 0);
    EXPECT_FLOAT_EQ(c->plane[0], 0.6f);
    EXPECT_FLOAT_EQ(c->plane[1], 1.25f);
    EXPECT_FLOAT_EQ(c->plane[2], 0.0f);
    EXPECT_FLOAT_EQ(c->plane[3], -(0.6f * 2.0f + 0.8f * 5.0f));
  }
  collision_set_query_hooks(kept);
}

TEST_F(StageObjWorld, FreeTakesTwoFramesAndGivesTheVolumesBack) {
  // A prop with a hit volume, as a kind's own code lays one.
  std::vector<ObjectDescriptor> rows = {objtest::test_row(5, kStaticProp, 1), objtest::end_row()};
  obj_descriptor_install(5, rows.data());
  GameObject* s = stage_obj_create(StageObjPlacement{5, kStaticProp, 0});
  ASSERT_NE(s, nullptr);
  const uint32_t before = volumes_free();
  s->routine = kRoutineEnd;
  stage_obj_dispatch(s);
  stage_obj_dispatch(s);
  EXPECT_EQ(s->state, 1);
  EXPECT_EQ(volumes_free(), before);
  stage_obj_dispatch(s);
  EXPECT_GT(volumes_free(), before);
  obj_remove_marked_all();
  EXPECT_EQ(count(5), 0u);
}

TEST_F(StageObjWorld, TextureAreaFollowsClassKindAndArea) {
  struct Case {
    uint16_t cls, kind, area;
    uint8_t tex, key;
  };
  const Case cases[] = {{6, 9, 0x100, 8, 0},  {6, 94, 0x100, 8, 0},   {6, 9, 0xA05, 1, 0},
                        {6, 40, 0x808, 1, 0}, {5, 0xa3, 0x100, 0, 1}, {5, 9, 0x100, 1, 0}};
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    const StageObjArea a = stage_obj_area(c.cls, c.kind);
    EXPECT_EQ(a.area, c.tex) << c.cls << "/" << c.kind << " in " << c.area;
    EXPECT_EQ(a.asset_key, c.key);
  }
}

}  // namespace

namespace {

using sotest::StageObjWorld;
TEST_F(StageObjWorld, RequestedPlacementWaitsUntilAPointIsOutOfView) {
  // Clip value x = point x: a 150 sphere is wholly outside once x > 150.
  Vu0ClipPlaneMatrix = Mat4{};
  Vu0ClipPlaneMatrix.row[0].x = 1.0f;
  NpcPlacement list[] = {at(1, 0, 0.0f), at(1, 0, 140.0f), {0, kNpcListEnd, 0, Vec4{}, 0, nullptr}};
  const NpcRequestRow rows[] = {{0x300, 2, list}, {kNpcTableEnd, 0, nullptr}};
  npc_tables_install(nullptr, nullptr, rows);
  g_AreaState.area = 0x300;
  NpcManager* m = npc_manager();
  EXPECT_EQ(npc_place_request(m), 0);  // both points visible
  EXPECT_EQ(count(3), 0u);
  list[1].position.x = 400.0f;
  EXPECT_EQ(npc_place_request(m), 1);
  EXPECT_EQ(npc_place_request(m), 1);
  EXPECT_EQ(m->requested, 2);
  EXPECT_EQ(npc_place_request(m), 0);  // the row's limit
  EXPECT_EQ(count(3), 2u);
  Vu0ClipPlaneMatrix = Mat4{};
}

}  // namespace

namespace {

using sotest::StageObjWorld;

// The rooms' own tables: the first matching list row is the only one used, a condition keeps
// its character out until its flag, the single table adds its one character.
TEST_F(StageObjWorld, BuiltInRoomTablesPlaceTheRoomsCharacters) {
  using KS = std::pair<uint16_t, uint16_t>;
  struct Case {
    uint16_t area;
    uint8_t door, emset, difficulty;
    uint32_t flag;  // set before the placement; 0 sets none
    std::vector<KS> made;
  };
  const Case cases[] = {
      {0x05a, 0, 1, 0, 0, {{0x11, 2}}},
      {0x05a, 1, 2, 0, 0, {{0x11, 3}}},
      {0x101, 0, 0, 0, 0, {{1, 129}, {1, 193}}},
      {0x101, 15, 0, 0, 343, {{1, 129}, {1, 193}, {6, 0}}},
      {0x101, 2, 1, 0, 0, {{0x1a, 0}}},
      {0x101, 2, 1, 0, 343, {{6, 0}, {0x1a, 0}}},
      {0xa04, 1, 0, 1, 0, {}},
      {0xa04, 1, 0, 3, 0, {{0x1a, 0}}},
      {0x500, 3, 0, 0, 0, {{0x0e, 0}, {0x0f, 0}}},
      {0x500, 3, 0, 0, 283, {{0x0e, 0}, {0x0f, 0}, {0x14, 0}}},
      {0x100, 0, 1, 0, 0, {{1, 65}, {1, 129}, {1, 193}, {1, 193}}},
      {0x903, 0, 2, 0, 1481, {}},
  };
  npc_tables_install(nullptr, nullptr, nullptr);
  for (const Case& c : cases) {
    progress_init();
    if (c.flag != 0) game_flag_set(c.flag);
    g_AreaState.area = c.area;
    g_AreaState.door = c.door;
    g_AreaState.emset = c.emset;
    game_difficulty = c.difficulty;
    npc_place_room(npc_manager());
    std::vector<KS> made;
    std::vector<GameObject*> objects;
    for (GameObject* o = obj_first(3); o != nullptr; o = obj_next()) objects.push_back(o);
    for (GameObject* o : objects) {
      made.emplace_back(o->kind, o->sub);
      obj_destroy(o);
    }
    obj_remove_marked_all();
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, c.made) << std::hex << c.area << " door " << int(c.door) << " set "
                            << int(c.emset) << " flag " << std::dec << c.flag;
  }
}

// Area 0x100 refills its soldiers only where a point is wholly out of view, eight at most.
TEST_F(StageObjWorld, BuiltInRequestsOfArea100StopAtEight) {
  npc_tables_install(nullptr, nullptr, nullptr);
  g_AreaState.area = 0x100;
  NpcManager* m = npc_manager();
  Vu0ClipPlaneMatrix = Mat4{};  // every point at the clip origin: in view
  EXPECT_EQ(npc_place_request(m), 0);
  Vu0ClipPlaneMatrix.row[3].x = 1000.0f;  // every point far past the x plane
  for (int i = 0; i < 8; ++i) EXPECT_EQ(npc_place_request(m), 1) << i;
  EXPECT_EQ(npc_place_request(m), 0);
  EXPECT_EQ(m->requested, 8);
  EXPECT_EQ(count(3), 8u);
  for (GameObject* o = obj_first(3); o != nullptr; o = obj_next()) EXPECT_EQ(o->sub, 65);
  Vu0ClipPlaneMatrix = Mat4{};
}

}  // namespace
