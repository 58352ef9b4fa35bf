#include <gtest/gtest.h>

#include <cstring>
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

TEST_F(WaveTest, RemovalCircleMeasuresInXAndZOnly) {
  GameObject* high = member(2, 0x21, kWaveCircleZone1.x, kWaveCircleZone1.z + 3769);
  high->position.y = 100000;
  GameObject* edge = member(3, 8, kWaveCircleZone1.x + 3770, kWaveCircleZone1.z);
  wave_remove_in_circle(kWaveCircleZone1);
  EXPECT_TRUE(ended(high));
  EXPECT_FALSE(ended(edge));
}

}  // namespace
