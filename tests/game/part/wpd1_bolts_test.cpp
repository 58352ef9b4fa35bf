// The energy bolt as the program's kind table steps it: its key, life and speed by the firer and
// the difficulty, its return from a guard and from a blow, its end on the background (which some
// bolts fly through), and its burst.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../object/collision_probe_world.h"
#include "class/c_system.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/object/object_code.h"
#include "game/part/wpd1_bolts.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "part_world.h"
#include "test_model.h"

namespace {

// Fires energy bolts with wpd1_spawn and follows them through part_dispatch. The spawn itself
// settles key, life and velocity from the firer's kind, the fast argument, the difficulty and the
// area, so tests set those globals first; the dispatches then move the bolt by destination, count
// timer0 down and react to hits. Hits are written straight into the part's fields and not produced
// by a collision. The fixture restores area and difficulty afterwards, and points the player's
// bound centre at centre_point(), which is what aimed bolts head for.
constexpr uint8_t kBolt = 0xd1;

// Leaves w out, so a velocity's fourth component cannot affect the speed.
float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
BoltWork* work(GameObject* p) { return reinterpret_cast<BoltWork*>(p->extra_work.get()); }

class Bolts : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    // Read before the overrides below, so that TearDown can put back the values other tests
    // started from.
    area = g_AreaState.area;
    difficulty = game_record().difficulty;
    g_AreaState.area = 0x100;
    game_record().difficulty = 1;
    g_System.resident_top = 0x1000000;
    effect_pool_build(256);
    // The set's data banks 0-3 in emptied tables, as an area's start lays them.
    effect_tables_reset();
    // One blob of eight single-frame entries serves all four banks; the tests look at the
    // instances spawned, not at their animation.
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(8, {fixture::EffectFrame{0, 200}}));
    // Registration takes an emulated address, so the bytes go to console memory, where they
    // outlast the local vector.
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    std::memcpy(at, blob.data(), blob.size());
    for (uint8_t bank = 0; bank < 4; ++bank)
      effect_register_data(emu::to_addr(at), bank, 0, uint32_t(blob.size()));
    player->model = test::test_model(1, 1);
    player->model->bound_centre = emu::to_addr(&centre_point());
  }
  void TearDown() override {
    g_AreaState.area = area;
    game_record().difficulty = difficulty;
    // The wall test loads a collision chunk; left in place, it could stop the bolts of a later
    // test.
    collision_world_reset();
    PartWorld::TearDown();
  }
  static Vec4& centre_point() {
    // Being a function-local static, the console vector is allocated once and shared by all tests
    // in the process. A test that aims has to write it before the spawn, as an earlier test's
    // point may still be in it.
    static Vec4* at = emu::console_static<Vec4>(1);
    return *at;
  }
  // A firer of the kind at the origin facing +z, its target the player when `aimed`.
  GameObject* firer(uint8_t kind, bool aimed) {
    GameObject* e = make(2, kind);
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    e->position = Vec4{500, 500, 500, 1};
    // With a null target the bolt flies level along the firer's heading, which the tests of hits
    // and walls build on.
    static_cast<ActorObject*>(e)->target = aimed ? player : nullptr;
    return e;
  }
  // A bolt of a kind-0x13 firer flying straight along +z, through its first frame.
  PartObject* flying(uint8_t kind = 0x13) {
    auto* p = static_cast<PartObject*>(wpd1_spawn(firer(kind, false), 0, 0));
    EXPECT_NE(p, nullptr);
    if (p != nullptr) part_dispatch(p);
    return p;
  }
  static uint32_t effects(uint32_t id) {
    uint32_t n = 0;
    // Counts by exact id, whatever the flags, so instances already marked to end are included.
    for (const EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr;
         i = i->next.get())
      n += i->id == id;
    return n;
  }

  uint16_t area = 0;
  uint8_t difficulty = 1;
};

// Life is 180 frames, but 60 for an aimed bolt of kind 0x1c or in area 0xb02. For kind 0x13 either
// the fast argument or difficulty 2 lifts 25 to 30, while kind 0x27 stays at 15 even with fast set
// on difficulty 3.
TEST_F(Bolts, KeyLifeAndSpeedFollowTheFirerAndTheDifficulty) {
  centre_point() = Vec4{500, 540, 1500, 1};  // ahead, a little above
  struct Case {
    uint8_t kind;
    uint32_t fast;
    uint8_t difficulty;
    uint16_t area;
    uint8_t key;
    uint16_t life;
    float speed;
    bool backwards;
  } cases[] = {
      {0x13, 0, 1, 0x100, 0, 180, 25, false}, {0x13, 1, 1, 0x100, 0, 180, 30, false},
      {0x13, 0, 2, 0x100, 0, 180, 30, false}, {0x14, 0, 0, 0x100, 1, 180, 20, false},
      {0x14, 1, 0, 0x100, 1, 180, 27, false}, {0x2e, 0, 1, 0x100, 2, 180, 15, false},
      {0x2e, 0, 3, 0x100, 2, 180, 25, false}, {0x1c, 0, 1, 0x100, 4, 60, 20, false},
      {0x1c, 1, 1, 0x100, 4, 60, 20, true},   {0x13, 0, 1, 0xb02, 0, 60, 25, false},
      {0x27, 1, 3, 0x100, 2, 180, 15, false},  // any other firer: key 2, slow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << int(c.kind) << " fast " << c.fast << " area " << c.area);
    g_AreaState.area = c.area;
    game_record().difficulty = c.difficulty;
    auto* p = static_cast<PartObject*>(wpd1_spawn(firer(c.kind, true), c.fast, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->part_key, c.key);
    EXPECT_EQ(work(p)->timer0, c.life);
    const Vec4& v = p->destination;
    const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
    // The speed is the length of the whole velocity. Aiming 40 up over 1000 ahead tilts the bolt
    // and must not make it faster.
    EXPECT_NEAR(std::sqrt(horizontal * horizontal + v.y * v.y), c.speed, 0.01f);
    EXPECT_EQ(v.z < 0, c.backwards) << "the fast em1c fires backwards";
    EXPECT_NEAR(v.x, 0.0f, 0.01f) << "the firer's heading";
    EXPECT_GT(v.y, 0.0f) << "the target's slope";
  }
}

// The upward share of the speed is capped by key: 0.5 * 25 = 12.5 for kind 0x13 and 0.087 * 20 =
// 1.74 for kind 0x1c. The target lies 5000 up and 100 ahead, far beyond both limits.
TEST_F(Bolts, TheSlopeToTheTargetIsHeldToTheKeysLimit) {
  centre_point() = Vec4{500, 5500, 600, 1};  // nearly straight up
  for (uint8_t kind : {0x13, 0x1c}) {
    SCOPED_TRACE(int(kind));
    auto* p = static_cast<PartObject*>(wpd1_spawn(firer(kind, true), 0, 0));
    ASSERT_NE(p, nullptr);
    const float speed = kind == 0x13 ? 25.0f : 20.0f;
    EXPECT_NEAR(p->destination.y, (kind == 0x13 ? 0.5f : 0.087f) * speed, 1e-3f);
  }
  // Without a target the bolt flies along the firer's root for 180 frames.
  auto* p = static_cast<PartObject*>(wpd1_spawn(firer(0x1c, false), 0, 0));
  ASSERT_NE(p, nullptr);
  // The same kind gets only 60 frames when it has a target.
  EXPECT_EQ(work(p)->timer0, 180);
  EXPECT_NEAR(p->destination.z, 20.0f, 1e-4f);
}

TEST_F(Bolts, AGuardSendsTheBoltBackFasterWithItsFullLifeAndStrongerRow) {
  PartObject* p = flying();
  ASSERT_NE(p, nullptr);
  // Uses up part of the life first, so that a refilled timer0 can be told from one that simply
  // went on counting.
  for (int f = 0; f < 20; ++f) part_dispatch(p);
  p->hits_dealt = 1;
  p->struck = player;
  // Bit 0x8 in the struck volume's flags marks a guard; the second bolt below has the same hit
  // with 0 there and ends.
  p->struck_volume_flags = 0x8;
  const float before_z = p->destination.z;
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineMain);
  EXPECT_NEAR(length(p->destination), 35.0f, 1e-3f);
  EXPECT_LT(p->destination.z * before_z, 0.0f) << "back toward the firer";
  EXPECT_EQ(work(p)->timer0, work(p)->timer1 - 1) << "a fresh life, one frame spent";
  EXPECT_EQ(p->attack.id & 0xff, 0x80u);
  EXPECT_EQ(p->attack.damage, 600);
  EXPECT_EQ(p->hit_volumes[0]->kind, 3);
  EXPECT_EQ(p->hit_volumes[1]->active, 0);

  // Struck unguarded, the bolt ends where it struck.
  PartObject* q = flying();
  ASSERT_NE(q, nullptr);
  q->hits_dealt = 1;
  q->struck = player;
  q->struck_volume_flags = 0;
  part_dispatch(q);
  EXPECT_EQ(q->routine, kRoutineEnd);
}

// Without bit 0x1 in the attack flags a blow does nothing, even with attribute 9, and the bolt
// flies on at 25. With the bit set, attribute 9 or flag 0x2000000 ends the bolt, and the plain
// blow sends it off at 35.
TEST_F(Bolts, ABlowDeflectsTheBoltUnlessItsRowShattersIt) {
  struct Case {
    const char* what;
    uint32_t flags;
    uint8_t last_attr;
    uint8_t routine;
    float speed;  // after the frame
  } cases[] = {
      {"a blockable blow", 0x1, 2, kRoutineMain, 35},
      {"its last attr 9", 0x1, 9, kRoutineEnd, 25},
      {"its flag 0x2000000", 0x2000001, 2, kRoutineEnd, 25},
      {"not blockable", 0x0, 9, kRoutineMain, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p = flying();
    ASSERT_NE(p, nullptr);
    p->hits_taken = 1;
    p->last_hit.attack_flags = c.flags;
    p->last_hit.param19 = c.last_attr;
    part_dispatch(p);
    EXPECT_EQ(p->routine, c.routine);
    EXPECT_NEAR(length(p->destination), c.speed, 1e-3f);
    // number goes to 1 on a deflected bolt; one that shatters or is left alone keeps 0 along with
    // its old speed.
    EXPECT_EQ(p->number, c.speed == 35 ? 1 : 0);
  }
}

TEST_F(Bolts, AStruckBoltFliesAtTheSwordsmanThePlayerFaces) {
  GameObject* swordsman = make(2, 0x19);
  ASSERT_NE(swordsman, nullptr);
  swordsman->model = test::test_model(1, 1);
  // The root joint sits at the bolt's height of 500 while the position below is at 0, so a bolt
  // aimed at the joint stays nearly level.
  model_world_matrix(swordsman->model.get(), 0)->row[3] = Vec4{1500, 500, 500, 1};
  swordsman->position = Vec4{1500, 0, 500, 1};
  player->position = Vec4{500, 0, 0, 1};
  struct Case {
    // Yaw has 4096 steps to the turn, so 1024 is +x and 3072 the opposite. The swordsman stands
    // 1000 along x and 500 along z from the player, about 27 degrees off +x, so facing him is a
    // matter of a cone and not of an exact line.
    int16_t player_yaw;
    bool at_him;
  } cases[] = {{1024, true}, {3072, false}};  // facing +x (him), facing away
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player_yaw);
    player->angles.y = c.player_yaw;
    PartObject* p = flying();
    ASSERT_NE(p, nullptr);
    p->hits_taken = 1;
    p->last_hit.attack_flags = 0x1;
    part_dispatch(p);
    const Vec4& v = p->destination;
    EXPECT_NEAR(length(v), 35.0f, 1e-3f);
    if (c.at_him) {
      EXPECT_GT(v.x, 30.0f) << "toward his root joint";
    } else {
      EXPECT_NEAR(v.z, -35.0f, 1e-3f) << "straight back";
    }
  }
}

TEST_F(Bolts, OnlySomeBoltsPassThroughTheBackground) {
  // From the firer's x of 500 at 20 a frame, the bolt would stand at 1000 after 25 frames and at
  // 1020 after 26, so the wall lies in the middle of a step.
  constexpr float kWallX = 1010.0f;  // crossed inside a frame's step, not on its end
  fixture::CollisionChunkSpec spec;
  probetest::add_floor(spec, 0, 0, 2048, 0);
  probetest::add_wall_x(spec, kWallX, 0, 2048, 0, 1000, 0x10000);
  probetest::load_chunk(spec);
  ASSERT_NE(collision_world(), nullptr);
  struct Case {
    uint8_t kind;
    uint16_t area;
    bool stops;
  } cases[] = {{0x13, 0x100, true}, {0x1c, 0x100, false}, {0x13, 0xb01, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.kind) << " in " << c.area);
    g_AreaState.area = c.area;
    auto* p = static_cast<PartObject*>(wpd1_spawn(firer(c.kind, false), 0, 0));
    ASSERT_NE(p, nullptr);
    // The velocity was settled by the spawn and the first dispatch does not recompute it, so it
    // can be replaced here.
    p->destination = Vec4{20, 0, 0, 0};  // through the wall
    part_dispatch(p);
    // With the dispatch above this makes at most 41 frames, or 820 units: enough to cover the 510
    // to the wall, yet fewer than the shortest life of 60 frames, so a bolt that ends here was
    // stopped by the wall.
    for (int f = 0; f < 40 && p->routine == kRoutineMain; ++f) part_dispatch(p);
    EXPECT_EQ(p->routine == kRoutineEnd, c.stops);
    if (c.stops) {
      EXPECT_NEAR(p->position.x, kWallX, 0.5f) << "where it met the wall";
    } else {
      EXPECT_GT(p->position.x, kWallX);
    }
  }
}

TEST_F(Bolts, TheBurstThrowsTwentySparksInItsKindsColourAlongTheNormal) {
  const Vec4 normal{1, 0, 0, 0};
  EffectInstance* b = wpd1_effect_spawn_typed(Vec4{0, 0, 0, 1}, &normal, 0x19);
  ASSERT_NE(b, nullptr);
  // Updating the burst directly, without stepping the other effects, lets the sparks be read just
  // as they were thrown.
  wpd1fx_update(b);
  EXPECT_NE(b->flags & kEffectKillAfter, 0) << "the burst ends once its sparks are out";
  std::vector<const EffectInstance*> sparks;
  for (const EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr; i = i->next.get())
    if (i->id == 0x03ff0002) sparks.push_back(i);
  ASSERT_EQ(sparks.size(), 20u);
  for (const EffectInstance* s : sparks) {
    // The mask drops the alpha byte, so only the colour chosen for type 0x19 is compared.
    EXPECT_EQ(s->colour & 0xffffff, 0x191d0fu) << "colour index 4";
    EXPECT_NEAR(length(s->velocity), 10.0f, 1e-3f);
    // The normal is +x, so velocity.x is the dot product of the two; not below zero means at most
    // 90 degrees apart, with 1e-3 allowed for rounding.
    EXPECT_GE(s->velocity.x, -1e-3f) << "within a quarter turn of the normal";
  }
}

TEST_F(Bolts, TheBoltDragsTwoGlowsAndATrailAndTheChargeBindsABeam) {
  // Taken before the spawn and compared as differences, so instances that already exist do not
  // matter.
  const uint32_t glows = effects(0x00ff0001), trails = effects(0x01ff0003);
  PartObject* p = flying();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(effects(0x00ff0001), glows + 2);
  EXPECT_EQ(effects(0x01ff0003), trails + 1);
  GameObject* e = firer(0x14, false);
  EXPECT_EQ(wpd1_effect_spawn(e), 0);
  EXPECT_EQ(effects(0x05ff0000), 1u);
}

}  // namespace
