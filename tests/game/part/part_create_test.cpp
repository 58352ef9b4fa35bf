/*
 * Builds parts through the different ways of creating them and checks the slot, owner, identity,
 * side and attack level each one ends up with, then looks parts up and removes them through their
 * owner's child slots. Destroying an object only marks it: it leaves the object list when
 * obj_remove_marked_all runs, so counts of listed parts are compared after that sweep. The attack
 * level comes from hooks put into the part world, which read two file-level values that the first
 * test changes between creations.
 */
#include <gtest/gtest.h>

#include "base/heap.h"
#include "class/c_asset.h"
#include "class/c_system.h"
#include "part_world.h"

namespace {

using parttest::actor_kind;
using parttest::part_volumes;
using parttest::kBare;
using parttest::kHigh;
using parttest::kLow;
using parttest::PartWorld;

// The hooks are lambdas without captures, so what they return has to live at file scope, where the
// test can change it between two creations.
uint8_t g_difficulty = 1, g_band = 0;

TEST_F(PartWorld, AttackLevelFollowsDifficultyAndHitPointBand) {
  // Rows are difficulties and columns are hit point bands: difficulty 2 with band 1 expects 140.
  const uint8_t expected[4][4] = {
      {70, 80, 90, 100}, {100, 110, 115, 125}, {130, 140, 155, 165}, {140, 155, 175, 190}};
  part_world_install(
      {[] { return g_difficulty; }, [] { return g_band; }, nullptr, nullptr});
  GameObject* owner = actor(3);
  for (uint8_t d = 0; d < 4; ++d) {
    for (uint8_t b = 0; b < 4; ++b) {
      g_difficulty = d;
      g_band = b;
      PartObject* p = attach(owner);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->attack_level, expected[d][b]) << "difficulty " << int(d) << " band " << int(b);
      // Frees the slot again, or the sixteen parts of this loop would pile up in the owner's child
      // slots.
      ASSERT_EQ(part_remove(owner, kLow, kPartKeyAny), 0);
    }
  }
  // Values past the end are not clamped to the nearest entry: difficulty 4 with band 0 gives 100,
  // where the last row would have given 140.
  EXPECT_EQ(part_attack_level(4, 0), 100);  // outside the table: as listed
  EXPECT_EQ(part_attack_level(0, 7), 100);
  part_world_install({});
  EXPECT_EQ(attach(owner)->attack_level, 100);  // nothing installed: normal difficulty, band 0
}

TEST_F(PartWorld, CreatedPartTakesTheFirstFreeSlotAndItsOwnersIdentity) {
  GameObject* owner = make(3, actor_kind(3), 5);
  GameObject* other = part(kBare);
  // With slots 0 and 2 taken, the first free one is 1, and slot 3 must stay empty.
  owner->children[0] = other;
  owner->children[2] = other;
  PartObject* p = part_create(owner, kLow, 7, 1, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(owner->children[1].get(), p);
  EXPECT_EQ(owner->children[3].get(), nullptr);
  EXPECT_EQ(p->owner.get(), owner);
  EXPECT_EQ(p->class_id, 4);
  EXPECT_EQ(p->sub, 7);
  // The owner's class, kind and sub are kept beside the part's own class 4 and sub 7; the three
  // values differ from the part's, so a mix-up would show.
  EXPECT_EQ(p->owner_class, 3);
  EXPECT_EQ(p->owner_kind, actor_kind(3));
  EXPECT_EQ(p->owner_sub, 5);
  EXPECT_EQ(part_create(nullptr, kLow, 0, 1, 0, 0, 0), nullptr);
}

TEST_F(PartWorld, PartWithoutAFreeSlotIsDestroyedAndItsVolumesComeBack) {
  GameObject* owner = actor(2);
  // Fills each child slot, so that the next creation finds no room and has to undo what it has
  // already taken.
  for (uint32_t i = 0; i < kObjChildSlots; ++i) attach(owner, kBare);
  const uint32_t volumes = volumes_free();
  const uint32_t listed = parts_listed();
  EXPECT_EQ(part_create(owner, kLow, 0, 1, 0, 0, 0), nullptr);
  EXPECT_EQ(volumes_free(), volumes);  // at once, not only when the block is freed
  obj_remove_marked_all();
  // The sweep must not give the volumes back a second time, so the count stays what it was before
  // the failed creation.
  EXPECT_EQ(volumes_free(), volumes);
  EXPECT_EQ(parts_listed(), listed);
  // The kind is checked in each slot because the refused kLow part must not have replaced one of
  // the children.
  for (const auto& c : owner->children) EXPECT_EQ(c->kind, kBare);
}

TEST_F(PartWorld, SpawnedPartIsItsOwnOwnerAndFightsForItsSpawnersSide) {
  struct Case {
    const char* what;
    int cls;  // -1: no spawner
    uint8_t kind;
    // The side is one bit: 0x10000 for the player, 0x20000 companion, 0x40000 enemy, 0x80000 room
    // character, 0x100000 stage object. Kind 8 adds 0x200000 to the player's value, while kinds 34
    // and 39 get no attributes at all.
    uint32_t hit_attr;
  } cases[] = {
      {"player", 0, kBare, 0x10200},        {"player, kind 8", 0, 8, 0x210200},
      {"player, kind 34", 0, 34, 0},        {"companion", 1, kLow, 0x20200},
      {"enemy", 2, kLow, 0x40200},          {"enemy, kind 39", 2, 39, 0},
      {"room character", 3, kLow, 0x80200}, {"stage object", 5, kLow, 0x100200},
      {"no spawner", -1, kLow, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* spawner = c.cls < 0 ? nullptr : c.cls == 0 ? player : actor(uint8_t(c.cls));
    // 90 differs from the default of 100, so the check below can tell a copied level from a
    // missing one. The player is left alone and expects 120.
    if (spawner && c.cls != 0) static_cast<ActorObject*>(spawner)->attack_level = 90;
    PartObject* p = part_spawn(spawner, c.kind, 2, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    // A spawned part names itself as owner; only the owner_ fields still tell who spawned it.
    EXPECT_EQ(p->owner.get(), p);
    EXPECT_EQ(p->hit_attr, c.hit_attr);
    if (spawner) {
      EXPECT_EQ(p->owner_class, spawner->class_id);
      EXPECT_EQ(p->owner_kind, spawner->kind);
      EXPECT_EQ(p->attack_level, c.cls == 0 ? 120 : 90);
    } else {
      // Without a spawner the part's own class, kind and sub fill the owner_ fields, and the level
      // is the default 100.
      EXPECT_EQ(p->owner_class, 4);
      EXPECT_EQ(p->owner_kind, c.kind);
      EXPECT_EQ(p->owner_sub, 2);
      EXPECT_EQ(p->attack_level, 100);
    }
  }
}

TEST_F(PartWorld, SpawnersOfClasses4To7ButFiveGetNoPart) {
  GameObject* spawners[] = {part(kBare), make(6, 1), actor(5)};
  obj_descriptor_install(7, nullptr);
  // Counted after the spawners are made, since the first of them is a part itself. The two refused
  // spawns must leave nothing behind in the list.
  const uint32_t listed = parts_listed();
  EXPECT_EQ(part_spawn(spawners[0], kLow, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(part_spawn(spawners[1], kLow, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(parts_listed(), listed);
  EXPECT_NE(part_spawn(spawners[2], kLow, 0, 0, 0, 0), nullptr);
}

TEST_F(PartWorld, LinkedPartHasItsOwnerWithoutTakingASlot) {
  GameObject* owner = actor(1);
  static_cast<ActorObject*>(owner)->attack_level = 140;
  PartObject* p = part_create_linked(owner, kLow, 0, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->owner.get(), owner);
  EXPECT_EQ(p->owner_class, 1);
  EXPECT_EQ(p->attack_level, 140);
  // The link runs one way only: the part points at its owner, but no child slot points at the
  // part.
  for (const auto& c : owner->children) EXPECT_EQ(c.get(), nullptr);
  EXPECT_EQ(part_create_linked(nullptr, kLow, 0, 0, 0, 0), nullptr);
}

TEST_F(PartWorld, ObjectFromARecordReadsClassKindAndSubAtTheirBytes) {
  // The record asks for the model, so the pair needs its (empty) asset set.
  ASSERT_TRUE(sys_static_blocks_init());
  // The static blocks come first because the heap's buffer address is read from g_SysBlocks; the
  // asset set for this kind and sub is added last, on the emptied table.
  heap_init(g_System.system_heap.get(), emu::to_ptr<uint8_t>(g_SysBlocks.system_heap_buffer),
            kSystemHeapSize);
  asset_init();
  ASSERT_NE(asset_new(4, kBare, 3, 0), nullptr);
  // Class, kind and sub lie at bytes 0, 2 and 4. The 0xee between them would show up in a field if
  // a read were off by one.
  const uint8_t record[6] = {4, 0xee, kBare, 0xee, 3, 0xee};
  GameObject* o = obj_create_from_record(record);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->class_id, 4);
  EXPECT_EQ(o->kind, kBare);
  EXPECT_EQ(o->sub, 3);
  EXPECT_EQ(obj_create_from_record(nullptr), nullptr);
}

TEST_F(PartWorld, FindMatchesKindAndKeyOrAnyKeyAndSkipsDeadAndOtherChildren) {
  GameObject* owner = actor(2);
  PartObject* dead = part(kLow);
  dead->alive = 0;
  GameObject* not_part = actor(5);
  not_part->kind = kLow;
  PartObject* key3 = part(kLow);
  key3->part_key = 3;
  PartObject* key5 = part(kLow);
  key5->part_key = 5;
  // The two children to be skipped sit in the lowest slots, where the search meets them first, and
  // the gaps at 2, 4 and 5 check that an empty slot does not end it.
  owner->children[0] = dead;
  owner->children[1] = not_part;
  owner->children[3] = key3;
  owner->children[6] = key5;
  EXPECT_EQ(part_find(owner, kLow, 5), key5);
  EXPECT_EQ(part_find(owner, kLow, 3), key3);
  // Both live parts match, and the one in the lower slot, 3, is the answer.
  EXPECT_EQ(part_find(owner, kLow, kPartKeyAny), key3);
  EXPECT_EQ(part_find(owner, kLow, 0xff), key3);
  EXPECT_EQ(part_find(owner, kLow, 0), nullptr);  // the dead part's key
  EXPECT_EQ(part_find(owner, kHigh, kPartKeyAny), nullptr);
  EXPECT_EQ(part_find(nullptr, kLow, kPartKeyAny), nullptr);
}

TEST_F(PartWorld, RemoveDestroysTheFirstMatchOrMovesNothing) {
  GameObject* owner = actor(3);
  PartObject* a = attach(owner, kLow);
  PartObject* b = attach(owner, kBare);
  PartObject* c = attach(owner, kLow);
  EXPECT_EQ(part_remove(owner, kHigh, kPartKeyAny), -1);
  // The kind is there but no such part has key 4, so both have to match.
  EXPECT_EQ(part_remove(owner, kBare, 4), -1);
  // Sweeping after the two failed calls proves that they marked nothing for removal.
  obj_remove_marked_all();
  EXPECT_EQ(parts_listed(), 3u);
  EXPECT_EQ(owner->children[0].get(), a);
  EXPECT_EQ(owner->children[1].get(), b);
  EXPECT_EQ(owner->children[2].get(), c);

  const uint32_t volumes = volumes_free();
  EXPECT_EQ(part_remove(owner, kLow, kPartKeyAny), 0);
  EXPECT_EQ(owner->children[0].get(), nullptr);
  // The slots are not closed up after a removal: the third part stays in slot 2, and the find
  // below still reaches it there.
  EXPECT_EQ(owner->children[2].get(), c);
  obj_remove_marked_all();
  EXPECT_EQ(parts_listed(), 2u);
  EXPECT_EQ(volumes_free(), volumes + part_volumes(kLow));
  EXPECT_EQ(part_find(owner, kLow, kPartKeyAny), c);
}

TEST_F(PartWorld, ChildGetAnswersOnlyValidChildren) {
  GameObject* owner = actor(1);
  PartObject* p = attach(owner);
  attach(owner, kBare);
  EXPECT_EQ(obj_child_get(owner, 0), p);
  EXPECT_EQ(obj_child_get(owner, 2), nullptr);
  // The slot count itself is the first index out of range and must be refused rather than read.
  EXPECT_EQ(obj_child_get(owner, kObjChildSlots), nullptr);
  EXPECT_EQ(obj_child_get(nullptr, 0), nullptr);
  // Destroyed directly instead of through part_remove, so the slot is not cleared and the lookup
  // has to test the object, not just the pointer.
  obj_destroy(owner->children[1].get());
  obj_remove_marked_all();
  EXPECT_EQ(obj_child_get(owner, 1), nullptr);  // the slot still names the freed part
}

}  // namespace
