// Family 10: the trail's category, its kinds and its fades with the owner's show and end bits.
#include "fx09_fixture.h"
#include "game/effect/fx10_fields.h"
#include "game/effect/trail_buffer.h"

namespace fx09test {
namespace {

// Spawns trails on made-up owners and checks what they leave behind: category, bank, buffer,
// colour and the state in state[0]. A test builds an object, spawns a trail on it, finds the trail
// in the active list by its family, then changes the owner's flag word and steps the pool with
// update(). A set show bit lets the trail fade in and a cleared one fades it out but keeps it
// alive, while an end bit makes it drop its owner and die once faded. The event bit lives in a
// shared state word, so the tests that set it clear it again.
constexpr uint8_t kFamily = 10;
constexpr uint32_t kEventBit = 0x40000000;
// The values of state[0]. A trail that is shown and then hidden goes 1, 2, 3, 4 and back to 1.
enum : uint8_t { kWaiting = 1, kFadingIn = 2, kFull = 3, kFadingOut = 4 };

class Trail : public JointFx {
 protected:
  GameObject* owner() { return object(2, Vec4{100, 0, 100, 1}, {Vec4{100, 40, 100, 1}}); }
  static EffectInstance* trail() {
    for (EffectInstance* e : active_list())
      if (family_of(e) == kFamily) return e;
    return nullptr;
  }
};

TEST_F(Trail, TheCategoryFollowsTheClassAndAPartItsParent) {
  struct Case {
    uint8_t cls;
    int parent;  // -1: none
    uint32_t category;
  };
  const Case cases[] = {{0, -1, 0x10000}, {3, -1, 0x80000}, {5, -1, 0x100000}, {6, -1, 0},
                        {4, 0, 0xc10000}, {4, 2, 0x840000}, {4, 5, 0},         {4, -1, 0}};
  for (const Case& c : cases) {
    GameObject* o = object(c.cls, Vec4{0, 0, 0, 1}, {});
    if (c.parent >= 0) o->owner = object(uint8_t(c.parent), Vec4{0, 0, 0, 1}, {});
    EXPECT_EQ(fx10_category(o), c.category) << int(c.cls) << " " << c.parent;
    // A fresh pool for each case, or trail() could find the trail of the case before.
    effect_pool_build(64);
    // With category 0 the spawner returns 0 and makes nothing.
    EXPECT_EQ(fx10_spawn_trail(o, 0, 0x80, 64, 0x80ffffff, nullptr), c.category ? 1 : 0);
    EXPECT_EQ(trail() != nullptr, c.category != 0);
  }
  // The event bit adds 2 to the category: class 0 goes from 0x10000 to 0x10002.
  state_word_a() |= kEventBit;
  EXPECT_EQ(fx10_category(object(0, Vec4{0, 0, 0, 1}, {})), 0x10002u);
  state_word_a() &= ~kEventBit;
}

TEST_F(Trail, TheStyleChoosesTheKindAndTheShowAndEndBits) {
  struct Case {
    uint8_t style;
    uint8_t bank, draw_kind, points;  // points 0: no trail buffer
    uint32_t show, end;
  };
  const Case cases[] = {{0, 2, 1, 0, 1, 4}, {1, 5, 16, 19, 2, 8}, {0x32, 5, 5, 17, 2, 8}};
  for (const Case& c : cases) {
    effect_pool_build(64);
    GameObject* o = owner();
    // Cleared first, so the flags checked after the spawn are the show bits the spawner itself
    // set.
    trail_flags(o) = 0;
    const Vec4 offset{0, 5, 0, 0};
    ASSERT_EQ(fx10_spawn_trail(o, c.style, 0, 0x400, 0x40ffffff, &offset), 1);
    EXPECT_EQ(trail_flags(o), c.show);
    EffectInstance* e = trail();
    EXPECT_EQ(bank_of(e), c.bank);
    EXPECT_FLOAT_EQ(e->velocity.w, 1.0f);
    const fx10::TrailFields f{e};
    EXPECT_EQ(f.show_bits(), c.show);
    EXPECT_EQ(f.end_bits(), c.end);
    update();
    EXPECT_EQ(e->draw_kind, c.draw_kind);
    if (c.points)
      EXPECT_EQ(emu::to_ptr<TrailBuffer>(e->buffer)->n + 1, c.points);
    else
      EXPECT_EQ(e->buffer, 0u);
    // The style's high four bits are the blend: 0x32 gives 3, styles 0 and 1 give 0.
    EXPECT_EQ(e->blend, c.style >> 4);
    // The joint carries the offset: joint 0 stands at y 40.
    EXPECT_FLOAT_EQ(e->position.y, 45.0f);
  }
}

TEST_F(Trail, ATrailFadesWithTheShowBitAndComesBack) {
  GameObject* o = owner();
  uint32_t& bits = trail_flags(o);
  ASSERT_EQ(fx10_spawn_trail(o, 0, 0, 0x400, 0x40ffffff, nullptr), 1);
  EffectInstance* e = trail();
  // The spawn set the show bit; with it gone the first update leaves the trail waiting.
  bits = 0;
  update();
  EXPECT_EQ(e->state[0], kWaiting);
  EXPECT_FALSE(e->flags & kEffectVisible);
  bits = 1;
  update();
  EXPECT_EQ(e->state[0], kFadingIn);
  // The update that saw the bit only changed the state; this one makes the first step up in alpha.
  update();
  EXPECT_EQ(e->colour >> 24, 8u);  // 0x40 >> 3 a step
  EXPECT_TRUE(e->flags & kEffectVisible);
  // Hidden while fading in: straight to fading out; shown again: back to fading in.
  bits = 0;
  update();
  EXPECT_EQ(e->state[0], kFadingOut);
  EXPECT_FALSE(e->flags & kEffectVisible);
  bits = 1;
  update();
  EXPECT_EQ(e->state[0], kFadingIn);
  // The top alpha 0x40 is at most eight steps of 8 away, so ten updates reach it.
  update(10);
  EXPECT_EQ(e->state[0], kFull);
  // A hidden owner model hides it as well.
  o->model->flags |= kModelFlagHidden;
  update();
  EXPECT_EQ(e->state[0], kFadingOut);
  update(12);
  EXPECT_EQ(e->state[0], kWaiting);
  EXPECT_EQ(e->colour >> 24, 0u);
  EXPECT_TRUE(alive(e));
}

TEST_F(Trail, TheEndBitsDropTheOwnerAndTheTrailFadesOut) {
  GameObject* o = owner();
  uint32_t& bits = trail_flags(o);
  ASSERT_EQ(fx10_spawn_trail(o, 1, 0, 0x400, 0x40ffffff, nullptr), 1);
  EffectInstance* e = trail();
  bits = 2;
  update(12);
  EXPECT_EQ(e->state[0], kFull);
  // The show bit stays set, so the end bit has to win over it.
  bits = 2 | 8;
  update();
  EXPECT_EQ(e->owner.addr, 0u);
  EXPECT_EQ(e->state[0], kFadingOut);
  update(10);
  EXPECT_FALSE(alive(e));
}

TEST_F(Trail, AnAnchorPastTheModelsJointsEndsTheTrailAtSetUp) {
  GameObject* o = owner();  // one joint
  // The spawner accepts anchor 1 and returns 1; the model's only joint is 0, which the first
  // update finds out.
  ASSERT_EQ(fx10_spawn_trail(o, 1, 1, 0x400, 0x40ffffff, nullptr), 1);
  EffectInstance* e = trail();
  update();
  EXPECT_FALSE(alive(e));
}

TEST_F(Trail, AColourTableTrailStepsThroughItsColours) {
  GameObject* o = owner();
  trail_flags(o) = 1;
  const std::vector<uint8_t> words = {0x10, 0, 0, 0x40, 0x20, 0, 0, 0x40, 0x30, 0, 0, 0x40};
  const uint32_t table = place.put(words);
  ASSERT_EQ(fx10_spawn_trail_npc(o, 0, 0x80, 64, nullptr, table, 3), 1);
  EffectInstance* e = trail();
  // Read before the first update, which shows the colour at this index. From start 2 the low bits
  // are 0x30, then wrap to 0x10.
  const uint16_t start = fx10::TrailFields{e}.colour_index();
  ASSERT_LT(start, 3);
  update();
  EXPECT_EQ(e->colour & 0xffffff, 0x10u * (start + 1));
  update();
  EXPECT_EQ(e->colour & 0xffffff, 0x10u * ((start + 1) % 3 + 1));
}

TEST_F(Trail, AFullSpriteTrailFlickersBetweenItsFloorAndItsTopOnTheSecondWordInEvents) {
  state_word_a() |= kEventBit;
  GameObject* o = owner();
  trail_flags(o) = 1;
  ASSERT_EQ(fx10_spawn_trail(o, 0, 0, 0x400, 0x80ffffff, nullptr), 1);
  EffectInstance* e = trail();
  EXPECT_TRUE(e->category & 2);
  update(10);
  ASSERT_EQ(e->state[0], kFull);
  // The flicker must draw on the second random word and leave the sequence of the first as it was.
  const uint32_t main_word = g_System.fast_random[0], second = g_System.fast_random[1];
  for (int i = 0; i < 40; ++i) {
    update();
    EXPECT_GE(e->colour >> 24, 0x60u);  // 0x80 - 0x80 / 4
    EXPECT_LE(e->colour >> 24, 0x80u);
  }
  EXPECT_EQ(g_System.fast_random[0], main_word);
  EXPECT_NE(g_System.fast_random[1], second);
  state_word_a() &= ~kEventBit;
}

}  // namespace
}  // namespace fx09test
