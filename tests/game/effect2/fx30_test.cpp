// Family 30: the stage object's two sets and their rebuild after an event, the enemy aura, the
// emitter cycle, the companion's sprays and their stay conditions, the wave and the fading glow.
#include "game/effect2/fx30.h"

#include <algorithm>
#include <cstring>

#include "class/c_pause.h"
#include "fx2_fixture.h"
#include "game/effect/fx03_desc_write.h"
#include "game/effect/fx03_described.h"
#include "game/effect2/effect2_descs.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx30_internal.h"
#include "game/player/character_records.h"
#include "game/player/sb06.h"

namespace fx2test {
namespace {

constexpr uint8_t kFamily = 30;
// Both are bits of the same state word, with different effects on the companion's sprays: the
// first hides them, the second ends them.
constexpr uint32_t kEventRuns = 0x40000000, kSpecialStage = 0x1000;

class Fx30 : public EffectFamily2 {
 protected:
  void SetUp() override {
    EffectFamily2::SetUp();
    obj_manager_init();
    state_word_a() = 0;
  }
  // The live companion is dropped here for the derived class too, which sets one in its SetUp but
  // has no TearDown of its own.
  void TearDown() override {
    sb06_globals().live = nullptr;
    obj_manager_init();
    state_word_a() = 0;
    EffectFamily2::TearDown();
  }
  GameObject* object() { return character(5, {{100, 20, 100}}); }
  // Copies out the first four parameter bytes, which hold the address of the description for the
  // kinds checked here. The result can be compared with listed().
  static uint32_t desc_word(const EffectInstance* e) {
    uint32_t w;
    std::memcpy(&w, e->parameters, 4);
    return w;
  }
  static uint32_t listed(uint32_t n) { return emu::to_addr(fx30::desc(n)); }
  static std::vector<EffectInstance*> family(uint8_t f) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e : live())
      if (family_of(e) == f) out.push_back(e);
    return out;
  }
  // The children of family 30 other than the holder, as (kind, description) pairs.
  static std::vector<std::pair<uint8_t, uint32_t>> children(const EffectInstance* holder) {
    std::vector<std::pair<uint8_t, uint32_t>> out;
    for (EffectInstance* e : family(kFamily))
      if (e != holder) out.push_back({kind_of(e), desc_word(e)});
    return out;
  }
};

// The first set uses descriptions 0 to 6 and the second 7 to 11, in order, so comparing the pairs
// checks the kind given to each description as well as the number of children.
TEST_F(Fx30, EachSetMakesItsDescribedChildrenOnTheObject) {
  struct Case {
    EffectInstance* (*spawn)(GameObject*);
    uint8_t holder_kind;
    std::vector<std::pair<uint8_t, uint32_t>> want;
  };
  const Case cases[] = {
      {fx30_spawn_object_a,
       6,
       {{8, listed(0)},
        {7, listed(1)},
        {7, listed(2)},
        {8, listed(3)},
        {7, listed(4)},
        {7, listed(5)},
        {10, listed(6)}}},
      {fx30_spawn_object_b,
       9,
       {{8, listed(7)}, {7, listed(8)}, {7, listed(9)}, {8, listed(10)}, {8, listed(11)}}},
  };
  for (const Case& c : cases) {
    effect_kill_mask(~0u);
    update();
    GameObject* o = object();
    EffectInstance* h = c.spawn(o);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(kind_of(h), c.holder_kind);
    EXPECT_EQ(h->category, 0x100000u);
    // The children are examined after the holder has had an update. They carry category 0x40000,
    // unlike their holder's 0x100000.
    update();
    EXPECT_EQ(children(h), c.want) << int(c.holder_kind);
    for (EffectInstance* e : family(kFamily)) {
      if (e == h) continue;
      EXPECT_EQ(e->owner.get(), o);
      EXPECT_EQ(e->category, 0x40000u);
      // On the root joint, raised by 8.
      EXPECT_FLOAT_EQ(e->position.y, 28.0f);
    }
  }
}

// The holder outlives the event, invisible and without children. After the event bit is cleared,
// the first update still makes nothing and the second restores the full number: seven for the
// first set, five for the second.
TEST_F(Fx30, AnEventEndsEverySetChildAndTheSetIsMadeAgainOneFrameAfterIt) {
  for (auto spawn : {fx30_spawn_object_a, fx30_spawn_object_b}) {
    effect_kill_mask(~0u);
    update();
    EffectInstance* h = spawn(object());
    update();
    const size_t members = children(h).size();
    // Without this check a set that never made any children would pass the comparisons that
    // follow.
    ASSERT_GT(members, 0u);
    state_word_a() = kEventRuns;
    update(3);
    ASSERT_TRUE(alive(h));
    EXPECT_TRUE(children(h).empty());
    EXPECT_EQ(h->flags & kEffectVisible, 0);
    state_word_a() = 0;
    update();
    EXPECT_TRUE(children(h).empty()) << "not yet on the frame the event ends";
    update();
    EXPECT_EQ(children(h).size(), members);
  }
}

// The holder's id splits into kind 0, family 0x1e (30) and a low half of 3. It gets two updates
// and must still have just one emitter, so the emitter is not made again on each update.
TEST_F(Fx30, TheEnemyAuraHolderMakesOneEmitterAndBothEndWithTheEnemy) {
  GameObject* enemy = character(2, {{300, 40, 200}});
  EffectInstance* h = fx30_spawn_on_enemy(enemy);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->id, 0x001e0003u);
  EXPECT_EQ(h->category, 0x40000u);
  update(2);
  const std::vector<EffectInstance*> auras = of(kFamily, 1);
  ASSERT_EQ(auras.size(), 1u);
  EffectInstance* a = auras[0];
  EXPECT_EQ(desc_word(a), emu::to_addr(fx30::aura_desc()));
  EXPECT_EQ(a->category, 0x40000u);
  EXPECT_FLOAT_EQ(a->position.x, 300.0f);
  EXPECT_FLOAT_EQ(a->position.y, 40.0f);
  // One update after the enemy is taken away must end both, with no extra frame in which the
  // emitter outlives its holder.
  enemy->flags |= kObjTakenAway;
  update();
  EXPECT_FALSE(alive(h));
  EXPECT_FALSE(alive(a));
}

// The wave is created directly, so its parameters are filled in by hand: a size of 10, a growth of
// 2 per update and a limit of 3. After three updates the size is 10 + 3 * 2 = 16 and it is still
// alive; the fourth ends it.
TEST_F(Fx30, TheWaveGrowsEachFrameAndEndsOnceItsCounterPassesItsLimit) {
  EffectInstance* e = effect_create(fx2::effect_id(3, kFamily, 2), 0x40000);
  ASSERT_NE(e, nullptr);
  fx2::set_param_float(e, 0, 10.0f);
  fx2::set_param_float(e, 4, 2.0f);
  fx2::set_param_s16(e, 10, 3);
  update(3);
  ASSERT_TRUE(alive(e));
  EXPECT_FLOAT_EQ(fx2::param_float(e, 0), 16.0f);
  EXPECT_EQ(e->colour, 0x7f7f7f7fu);
  update();
  EXPECT_FALSE(alive(e));
}

// The starting alpha is drawn from 0x40 to 0x5f, so the expected values are relative to the one
// read. The first update after the routine changes takes one off and the next holds: from 80 the
// readings are 79, 79, 78, 78.
TEST_F(Fx30, AFadingGlowLosesOneAlphaEveryOtherFrameOnceItsOwnerLeavesItsRoutine) {
  GameObject* o = object();
  o->routine = 3;
  EffectInstance* e = effect_create(fx2::effect_id(3, kFamily, 5), 0x40000);
  ASSERT_NE(e, nullptr);
  e->owner = o;
  update(2);
  const int a = alpha_of(e);
  EXPECT_GE(a, 0x40);
  EXPECT_LE(a, 0x5f);
  o->routine = 1;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    update();
    seen.push_back(alpha_of(e));
  }
  EXPECT_EQ(seen, (std::vector<int>{a - 1, a - 1, a - 2, a - 2}));
}

// An emitter of the family on a description of the test's: no pause, bursts every frame.
class Fx30Emitter : public Fx30 {
 protected:
  // The description is built in a local variable, then copied into the test's memory so that it
  // outlives this call and has an address that fits the four-byte parameter. The limit argument
  // becomes emit_frames, the number of bursts.
  EffectInstance* emitter(uint16_t burst, uint16_t limit) {
    using namespace fx03;
    EffectDescription d = fx2::emitter_desc(
        fx2::DescSpec{.bank = 3},
        fx2::EmitterSpec{
            .burst = burst, .duration = 200, .delay = 0, .interval = 0, .emit_frames = limit});
    const uint32_t at = place.put(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&d),
                                                       reinterpret_cast<uint8_t*>(&d) + sizeof d));
    EffectInstance* e = effect_create(fx2::effect_id(3, kFamily, 10), 0x40000);
    EXPECT_NE(e, nullptr);
    e->owner = object();
    std::memcpy(e->parameters, &at, 4);
    return e;
  }
  static size_t sparks() { return of(3, 48).size(); }
};

// The first update only starts the run; each one after it adds a single child, so the count equals
// n. The limit of 0 does not stop the emitter in these updates.
TEST_F(Fx30Emitter, ABurstSizeThatDrawsZeroStillEmitsOneChild) {
  EffectInstance* e = emitter(0, 0);
  update();  // the run starts
  for (size_t n = 1; n <= 3; ++n) {
    update();
    EXPECT_EQ(sparks(), n);
  }
  for (EffectInstance* c : of(3, 48)) EXPECT_EQ(c->category, e->category);
}

// With bursts of two and a limit of two, the count is 0 after the first update, 2 after the second
// and 4 after the third. The fourth ends the emitter without a further burst, and the four
// children remain.
TEST_F(Fx30Emitter, AtItsBurstLimitItEndsOnTheNextUpdate) {
  EffectInstance* e = emitter(0x0002, 2);
  update(3);  // the run starts, then two bursts of two
  EXPECT_EQ(sparks(), 4u);
  EXPECT_TRUE(alive(e));
  update();
  EXPECT_FALSE(alive(e));
  EXPECT_EQ(sparks(), 4u);
}

// The companion's sprays: the player in state 0 (its state class 4), mode byte 4, a companion.
class Fx30Char : public Fx30 {
 protected:
  void SetUp() override {
    Fx30::SetUp();
    companion_ = character(1, {{0, 0, 0}});
    ready();
  }
  // Puts back everything the spoiling cases change, so it serves both as the set-up and as the
  // reset between cases. A condition added to the cases needs its good value here.
  void ready() {
    state_word_a() = 0;
    obj_player()->kind = 0;
    obj_player()->state = 0;
    pl_block_of(obj_player())->mode = 4;
    sb06_globals().live = companion_;
  }

 private:
  GameObject* companion_ = nullptr;
};

// The sprays belong to the character passed in, not to the live companion, whose presence is only
// a condition for staying. Their y is the joint's 10 raised by 8.
TEST_F(Fx30Char, TheHolderMakesTwoSpraysOfTheFirstDescription) {
  GameObject* c = character(1, {{50, 10, 60}});
  EffectInstance* h = fx30_spawn_char(c);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->category, 0x100000u);
  update();
  const std::vector<EffectInstance*> sprays = of(kFamily, 12);
  ASSERT_EQ(sprays.size(), 2u);
  for (EffectInstance* s : sprays) {
    EXPECT_EQ(desc_word(s), listed(0));
    EXPECT_EQ(s->owner.get(), c);
    EXPECT_FLOAT_EQ(s->position.y, 18.0f);
  }
  EXPECT_EQ(h->flags & kEffectVisible, 0);
}

// Each case breaks one condition while the others hold. The lambdas capture nothing, which lets
// them convert to plain function pointers, so they reach the state through global accessors.
TEST_F(Fx30Char, HolderAndSpraysEndWhenAStayConditionFails) {
  struct Case {
    const char* what;
    void (*spoil)();
  };
  const Case cases[] = {
      {"mode byte", [] { pl_block_of(obj_player())->mode = 3; }},
      {"character type", [] { obj_player()->kind = 3; }},
      {"special stage", [] { state_word_a() = kSpecialStage; }},
      {"no companion", [] { sb06_globals().live = nullptr; }},
      {"player state", [] { obj_player()->state = 2; }},
  };
  for (const Case& c : cases) {
    effect_kill_mask(~0u);
    update();
    ready();
    EffectInstance* h = fx30_spawn_char(character(1, {{50, 10, 60}}));
    // The sprays must exist before the condition is broken, otherwise finding none afterwards
    // would prove nothing.
    update(2);
    ASSERT_EQ(of(kFamily, 12).size(), 2u) << c.what;
    c.spoil();
    update();
    EXPECT_FALSE(alive(h)) << c.what;
    EXPECT_TRUE(of(kFamily, 12).empty()) << c.what;
  }
}

// The event bit only clears the visible flag, and both sprays stay alive. This differs from the
// stage object's sets, whose children are ended by an event and made again after it.
TEST_F(Fx30Char, AnEventHidesTheSpraysWithoutEndingThem) {
  fx30_spawn_char(character(1, {{50, 10, 60}}));
  update(2);
  state_word_a() = kEventRuns;
  update();
  const std::vector<EffectInstance*> sprays = of(kFamily, 12);
  ASSERT_EQ(sprays.size(), 2u);
  for (EffectInstance* s : sprays) EXPECT_EQ(s->flags & kEffectVisible, 0);
}

}  // namespace
}  // namespace fx2test
