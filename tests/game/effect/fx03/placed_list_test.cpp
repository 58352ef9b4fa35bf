// Placed-effect lists and records, and family 11's description list: what they make, where,
// and how they mark the area's pre-roll.
#include "fx03_fixture.h"
#include "game/effect/effect_placed_list.h"
#include "game/object/game_object.h"

namespace fx03test {
namespace {

class Placed : public Fx03Fixture {
 protected:
  // Records of family 11 kind 4 on bank 1 (a bank byte of 5 has no data), then the end.
  PlacedEffectRecord* list(const std::vector<uint8_t>& banks) {
    auto* r = emu::console_static<PlacedEffectRecord>(uint32_t(banks.size() + 1));
    for (size_t i = 0; i < banks.size(); ++i) {
      r[i].id = banks[i] | 11u << 16 | 4u << 24;
      r[i].x = float(i);
      r[i].y = 2;
      r[i].z = 3;
      for (uint8_t k = 0; k < 32; ++k) r[i].parameters[k] = uint8_t(k + i);
    }
    r[banks.size()].id = 0x000000ff;
    return r;
  }
  void fill_pool() {
    while (effect_create(kBank, 0)) {
    }
  }
};

TEST_F(Placed, AListMakesItsRecordsAndWantsThePreRoll) {
  struct Case {
    std::vector<uint8_t> banks;
    int32_t made;
    bool full_pool;
  };
  const Case cases[] = {
      {{}, 0, false},             // the end record first: nothing is touched
      {{kBank, kBank}, 0, true},  // no instance free
      {{kBank, 5, kBank, 5, kBank}, 3, false},
  };
  for (const Case& c : cases) {
    effect_area_start();
    if (c.full_pool) fill_pool();
    const size_t before = live().size();
    EXPECT_EQ(effect_spawn_list(list(c.banks)), c.made);
    EXPECT_EQ(live().size() - before, size_t(c.made));
    EXPECT_EQ(g_EffectManager.placed_effects, c.made ? 1 : 0);
  }
}

TEST_F(Placed, AListsInstancesTakeTheRecordsPositionAndParameters) {
  ASSERT_EQ(effect_spawn_list(list({kBank, kBank})), 2);
  const auto made = live();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1]->id, uint32_t(kBank) | 11u << 16 | 4u << 24);
  EXPECT_EQ(made[1]->category, 1u);
  EXPECT_EQ(made[1]->position.x, 1.0f);
  EXPECT_EQ(made[1]->position.z, 3.0f);
  EXPECT_EQ(made[1]->position.w, 0.0f);
  EXPECT_EQ(made[1]->parameters[0], 1);
  EXPECT_EQ(made[1]->parameters[31], 32);
}

TEST_F(Placed, ARecordTakesAGivenPositionWithItsW) {
  PlacedEffectRecord* r = list({kBank});
  const Vec4 at{10, 20, 30, 0.5f};
  EXPECT_EQ(effect_spawn_placed(r, &at), 1);
  EXPECT_EQ(live().back()->position.w, 0.5f);
  EXPECT_EQ(live().back()->position.y, 20.0f);
  EXPECT_EQ(g_EffectManager.placed_effects, 1);
  EXPECT_EQ(effect_spawn_placed(r, nullptr), 1);
  EXPECT_EQ(live().back()->position.y, 2.0f);
  EXPECT_EQ(live().back()->position.w, 0.0f);
  g_EffectManager.placed_effects = 0;
  EXPECT_EQ(effect_spawn_placed(list({5}), nullptr), 0);
  EXPECT_EQ(g_EffectManager.placed_effects, 0);
}

TEST_F(Placed, TheDescriptionListBindsEmittersToTheOwner) {
  Desc emitter = desc(1);
  emitter.pos(110, 20, 330).u16(36, 77);
  Desc sprite = desc(0);
  auto* ptrs = emu::console_static<emu::cptr<EffectDescription>>(4);
  ptrs[0] = sprite.get();
  ptrs[1] = emitter.get();
  ptrs[2] = emitter.get();
  ptrs[3] = nullptr;
  auto* owner = reinterpret_cast<GameObject*>(emu::console_static_bytes(64, 16));
  const Vec4 reference{100, 0, 300, 1};
  fx11_spawn_desc_list(owner, ptrs, &reference, 120);
  const auto made = live();
  ASSERT_EQ(made.size(), 2u);
  for (EffectInstance* e : made) {
    EXPECT_EQ(e->id, uint32_t(kBank) | 11u << 16 | 14u << 24);
    EXPECT_EQ(e->category, 1u);
    EXPECT_EQ(e->owner.get(), owner);
    EXPECT_EQ(e->scale, 77);
    EXPECT_FLOAT_EQ(e->velocity.x, 10.0f);
    EXPECT_FLOAT_EQ(e->velocity.y, 20.0f);
    EXPECT_FLOAT_EQ(e->velocity.z, 30.0f);
  }
  EXPECT_EQ(g_EffectManager.placed_effects, 1);
  EXPECT_EQ(g_EffectManager.preroll_steps, 120);
}

TEST_F(Placed, TheDescriptionListRaisesThePreRollEvenWhenItMakesNothing) {
  auto* ptrs = emu::console_static<emu::cptr<EffectDescription>>(1);
  ptrs[0] = nullptr;
  const Vec4 reference{};
  g_EffectManager.placed_effects = 0;
  fx11_spawn_desc_list(nullptr, ptrs, &reference, 120);
  EXPECT_EQ(g_EffectManager.placed_effects, 1);
  EXPECT_EQ(g_EffectManager.preroll_steps, 120);
  fx11_spawn_desc_list(nullptr, ptrs, &reference, 60);
  EXPECT_EQ(g_EffectManager.preroll_steps, 120);
  EXPECT_TRUE(live().empty());
}

TEST_F(Placed, ThePreRollSpawnsTheAreasDescriptionsAsPlacedEffects) {
  // One sprite and one emitter in the area's block: the emitter asks for the pre-roll, whose
  // passes let it emit before the area is shown.
  fixture::EffectDescriptionSpec sprite, emitter;
  sprite.bank = emitter.bank = kBank;
  emitter.kind = 1;
  emitter.flags = 1;
  std::vector<uint8_t> block = fixture::effect_description_block({sprite, emitter});
  uint8_t* e = block.data() + 16 + 112;
  e[36] = 100;   // scale
  e[65] = 0x02;  // hold 0x200
  e[57] = 0x0f;  // a long phase
  effect_register_descriptions(put(block), uint32_t(block.size()));
  const uint32_t placed_word = g_System.fast_random[2], normal_word = g_System.fast_random[0];
  effect_preroll();
  EXPECT_EQ(live(16).size(), 1u);
  EXPECT_EQ(live(17).size(), 1u);
  EXPECT_EQ(live(48).size(), 59u);  // 60 passes: the start, then a child every pass
  EXPECT_NE(g_System.fast_random[2], placed_word);
  EXPECT_EQ(g_System.fast_random[0], normal_word);
}

TEST_F(Placed, TheNextAreasPoolRebuildEndsEveryInstanceBeforeItsBlockIsReused) {
  // The area load rebuilds the pool before the next area's chunks take the memory that held
  // this block: afterwards nothing reads the old descriptions, whatever is written over them.
  fixture::EffectDescriptionSpec sprite, emitter;
  sprite.bank = emitter.bank = kBank;
  emitter.kind = 1;
  std::vector<uint8_t> block = fixture::effect_description_block({sprite, emitter});
  const uint32_t at = put(block);
  effect_register_descriptions(at, uint32_t(block.size()));
  effect_preroll();
  ASSERT_EQ(live().size(), 2u);
  effect_area_start();
  EXPECT_TRUE(live().empty());
  EXPECT_FALSE(g_EffectManager.descriptions);
  std::memset(emu::to_ptr<uint8_t>(at), 0xff, block.size());
  effect_preroll();
  update(3);
  EXPECT_TRUE(live().empty());
}

}  // namespace
}  // namespace fx03test
