// Family 31's frame: the kind switch and the draw override, the aura spawners on an event actor
// and the fade of an actor's model; and that the family draws only on the effects' own word.
#include <algorithm>
#include <set>

#include "class/c_model.h"
#include "fx31_fixture.h"
#include "game/flow/progress.h"

namespace fx31test {
namespace {

constexpr uint32_t kEnded = 1u << 28, kActive = 1u << 29, kShown = 1u << 30;
// Isolates the three aura bits, since an actor's mark word can hold other bits that must survive.
constexpr uint32_t kMarks = kEnded | kActive | kShown;

// An unhandled kind byte is no error: the instance is made and stays alive until something else
// kills it.
TEST_F(Fx31, KindBytesWithoutAnUpdateAreMadeAndNeverChangeNorDraw) {
  for (uint8_t kind : {3, 19, 29, 30, 31, 36, 255}) {
    EffectInstance* e = make(kind);
    ASSERT_NE(e, nullptr);
    // Made visible on purpose, so that the missing draw comes from the kind and not from a hidden
    // instance.
    e->flags = kEffectVisible;
    // A copy of the whole instance, against which the parameter and state bytes are compared after
    // three updates.
    const EffectInstance before = *e;
    update(3);
    EXPECT_TRUE(alive(e)) << int(kind);
    EXPECT_EQ(std::memcmp(e->parameters, before.parameters, sizeof e->parameters), 0);
    EXPECT_EQ(std::memcmp(e->state, before.state, sizeof e->state), 0) << int(kind);
    EXPECT_EQ(e->buffer, 0u);
    const size_t records = drawtest::records().size();
    fx31_kind_dispatch(e);
    EXPECT_EQ(drawtest::records().size(), records) << int(kind);
  }
}

TEST_F(Fx31, TheDrawOverrideDrawsOnlyTheKindsThatHaveTheirOwnDrawing) {
  // A kind-15 front sprite draws through the override; the same instance under a kind byte of
  // a kind without its own drawing (8, 9, 16) draws nothing.
  struct Case {
    uint8_t kind;
    bool draws;
  };
  // All four get the same position, colour and scale, so the kind byte is the only difference that
  // can explain a missing record.
  for (const Case c : {Case{15, true}, Case{8, false}, Case{9, false}, Case{16, false}}) {
    EffectInstance* e = make(c.kind);
    ASSERT_NE(e, nullptr);
    e->position = Vec4{0, 0, 1000, 1};
    e->colour = 0x7f7f7f7f;
    e->scale = 4096;
    const size_t records = drawtest::records().size();
    fx31_kind_dispatch(e);
    EXPECT_EQ(drawtest::records().size() - records, c.draws ? 1u : 0u) << int(c.kind);
    fx2::kill(e);
    update();
  }
}

TEST_F(Fx31, StartingAnAuraMarksTheActorMovesTheStepOnAndMakesTheEmitter) {
  struct Case {
    uint32_t flags;
    uint32_t id;
  };
  // The high bits choose the emitter's id: 0x80 gives 7, 0x40 gives 8, neither gives entry 1 of
  // 48. With both set, as in 0xc3, 0x80 wins.
  for (const Case c : {Case{0x00, id31(48, 16, 1)}, Case{0x8a, id31(7, 16)},
                       Case{0x45, id31(8, 16)}, Case{0xc3, id31(7, 16)}}) {
    GameObject* actor = character(2, {{0, 0, 0}});
    // Starts with the ended mark and two unrelated bits. The start has to clear the first, set
    // active and shown, and leave 0x5 as it was.
    actor->effect_marks = kEnded | 0x5;
    ControllerState s{1, 4, 0};
    fx31_spawn_scene(&s, actor, c.flags, 9, 441.5f);
    EXPECT_EQ(actor->effect_marks, kActive | kShown | 0x5) << c.flags;
    EXPECT_EQ(s.step, 5);
    EXPECT_GE(s.word, 1);
    EXPECT_LE(s.word, 7);
    const auto made = with_id(c.id);
    ASSERT_EQ(made.size(), 1u) << c.flags;
    EffectInstance* e = made[0];
    EXPECT_EQ(e->category, 2u);
    EXPECT_EQ(e->owner.get(), actor);
    EXPECT_EQ(e->position.y, 441.5f);
    EXPECT_EQ(e->position.x, 0.0f);
    // Only the low four bits are handed on: 0x8a arrives as 0x0a.
    EXPECT_EQ(e->parameters[0], c.flags & 0x0f);
    EXPECT_EQ(e->parameters[5], 9);
    // Two of the cases use the same id, so an emitter left alive would make the later search find
    // two.
    fx2::kill(e);
    update();
  }
}

TEST_F(Fx31, AnAuraStartedWithTheEffectPoolFullStillMarksAndSteps) {
  // Creates instances until the pool refuses, so the emitter cannot be made below.
  while (effect_create(id31(2, 3), 1) != nullptr) {
  }
  const size_t live_before = live().size();
  GameObject* actor = character(2, {{0, 0, 0}});
  ControllerState s{1, 0, 0};
  fx31_spawn_scene(&s, actor, 0, 255, 10.0f);
  EXPECT_EQ(live().size(), live_before);
  // The marks, the step and the countdown do not depend on the emitter, so the controller goes on
  // as usual without one.
  EXPECT_EQ(actor->effect_marks & kMarks, kActive | kShown);
  EXPECT_EQ(s.step, 1);
  EXPECT_GE(s.word, 1);
  EXPECT_LE(s.word, 7);
}

TEST_F(Fx31, TheAurasCountdownsSpanTheirRanges) {
  // Shown phases (the start's and the step's) last 1-7 frames, hidden ones 2-12.
  std::set<int> shown, hidden;
  GameObject* actor = character(2, {{0, 0, 0}});
  ControllerState s{1, 0, 0};
  fx31_spawn_scene(&s, actor, 0, 0, 0.0f);
  shown.insert(s.word);
  // A shown and a hidden phase together take about 11 frames on average if the values are equally
  // likely. 5000 frames then hold some 450 of each, enough to meet every length.
  for (int n = 0; n < 5000; ++n) {
    const uint8_t before = s.step;
    fx31_scene_step(&s, actor, 1, 0);
    // While the countdown runs the step stays the same. Only a change of step means that the word
    // has just been filled with a new phase's length.
    if (s.step == before) continue;
    ASSERT_TRUE(s.step == 1 || s.step == 2);
    // The step and the shown mark change together: step 1 shown, step 2 hidden.
    EXPECT_EQ((actor->effect_marks & kShown) != 0, s.step == 1);
    EXPECT_NE(actor->effect_marks & kActive, 0u);
    (s.step == 1 ? shown : hidden).insert(s.word);
  }
  EXPECT_EQ(*shown.begin(), 1);
  EXPECT_EQ(*shown.rbegin(), 7);
  // With a lowest value of 1 and a highest of 7, seven different values mean that none in between
  // is missing.
  EXPECT_EQ(shown.size(), 7u);
  EXPECT_EQ(*hidden.begin(), 2);
  EXPECT_EQ(*hidden.rbegin(), 12);
  EXPECT_EQ(hidden.size(), 11u);
}

TEST_F(Fx31, AnAuraEndedOnItsFirstStepLetsGoAtOnce) {
  GameObject* actor = character(2, {{0, 0, 0}});
  // Begins at step 2, so the start moves it to 3, which is then passed below as the base step of
  // this aura.
  ControllerState s{1, 2, 0};
  fx31_spawn_scene(&s, actor, 0, 0, 0.0f);
  ASSERT_EQ(s.step, 3);
  // The last argument asks for the end. It is obeyed in this call, although the countdown from the
  // start has not run out.
  fx31_scene_step(&s, actor, 3, 1);
  EXPECT_EQ(actor->effect_marks & kMarks, kEnded);
  // The ended step is the base plus 2: with base 3, shown is 3, hidden 4 and ended 5.
  EXPECT_EQ(s.step, 5);
}

// ---- Actor blend ----

class Fx31Blend : public Fx31 {
 protected:
  // The actor with a model of three parts and no strips.
  GameObject* actor() {
    GameObject* o = character(2, {{0, 0, 0}});
    const uint32_t parts = place.put(std::vector<uint8_t>(3 * sizeof(ModelPart)));
    // The placed bytes are only raw storage; each part is constructed there before the model
    // points to it.
    for (uint32_t i = 0; i < 3; ++i) new (emu::to_ptr<ModelPart>(parts) + i) ModelPart();
    Model* m = o->model.get();
    m->parts = parts;
    m->part_count = 3;
    return o;
  }
  // Joins two 32-bit words of the packet into one 64-bit value, with word 4 as the low half.
  static uint64_t test_of(const ModelPart* p) {
    return uint64_t(p->material_packet[4]) | uint64_t(p->material_packet[5]) << 32;
  }
};

TEST_F(Fx31Blend, TheAlphaFollowsTheFrameBetweenStartAndEnd) {
  struct Case {
    uint32_t flags;
    uint16_t start, end, now;
    uint8_t full;
    uint8_t alpha;
  };
  // The alpha is (now - start) / (end - start) x full, rounded down; flag 1 uses one minus the
  // fraction. Frame 133 gives 0.33 x 128 = 42, and frame 125 with flag 1 gives 0.75 x 128 = 96.
  // When start equals end the fraction counts as 0 instead of being divided.
  const Case cases[] = {
      {0, 100, 200, 100, 128, 0},
      {0, 100, 200, 200, 128, 128},
      {0, 100, 200, 150, 128, 64},
      {1, 100, 200, 150, 128, 64},
      {1, 100, 200, 125, 128, 96},
      {0, 100, 200, 133, 128, 42},
      {0, 50, 50, 50, 128, 0},
      {1, 50, 50, 50, 128, 128},
      {0, 100, 200, 150, 200, 100},
      {1, 100, 200, 200, 200, 0},
      // Past the end the fraction goes on and its integer part is cut to a byte: 3 x 128.
      {0, 100, 200, 400, 128, 128},
      // Before the start the 16-bit difference wraps: (65535 / 100) x 128 = 83884 -> 0xac.
      {0, 100, 200, 99, 128, 0xac},
  };
  for (const Case& c : cases) {
    GameObject* o = actor();
    EXPECT_EQ(fx31_actor_blend_b(o, c.flags, c.start, c.end, c.now, c.full), c.alpha)
        << c.flags << " " << c.now;
    // The plain form takes no full alpha and works with 128, so only those rows can be compared.
    // It returns nothing used here, so the alpha is read from the last part.
    if (c.full == 128) {
      GameObject* p = actor();
      fx31_actor_blend(p, c.flags, c.start, c.end, c.now);
      EXPECT_EQ(model_part(p->model.get(), 2)->word10, c.alpha) << c.now;
    }
  }
}

TEST_F(Fx31Blend, EveryPartTakesTheAlphaAndTheTestAndTheModelBlends) {
  GameObject* o = actor();
  o->flags = kObjActive;
  // Halfway from 0 to 100, so the alpha is 64: neither end of the fade, where blending could be
  // handled differently.
  fx31_actor_blend(o, 0, 0, 100, 50);
  Model* m = o->model.get();
  for (uint32_t i = 0; i < 3; ++i) {
    const ModelPart* p = model_part(m, i);
    EXPECT_EQ(p->word10, 64u) << i;
    EXPECT_EQ(test_of(p), 0x517f2u) << i;
    EXPECT_NE(p->flags & kPartAlphaBlend, 0u) << i;
    EXPECT_EQ(p->material_packet[8], 0x44u) << i;
  }
  EXPECT_NE(o->flags & 0x02, 0);
}

TEST_F(Fx31Blend, AtAlphaZeroTheStatusBitGoesUnlessTheModelKeepsBlending) {
  for (uint32_t flags : {0u, 2u}) {
    GameObject* o = actor();
    // The status bit is set beforehand, so that its clearing can be seen.
    o->flags = kObjActive | 0x02;
    // The current frame is the start, so the alpha is 0. Flag 2 keeps both the actor's bit and the
    // parts' blend flag; without it both are off, yet the alpha and the test are still written to
    // the parts.
    fx31_actor_blend(o, flags, 10, 20, 10);
    EXPECT_EQ(o->flags & 0x02, flags == 2 ? 0x02 : 0) << flags;
    const ModelPart* p = model_part(o->model.get(), 1);
    EXPECT_EQ(p->flags & kPartAlphaBlend, flags == 2 ? kPartAlphaBlend : 0u) << flags;
    EXPECT_EQ(p->word10, 0u);
    EXPECT_EQ(test_of(p), 0x517f2u);
  }
}

TEST_F(Fx31Blend, ANullActorStillAnswersItsAlpha) {
  // The alpha is worked out without the actor: 25 / 100 x 128 = 32.
  EXPECT_EQ(fx31_actor_blend_b(nullptr, 0, 0, 100, 25, 128), 32);
  fx31_actor_blend(nullptr, 0, 0, 100, 25);
}

// ---- The random words ----

TEST_F(Fx31, EveryBuiltKindDrawsOnlyOnTheEffectsOwnWord) {
  GameObject* owner = character(2, {{0, 0, 500}, {0, 50, 500}});
  // Word 0 must stay untouched by the effects; word 1 is the one they draw on.
  const uint32_t first = g_System.fast_random[0], second = g_System.fast_random[1];
  auto fade = [&](EffectInstance* e, uint8_t motion) {
    e->parameters[0] = motion;
    e->parameters[2] = 100;
    e->parameters[3] = 7;
    set16(e, 6, 4);
    set16(e, 8, 150);
    set16(e, 10, 20);
    e->owner = owner;
    e->colour = 0x7f7f7f7f;
    // The streak and the draw-buffer motions need a trail and a ring to keep.
    if (motion == 3) e->draw_kind = 16;
    if (motion == 4) e->draw_kind = 12;
  };
  EffectInstance* ring = make(0);
  set16(ring, 0, 10);
  set16(ring, 16, 10);
  set16(ring, 28, 50);
  set16(ring, 30, 80);
  EffectInstance* ring20 = make(20);
  set16(ring20, 0, 10);
  set16(ring20, 14, 30);
  set16(ring20, 16, 10);
  EffectInstance* flare = make(8);
  set16(flare, 8, 5);
  set16(flare, 10, 60);
  EffectInstance* spark = make(9);
  spark->owner = owner;
  set16(spark, 10, 300);
  set16(spark, 26, 63);
  // All seven motions run side by side, each with the same owner, so that any of them drawing on
  // word 0 would show.
  for (uint8_t motion = 0; motion < 7; ++motion) fade(make(15), motion);
  for (int n = 0; n < 200; ++n) update();
  EXPECT_EQ(g_System.fast_random[0], first);
  // Proves that random numbers were drawn at all; without this the check on word 0 could pass with
  // nothing running.
  EXPECT_NE(g_System.fast_random[1], second);
}

}  // namespace
}  // namespace fx31test
