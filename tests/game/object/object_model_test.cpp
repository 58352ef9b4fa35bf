/*
 * Creates class 3 objects that ask for a model and checks where the model and its mesh shadow land
 * in memory, and that a model with no room is refused without loss. The fixture extends the object
 * world with a system heap and registers one model chunk for two kinds. Each test takes objects
 * from the work heap (pool 0) and from pool 7, and compares free heap and pool use around
 * creation.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "box_recorder.h"
#include "class/c_asset.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "fixtures/fixtures.h"
#include "fixtures/stage_model_builder.h"
#include "game/stage/shadow.h"
#include "object_world.h"

namespace {

class ObjectModels : public objtest::ObjectWorld {
 protected:
  void SetUp() override {
    ObjectWorld::SetUp();
    // The base SetUp clears console memory, so the static blocks must come after it, and the
    // system heap after them because its buffer is one of their fields.
    ASSERT_TRUE(sys_static_blocks_init());
    heap_init(g_System.system_heap.get(), emu::to_ptr<uint8_t>(g_SysBlocks.system_heap_buffer),
              kSystemHeapSize);
    asset_init();
    vram_init();
    const fixture::Bytes chunk = fixture::model_chunk(fixture::ModelChunkSpec{});
    void* at = emu::console_static_bytes(chunk.size(), 16);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, chunk.data(), chunk.size());
    for (uint8_t kind : {0x17, 0x0c})
      ASSERT_EQ(asset_register(emu::to_addr(at), 132, 3, kind, 0, 0, 0), 1);
  }
};

TEST_F(ObjectModels, TheModelLiesInTheBlockAndItsSubBlocksWhereThePoolSays) {
  struct Case {
    uint8_t kind;
    uint32_t pool;
    bool shadow_in_block;
    uint32_t enabled;  // the descriptor's shadow records switch the mesh shadow on
  } cases[] = {{0x17, 0, false, 1}, {0x0c, 7, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const uint32_t heap = heap_free_bytes();
    GameObject* o = obj_create(ObjectCreateParams{3, c.kind, 0, 1, 0, c.pool, kCreateBuildModel});
    ASSERT_NE(o, nullptr);
    const uint32_t block = emu::to_addr(obj_node_of(o));
    // A pool object may use its whole slot; a heap object's block ends at the size computed for
    // the same class, kind and flags.
    const uint32_t end = c.pool ? block + obj_pool_info(c.pool).slot_size
                                : block + obj_size_of(3, c.kind, 0, 0, kCreateBuildModel);
    ASSERT_TRUE(o->model);
    EXPECT_GT(o->model.addr, block);
    EXPECT_LT(o->model.addr, end);
    EXPECT_NE(o->model_data, 0u);
    ASSERT_TRUE(o->mesh_shadow);
    EXPECT_EQ(o->mesh_shadow.addr > block && o->mesh_shadow.addr < end, c.shadow_in_block);
    EXPECT_EQ(o->mesh_shadow->enabled, c.enabled);
    EXPECT_EQ(o->mesh_shadow->model, o->model.addr);
    obj_destroy(o);
    obj_remove_marked_all();
    EXPECT_EQ(heap_free_bytes(), heap);  // the block and the mesh shadow went back
    EXPECT_EQ(obj_pool_used(7), 0u);
  }
}

// The block is sized by model_buffer_size, which counts only skinned models with parts: any
// other model chunk got no room in it and is refused, never laid out past the block's end.
TEST_F(ObjectModels, ModelTheBlockHasNoRoomForIsRefused) {
  fixture::ModelChunkSpec no_parts;
  no_parts.parts.clear();
  fixture::ModelChunkSpec colour_sets;
  colour_sets.parts[0].colour_sets = 2;
  const fixture::Bytes chunks[] = {fixture::model_chunk(no_parts),
                                   fixture::stage_model_chunk(colour_sets)};
  struct Case {
    uint8_t kind;
    uint32_t pool;
  } cases[] = {{0x13, 0}, {0x15, 7}};
  for (const fixture::Bytes& chunk : chunks) {
    void* at = emu::console_static_bytes(chunk.size(), 16);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, chunk.data(), chunk.size());
    for (const Case& c : cases) {
      SCOPED_TRACE(int(c.kind));
      // On the second chunk this drops the first chunk's entry, so the same kind can be registered
      // again.
      asset_unregister(3, c.kind, 0, 0, 0);
      ASSERT_EQ(asset_register(emu::to_addr(at), 192, 3, c.kind, 0, 0, 0), 1);
      if (c.pool != 0) {
        // The computed size fits the slot, so the refusal below comes from the model and not from
        // a block too large for the pool.
        ASSERT_LE(obj_size_of(3, c.kind, 0, 0, kCreateBuildModel), obj_pool_info(c.pool).slot_size);
      }
      // Reports are made once only; forgetting the earlier ones lets each case raise its own,
      // which the fresh recorder counts as exactly one.
      DbgReportOnceForgetAll();
      test::BoxRecorder boxes;
      const uint32_t heap = heap_free_bytes();
      EXPECT_EQ(obj_create(ObjectCreateParams{3, c.kind, 0, 1, 0, c.pool, kCreateBuildModel}),
                nullptr);
      EXPECT_EQ(boxes.count(), 1u);
      EXPECT_EQ(heap_free_bytes(), heap);
      EXPECT_EQ(obj_pool_used(7), 0u);
    }
  }
}

}  // namespace
