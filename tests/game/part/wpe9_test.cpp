// em0c's slime ball as the program's kind table steps it: its lob along the joint's Y row under
// gravity and its life, the splash that sticks to a live actor it strikes, the splat on the
// ground, and the drops, droplets and splat of its effect set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "enemy_parts_world.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/object/object_manager.h"
#include "game/part/thrown_part_work.h"
#include "game/part/wpe9.h"

namespace {

constexpr uint8_t kBall = 0xe9;
// The low byte is the data bank, 0x13, which the fixture registers; the top byte tells the five
// effects apart.
constexpr uint32_t kGlow = 0x00ff0013, kDrop = 0x01ff0013, kSplat = 0x02ff0013,
                   kSplash = 0x03ff0013, kDroplet = 0x04ff0013;
constexpr uint32_t kThrowSound = 0x2a000c02, kSplatSound = 0x2b000c02;
// Of length 1, since 0.36 + 0.64 = 1, so the launch numbers are plain multiples of it. The two
// parts differ so that a swap of x and y would show.
const Vec4 kYRow{0.6f, 0.8f, 0, 0};

class SlimeBall : public parttest::EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    ASSERT_NE(asset_new(4, kBall, 0, 0), nullptr);
    // The slime's effect bank, as em0c's area lays it.
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(4, {fixture::EffectFrame{0, 200}}));
    // The bank is registered by its console address, so the bytes are copied out of the local
    // vector into console memory, which also outlasts this function.
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    ASSERT_NE(at, nullptr);
    std::memcpy(at, blob.data(), blob.size());
    effect_register_data(emu::to_addr(at), 0x13, 0, uint32_t(blob.size()));
    thrower = make(2, 0x0c);
    ASSERT_NE(thrower, nullptr);
  }
  void TearDown() override {
    // One test lays a floor, which must not stop the balls of the next.
    collision_world_reset();
    EnemyParts::TearDown();
  }
  // A ball leaving a joint at `at` whose Y row is kYRow, through its first frame.
  PartObject* ball(const Vec4& at) {
    PartObject* p = part_spawn(thrower, kBall, 0, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    ThrownPartWork* w = thrown_part_work(p);
    EXPECT_NE(w, nullptr);
    if (w == nullptr) return nullptr;
    Vu0IdentityMatrix(w->matrix);
    // The launch direction and the start point are read in the first dispatch, so both rows must
    // be in place before it.
    w->matrix.row[1] = kYRow;
    w->matrix.row[3] = at;
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    return p;
  }
  GameObject* thrower = nullptr;
};

TEST_F(SlimeBall, ItLeavesAlongTheYRowFallsThreeTenthsAFrameAndLivesOneHundredTwentyFrames) {
  sounds_clear();
  PartObject* p = ball(Vec4{0, 500, 100, 1});
  ASSERT_NE(p, nullptr);
  // The ball starts 10 along the row: 10 * 0.6 = 6 and 500 + 10 * 0.8 = 508. Its speed is 8 along
  // the same row, hence 4.8 and 6.4 below.
  EXPECT_FLOAT_EQ(p->position.x, 6.0f);
  EXPECT_FLOAT_EQ(p->position.y, 508.0f);
  const ThrownPartWork* w = thrown_part_work(p);
  EXPECT_FLOAT_EQ(w->velocity.x, 4.8f);
  EXPECT_FLOAT_EQ(w->velocity.y, 6.4f);
  EXPECT_EQ(sounds(kThrowSound), 1u);
  EXPECT_EQ(effects(kGlow).size(), 1u);
  for (int f = 0; f < 4; ++f) {
    // Read before the step because the ball moves by its old velocity and takes gravity after
    // that. The first pass goes from 508 to 514.4 and leaves the velocity at 6.1. Em28's spit does
    // it the other way round.
    const float vy = w->velocity.y;
    const float y = p->position.y;
    part_dispatch(p);
    EXPECT_NEAR(w->velocity.y, vy - 0.3f, 1e-4f) << f;
    EXPECT_NEAR(p->position.y - y, vy, 1e-4f) << f;
    EXPECT_FLOAT_EQ(w->matrix.row[3].y, p->position.y) << "its volumes follow";
  }
  EXPECT_EQ(p->attack.damage, 110);
  EXPECT_EQ(effects(kDrop).size(), 5u) << "one at the start and one each frame";
  // The four steps above count towards the life, so 116 are left. No floor is laid in this test,
  // so it is the life that ends the ball.
  EXPECT_EQ(run_out(p, 200) + 4, 120);
  EXPECT_EQ(p->routine, kRoutineEnd);
}

TEST_F(SlimeBall, ItsSplashSticksOnlyToALiveActorItStruck) {
  struct Case {
    const char* what;
    uint8_t cls;
    int32_t hp;
    bool taken;
    bool sticks;
  } cases[] = {{"a live actor", 2, 10, false, true},
               {"a beaten actor", 2, -1, false, false},
               {"a part", 4, 0, false, false},
               {"a blow it took", 2, 10, true, false}};
  // A splash appears in all four cases; what changes is whether it has an owner to ride on. It
  // gets one only when the ball struck, and struck an actor with hp left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the splash of the case before, as exactly one is expected below.
    effects_clear();
    PartObject* p = ball(Vec4{0, 500, 100, 1});
    ASSERT_NE(p, nullptr);
    GameObject* struck = c.cls == 4
                             ? static_cast<GameObject*>(part_spawn(thrower, kBall, 0, 0, 0, 0))
                             : make(c.cls, 0x0c);
    ASSERT_NE(struck, nullptr);
    // The hp belongs to actors; a part is not one, and the cast would write outside its fields.
    if (c.cls != 4) static_cast<ActorObject*>(struck)->hp = c.hp;
    p->struck = struck;
    (c.taken ? p->hits_taken : p->hits_dealt) = 1;
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineEnd);
    const auto splashes = effects(kSplash);
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_EQ(splashes[0]->owner2.get(), c.sticks ? struck : nullptr);
    if (c.sticks) {
      // One step before the actor moves and one after, so the splash must follow the new position
      // and not keep the one it began with.
      effects_step();
      struck->position = Vec4{300, 0, 300, 1};
      effects_step();
      EXPECT_FLOAT_EQ(splashes[0]->position.x, 300.0f) << "it rides along";
    }
    // Both go before the next case, so no ended ball or struck object is left to be stepped again.
    obj_destroy(p);
    obj_destroy(struck);
  }
}

TEST_F(SlimeBall, OnTheGroundItSplatsWithItsSoundAndTheSplatThrowsASplash) {
  stage();
  sounds_clear();
  // Low enough to fall to the floor within its life: it rises first, from 50 to 58 in its first
  // frame, and then comes down.
  PartObject* p = ball(Vec4{100, 50, 100, 1});
  ASSERT_NE(p, nullptr);
  run_out(p, 200);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_NEAR(p->position.y, 0.0f, 0.01f) << "it stops where it met the floor";
  EXPECT_EQ(sounds(kSplatSound), 1u);
  const auto splats = effects(kSplat);
  ASSERT_EQ(splats.size(), 1u);
  // The bytes from parameter 16 on hold a vector, the normal the splat lies along. For a level
  // floor that is straight up, so y is 1.
  EXPECT_NEAR(reinterpret_cast<const Vec4*>(&splats[0]->parameters[16])->y, 1.0f, 1e-4f)
      << "the splat lies along the floor's normal";
  // The splash is made by the splat's own update and not by the ball, so it exists only after the
  // effects have stepped.
  effects_step();
  const auto splashes = effects(kSplash);
  ASSERT_EQ(splashes.size(), 1u);
  // A splash thrown by a splat carries 1 in its first parameter.
  EXPECT_EQ(splashes[0]->parameters[0], 1);
}

TEST_F(SlimeBall, DropsDropletsAndTheSplatFadeByTheirOwnSteps) {
  // A drop: alpha down 3 and size down 16 a frame until either runs out.
  EffectInstance* drop = effect_create(kDrop, 0x40200);
  ASSERT_NE(drop, nullptr);
  drop->update = effect_routine_id(wpe9fx_update);
  // The first call starts the drop, setting its alpha and a random size, and takes nothing off
  // yet; the fade is counted from the next one.
  wpe9fx_update(drop);
  const uint32_t alpha = drop->colour >> 24;
  const uint16_t size = drop->scale;
  EXPECT_EQ(alpha, 0x30u);
  EXPECT_GE(size, 96);
  EXPECT_LE(size, 127);
  int frames = 0;
  while (!(drop->flags & kEffectKillAfter) && frames < 100) {
    wpe9fx_update(drop);
    ++frames;
  }
  // The size runs out first: the alpha of 48 would last 48 / 3 = 16 steps, but a size of 100 gives
  // 100 / 16 = 6, and the step that runs out makes it 7.
  EXPECT_EQ(frames, int(std::min<uint32_t>(alpha / 3, size / 16)) + 1);
  // A splash: 8 to 11 droplets that fall under gravity and fade.
  EffectInstance* splash = effect_create(kSplash, 0x40200);
  ASSERT_NE(splash, nullptr);
  wpe9fx_update(splash);
  const auto droplets = effects(kDroplet);
  EXPECT_GE(droplets.size(), 8u);
  EXPECT_LE(droplets.size(), 11u);
  for (const EffectInstance* d : droplets) {
    EXPECT_GT(d->velocity.y, 0.0f) << "sprayed upward";
    EXPECT_FLOAT_EQ(d->acceleration.y, -0.3f);
  }
  // The splat: four frames closing in, 24 to 27 frames still, then a fade of 3 a frame.
  EffectInstance* splat = effect_create(kSplat, 0x40200);
  ASSERT_NE(splat, nullptr);
  // Made by hand, this splat has no ball to give it a floor normal, so one pointing up is put in
  // before its first update.
  reinterpret_cast<Vec4*>(&splat->parameters[16])[0] = Vec4{0, 1, 0, 0};
  frames = 0;
  while (!(splat->flags & kEffectKillAfter) && frames < 100) {
    wpe9fx_update(splat);
    ++frames;
  }
  // (48 - 4) / 3 + 1 = 15 steps, since 48 - 45 = 3 is the first value below 4. The whole life is
  // then 43 frames at least and, with the longest wait and one spare frame, 47 at most.
  const int fade = int((0x30617f8eu >> 24) - 4) / 3 + 1;  // from 0x30 down to below 4
  EXPECT_GE(frames, 4 + 24 + fade);
  EXPECT_LE(frames, 4 + 27 + fade + 1);
}

}  // namespace
