// Family 29: the player mode byte, the gauge over a companion's target, the companion's auras
// and the joint glows of a stage object.
#include "game/effect2/fx29.h"

#include <new>

#include "class/c_pause.h"
#include "class/c_prim_list.h"
#include "fx2_fixture.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_services.h"
#include "game/flow/progress.h"
#include "game/player/character_records.h"
#include "game/player/sb06.h"
#include "game/stage/area_state.h"

namespace fx2test {
namespace {

constexpr uint8_t kFamily = 29;

class Fx29 : public EffectFamily2 {
 protected:
  // The base set-up starts the program, so it comes first, and the player's fields are written
  // afterwards. Mode 1 with no lock is the common starting point; tests that need a lock, a
  // control bit or a companion set them on top of it.
  void SetUp() override {
    EffectFamily2::SetUp();
    obj_manager_init();
    player()->kind = 0;
    block()->mode = 1;
    block()->lockon_flags = 0;
    block()->lockon_target = nullptr;
    sb06_player_fields().flags = 0;
    sb06_globals().live = nullptr;
    state_word_a() = 0;
  }
  // The companion pointer and the object lists can refer to objects built in the test's own
  // memory, so they are cleared before the base class tears the program down.
  void TearDown() override {
    sb06_globals().live = nullptr;
    sb06_player_fields() = Sb06PlayerFields{};
    obj_manager_init();
    state_word_a() = 0;
    EffectFamily2::TearDown();
  }
  static GameObject* player() { return obj_player(); }
  static CharacterBlock* block() { return pl_block_of(player()); }
  static uint32_t block_mask(GameObject* c) { return pl_block_of(c)->effect_mask; }

  // An enemy in its class's list (so that it counts as a valid object), in front of the camera.
  ActorObject* enemy(int32_t hp, int32_t hp_max, uint8_t kind = 1) {
    const uint32_t at = place.put(std::vector<uint8_t>(sizeof(ObjectNode) + sizeof(ActorObject)));
    auto* node = new (emu::to_ptr<uint8_t>(at)) ObjectNode();
    auto* e = new (node + 1) ActorObject();
    node->object = e;
    e->alive = 1;
    e->class_id = 2;
    e->kind = kind;
    e->routine = kRoutineMain;
    e->flags = kObjActive | kObjVisible | kObjCameraTest;
    e->position = Vec4{0, 0, 500, 1};
    e->hp = hp;
    e->hp_max = hp_max;
    obj_list_append(uint32_t(obj_list_of(2)), node);
    return e;
  }
  // The locked-on gauge over the enemy, updated once.
  EffectInstance* gauge_on(GameObject* target) {
    block()->lockon_flags = 1;
    block()->lockon_target = target;
    EffectInstance* g = fx29_spawn(target, 4);
    EXPECT_NE(g, nullptr);
    update();
    return g;
  }
  // The records of bucket n of the 2D overlay list.
  static std::vector<const uint8_t*> overlay(uint32_t n) {
    const PrimList& l = g_PrimLists[kPrimListOverlay];
    const auto* words = emu::to_ptr<const uint32_t>(l.current);
    std::vector<const uint8_t*> out;
    for (uint32_t link = words[n]; link && link != l.current + 4 * (n + 1);) {
      const auto* r = emu::to_ptr<const uint8_t>(link);
      out.push_back(r);
      link = drawtest::rd32(r, 0) & 0x7fffffff;
    }
    return out;
  }
};

TEST_F(Fx29, TheModeByteIsZeroForTypesThreeAndFiveAndInASpecialStage) {
  struct Case {
    uint8_t type;
    uint32_t state_a;
    uint8_t want;
  };
  const Case cases[] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4},      {4, 0, 4},
                        {3, 0, 0}, {5, 0, 0}, {0, 0x1000, 0}, {4, 0x1000, 0}};
  // The block's mode stays at 4 throughout, so each 0 in the table comes from the player's type or
  // from bit 0x1000 of the state word, not from the stored mode.
  block()->mode = 4;
  for (const Case& c : cases) {
    player()->kind = c.type;
    state_word_a() = c.state_a;
    EXPECT_EQ(pl_mode_byte(player()), c.want) << int(c.type) << " " << c.state_a;
  }
}

// 1500 and 1501 both give a width of 150, since 1501 / 10 is cut to 150, so these two rows isolate
// the colour change. The 750 row shows a half-length bar in the lower colour.
TEST_F(Fx29, TheGaugeBarIsHitPointsOverTenUpToFullAndTurnsColourAbove1500) {
  struct Case {
    int32_t hp;
    uint16_t width;
    uint32_t colour;
  };
  for (const Case& c :
       {Case{1501, 150, 0x80808000}, Case{1500, 150, 0x80008080}, Case{750, 75, 0x80008080}}) {
    effect_kill_mask(~0u);
    update();
    // The lists are started afresh for each case, so the last record of the bucket is this case's
    // bar and not one left from the case before.
    prim_lists_init();
    ActorObject* e = enemy(c.hp, 1600);
    EffectInstance* g = gauge_on(e);
    ASSERT_TRUE(alive(g)) << c.hp;
    draw();
    const std::vector<const uint8_t*> r = overlay(5);
    ASSERT_FALSE(r.empty()) << c.hp;
    // The bar is written first, so it is the bucket's last record.
    const uint8_t* bar = r.back();
    EXPECT_EQ(drawtest::rd32(bar, 8), c.colour) << c.hp;
    // Sizes and positions are stored in sixteenths of a pixel, so a width of 75 is stored as 1200.
    // The left edge is 256 - 75 = 181 for all three widths, because it follows from the frame's
    // 150 and the bar shortens at its right end.
    EXPECT_EQ(drawtest::rd16(bar, 40), c.width * 16) << c.hp;
    // Centred on the enemy: the frame is 150 wide (1600 / 10, at most 150).
    EXPECT_EQ(drawtest::rd32(bar, 32) & 0xffff, 0x7000u + 16 * (256 - 75)) << c.hp;
  }
}

// The companion's parameter goes from 2 to 0 only in the row that has both control bit 1 and a
// live companion. In the other two rows the gauge still ends but the parameter stays at 2.
TEST_F(Fx29, TheGaugeEndsWithTheLockAndReleasesARunningCompanionOrder) {
  GameObject* companion = character(1, {{0, 0, 0}});
  struct Case {
    uint8_t control;
    bool with_companion;
    bool cleared;
  };
  for (const Case& c : {Case{1, true, true}, Case{0, true, false}, Case{1, false, false}}) {
    effect_kill_mask(~0u);
    update();
    EffectInstance* g = gauge_on(enemy(500, 500));
    ASSERT_TRUE(alive(g));
    sb06_player_fields().flags = c.control;
    sb06_globals().live = c.with_companion ? companion : nullptr;
    companion->parameter = 2;
    // One update with the lock still held comes first, so that the gauge's end can be put down to
    // the lock flag cleared next.
    update();
    EXPECT_TRUE(alive(g)) << "still locked";
    block()->lockon_flags = 0;
    update();
    EXPECT_FALSE(alive(g));
    EXPECT_EQ(companion->parameter, c.cleared ? 0 : 2) << int(c.control) << c.with_companion;
  }
}

TEST_F(Fx29, TheGaugeEndsOnAnotherTargetOrModeButOnlyTheTargetReleasesTheOrder) {
  GameObject* companion = character(1, {{0, 0, 0}});
  sb06_globals().live = companion;
  sb06_player_fields().flags = 1;
  ActorObject* e = enemy(500, 500);
  EffectInstance* g = gauge_on(e);
  companion->parameter = 2;
  // The lock itself is untouched here, so this end comes from the mode alone, and the companion's
  // parameter must keep its 2.
  block()->mode = 2;
  update();
  EXPECT_FALSE(alive(g)) << "the mode left the attack order";
  EXPECT_EQ(companion->parameter, 2);
  // The mode must be back at 1 before the next gauge, whose helper runs an update. The parameter
  // still holds 2 from the first half, and the change of target is then expected to clear it.
  block()->mode = 1;
  g = gauge_on(e);
  block()->lockon_target = enemy(300, 300);
  update();
  EXPECT_FALSE(alive(g));
  EXPECT_EQ(companion->parameter, 0);
}

// A category of 0 in the table means that nothing is spawned and the call returns 0. Kind 4
// depends on the class of its owner: class 0 gives 0xc10000 and class 3 gives 0x880000, while
// class 5 or no owner gives nothing.
TEST_F(Fx29, AnAurasCategoryFollowsTheCharactersKindAndItsLinkedObject) {
  struct Case {
    uint8_t kind;
    int linked;  // class of the object it is linked to, -1 none
    uint32_t state_a;
    uint32_t category;
  };
  const Case cases[] = {
      {0, -1, 0, 0x10000}, {3, -1, 0, 0x80000}, {5, -1, 0, 0x100000}, {2, -1, 0x40000000, 0x40002},
      {4, 0, 0, 0xc10000}, {4, 3, 0, 0x880000}, {4, 5, 0, 0},         {4, -1, 0, 0},
      {6, -1, 0, 0}};
  GameObject* linked = character(0, {{0, 0, 0}});
  for (const Case& c : cases) {
    effect_kill_mask(~0u);
    update();
    GameObject* ch = character(1, {{0, 0, 0}});
    ch->kind = c.kind;
    linked->class_id = uint8_t(c.linked < 0 ? 0 : c.linked);
    ch->owner = c.linked < 0 ? nullptr : linked;
    state_word_a() = c.state_a;
    EXPECT_EQ(fx29_spawn_char(ch, 1, 0, 0x100, 0x6000007f, nullptr), c.category ? 1 : 0)
        << int(c.kind) << " " << c.linked;
    const std::vector<EffectInstance*> made = of(kFamily, 5);
    ASSERT_EQ(made.size(), c.category ? 1u : 0u);
    if (c.category) {
      EXPECT_EQ(made[0]->category, c.category);
    }
  }
}

// The trail hangs on joint 1. Twelve updates are enough to fade it in to alpha 0x60, the top byte
// of the colour passed in, and twelve more to fade it out once the model is hidden.
TEST_F(Fx29, ATrailShownAgainIsRefilledAtItsNewPlace) {
  GameObject* c = character(1, {{100, 50, 100}, {120, 60, 100}});
  c->kind = 0;
  const Vec4 none{0, 0, 0, 1};
  ASSERT_EQ(fx29_spawn_char(c, 1, 1, 0x100, 0x6000007f, &none), 1);
  EXPECT_EQ(block_mask(c) & 0x2, 0x2u) << "the trail's show bit";
  EffectInstance* e = of(kFamily, 5)[0];
  EXPECT_EQ(e->id, 0x051d0005u);
  update(12);
  EXPECT_TRUE(e->flags & kEffectVisible);
  EXPECT_EQ(alpha_of(e), 0x60) << "faded in to its colour's alpha";
  c->model->flags |= 1;  // hidden
  update(12);
  EXPECT_FALSE(e->flags & kEffectVisible);
  EXPECT_EQ(e->state[0], 1) << "faded out";
  // Moved while hidden, then shown: every point starts from the new place.
  emu::to_ptr<Mat4>(c->model->world)[1].row[3] = Vec4{900, 70, 400, 1};
  c->model->flags &= ~1u;
  update();
  update();
  const auto* t = emu::to_ptr<TrailBuffer>(e->buffer);
  // The bound is inclusive, so n + 1 points are checked. A single point left at the old x of 120
  // would stretch the trail across the jump to 900.
  for (uint32_t i = 0; i <= t->n; ++i) {
    EXPECT_FLOAT_EQ(t->points.get()[i].x, 900.0f) << i;
    EXPECT_FLOAT_EQ(t->points.get()[i].z, 400.0f) << i;
  }
}

// Joint j stands at x 100 + 10j, so glow i at 110 + 10i proves it sits on joint i + 1 and that
// joint 0 has none. The call returns null although it makes eight instances, so they are looked up
// by kind.
TEST_F(Fx29, TheStageObjectsEightGlowsSitOnTheirJointsWithTheirSizes) {
  std::vector<Vec4> joints;
  for (int j = 0; j < 9; ++j) joints.push_back(Vec4{100.0f + 10 * j, 20, 100, 1});
  GameObject* o = character(6, joints);
  EXPECT_EQ(fx29_spawn(o, 3), nullptr);
  std::vector<EffectInstance*> glows = of(kFamily, 3);
  ASSERT_EQ(glows.size(), 8u);
  update();
  const uint16_t sizes[8] = {20, 44, 28, 28, 20, 44, 28, 28};
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(glows[i]->category, 0x2u);
    EXPECT_EQ(glows[i]->scale, sizes[i]) << i;
    EXPECT_FLOAT_EQ(glows[i]->position.x, 110.0f + 10 * i) << "joint i + 1";
    EXPECT_EQ(glows[i]->depth_bias, 8);
  }
  // One area darkens them outside two windows of its event.
  g_AreaState.area = 0x70d;
  struct Case {
    uint16_t frame;
    int16_t bias;
  };
  // The rows sit on the edges of the windows: the bias is 0 from 1838 to 2168 inclusive and 32 one
  // frame to either side. In the later window 3286 is the last frame with 0 and 3287 is back at
  // 32.
  for (const Case& c : {Case{1837, 32}, Case{1838, 0}, Case{2168, 0}, Case{2169, 32}, Case{3098, 0},
                        Case{3286, 0}, Case{3287, 32}}) {
    progress().event_frame = c.frame;
    update();
    EXPECT_EQ(glows[0]->depth_bias, c.bias) << c.frame;
  }
  // The event frame is global and this class's TearDown does not reset it, so it is put back here.
  progress().event_frame = 0;
}

// Control bit 0x40 is set before the first update, as the glow ends on an update that finds it
// clear. Over 120 updates the lowest and highest alpha are kept, starting from 255 and 0 so that
// the first reading replaces both.
TEST_F(Fx29, TheFollowingGlowEndsWithoutItsControlBitAndPulsesBetween16And65) {
  GameObject* o = character(1, {{0, 0, 0}});
  EXPECT_EQ(fx29_spawn(o, 2), nullptr);
  EffectInstance* g = of(kFamily, 0)[0];
  sb06_player_fields().flags = 0x40;
  int lo = 255, hi = 0;
  for (int i = 0; i < 120; ++i) {
    update();
    lo = std::min<int>(lo, alpha_of(g));
    hi = std::max<int>(hi, alpha_of(g));
  }
  EXPECT_EQ(lo, 16);
  EXPECT_EQ(hi, 65);
  EXPECT_FLOAT_EQ(g->position.y, 10.0f) << "raised over joint 0";
  sb06_player_fields().flags = 0;
  update();
  EXPECT_FALSE(alive(g));
}

}  // namespace
}  // namespace fx2test
