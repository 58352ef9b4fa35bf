/*
 * Checks where the player is put when an area starts and which objects its placement records
 * create. area_place_player chooses the place from bits in the two state words, area_spawn_objects
 * walks a list up to its end mark, and area_spawn_kind30 makes a counted run of hook points. The
 * results are read from the player, the object lists and the doubles' log. The hook points are
 * built with a model, so their tests use a second fixture that adds the heap, the assets and the
 * video memory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "../object/object_world.h"
#include "area_doubles.h"
#include "base/calc.h"
#include "class/c_asset.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_vram.h"
#include "fixtures/fixtures.h"
#include "game/area_control/area_control.h"
#include "game/effect/effect_services.h"
#include "game/menu/game_settings.h"
#include "game/record/game_record.h"

namespace {

using area_test::g_doubles;

// A class-5 static prop: the kinds placed here are the program's own, with its rows.
constexpr uint8_t kProp = 0x2c;

class AreaPlacement : public objtest::ObjectWorld {
 protected:
  // The base set-up runs first because the steps after it replace part of what it leaves, the
  // descriptor rows among them. The globals outlive a test and so get fresh values. The player
  // starts at -1, -2, -3, a place that no stored location or entry point uses, so a kept place can
  // be told from a written one.
  void SetUp() override {
    ObjectWorld::SetUp();
    // The program's own descriptor rows in place of the manager tests' ones.
    for (uint32_t t = 1; t <= kDescriptorShared; ++t) obj_descriptor_install(t, nullptr);
    area_test::reset();
    g_EffectManager = EffectManager{};
    g_LoadedGameLocation = LoadedGameLocation{};
    g_ReturnPosition = ReturnPosition{};
    game_record_init();
    player = &game_player();
    model = emu::console_static<Model>(1);
    ASSERT_NE(model, nullptr);
    player->model = model;
    player->position = Vec4{-1.0f, -2.0f, -3.0f, 1.0f};
    player->angles = AngleVec{5, 6, 7};
  }

  // The objects of the class list of stage objects (classes 5 and 6), in list order.
  std::vector<GameObject*> stage_objects() {
    // obj_next takes no argument, so the position of the walk is kept outside this function.
    // Copying the list first lets a test destroy objects or start another walk while it goes
    // through the result.
    std::vector<GameObject*> out;
    for (GameObject* o = obj_first(5); o; o = obj_next()) out.push_back(o);
    return out;
  }

  GameObject* player = nullptr;
  Model* model = nullptr;
};

TEST_F(AreaPlacement, ThePlayerGoesToTheStoredPlaceOrTheEntryPoint) {
  const AreaEntryPoint entry{100, 200, -300, 1024, 0};
  // The cases stack the bits to show their rank: 0x8 of word 0 beats 0x100000 of word A, which
  // beats 0x20, and with none of them the entry point is used. Just the bit acted on is cleared,
  // and 0x8 not even then: the warp return turns 0x100024 into 0x24, keeping turns 0x24 into 0x4.
  // Bit 0x4 takes no part in the choice and must survive.
  struct Case {
    const char* name;
    uint32_t state_0, state_a;
    Vec4 position;
    int16_t yaw;
    uint32_t state_0_after, state_a_after;
  } cases[] = {
      // A continued game goes to its stored place even though the script names an entry; the
      // bit stays for the rest of the load.
      {"loaded game", 0x8, 0x100020, {10.0f, 20.0f, 30.0f, 1.0f}, 300, 0x8, 0x100020},
      {"warp return", 0, 0x100020 | 0x4, {5.0f, 6.0f, 7.0f, 1.0f}, 2047, 0, 0x20 | 0x4},
      {"keep", 0, 0x20 | 0x4, {-1.0f, -2.0f, -3.0f, 1.0f}, 6, 0, 0x4},
      {"entry", 0, 0x4, {100.0f, 200.0f, -300.0f, 1.0f}, 1024, 0, 0x4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area_test::reset();
    player->position = Vec4{-1.0f, -2.0f, -3.0f, 1.0f};
    player->angles = AngleVec{5, 6, 7};
    g_LoadedGameLocation = LoadedGameLocation{10.0f, 20.0f, 30.0f, 300, 0};
    // The stored yaw is a float and is cut to a whole number, not rounded: 2047.9 becomes 2047.
    g_ReturnPosition = ReturnPosition{5.0f, 6.0f, 7.0f, 2047.9f};
    state_word_0() = c.state_0;
    state_word_a() = c.state_a;
    area_place_player(&entry);
    EXPECT_EQ(player->position.x, c.position.x);
    EXPECT_EQ(player->position.y, c.position.y);
    EXPECT_EQ(player->position.z, c.position.z);
    EXPECT_EQ(player->position.w, 1.0f);
    EXPECT_EQ(player->angles.y, c.yaw);
    // Keeping leaves all three angles alone; the other ways set the yaw and zero the x and z
    // angles.
    const bool kept = std::string(c.name) == "keep";
    EXPECT_EQ(player->angles.x, kept ? 5 : 0);
    EXPECT_EQ(player->angles.z, kept ? 7 : 0);
    EXPECT_EQ(state_word_0(), c.state_0_after);
    EXPECT_EQ(state_word_a(), c.state_a_after);
    // The root matrix follows the place in every case, and the chains and cloth start afresh.
    Mat4 expected{};
    // The rotation is rebuilt from the angles checked above. Row 3, the translation, is left out
    // of the loop and compared with the expected place instead.
    calc_rot_matrix3_xyz(expected, player->angles);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(model->root.row[r][k], expected.row[r][k]);
    EXPECT_EQ(model->root.row[3].x, c.position.x);
    EXPECT_EQ(model->root.row[3].z, c.position.z);
    EXPECT_EQ(model->root.row[3].w, 1.0f);
    ASSERT_EQ(area_test::count("pl_physics_reset"), 1u);
    EXPECT_EQ(area_test::find("pl_physics_reset")->args, std::vector<double>{1});
  }
}

// The first call uses up bit 0x100000, so the second, made with nothing set again, falls through
// to the entry point: x goes from 5 to 100 and the yaw from 1000 to 512.
TEST_F(AreaPlacement, TheWarpReturnPlacesThePlayerOnce) {
  const AreaEntryPoint entry{100, 200, 300, 512, 0};
  g_ReturnPosition = ReturnPosition{5.0f, 6.0f, 7.0f, 1000.0f};
  state_word_a() = 0x100000;
  area_place_player(&entry);
  EXPECT_EQ(player->position.x, 5.0f);
  EXPECT_EQ(player->angles.y, 1000);
  area_place_player(&entry);
  EXPECT_EQ(player->position.x, 100.0f);
  EXPECT_EQ(player->angles.y, 512);
}

TEST_F(AreaPlacement, WithoutAnEntryOnlyTheStoredPlacesAndKeepingMove) {
  g_LoadedGameLocation = LoadedGameLocation{10.0f, 20.0f, 30.0f, 300, 0};
  state_word_a() = 0;
  area_place_player(nullptr);  // needs the entry: reported, nothing changes
  EXPECT_EQ(player->position.x, -1.0f);
  EXPECT_EQ(area_test::count("pl_physics_reset"), 0u);
  state_word_a() = 0x20;  // keeping the place needs no entry
  area_place_player(nullptr);
  // Keeping moves nothing, so the physics reset serves as the sign that this call went through
  // while the one before it gave up.
  EXPECT_EQ(area_test::count("pl_physics_reset"), 1u);
  state_word_0() = 0x8;  // nor does a continued game
  area_place_player(nullptr);
  EXPECT_EQ(player->position.x, 10.0f);
  EXPECT_EQ(area_test::count("pl_physics_reset"), 2u);
}

// Builds a record whose values follow from a few arguments, so that the checks can work them out
// again: x = 10 gives y = 11 and z = 12, and number 3 gives the keys 30 to 35.
AreaObjectRecord record(int8_t mark, uint8_t cls, uint8_t kind, uint8_t number, int16_t yaw,
                        float x) {
  AreaObjectRecord r{};
  r.end_mark = mark;
  r.cls = cls;
  r.kind = kind;
  r.number = number;
  r.yaw = yaw;
  r.x = x;
  r.y = x + 1.0f;
  r.z = x + 2.0f;
  for (int k = 0; k < 6; ++k) r.keys[k] = uint16_t(number * 10 + k);
  return r;
}

TEST_F(AreaPlacement, APlacementListCreatesItsObjectsUpToTheEndMark) {
  // A record that cannot be created does not stop the walk, and neither does a mark of 1. The
  // sixth record could be created but stands behind the end mark, so finding it would mean the
  // walk ran on. That leaves numbers 1 and 3 in the stage object list.
  const AreaObjectRecord list[] = {
      record(0, 5, kProp, 1, 100, 10.0f),
      record(0, 6, 0x0e, 2, 0, 0.0f),  // a class-6 hit-shell kind has no row: skipped
      record(1, 6, 1, 3, 200, 20.0f),
      record(0, 3, 2, 4, 300, 30.0f),    // a room character: its keys are ignored
      record(-1, 5, kProp, 5, 0, 0.0f),  // the end
      record(0, 5, kProp, 6, 0, 0.0f),
  };
  area_spawn_objects(list);
  const std::vector<GameObject*> stage = stage_objects();
  ASSERT_EQ(stage.size(), 2u);
  struct Expect {
    uint8_t cls, kind, number;
    int16_t yaw;
    float x;
  } expect[] = {{5, kProp, 1, 100, 10.0f}, {6, 1, 3, 200, 20.0f}};
  for (size_t i = 0; i < stage.size(); ++i) {
    SCOPED_TRACE(i);
    const auto* o = static_cast<const ActorObject*>(stage[i]);
    EXPECT_EQ(o->class_id, expect[i].cls);
    EXPECT_EQ(o->kind, expect[i].kind);
    EXPECT_EQ(o->number, expect[i].number);
    EXPECT_EQ(o->angles.y, expect[i].yaw);
    EXPECT_EQ(o->position.x, expect[i].x);
    EXPECT_EQ(o->position.y, expect[i].x + 1.0f);
    EXPECT_EQ(o->position.z, expect[i].x + 2.0f);
    EXPECT_EQ(o->position.w, 1.0f);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(o->trigger_keys[k], expect[i].number * 10 + k);
  }
  GameObject* room = obj_first(3);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->number, 4);
  EXPECT_EQ(room->angles.y, 300);
  // The record carried the keys 40 to 45, so zeros here show that they were not copied.
  for (uint16_t key : static_cast<ActorObject*>(room)->trigger_keys) EXPECT_EQ(key, 0);
  // Continues the walk begun by obj_first(3): there is no second room character.
  EXPECT_EQ(obj_next(), nullptr);
  EXPECT_EQ(g_EffectManager.placed_effects, 0);
}

TEST_F(AreaPlacement, PlacedEffectKindsOfStageObjectsSetTheEffectManagersFlag) {
  struct Case {
    uint8_t cls, kind;
    uint8_t flag;
  } cases[] = {{6, 40, 1}, {6, 1, 0}};
  for (const Case& c : cases) {
    // Cleared for each case so that the 1 set by kind 40 cannot carry over into the case that
    // expects 0.
    g_EffectManager.placed_effects = 0;
    const AreaObjectRecord list[] = {record(0, c.cls, c.kind, 1, 0, 0.0f),
                                     record(-1, 0, 0, 0, 0, 0.0f)};
    area_spawn_objects(list);
    EXPECT_EQ(g_EffectManager.placed_effects, c.flag) << int(c.kind);
  }
}

// The mark here is -128 where the other lists use -1, so code that compared it with -1 alone would
// create both props and fail. A null list is accepted too and creates nothing.
TEST_F(AreaPlacement, AListThatStartsWithTheEndMarkCreatesNothing) {
  const AreaObjectRecord list[] = {record(-128, 5, kProp, 1, 0, 0.0f),
                                   record(0, 5, kProp, 2, 0, 0.0f)};
  area_spawn_objects(list);
  area_spawn_objects(nullptr);
  EXPECT_TRUE(stage_objects().empty());
}

class AreaHookPoints : public AreaPlacement {
 protected:
  // The heap, the asset table and the video memory have to be ready before a model set is
  // registered. The chunk is copied into console memory because asset_register takes an address
  // there, and the vector that built it is gone once this returns.
  void SetUp() override {
    AreaPlacement::SetUp();
    ASSERT_TRUE(sys_static_blocks_init());
    heap_init(g_System.system_heap.get(), emu::to_ptr<uint8_t>(g_SysBlocks.system_heap_buffer),
              kSystemHeapSize);
    asset_init();
    vram_init();
    const fixture::Bytes chunk = fixture::model_chunk(fixture::ModelChunkSpec{});
    void* at = emu::console_static_bytes(chunk.size(), 16);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, chunk.data(), chunk.size());
    // The hook points' objects are built with their model from the set of asset key 1.
    ASSERT_EQ(asset_register(emu::to_addr(at), 132, 5, 30, 0, 0, 1), 1);
  }
};

TEST_F(AreaHookPoints, HookPointsAreCreatedOnlyWhileCharacter1IsPlayed) {
  uint8_t records[3 * kHookPointBytes] = {};
  // A count of 0 or below creates nothing, and neither does a count of 3 for characters 0 and 2.
  struct Case {
    uint8_t character;
    int32_t count;
    size_t created;
  } cases[] = {{1, 3, 3}, {1, 0, 0}, {1, -2, 0}, {0, 3, 0}, {2, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.character) << " " << c.count);
    area_test::reset();
    player->kind = c.character;
    area_spawn_kind30(records, c.count);
    const std::vector<GameObject*> made = stage_objects();
    ASSERT_EQ(made.size(), c.created);
    ASSERT_EQ(area_test::count("sobj5_1e_place"), c.created);
    for (size_t i = 0; i < made.size(); ++i) {
      // Indexing the log by object relies on two things: the spawn logs nothing but these
      // placements, and the object list keeps the order of creation.
      const area_test::Call& place = g_doubles.log[i];
      EXPECT_EQ(made[i]->class_id, 5);
      EXPECT_EQ(made[i]->kind, 30);
      EXPECT_TRUE(made[i]->model);
      EXPECT_EQ(place.args[0], double(reinterpret_cast<uintptr_t>(made[i])));
      // Record i starts i * kHookPointBytes into the block, so this also checks the step from one
      // record to the next.
      EXPECT_EQ(place.args[1], double(reinterpret_cast<uintptr_t>(records + i * kHookPointBytes)));
      // Without this and the removal after the loop, the three objects of the first case would
      // still be counted in the second, which expects none.
      obj_destroy(made[i]);
    }
    obj_remove_marked_all();
  }
}

}  // namespace
