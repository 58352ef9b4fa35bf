// em06's flail: a tip that lands hard shakes the screen, buzzes the pad and throws debris (the
// gate area's shake and pad only with the item in hand) and bounces up lightly; a soft landing
// rests; and after a scene's hold the chain settles one more frame before it swings again.
#include <gtest/gtest.h>

#include "enemy_parts_world.h"
#include "game/effect/effect_core.h"
#include "game/flow/item_inventory.h"
#include "game/part/wpb_parts.h"
#include "game/screenfx/screenfx_services.h"

namespace {

using parttest::EnemyParts;

constexpr float kLink = 30.0f;  // each of the three links
constexpr Vec4 kHand{100, 150, 100, 1};

class Flail : public EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    screfc_shake_stop();
    saved_state_ = g_System.state_a;
  }
  void TearDown() override {
    g_System.state_a = saved_state_;
    screfc_shake_stop();
    EnemyParts::TearDown();
  }
  // A five-joint flail whose handle stands at kHand, past its set-up.
  PartObject* flail() {
    owner = static_cast<ActorObject*>(make(2, 0x06));
    EXPECT_NE(owner, nullptr);
    if (owner == nullptr) return nullptr;
    owner->position = Vec4{100, 0, 100, 1};
    owner->motion_links.motion_current = nullptr;
    motion_of(owner)->motion = 1;
    PartObject* p = attach(owner, 0xb8);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    Model* m = posed_model(5);
    auto* joints = emu::console_static<ModelJoint>(5);
    auto* rest = emu::console_static<Vec4>(5);
    EXPECT_TRUE(joints != nullptr && rest != nullptr);
    for (uint32_t k = 0; k < 5; ++k) {
      joints[k] = ModelJoint{};
      Vu0IdentityMatrix(joints[k].local);
      Vu0IdentityMatrix(joints[k].inverse_bind);
      rest[k] = Vec4{0, 0, 0, k >= 2 ? kLink : 0.0f};
    }
    joints[0].local.row[3] = kHand;
    m->joints = emu::to_addr(joints);
    m->binds = emu::to_addr(rest);
    p->model = m;
    part_dispatch(p);
    return p;
  }
  static FlailChain& chain(PartObject* p) {
    return *reinterpret_cast<FlailChain*>(p->extra_work.get());
  }
  // The tip just above the floor's gap, falling at vy.
  static void falling(PartObject* p, float vy) {
    FlailChain& c = chain(p);
    c.chain_started = 1;
    c.tip_contact = 0;
    for (uint32_t k = 0; k < 3; ++k) c.point_prev[k] = Vec4{100, 150 - 30.0f * (k + 1), 100, 1};
    c.tip_prev = Vec4{100, 40, 100, 1};
    c.tip_vel = Vec4{0, vy, 0, 0};
  }
  static uint32_t shakes() {
    uint32_t n = 0;
    for (const ScreenShakeSlot& s : g_ScreenFilter.slots) n += s.active != 0;
    return n;
  }
  static uint32_t live_effects() {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) ++n;
    return n;
  }
  ActorObject* owner = nullptr;

 private:
  uint32_t saved_state_ = 0;
};

TEST_F(Flail, AHardLandingShakesThrowsDebrisAndBouncesWithAFifthOfItsFall) {
  stage();
  struct Case {
    const char* what;
    uint16_t area;
    int32_t items;
    float vy;
    uint32_t shakes;
    bool debris;
    uint8_t contact;
  } cases[] = {
      {"hard", 0x101, 0, -40.0f, 1, true, 2},
      {"hard, gate area without the item", 0x301, 0, -40.0f, 0, true, 2},
      {"hard, gate area with the item", 0x301, 1, -40.0f, 1, true, 2},
      {"soft", 0x101, 0, -20.0f, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screfc_shake_stop();
    effects_clear();
    g_AreaState.area = c.area;
    item_count_set(0x70, 1, 0);
    if (c.items > 0) item_add(1, 0x70, c.items);
    ASSERT_EQ(item_count(1, 0x70), c.items);
    PartObject* p = flail();
    ASSERT_NE(p, nullptr);
    falling(p, c.vy);
    const float fall = -(c.vy - 2.6f);  // this frame's speed, gravity added
    const uint32_t effects = live_effects();
    part_dispatch(p);
    FlailChain& ch = chain(p);
    EXPECT_EQ(ch.tip_contact, c.contact);
    EXPECT_NEAR(ch.tip_prev.y, 36.0f, 1e-3) << "the tip keeps its gap above the floor";
    EXPECT_EQ(shakes(), c.shakes);
    EXPECT_EQ(live_effects() > effects, c.debris);
    EXPECT_NEAR(ch.tip_vel.y, c.contact == 2 ? fall * 0.15f : 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(ch.point_vel[2].y, 0.0f) << "the last link lies still";
  }
  item_count_set(0x70, 1, 0);
}

TEST_F(Flail, AfterTheScenesHoldTheChainSettlesOneMoreFrameThenSwings) {
  PartObject* p = flail();
  ASSERT_NE(p, nullptr);
  owner->position.y = -1000;  // no floor near: the chain hangs free
  // Settling puts the tip straight below the hand wherever it was; a swinging tip stays aside.
  auto aside = [&] {
    chain(p).chain_started = 1;
    chain(p).tip_prev = Vec4{kHand.x + 60, kHand.y - 100, kHand.z, 1};
  };
  g_System.state_a |= 0x10000000;
  aside();
  part_dispatch(p);
  EXPECT_EQ(chain(p).settle_frames, 1);
  EXPECT_NEAR(chain(p).tip_prev.x, kHand.x, 1e-3);
  EXPECT_NEAR(chain(p).tip_prev.y, kHand.y - 3 * kLink - 39.0f, 1e-3);
  g_System.state_a &= ~0x10000000u;
  aside();
  part_dispatch(p);
  EXPECT_EQ(chain(p).settle_frames, 0);
  EXPECT_NEAR(chain(p).tip_prev.x, kHand.x, 1e-3) << "one more settling frame";
  aside();
  part_dispatch(p);
  EXPECT_GT(chain(p).tip_prev.x, kHand.x + 50) << "swinging";
}

TEST_F(Flail, ItStrikesHeavierWithRowFiveOrInMotion81) {
  struct Case {
    uint8_t action;
    uint8_t motion;
    uint8_t kind;
  } cases[] = {{5, 1, 11}, {4, 1, 3}, {4, 81, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.action) << " " << int(c.motion));
    PartObject* p = flail();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->hit_volume_count, 2);
    motion_of(owner)->motion = c.motion;
    const parttest::PartFrame f = frame(p, parttest::OwnerFrame{0x80000000, c.action});
    ASSERT_TRUE(f.row_loaded);
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(p->hit_volumes[i]->kind, c.kind);
  }
}

}  // namespace
