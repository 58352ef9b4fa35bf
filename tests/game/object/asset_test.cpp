/*
 * Checks the asset registry, a linked list of sets found by four key bytes, to which chunks are
 * attached by type number. The tests fill the list through asset_new or asset_register, then query
 * it, follow texture keys into video memory, remove sets, or copy a set's addresses into an
 * object. Registry, heap and video memory are global state, so the fixture rebuilds them before
 * each test. Small numbers such as 0x1000 serve as chunk addresses that can be told apart in the
 * comparisons.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/heap.h"
#include "class/c_asset.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "fixtures/fixtures.h"
#include "game/object/object_assets.h"

namespace {

class Assets : public ::testing::Test {
 protected:
  // The order matters: the static blocks supply the buffer that the heap is laid over, and
  // asset_new draws on that heap, so both must be ready before a test adds a set. The area
  // definitions follow vram_init because they add to the state it sets up.
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    heap_init(g_System.system_heap.get(), emu::to_ptr<uint8_t>(g_SysBlocks.system_heap_buffer),
              kSystemHeapSize);
    asset_init();
    vram_init();
    vram_clut_area_define(1, 0xf80, 0x180);
    vram_tex_area_define(1, 0x2480, 0x1b80, 1);
    object = emu::console_static<GameObject>(1);
    motion = emu::console_static<MotionController>(1);
  }
  // Writes the keys into the one shared object, so a second call also changes what an earlier
  // returned pointer shows.
  GameObject* object_of(uint8_t c, uint8_t k, uint8_t s) {
    object->class_id = c, object->kind = k, object->sub = s;
    return object;
  }
  GameObject* object = nullptr;
  MotionController* motion = nullptr;
};

TEST_F(Assets, WildcardsOfEntriesAndQueries) {
  AssetSet* any_kind = asset_new(3, kAssetAny, 7, 0);
  AssetSet* exact = asset_new(4, 1, 2, 1);
  AssetSet* wild_key = asset_new(5, 1, 2, kAssetAny);
  struct Case {
    uint8_t k0, k1, k2, k3;
    AssetSet* want;
  } cases[] = {
      {3, 99, 7, 0, any_kind},         // the entry's k1 254 matches any k1
      {3, 99, 8, 0, nullptr},          // k2 must still match
      {4, kAssetAny, 2, 1, exact},     // a query's 254 in k1
      {4, 1, kAssetAny, 1, exact},     // and in k2
      {4, 1, 2, kAssetAny, exact},     // a query's k3 254 finds any load key
      {4, 1, 2, 0, nullptr},           // k3 is compared
      {5, 1, 2, 0, nullptr},           // an entry's k3 254 is no wildcard
      {5, 1, 2, kAssetAny, wild_key},  // only a query with 254 finds it
      {6, 1, 2, 1, nullptr},           // k0 never matches by wildcard
  };
  for (const Case& c : cases)
    EXPECT_EQ(asset_find(c.k0, c.k1, c.k2, c.k3), c.want)
        << int(c.k0) << " " << int(c.k1) << " " << int(c.k2) << " " << int(c.k3);
}

TEST_F(Assets, TheEarlierOfTwoEqualSetsWins) {
  AssetSet* a = asset_new(2, 3, 4, 0);
  AssetSet* b = asset_new(2, 3, 4, 0);
  EXPECT_EQ(asset_find(2, 3, 4, 0), a);
  EXPECT_EQ(asset_find_from(a, 2, 3, 4, 0), b);
  EXPECT_EQ(asset_find_from(b, 2, 3, 4, 0), nullptr);
  // A null start finds nothing; it does not mean the head of the list.
  EXPECT_EQ(asset_find_from(nullptr, 2, 3, 4, 0), nullptr);
  // A chunk goes to the first set.
  EXPECT_EQ(asset_register(0x1000, 133, 2, 3, 4, 0x55, 0), 1);
  EXPECT_EQ(a->data[0], 0x1000u);
  EXPECT_EQ(b->data[0], 0u);
}

TEST_F(Assets, AttachRulesFirstChunkWins) {
  struct Case {
    uint32_t type, param;
    uint32_t AssetSet::*field;  // null: checked by flag only
    uint32_t flag;
  } cases[] = {
      {129, 0, &AssetSet::extra, kAssetExtra},
      {132, 0, &AssetSet::model, kAssetModel132},
      {192, 0x030201, &AssetSet::model, kAssetModel192},
  };
  for (const Case& c : cases) {
    // Empties the registry so that each type meets a set with no flags. The exact flag comparison
    // below would fail if a bit from the previous type were still there.
    asset_init();
    EXPECT_EQ(asset_register(0x2000, c.type, 1, 2, 3, c.param, 1), 1) << c.type;
    EXPECT_EQ(asset_register(0x3000, c.type, 1, 2, 3, c.param, 1), 0) << c.type;
    AssetSet* s = asset_find(1, 2, 3, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->*c.field, 0x2000u) << c.type;
    EXPECT_EQ(s->flags, c.flag) << c.type;
  }
  AssetSet* s = asset_find(1, 2, 3, 1);  // the type-192 set: texture keys from the parameter
  // The parameter 0x030201 is read from its low byte up, which gives 1, 2 and 3.
  EXPECT_EQ(s->t0, 1);
  EXPECT_EQ(s->t1, 2);
  EXPECT_EQ(s->t2, 3);
  // Data slots by type, each with its parameter word; 198 shares slot 0 with 133.
  const uint32_t types[] = {133, 134, 135, 136};
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(asset_register(0x4000 + i, types[i], 1, 2, 3, 0x100 + i, 1), 1);
  // Slot 0 already holds 0x4000 from type 133, so the chunk is refused and the loop below still
  // finds the old address.
  EXPECT_EQ(asset_register(0x5000, 198, 1, 2, 3, 0, 1), 0);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s->data[i], 0x4000 + i);
    EXPECT_EQ(s->param[i], 0x100 + i);
  }
  // The block number sits in the parameter from bit 16 up: 1 << 16 fills palette[1].
  EXPECT_EQ(asset_register(0x6000, 197, 1, 2, 3, 1 << 16, 1), 1);
  EXPECT_EQ(asset_register(0x7000, 197, 1, 2, 3, 2 << 16, 1), 0);  // only blocks 0 and 1
  EXPECT_EQ(s->palette[1], 0x6000u);
  EXPECT_EQ(asset_register(0x8000, 50, 1, 2, 3, 0, 1), 1);  // other types: accepted, unchanged
}

TEST_F(Assets, TextureFollowsT2WildcardPastSetsWithoutTexture) {
  uint8_t* set = emu::to_ptr<uint8_t>(0x200000);
  const fixture::Bytes bytes = fixture::texture_set({{{4, 4, 0, 0, 0}}});
  std::memcpy(set, bytes.data(), bytes.size());
  // The key 0x0b0a | 0x20000 is 0x020b0a, bytes 10, 11 and 2 from the low end, which match the
  // keys of the third set below.
  TextureRecord* tex = vram_register_set(set, 1, 0x0b0a | 0x20000, kVramLookUpOnly);
  ASSERT_NE(tex, nullptr);
  // The object's set names another set's texture through t2 = 254.
  asset_register(0x1000, 192, 9, 1, 1, 0xfe0b0a, 0);
  asset_new(0x0a, 0x0b, 0, 0);                       // no texture known: t0 255, skipped
  asset_new(0x0a, 0x0b, 1, 3);                       // and so is the next one
  asset_register(0x2000, 132, 0x0a, 0x0b, 2, 0, 1);  // texture keys (10, 11, 2)
  // Set (9, 1, 1) asks for 10, 11 and any t2. Two sets with k0 10 and k1 11 come first but hold no
  // texture, so the search has to go on to the third, whose t2 of 2 completes the key.
  EXPECT_EQ(asset_find_texture(object_of(9, 1, 1), 1, 0), tex);
  EXPECT_EQ(asset_find_texture(object_of(9, 1, 2), 1, 0), nullptr);  // no such set
}

TEST_F(Assets, RemovingTheLastSetMovesTheTail) {
  AssetSet* a = asset_new(1, 1, 1, 0);
  asset_new(2, 2, 2, 0);
  EXPECT_EQ(asset_unregister(2, 2, 2, kAssetAny, 0), 0);  // no wildcards in removal
  EXPECT_EQ(asset_unregister(2, 2, 2, 0, 0), 1);
  // The tail must step back to the set before the removed one. With a stale tail the next set
  // would be linked behind a removed entry and no search from the head would reach it.
  EXPECT_EQ(g_AssetRegistry.tail, a);
  AssetSet* c = asset_new(3, 3, 3, 0);
  EXPECT_EQ(a->next.get(), c);
  EXPECT_EQ(asset_find(3, 3, 3, 0), c);
}

TEST_F(Assets, RemoveCostumeReleasesOwnTexturesByLoadKey) {
  uint8_t* set = emu::to_ptr<uint8_t>(0x200000);
  const fixture::Bytes bytes = fixture::texture_set({{{4, 4, 0, 0, 0}}});
  std::memcpy(set, bytes.data(), bytes.size());
  // The texture key has the same bytes as the keys of set (1, 2, 3), which is how removing that
  // set finds the texture it owns.
  ASSERT_NE(vram_register_set(set, 1, 0x030201, kVramLookUpOnly), nullptr);
  asset_register(0x1000, 132, 1, 2, 3, 0, 0);  // load key 0: area 1
  asset_register(0x1000, 132, 4, 5, 6, 0, 1);
  asset_remove_costume(0);
  EXPECT_EQ(asset_find(1, 2, 3, 0), nullptr);
  EXPECT_EQ(vram_find_texture(1, 0x030201), nullptr);
  EXPECT_NE(asset_find(4, 5, 6, 1), nullptr);
  // Head and tail meet because one set is left, the one with load key 1.
  EXPECT_EQ(g_AssetRegistry.head, g_AssetRegistry.tail);
}

TEST_F(Assets, BindCopiesIntoTheObjectAndItsMotionController) {
  for (uint32_t i = 0; i < 4; ++i) asset_register(0x100 * (i + 1), 133 + i, 7, 1, 2, 0, 1);
  asset_register(0x900, 132, 7, 1, 2, 0, 1);
  asset_register(0xa00, 129, 7, 1, 2, 0, 1);
  asset_register(0xb00, 197, 7, 1, 2, 0, 1);
  GameObject* o = object_of(7, 1, 2);
  // No motion controller is linked yet, so the banks are checked in the object's own motion_banks;
  // the second bind, after the link, must also reach the controller.
  EXPECT_EQ(asset_bind_object(o, 1), 1);
  EXPECT_EQ(o->model_data, 0x900u);
  EXPECT_EQ(o->asset_extra, 0xa00u);
  EXPECT_EQ(o->motion_banks[3], 0x400u);
  o->motion_links.motion = motion;
  ASSERT_EQ(asset_bind_object(o, 1), 1);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(motion->motion_bank[i], 0x100 * (i + 1));
  EXPECT_EQ(asset_find_extra(o, 1, 0), 0xb00u);
  EXPECT_EQ(asset_find_extra(o, 1, 2), 0u);  // the set exists, n = 2 does not
  EXPECT_EQ(asset_bind_object(object_of(7, 1, 3), 1), 0);
}

TEST_F(Assets, ExhaustedHeapRecordsNothing) {
  // Equal keys are accepted again and again, so the loop ends when the heap can give no further
  // set.
  while (asset_new(1, 1, 1, 1)) {
  }
  // A chunk for unknown keys needs a new set. When that cannot be had, the call returns 0 and
  // leaves no half-made set to find.
  EXPECT_EQ(asset_register(0x100, 132, 2, 2, 2, 0, 0), 0);
  EXPECT_EQ(asset_find(2, 2, 2, 0), nullptr);
}

}  // namespace
