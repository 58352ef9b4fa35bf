// Spawning described effects: refusal, inert kinds, variants and their random words, the
// display test and the frame choice.
#include "fx03_fixture.h"
#include "game/area/ascr_helpers.h"
#include "game/effect/effect_families.h"

namespace fx03test {
namespace {

// Fx03Fixture copies the family table across its reset, so updates in the tests below reach
// fx03_main only if start-up put it in slot 3.
TEST(Fx03Startup, TheFamilyTableRunsFamilyThree) {
  ASSERT_TRUE(test::program_startup().started);
  EXPECT_EQ(effect_routine(g_EffectManager.families[3]), &fx03_main);
}

// The top four bits give n and the low twelve the base, to which n random bits are added: 0x3100
// with all bits set gives 0x100 + 7 = 0x107. The signed form takes bit 11 as the sign and adds
// before negating, so 0x1805 with random bit 1 gives -(5 + 1) = -6.
TEST(Fx03RandField, PackedRangesDecode) {
  struct Case {
    uint16_t packed;
    uint32_t bits;
    int32_t value, signed_value;
  };
  const Case cases[] = {
      {0x0123, 0xffffffff, 0x123, 0x123},
      {0x3100, 0xffffffff, 0x107, 0x107},
      {0x0805, 0x12345, 0x805, -5},
      {0x1805, 1, 0x806, -6},
      {0xd010, 0xffffffff, 0x010, 0x10 + 0x1fff},  // n = 13 adds nothing to the unsigned form
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ascr_rand_field(c.packed, c.bits), c.value) << std::hex << c.packed;
    EXPECT_EQ(ascr_rand_field_signed(c.packed, c.bits), c.signed_value) << std::hex << c.packed;
  }
}

using Spawn = Fx03Fixture;

TEST_F(Spawn, AKindAboveSixIsRefusedAndCreatesNothing) {
  EXPECT_EQ(fx03_spawn_from_desc(desc(7), 0), nullptr);
  EXPECT_TRUE(live().empty());
}

TEST_F(Spawn, KindsThreeAndSixStayAsTheyWereMade) {
  for (uint8_t kind : {3, 6}) {
    Desc d = desc(kind);
    d.u16(4, 0x1b).pos(5, 6, 7);
    EffectInstance* e = fx03_spawn_from_desc(d, 0);
    ASSERT_NE(e, nullptr);
    // Copies the whole instance, so a single timer or position byte changed by the twenty passes
    // fails the comparison. Flags of 0 also show that the nonzero half-word written at offset 4
    // turned none on.
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(e), reinterpret_cast<uint8_t*>(e + 1));
    update(20);
    ASSERT_TRUE(alive(e));
    EXPECT_EQ(std::memcmp(before.data(), e, sizeof *e), 0) << int(kind);
    EXPECT_EQ(e->flags, 0);
  }
}

TEST_F(Spawn, AnInstanceMadeFromItsBareIdWithoutADescriptionEnds) {
  // Kinds 0, 1, 2, 4 and 5 in each variant read their description every frame.
  for (uint32_t kind : {0u, 1u, 2u, 4u, 5u, fx03::kPlaced + 0u, fx03::kEvent + 4u}) {
    // Calling effect_create directly skips fx03_spawn_from_desc, so no description gets attached.
    // The id holds the bank in its low byte, the family from bit 16 and the kind from bit 24.
    EffectInstance* e = effect_create(kBank | uint32_t(fx03::kFamily) << 16 | kind << 24, 0);
    ASSERT_NE(e, nullptr) << kind;
    update(2);
    EXPECT_FALSE(alive(e)) << kind;
  }
}

TEST_F(Spawn, TheCategoryChoosesTheVariantAndItsRandomWord) {
  struct Case {
    uint32_t category;
    uint8_t kind;
    int word;  // the word the sprite's draws step
  };
  // Category 0x100000 behaves like 0, so being nonzero is not enough to select a variant; 2 and 3
  // share one.
  const Case cases[] = {{0, 0, 0}, {0x100000, 0, 0}, {1, 16, 2}, {2, 32, 1}, {3, 32, 1}};
  for (const Case& c : cases) {
    const uint32_t words[3] = {g_System.fast_random[0], g_System.fast_random[1],
                               g_System.fast_random[2]};
    Desc d = desc(0);
    d.u8(1, 0).u8(32, 0).u8(33, 2);  // a list range: one draw more
    EffectInstance* e = fx03_spawn_from_desc(d, c.category);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, uint32_t(kBank) | 3u << 16 | uint32_t(c.kind) << 24) << c.category;
    EXPECT_EQ(e->category, c.category);
    // Exactly one word may move: for category 1, word 2 must differ from its copy while words 0
    // and 1 still match theirs.
    for (int w = 0; w < 3; ++w)
      EXPECT_EQ(g_System.fast_random[w] != words[w], w == c.word) << c.category << " " << w;
  }
}

TEST_F(Spawn, PlacedEffectsRepeatTheirChoicesFromTheSameSeed) {
  auto choices = [&] {
    g_System.fast_random[2] = 0x873ca9e4;
    std::vector<uint32_t> v;
    for (int i = 0; i < 6; ++i) {
      Desc d = desc(0);
      d.u8(33, 3).u8(35, 2).u16(36, 100).u8(40, 6).u8(41, 12);
      EffectInstance* e = fx03_spawn_from_desc(d, 1);
      // Folds frame, scale and rotation into one value, so a change in one of these choices shows
      // up in the comparison.
      v.push_back(e->frame.addr ^ uint32_t(e->scale) << 8 ^ uint32_t(e->rotation) << 20);
    }
    return v;
  };
  const auto first = choices();
  // Category 1 draws on word 2, which the lambda reseeds, so a different word 0 must not alter the
  // list.
  g_System.fast_random[0] = 0x5555;
  EXPECT_EQ(choices(), first);
}

TEST_F(Spawn, TheDisplayTestHidesByEventModeAndLayer) {
  struct Case {
    uint8_t hide_bits, layer, layer_switch;
    bool event, shown;
  };
  // Hide bit 1 hides outside event mode and bit 2 inside it. Layer 0xf0 is hidden by switch 0x0f,
  // as together they fill all eight bits, but not by 0x0e, which leaves bit 0 out; layer 0 stays
  // shown even under 0xff.
  const Case cases[] = {
      {0, 0, 0, false, true},       {1, 0, 0, false, false},   {1, 0, 0, true, true},
      {2, 0, 0, true, false},       {2, 0, 0, false, true},    {0, 0xf0, 0x0f, false, false},
      {0, 0xf0, 0x0e, false, true}, {0, 0, 0xff, false, true},
  };
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    update();
    Desc d = desc(0);
    d.u8(13, c.hide_bits).u8(15, c.layer);
    EffectInstance* e = fx03_spawn_from_desc(d, 0);
    ASSERT_NE(e, nullptr);
    // The switch and the event bit change after the spawn, so the update pass has to pick them up.
    g_EffectManager.layer_switch = c.layer_switch;
    if (c.event)
      state_word_a() |= 0x40000000;
    else
      state_word_a() &= ~0x40000000u;
    update();
    EXPECT_EQ(bool(e->flags & kEffectVisible), c.shown)
        << int(c.hide_bits) << " " << int(c.layer) << " " << c.event;
  }
  state_word_a() &= ~0x40000000u;
}

TEST_F(Spawn, TheFrameChoiceStaysInsideTheData) {
  struct Case {
    uint8_t list_min, list_max, entry_min, entry_max;
    uint32_t list;
    int32_t entry_lo, entry_hi;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 1, 1, 1},    // one list, one entry
      {2, 1, 0, 0, 2, 0, 0},    // a reversed list range keeps list_min
      {0, 0, 2, 1, 0, 2, 2},    // a reversed entry range keeps entry_min
      {0, 0, 5, 9, 0, 2, 2},    // entries past the list's end: its last
      {40, 40, 0, 0, 0, 0, 0},  // a list outside the data: list 0
      {0, 0, 0, 9, 0, 0, 2},    // any of the three
  };
  for (const Case& c : cases) {
    // The entry is drawn at random, so one spawn could land inside the bounds by luck; eight
    // sample the range.
    for (int k = 0; k < 8; ++k) {
      Desc d = desc(0);
      d.u8(32, c.list_min).u8(33, c.list_max).u8(34, c.entry_min).u8(35, c.entry_max);
      EffectInstance* e = fx03_spawn_from_desc(d, 0);
      ASSERT_NE(e, nullptr);
      // The index counts from the start of the expected list, so the bounds below check the list
      // as well as the entry.
      const int32_t entry = frame_in_list(e, c.list);
      EXPECT_GE(entry, c.entry_lo) << int(c.list_min) << " " << int(c.entry_min);
      EXPECT_LE(entry, c.entry_hi) << int(c.list_min) << " " << int(c.entry_min);
      effect_kill_mask(0xffffffff);
      update();
    }
  }
}

TEST_F(Spawn, AListWhoseFirstEntryEndsItTakesEntryZero) {
  register_blob(fixture::effect_blob({{{0, 0}}}));  // bank 1 entry 0 again: an empty list 0
  Desc d = desc(0);
  // Asks for entries 0 to 3 of a list with no records. Limiting the choice to the last record
  // would give index -1, before the list, so it must settle on 0, the end marker itself.
  d.u8(35, 3);
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(frame_in_list(e, 0), 0);
}

}  // namespace
}  // namespace fx03test
