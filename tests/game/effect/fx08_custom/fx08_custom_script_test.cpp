// Family 8's script effects, player effects and marks.
#include "class/c_system.h"
#include "fx08_custom_fixture.h"
#include "game/effect/fx08_world.h"
#include "game/effect/particle_pool.h"

namespace fx08custom {
namespace {

// Spawns the script, player and mark effects on a three-joint object or at a fixed point, steps
// them with update() and reads the results back from the active list. Effects are picked out by
// kind and update routine, so a test often collects the parent and the sparks it has laid
// separately. The owner's flags, state and joint matrices are changed between steps to see how a
// running effect reacts. Sound requests and the effect world are shared state, which the tests
// that use them reset or restore.
constexpr Vec4 kAt{200, 0, 200, 1};

// Kind numbers repeat between routines: kind 0 is an emitter under script() but the short-lived
// parent of the hit sparkles under player(), so own() needs both.
class Script : public Custom {
 protected:
  static uint32_t script() { return effect_routine_id(fx08_script_update); }
  static uint32_t player() { return effect_routine_id(fx08_player_update); }
  // Joints 0, 1 and 2 stand at heights 0, 30 and 90 over one spot, so a height tells which joint
  // an effect took.
  GameObject* body() {
    return object(0, Vec4{200, 0, 200, 1},
                  {Vec4{200, 0, 200, 1}, Vec4{200, 30, 200, 1}, Vec4{200, 90, 200, 1}});
  }
};

TEST_F(Script, AJointLineLaysFiveSparksFromJointAOnAndEndsWithItsLife) {
  GameObject* o = body();
  fx08_spawn_script_c(o, 0, 2, 2);
  const auto lines = own(5, script());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FLOAT_EQ(lines[0]->prev_position.y, 90.0f);
  update();
  const auto sparks = own(6, script());
  ASSERT_EQ(sparks.size(), 10u);
  for (EffectInstance* s : sparks) {
    EXPECT_EQ(bank_of(s), 3);
    EXPECT_EQ(s->category, 2u);
    EXPECT_EQ(s->owner.addr, emu::to_addr(o));
    // The bound is 150, not 90, as the sparks may run on past the upper joint.
    EXPECT_LE(s->prev_position.y, 90.0f * 5 / 3 + 0.01f);
  }
  // Gives the colour's place in the spark table, ignoring the top byte, or -1 for a colour that is
  // not in it.
  auto entry = [](const EffectInstance* e) {
    for (uint32_t i = 0; i < fx08::kSparkColours; ++i)
      if ((e->colour & 0xffffff) == fx08::SparkColorTable[i]) return int(i);
    return -1;
  };
  const int first = entry(sparks[0]);
  EXPECT_GE(first, 0);
  update();
  // Holds as long as the index does not wrap round within this step.
  EXPECT_GT(entry(sparks[0]), first);     // the cycle runs
  EXPECT_TRUE(own(5, script()).empty());  // life 2
}

TEST_F(Script, AJointLineWhoseOwnerGoesEndsAtOnceWithItsSparks) {
  GameObject* o = body();
  // A life of 50 is far from spent after two steps, so the end seen below comes from the owner's
  // flag.
  fx08_spawn_script_c(o, 0, 1, 50);
  update();
  ASSERT_EQ(own(6, script()).size(), 10u);
  o->flags |= 0x08;
  update();
  EXPECT_TRUE(own(5, script()).empty());
  EXPECT_TRUE(own(6, script()).empty());
}

TEST_F(Script, AJointLinePastTheModelsJointsIsNotMade) {
  GameObject* o = body();
  // The model has joints 0 to 2, so 3 is the first index past them; it is tried at either end of
  // the line.
  fx08_spawn_script_c(o, 0, 3, 50);
  fx08_spawn_script_c(o, 3, 0, 50);
  EXPECT_TRUE(active_list().empty());
}

TEST_F(Script, TheEmitterReleasesFiveParticlesAStepAndStopsTenStepsAfterTheScriptSaysSo) {
  const Vec4 up{0, 1, 0, 0}, none{0, 0, 0, 0};
  // Kept to show that the emitters leave the first random word untouched, since other draws depend
  // on its sequence.
  const uint32_t main_word = g_System.fast_random[0];
  fx08_spawn_script_a(&kAt, &up, &none, 100);
  const auto emitters = own(0, script());
  ASSERT_EQ(emitters.size(), 2u);
  update(3);
  EXPECT_EQ(g_System.fast_random[0], main_word);  // the second word only
  auto count = [](EffectInstance* e) {
    // The buffer holds an emulated address, and the pool's live particles are chained by index
    // from active_head to kParticleNone.
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    uint32_t n = 0;
    for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) ++n;
    return n;
  };
  EXPECT_EQ(count(emitters[0]), 10u);  // set-up, then two steps of five
  EXPECT_EQ(count(emitters[1]), 0u);
  EXPECT_EQ(emitters[0]->draw_kind, 11);
  // Three steps along the up vector of length 1 carry the emitter from 0 to 3.
  EXPECT_FLOAT_EQ(emitters[0]->position.y, 3.0f);
  // Written by hand in place of the script's stop. The count then stays at 10 for nine steps, and
  // the tenth ends the emitter.
  emitters[0]->state[0] = 2;
  update(9);
  EXPECT_TRUE(alive(emitters[0]));
  EXPECT_EQ(count(emitters[0]), 10u);
  update();
  EXPECT_FALSE(alive(emitters[0]));
}

TEST_F(Script, ABurstMakesItsSparksAndEndsAtOnce) {
  struct Case {
    bool aimed;
    uint16_t size;
    uint16_t largest;
  };
  // Size 0 allows a scale up to 319 and size 1 a third of it, 106 in whole numbers; with the
  // growth step the limits are 350 and 137.
  for (const Case& c : {Case{false, 0, 256 + 63}, Case{true, 1, (256 + 63) / 3}}) {
    clear();
    const Vec4 side{1, 0, 0, 0};
    fx08_spawn_script_b(&kAt, c.aimed ? &side : nullptr, 6, c.size);
    update();
    EXPECT_TRUE(own(2, script()).empty());
    const auto sparks = own(3, script());
    ASSERT_EQ(sparks.size(), 6u);
    for (EffectInstance* s : sparks) {
      EXPECT_LE(s->scale, c.largest + 31);  // one step of growth
      if (c.aimed) {
        EXPECT_GE(s->velocity.x, 0.0f);  // within a cone about the direction
      }
    }
  }
}

TEST_F(Script, HitSparklesWaitForTheGaugeAndSoundButForStyleThree) {
  GameObject* o = body();
  struct Case {
    uint8_t style;
    size_t sparkles;
    bool sound;
  };
  for (const Case& c : {Case{0, 20, true}, Case{2, 40, true}, Case{3, 10, false}}) {
    clear();
    sounds().clear();
    fx08_spawn_player_a(o, c.style);
    // Checked before any update, because the request is made by the spawner itself.
    EXPECT_EQ(sounds().size(), c.sound ? 1u : 0u) << int(c.style);
    if (c.sound) {
      EXPECT_EQ(sounds()[0].id, 0x36002804u);
    }
    update();
    EXPECT_EQ(own(1, player()).size(), c.sparkles) << int(c.style);
    EXPECT_TRUE(own(0, player()).empty());
  }
  clear();
  sounds().clear();
  const Fx09World saved = fx09_world();
  // A copy with one reader replaced, so the fixture's own object reader stays in place.
  Fx09World empty = saved;
  empty.player_gauge = [] { return 0; };
  fx09_set_world(empty);
  fx08_spawn_player_a(o, 0);
  fx08_spawn_type3(o);
  fx08_spawn_player_a(nullptr, 0);
  EXPECT_TRUE(active_list().empty());
  EXPECT_TRUE(sounds().empty());
  fx09_set_world(saved);
}

TEST_F(Script, TheGroundQuadHidesInStateTenTwoAndFollowsTheRoot) {
  GameObject* o = body();
  fx08_spawn_type2(o);
  update();
  const auto quads = own(2, player());
  ASSERT_EQ(quads.size(), 1u);
  EffectInstance* q = quads.front();
  EXPECT_TRUE(q->flags & kEffectVisible);
  // The buffer holds the quad's corners, set about the root joint at (200, 0, 200): 24 to the side
  // and up to a height of 60.
  const Vec4* c = emu::to_ptr<Vec4>(q->buffer);
  EXPECT_FLOAT_EQ(c[0].x, 200 - 24.0f);
  EXPECT_FLOAT_EQ(c[0].z, 200 + 24.0f);
  EXPECT_FLOAT_EQ(c[3].y, 60.0f);
  o->state = 10;
  o->sub_state = 2;
  update();
  EXPECT_FALSE(q->flags & kEffectVisible);
  // The state is still 10, so it takes both numbers to hide the quad. Hiding does not end it: the
  // same instance shows again.
  o->sub_state = 1;
  update();
  EXPECT_TRUE(q->flags & kEffectVisible);
  o->flags |= 0x10;
  update();
  EXPECT_FALSE(alive(q));
}

TEST_F(Script, TheCloudRidesAlongWithItsOwner) {
  GameObject* o = body();
  fx08_spawn_type3(o);
  update();
  const auto riders = own(4, player());
  ASSERT_EQ(riders.size(), 30u);
  EffectInstance* r = riders.front();
  // The joint's matrix is moved next while the object's position stays put, so a sparkle that
  // followed the position would not pass.
  const float x = r->position.x;
  // The root joint moves 50 along x: the sparkle moves with it.
  emu::to_ptr<Mat4>(o->model->world)[0].row[3].x += 50;
  update();
  EXPECT_NEAR(r->position.x, x + 50, 0.01f);
  o->flags |= 0x08;
  update();
  EXPECT_TRUE(own(4, player()).empty());
}

TEST_F(Script, MarksSitOnTheirOffsetsAndTakeTheirColourFromTheUpdateCount) {
  GameObject* o = body();
  fx08_spawn_script_d(o, 0);
  const uint32_t mark = effect_routine_id(fx08_mark_update);
  const auto marks = own(0, mark);
  ASSERT_EQ(marks.size(), 6u);
  // Set by hand, so the expected colour does not depend on how many updates ran before.
  g_EffectManager.update_passes = 16;
  update();
  for (size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i]->scale, fx08::MarkScales[i]);
    EXPECT_FLOAT_EQ(marks[i]->position.z, 200 + fx08::MarkOffsets[i].z);
    EXPECT_EQ(marks[i]->colour, 0x3f000000u | fx08::MarkColours[16]);
  }
  // Pins the table entry itself; the comparison in the loop would still pass if the table changed.
  EXPECT_EQ(fx08::MarkColours[16], 0x232c04u);
  // A hidden model hides its marks but leaves them alive; the owner's flag below is what ends
  // them.
  o->model->flags |= kModelFlagHidden;
  update();
  EXPECT_FALSE(marks[0]->flags & kEffectVisible);
  o->flags |= 0x10;
  update();
  EXPECT_TRUE(own(0, mark).empty());
}

}  // namespace
}  // namespace fx08custom
