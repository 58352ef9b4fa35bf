#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "../object/object_world.h"
#include "base/rand.h"
#include "class/c_pause.h"
#include "fixtures/camera_data_builder.h"
#include "game/area/area_waves.h"
#include "game/camera/camera.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_data.h"
#include "game/enemy/enemy_services.h"
#include "sdk/vu0_math.h"

namespace {

// The view's one plane that counts: x = edge, the far side out of view. Out by m means x > edge +
// m.
void view_edge(float edge) {
  Vu0ClipPlaneMatrix = Mat4{};
  Vu0ClipPlaneMatrix.row[0] = Vec4{1, 0, 0, 0};
  Vu0ClipPlaneMatrix.row[3] = Vec4{-edge, -1e9f, -1e9f, -1e9f};
}

std::vector<GameObject*> g_removed;

GameObject* create_in_pool(uint8_t cls, uint8_t kind, uint8_t sub) {
  return obj_create(ObjectCreateParams{cls, kind, sub, 1, 0, 0, 0});
}
// As the enemy removal: routine 3 unless already ending.
void remove_member(GameObject* o) {
  g_removed.push_back(o);
  if (o->routine != kRoutineEnd && o->routine != kRoutineFree) o->routine = kRoutineFree;
}
constexpr WaveServices kPoolServices{create_in_pool, remove_member};

uint16_t& life_of(GameObject* o) {
  uint8_t* x = o->extra_work.get();
  return o->class_id == 2 ? reinterpret_cast<WaveEnemyExtra*>(x)->life_timer
                          : reinterpret_cast<WaveNpcExtra*>(x)->life_timer;
}

bool ended(const GameObject* o) { return o->routine == kRoutineFree; }

class WaveTest : public objtest::ObjectWorld {
 protected:
  void SetUp() override {
    ObjectWorld::SetUp();
    for (uint8_t c = 2; c <= 3; ++c) obj_class_ops_install(c, {});
    wave_services_install(&kPoolServices);
    wave_state() = WaveState{};
    g_removed.clear();
    mt_seed(12345);
    player = emu::console_static<CharacterObject>(1);
    player->position = Vec4{6000, 500, 10000, 1};
    obj_player_set(player);
    view_edge(100000);  // everything in view
  }
  void TearDown() override {
    obj_player_set(nullptr);
    wave_services_install(nullptr);
    cam_bind_game_controller(nullptr);
    Vu0ClipPlaneMatrix = Mat4{};
    ObjectWorld::TearDown();
  }
  GameObject* member(uint8_t cls, uint8_t kind, float x, float z = 0, uint8_t sub = 0) {
    GameObject* o = create_in_pool(cls, kind, sub);
    EXPECT_NE(o, nullptr);
    if (!o) return o;
    o->position = Vec4{x, 0, z, 1};
    life_of(o) = kWaveLifeFrames;  // as a spawn leaves it
    return o;
  }
  // A camera controller whose current entry has the given zone value, bound as the game's.
  void zone_controller() {
    fixture::CamEntrySpec e;
    e.kind = 6;  // matches everywhere
    const fixture::Bytes chunk = fixture::camera_data_chunk({fixture::CamSetSpec{{e}}});
    void* at = emu::console_static_bytes(uint32_t(chunk.size()), 16);
    std::memcpy(at, chunk.data(), chunk.size());
    ctrl = emu::console_static<CameraController>(1);
    cam_setup_area(ctrl, cam_game_camera(), emu::to_addr(at), uint32_t(chunk.size()));
    ctrl->current_entry = 0;
    cam_bind_game_controller(ctrl);
  }
  void zone(uint8_t z) { cam_set_entry(ctrl->current_set.get(), 0)->zone_value = z; }

  CharacterObject* player = nullptr;
  CameraController* ctrl = nullptr;
};

TEST_F(WaveTest, SpawnsStopAtTheCapOfActiveMembers) {
  const Vec4 p{100, 5, 200, 1};
  GameObject* twin = member(2, kWaveEnemyKindB, 0, 0, 3);  // kind 0x24, any sub, counts
  GameObject* dying = member(2, kWaveEnemyKind, 0);
  dying->routine = kRoutineEnd;  // does not count
  GameObject* idle = member(2, kWaveEnemyKind, 0);
  idle->flags &= uint16_t(~kObjActive);  // does not count
  ASSERT_TRUE(twin && dying && idle);
  EXPECT_EQ(wave_count_em21(), 1);
  EXPECT_EQ(wave_spawn_em21(p, 3), 1);
  EXPECT_EQ(wave_spawn_em21_at(p, 3), 1);
  EXPECT_EQ(wave_spawn_em21(p, 3), 0);
  EXPECT_EQ(wave_count_em21(), 3);
  EXPECT_EQ(wave_count_npc08(), 0);  // the characters have their own cap
  EXPECT_EQ(wave_spawn_npc08(p, 1), 1);
  EXPECT_EQ(wave_spawn_npc08(p, 1), 0);
  GameObject* npc = obj_first(3);
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc->kind, kWaveNpcKind);
  EXPECT_FLOAT_EQ(npc->position.z, 200);
  EXPECT_EQ(life_of(npc), kWaveLifeFrames);
}

TEST_F(WaveTest, SpawnReportsNothingWhenNoObjectIsMade) {
  const WaveServices none{[](uint8_t, uint8_t, uint8_t) -> GameObject* { return nullptr; },
                          remove_member};
  wave_services_install(&none);
  EXPECT_EQ(wave_spawn_em21(Vec4{0, 0, 0, 1}, 24), 0);
  EXPECT_EQ(wave_spawn_npc08(Vec4{0, 0, 0, 1}, 5), 0);
}

TEST_F(WaveTest, C0dEndsFarMembersAtOnceAndOthersWhenTheirLifeRunsOut) {
  view_edge(1000);
  GameObject* seen = member(2, kWaveEnemyKind, 900);          // in view: life 300
  GameObject* far = member(2, kWaveEnemyKind, 1700);          // 700 out: ended this frame
  GameObject* near = member(2, kWaveEnemyKind, 1300);         // 300 out: counts down
  GameObject* npc_far = member(3, kWaveNpcKind, 1700);        // characters have no 700 rule
  GameObject* other = member(2, kWaveEnemyKind, 1700, 0, 1);  // sub 1 is no member
  wave_control_c0d();
  EXPECT_TRUE(ended(far));
  EXPECT_FALSE(ended(near) || ended(seen) || ended(npc_far) || ended(other));
  EXPECT_EQ(life_of(seen), 299);
  EXPECT_EQ(reinterpret_cast<WaveEnemyExtra*>(seen->extra_work.get())->in_view, 1);
  EXPECT_EQ(life_of(near), kWaveLifeFrames - 1);
  // The seen one leaves the view: at most 300 frames more.
  seen->position.x = 1300;
  for (int f = 0; f < 299; ++f) wave_control_c0d();
  EXPECT_FALSE(ended(seen));
  wave_control_c0d();
  EXPECT_TRUE(ended(seen));
}

TEST_F(WaveTest, FrozenEnemiesOrCharactersStopTheWaves) {
  view_edge(1000);
  GameObject* far = member(2, kWaveEnemyKind, 1700);
  for (uint32_t bit : {0x800000u, 0x4000000u}) {
    g_System.freeze[0] = bit;
    wave_control_c0d();
    zone_controller();
    zone(3);
    wave_control_c0e();
    EXPECT_FALSE(ended(far)) << std::hex << bit;
    EXPECT_EQ(obj_count(3, kObjMatchAny, kObjMatchAny), 0u);
  }
  g_System.freeze[0] = 0;
  wave_control_c0d();
  EXPECT_TRUE(ended(far));
}

TEST_F(WaveTest, C0dSpawnsOnlyAtPointsJustOutsideTheView) {
  // Every P0 point is more than 250 out; those within 600 (x <= 6000) count their timers and
  // spawn after 61 frames, the rest are cleared every frame. Empty snapshots choose characters.
  view_edge(5400);
  for (int f = 0; f < 60; ++f) wave_control_c0d();
  EXPECT_EQ(obj_count(3, kObjMatchAny, kObjMatchAny), 0u);
  wave_control_c0d();
  std::vector<float> xs;
  for (GameObject* o = obj_first(3); o; o = obj_next()) xs.push_back(o->position.x);
  std::vector<float> expected;
  for (const Vec4& p : kWavePointsP0)
    if (p.x - 5400 <= 600) expected.push_back(p.x);
  EXPECT_EQ(expected.size(), 4u);
  std::sort(xs.begin(), xs.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(xs, expected);
  EXPECT_EQ(obj_first(2), nullptr);
}

std::vector<Vec4> g_spawned;
int32_t record_spawn(const Vec4& p, int32_t) {
  g_spawned.push_back(p);
  return 1;
}

TEST_F(WaveTest, FarTimerSpawnsEvery61FramesOutsideAndOnceOnEntering) {
  view_edge(0);
  g_spawned.clear();
  WaveSlot slot{0, 0};
  struct Phase {
    float x;  // how far out of view
    int frames;
    size_t spawns;
  } phases[] = {{700, 100, 0}, {400, 60, 0}, {400, 1, 1}, {400, 61, 2},
                {100, 5, 3},   {700, 1, 3},  {100, 1, 3}};  // the flags were cleared far out: no
                                                            // entry spawn without a visit
  for (const Phase& ph : phases) {
    for (int f = 0; f < ph.frames; ++f) prox_timer_far(Vec4{ph.x, 0, 0, 1}, slot, record_spawn, 5);
    EXPECT_EQ(g_spawned.size(), ph.spawns) << ph.x << " " << ph.frames;
  }
}

TEST_F(WaveTest, NearTimerNeverSpawnsInViewAndThreeTimesInFourOutside) {
  view_edge(0);
  g_spawned.clear();
  WaveSlot slot{0, 0};
  for (int f = 0; f < 1000; ++f) prox_timer_near(Vec4{150, 0, 0, 1}, slot, record_spawn, 3);
  EXPECT_EQ(g_spawned.size(), 0u);
  EXPECT_EQ(slot.timer, 0);
  const int kTries = 200;
  for (int f = 0; f < 61 * kTries; ++f) prox_timer_near(Vec4{250, 0, 0, 1}, slot, record_spawn, 3);
  EXPECT_GT(g_spawned.size(), size_t(kTries * 0.6));
  EXPECT_LT(g_spawned.size(), size_t(kTries * 0.9));
}

TEST_F(WaveTest, EnteringZone3ThinsTheMembersAndClearsItsCircle) {
  zone_controller();
  std::vector<GameObject*> outside, inside;
  for (int i = 0; i < 40; ++i) outside.push_back(member(i % 2 ? 2 : 3, i % 2 ? 0x21 : 8, 100, 100));
  for (int i = 0; i < 6; ++i)
    inside.push_back(member(2, 0x24, kWaveCircleZone3.x + 100 * i, kWaveCircleZone3.z));
  zone(3);
  wave_control_c0e();
  int thinned = 0;
  for (GameObject* o : outside) thinned += ended(o);
  EXPECT_GT(thinned, 10);
  EXPECT_LT(thinned, 30);
  for (GameObject* o : inside) EXPECT_TRUE(ended(o));
  EXPECT_EQ(wave_state().countdown, 300);
  int rolled = 0;
  for (const WaveSlot& s : wave_state().t3) rolled += s.timer > 0 && s.timer <= 0xff;
  EXPECT_GE(rolled, 6);
  // The same zone next frames: the timed points spawn slot enemies as their timers run out.
  for (int f = 0; f < 256; ++f) wave_control_c0e();
  EXPECT_EQ(wave_state().countdown, 300 - 256);
  int spawned = 0;
  for (GameObject* o = obj_first(2); o; o = obj_next())
    for (const Vec4& p : kWavePointsT3) spawned += o->position.x == p.x && o->position.z == p.z;
  EXPECT_GT(spawned, 0);
  EXPECT_LE(spawned, kWaveT3);
}

using Point = std::array<float, 3>;

// Each zone's points, written out. Entering a zone rolls its timed slots, which spawn enemies
// during the 300 frames that follow; after them the near points spawn, and zone 3's gate slots
// with them. The near points' timers run in step, so a character cap of 3 would hide the later
// points: a character snapshot makes the near spawns enemies, whose cap is 15.
struct ZonePoints {
  uint8_t zone;
  std::set<Point> timed, near;
};

// Records each new spawn once and ends it, so that only one frame's spawns count to a cap.
void collect(uint8_t cls, std::set<Point>& into) {
  std::vector<GameObject*> made;
  for (GameObject* o = obj_first(cls); o; o = obj_next()) made.push_back(o);
  for (GameObject* o : made) {
    into.insert(Point{o->position.x, o->position.y, o->position.z});
    obj_destroy(o);
  }
  obj_remove_marked_all();
}

class WaveZoneTest : public WaveTest, public testing::WithParamInterface<ZonePoints> {};

TEST_P(WaveZoneTest, SpawnsAtTheZonesPointsOnly) {
  const ZonePoints& c = GetParam();
  zone_controller();
  view_edge(0);  // every point out of view
  obj_manager()->snapshot_count[obj_list_of(3)] = 3;
  std::set<Point> timed, characters, near;
  // Half of the rolled slots spawn on each entry: eight entries reach every timed point.
  for (int entry = 0; entry < 8; ++entry) {
    zone(0);
    wave_control_c0e();
    zone(c.zone);
    for (int f = 0; f < 1 + 300; ++f) {
      wave_control_c0e();
      collect(2, timed);
      collect(3, characters);
    }
  }
  EXPECT_EQ(timed, c.timed);
  EXPECT_TRUE(characters.empty());
  ASSERT_EQ(wave_state().countdown, 0);
  for (int f = 0; f < 61 * 12; ++f) {
    wave_control_c0e();
    collect(2, near);
    collect(3, near);
  }
  EXPECT_EQ(near, c.near);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, WaveZoneTest,
    testing::Values(
        ZonePoints{
            1,
            {{6451, 553, 17571},
             {6240, 553, 18144},
             {6295, 553, 18513},
             {5743, 553, 18331},
             {5386, 553, 17927},
             {5843, 553, 17675}},
            {{6144, 561, 18961}, {8143, 561, 17405}, {7897, 561, 17333}, {8398, 561, 17102}}},
        ZonePoints{2,
                   {{8140, 561, 16925}, {8632, 561, 16628}, {8260, 561, 16420}, {8479, 561, 17087}},
                   {{7414, 561, 18178},
                    {7137, 561, 17868},
                    {6771, 561, 17566},
                    {7856, 561, 16259},
                    {10119, 561, 16457},
                    {8510, 561, 17360}}},
        ZonePoints{3,
                   {{5889, 906, 15201},
                    {6003, 906, 14608},
                    {6531, 906, 14851},
                    {6733, 906, 15262},
                    {7163, 906, 15033},
                    {7586, 906, 15193},
                    {7887, 906, 15141}},
                   {{8584, 920, 15219},
                    {7508, 920, 15752},
                    {7424, 920, 15085},
                    {5360, 920, 15100},
                    {5921, 920, 15513},
                    {5783, 920, 14605},
                    {7200, 920, 15366},  // the gate's own points follow
                    {5907, 899, 14444},
                    {6069, 899, 14986}}}),
    [](const testing::TestParamInfo<ZonePoints>& i) {
      return "Zone" + std::to_string(i.param.zone);
    });

// The open ground's 23 points, written out. The view's edge slides over them, so that each point
// is in turn just outside it (or just inside, for the one spawn on entering), with few enough
// others beside it that the character cap of 5 leaves it its spawn.
TEST_F(WaveTest, C0dSpawnsAtEachOpenGroundPoint) {
  const std::set<Point> points{
      {6175, 500, 12093}, {6581, 500, 10648}, {6422, 500, 9444},  {5822, 500, 8639},
      {7281, 500, 7053},  {6768, 500, 6593},  {7131, 499, 12340}, {6396, 499, 12694},
      {6054, 499, 11535}, {6871, 500, 10557}, {7412, 499, 10335}, {6671, 500, 9722},
      {6658, 500, 8779},  {7319, 529, 8702},  {7158, 499, 7892},  {6389, 500, 8387},
      {5763, 515, 8084},  {5679, 522, 7419},  {6741, 541, 11479}, {6704, 499, 9506},
      {7383, 499, 7553},  {6236, 499, 7281},  {5880, 508, 6538}};
  std::set<Point> spawned;
  for (float edge = 5050; edge < 7250; edge += 50) {
    view_edge(edge);
    wave_state() = WaveState{};
    for (int f = 0; f < 61; ++f) {
      wave_control_c0d();
      collect(3, spawned);
    }
  }
  EXPECT_EQ(spawned, points);
}

TEST_F(WaveTest, RemovalCircleMeasuresInXAndZOnly) {
  GameObject* high = member(2, 0x21, kWaveCircleZone1.x, kWaveCircleZone1.z + 3769);
  high->position.y = 100000;
  GameObject* edge = member(3, 8, kWaveCircleZone1.x + 3770, kWaveCircleZone1.z);
  wave_remove_in_circle(kWaveCircleZone1);
  EXPECT_TRUE(ended(high));
  EXPECT_FALSE(ended(edge));
}

// The two removal circles, written out: members half a unit inside the rim on each side end, those
// half a unit outside stay.
TEST_F(WaveTest, RemovalCirclesEndJustTheirInside) {
  struct Circle {
    const WaveCircle& circle;
    float x, z, radius;
  } cases[] = {{kWaveCircleZone1, 6517, 12452, 3770}, {kWaveCircleZone3, 6407, 18004, 1460}};
  for (const Circle& c : cases) {
    std::vector<GameObject*> inside, outside;
    for (float side : {-1.0f, 1.0f}) {
      inside.push_back(member(2, 0x21, c.x + side * (c.radius - 0.5f), c.z));
      inside.push_back(member(3, 8, c.x, c.z + side * (c.radius - 0.5f)));
      outside.push_back(member(2, 0x21, c.x + side * (c.radius + 0.5f), c.z));
      outside.push_back(member(3, 8, c.x, c.z + side * (c.radius + 0.5f)));
    }
    wave_remove_in_circle(c.circle);
    for (GameObject* o : inside)
      EXPECT_TRUE(ended(o)) << c.x << ": " << o->position.x << " " << o->position.z;
    for (GameObject* o : outside)
      EXPECT_FALSE(ended(o)) << c.x << ": " << o->position.x << " " << o->position.z;
  }
}

}  // namespace
