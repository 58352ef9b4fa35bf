// The player's burst attacks as the program's kind table steps them: how long the two damage
// columns strike, the column's end with the character it stands in front of, and the rising
// pieces' ground probe, growth, volumes and sounds.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "../object/collision_probe_world.h"
#include "base/heap.h"
#include "class/c_asset.h"
#include "class/c_system.h"
#include "game/object/object_code.h"
#include "game/part/wp18_wp19.h"
#include "game/sound/sound_manager.h"
#include "part_world.h"
#include "test_model.h"

namespace {

constexpr float kGround = 20.0f;
constexpr uint32_t kSystemHeapBytes = 0x1000;

class Bursts : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    player->model = test::test_model(1, 1);
    sound_manager().request_count = 0;
    // The burst's asset set, without a model (each case gives the burst its own), in a system
    // heap of its own: the world's was cleared.
    auto* heap = emu::console_static<HeapAllocator>(1);
    void* buffer = emu::console_static_bytes(kSystemHeapBytes, 16);
    ASSERT_TRUE(heap != nullptr && buffer != nullptr);
    heap_init(heap, buffer, kSystemHeapBytes);
    g_System.system_heap = heap;
    ASSERT_NE(asset_new(4, 0x19, 0, 3), nullptr);
  }
  // One frame of the part and its frame hook; false once the part has been freed.
  static bool tick(PartObject* p) {
    if (p->routine == kRoutineFree && p->state == 1) {
      part_dispatch(p);
      return false;
    }
    part_dispatch(p);
    obj_code_call(p->frame_hook, p);
    return true;
  }
  // The frames in which the part had a volume on, until it is freed (at most 200).
  static int striking_frames(PartObject* p) {
    int n = 0;
    for (int f = 0; f < 200 && tick(p); ++f) n += active_mask(p) != 0;
    return n;
  }
  static std::vector<uint32_t> requested_sounds() {
    std::vector<uint32_t> ids;
    const SoundManager& m = sound_manager();
    for (uint32_t i = 0; i < m.request_count; ++i) ids.push_back(m.requests[i].id);
    return ids;
  }
  // A floor at height kGround under the whole grid.
  static void floor() {
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 0, 0, 2048, kGround);
    probetest::load_chunk(spec);
  }
  // A burst of the type at the point and yaw with a model of 14 pieces, through its first frame.
  PartObject* burst(int32_t yaw, uint8_t type, const Vec4& at = Vec4{500, kGround, 500, 1},
                    uint32_t pieces = 14) {
    const uint32_t before = obj_count(4, 0x19, 0);
    wp19_spawn(at, yaw, type);
    EXPECT_EQ(obj_count(4, 0x19, 0), before + 1);
    // The bursts found before are numbered 1: the new one is the burst numbered 0.
    auto* p = static_cast<PartObject*>(obj_find_numbered(4, 0x19, 0, 0));
    if (p == nullptr || p->routine != kRoutineInit) return nullptr;
    p->number = 1;
    p->model = test::test_model(pieces, 14);
    p->model->root.row[3] = at;
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    return p;
  }
};

TEST_F(Bursts, TheColumnsStrikeWithTheirRowForTheirWholeLife) {
  GameObject* struck = actor(2);
  ASSERT_NE(struck, nullptr);
  struck->model = test::test_model(1, 1);
  auto* column = static_cast<PartObject*>(wp18_spawn(struck));
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->owner.get(), struck);
  EXPECT_EQ(column->hit_attr, 0x210200u) << "the player's side";
  ASSERT_TRUE(tick(column));
  EXPECT_EQ(column->attack.id & 0xff, 56u);
  EXPECT_EQ(striking_frames(column), 47) << "48 frames with the first";

  auto* hanging = static_cast<PartObject*>(wp1a_spawn(Vec4{100, 600, 100, 1}));
  ASSERT_NE(hanging, nullptr);
  EXPECT_FLOAT_EQ(hanging->position.y, 600.0f);
  ASSERT_TRUE(tick(hanging));
  EXPECT_EQ(hanging->attack.id & 0xff, 58u);
  EXPECT_EQ(striking_frames(hanging), 19) << "20 frames with the first";
}

TEST_F(Bursts, TheColumnEndsWithTheCharacterItStandsInFrontOf) {
  for (bool freed : {true, false}) {
    SCOPED_TRACE(freed ? "freed" : "ending");
    GameObject* struck = actor(2);
    ASSERT_NE(struck, nullptr);
    struck->model = test::test_model(1, 1);
    auto* column = static_cast<PartObject*>(wp18_spawn(struck));
    ASSERT_NE(column, nullptr);
    for (int f = 0; f < 10; ++f) ASSERT_TRUE(tick(column));
    ASSERT_EQ(active_mask(column), 1u);
    if (freed) {
      obj_destroy(struck);
      obj_remove_marked_all();
    } else {
      struck->routine = kRoutineEnd;
    }
    tick(column);
    EXPECT_EQ(column->routine, kRoutineEnd);
    EXPECT_EQ(active_mask(column), 0u);
  }
}

TEST_F(Bursts, OfTheFourBurstsOnlyTheOneAtYawZeroSounds) {
  floor();
  std::vector<PartObject*> four;
  for (int32_t yaw : {1024, 0, 2048, 3072}) four.push_back(burst(yaw, 1));
  for (PartObject* p : four) ASSERT_NE(p, nullptr);
  for (int f = 0; f < 40; ++f)
    for (PartObject* p : four) tick(p);
  EXPECT_EQ(requested_sounds(), std::vector<uint32_t>{0x28001204});
}

TEST_F(Bursts, PiecesRiseInTurnAndTheTypesLightTheirVolumes) {
  floor();
  struct Case {
    uint8_t type;
    uint32_t lit;  // the volumes switched on at some frame
    uint32_t sound;
  } cases[] = {{0, 0x7, 0x25001204}, {1, 0xf, 0x28001204}, {2, 0xf, 0x2b001204}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    sound_manager().request_count = 0;
    PartObject* p = burst(0, c.type);
    ASSERT_NE(p, nullptr);
    uint32_t lit = 0;
    int frames = 0;
    for (; frames < 100 && p->routine == kRoutineMain; ++frames) {
      tick(p);
      lit |= active_mask(p);
      if (p->fade >= 30) EXPECT_EQ(active_mask(p), 0u) << "off from frame 30";
    }
    EXPECT_EQ(lit, c.lit);
    EXPECT_EQ(frames, 70) << "the burst ends above frame 69";
    EXPECT_EQ(requested_sounds(), std::vector<uint32_t>{c.sound});
  }
}

TEST_F(Bursts, APieceFarFromTheBurstsHeightNeverRises) {
  floor();
  // The burst stands 400 above the floor: no piece finds its ground near enough.
  PartObject* p = burst(0, 2, Vec4{500, kGround + 400, 500, 1});
  ASSERT_NE(p, nullptr);
  std::set<uint32_t> shown;
  for (int f = 0; f < 30; ++f) {
    tick(p);
    for (uint32_t i = 0; i < p->model->part_count; ++i)
      if (!(model_part(p->model.get(), i)->flags & kPartHidden)) shown.insert(i);
  }
  EXPECT_TRUE(shown.empty());
  // The rise is still heard, once, at the player.
  EXPECT_EQ(requested_sounds(), std::vector<uint32_t>{0x2b001204});
}

TEST_F(Bursts, AModelOfMorePiecesThanTheWorkHoldsSetsUpOnlyThoseItHolds) {
  PartObject* p = burst(0, 1, Vec4{500, kGround, 500, 1}, 25);
  ASSERT_NE(p, nullptr);
  const auto* w = reinterpret_cast<const Wp19Work*>(p->extra_work.get());
  EXPECT_EQ(w->type, 1);
  EXPECT_EQ(w->count, 8);
  for (uint32_t i = 0; i < 25; ++i)
    EXPECT_EQ((model_part(p->model.get(), i)->flags & kPartHidden) != 0, i < kWp19Pieces) << i;
  // The pieces past the table's rows wait as long as its last ones.
  for (uint32_t i = 9; i < kWp19Pieces; ++i) {
    EXPECT_GE(w->piece[i].delay, 10) << i;
    EXPECT_LE(w->piece[i].delay, 17) << i;
  }
}

}  // namespace
