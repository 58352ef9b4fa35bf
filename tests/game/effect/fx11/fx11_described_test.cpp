// Family 11's flashes, refill points and description spawners.
#include "fx11_fixture.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_child.h"
#include "game/stage/area_state.h"

namespace fx11test {
namespace {

using Described = Fx11Test;

// One frame: the per-frame state is reset before the effects are updated, so two flashes updated
// in one step compete for the same frame.
void step() {
  effect_frame_reset();
  effect_update_all(0);
}

// A spray child that holds for a while, as an emitter would leave it.
EffectInstance* spray_child(uint8_t variant) {
  EffectInstance* c = effect_create(id_of(11), 1);
  if (!c) return nullptr;
  // The fields are built in place over the parameter bytes, so the variant at byte 28 is written
  // only afterwards, where this construction can't clear it.
  auto& f = *new (c->parameters) Fx03ChildFields{};
  c->state[0] = kFx03ChildHold;
  c->colour = 0x40ffffff;
  c->scale = 10;
  f.fade_counter = 5;
  f.life = 20;
  c->parameters[28] = variant;
  return c;
}

TEST_F(Described, SprayChildMakesOneFlashForVariantsUpToTwoOnly) {
  for (uint8_t variant : {0, 1, 2, 3, 9}) {
    effect_pool_build(1024);
    fxtest::register_bank(0);
    ASSERT_NE(spray_child(variant), nullptr);
    // Three steps give a child that made a flash on every step the time to show more than one.
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(count(id_of(12)), variant <= 2 ? 1u : 0u) << int(variant);
  }
}

// Makes a flash directly, without a spray child. The three phase lengths are 16-bit step counts at
// bytes 8, 10 and 12, and the colour starts with alpha 0, so any alpha seen later comes from the
// phases and the top.
EffectInstance* flash(uint16_t in, uint16_t hold, uint16_t out) {
  EffectInstance* e = effect_create(id_of(12), 1);
  e->colour = 0x7f7f7f;
  e->parameters[2] = 79;  // top
  std::memcpy(e->parameters + 8, &in, 2);
  std::memcpy(e->parameters + 10, &hold, 2);
  std::memcpy(e->parameters + 12, &out, 2);
  return e;
}

TEST_F(Described, FlashWithoutPhasesLivesOneStepAtItsTop) {
  EffectInstance* e = flash(0, 0, 0);
  // With all three lengths 0 the first step goes straight to the top and the second ends the
  // flash.
  step();
  EXPECT_EQ(alpha(e), 79);
  EXPECT_TRUE(e->flags & kEffectVisible);
  EXPECT_EQ(count(id_of(12)), 1u);
  step();
  EXPECT_EQ(count(id_of(12)), 0u);
}

TEST_F(Described, FlashFadesInHoldsAndFadesOut) {
  // The ramp is 79 * k / 4 cut to a whole number: 19, 39, 59, 79. The first step still shows 0,
  // and the last live step keeps the 19 of the step before, which makes eleven entries.
  EffectInstance* e = flash(4, 2, 4);
  std::vector<int> a;
  for (int i = 0; i < 20; ++i) {
    step();
    // Checked before the alpha is read, since the flash may have ended in this step.
    if (!count(id_of(12))) break;
    a.push_back(alpha(e));
  }
  // In over 4 steps (the fourth reaching the top), two held, out over 4.
  EXPECT_EQ(a, (std::vector<int>{0, 19, 39, 59, 79, 79, 79, 59, 39, 19, 19}));
}

TEST_F(Described, OnlyTheFirstFlashOfAFrameShows) {
  EffectInstance* a = flash(0, 5, 0);
  EffectInstance* b = flash(0, 5, 0);
  // Any value but 0 would do: the test looks only at whether the hidden flash clears it.
  const uint32_t sound = 0x1506080f;
  std::memcpy(b->parameters + 28, &sound, 4);
  step();
  EXPECT_TRUE(a->flags & kEffectVisible);
  EXPECT_FALSE(b->flags & kEffectVisible);
  uint32_t left = 0;
  std::memcpy(&left, b->parameters + 28, 4);
  EXPECT_EQ(left, 0u) << "the hidden flash never sounds later";
}

// The three counts are the gifts of types 0, 1 and 2, and the value 600 comes back as the life of
// each orb. The flag is the game flag the point sets; tests that don't look at it leave it 0.
EffectInstance* refill_point(uint8_t n0, uint8_t n1, uint8_t n2, uint32_t flag = 0) {
  EffectInstance* e = effect_create(id_of(13, 2), 1);
  const uint16_t value = 600;
  std::memcpy(e->parameters, &value, 2);
  e->parameters[2] = n0;
  e->parameters[3] = n1;
  e->parameters[4] = n2;
  std::memcpy(e->parameters + 8, &flag, 4);
  e->position = Vec4{0, 0, 0, 1};
  return e;
}

TEST_F(Described, RefillPointGivesFiveTypeTwoGiftsEightStepsApartThenFades) {
  // The fixture puts the player at 5000, 5000, far out of reach, so a test that wants gifts has to
  // move it near the point.
  scripted().position = Vec4{100, 0, -100, 1};
  scripted().sound_flags = 1;
  refill_point(0, 0, 5, 700);
  std::vector<int> when;
  // Five gifts eight steps apart span 32 steps; the rest of the sixty leave time for the fade.
  for (int i = 0; i < 60; ++i) {
    const size_t before = orbs().size();
    step();
    if (orbs().size() > before) when.push_back(i);
  }
  ASSERT_EQ(orbs().size(), 5u);
  for (const Orb& o : orbs()) {
    EXPECT_FALSE(o.hit);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.life, 600);
  }
  for (size_t i = 1; i < when.size(); ++i) EXPECT_EQ(when[i] - when[i - 1], 8);
  // Giving sets two flags: 3167, and the point's own, here 700.
  EXPECT_TRUE(game_flag_test(3167));
  EXPECT_TRUE(game_flag_test(700));
  EXPECT_EQ(count(id_of(13, 2)), 0u);  // faded out by now
}

TEST_F(Described, RefillPointGivesTypesInTheOrderTwoOneZero) {
  scripted().sound_flags = 1;
  scripted().position = Vec4{0, 0, 0, 1};
  refill_point(1, 2, 1);
  for (int i = 0; i < 60; ++i) step();
  std::vector<uint8_t> codes;
  for (const Orb& o : orbs()) codes.push_back(o.code);
  // One of type 0, two of type 1 and one of type 2 come out from the highest type down.
  EXPECT_EQ(codes, (std::vector<uint8_t>{2, 1, 1, 0}));
}

TEST_F(Described, RefillPointGivesNothingWithoutThePowerStateOrOutOfReach) {
  struct Case {
    uint8_t sound_flags;
    Vec4 at;
  };
  // The first player stands on the point but lacks the flag. The other two have it but stand 301
  // away, one along x and one along negative z, so both axes and signs count.
  for (const Case c : {Case{0, {0, 0, 0, 1}}, Case{1, {301, 0, 0, 1}}, Case{1, {0, 0, -301, 1}}}) {
    effect_pool_build(1024);
    // The points are made from bank 2, so that is the bank registered for each new pool.
    fxtest::register_bank(2);
    orbs().clear();
    scripted().sound_flags = c.sound_flags;
    scripted().position = c.at;
    refill_point(0, 0, 5);
    for (int i = 0; i < 30; ++i) step();
    EXPECT_TRUE(orbs().empty());
  }
}

TEST_F(Described, ObjectFlagFollowsTheAreaRow) {
  const uint16_t saved = g_AreaState.area;
  // An area without a row gives 0 and makes no point.
  g_AreaState.area = 0x123;
  const Vec4 at{0, 0, 0, 1};
  EXPECT_EQ(fx11_spawn_object_flag(nullptr, &at), 0);
  EXPECT_EQ(count(id_of(13, 2)), 0u);

  g_AreaState.area = 0x207;
  // The return value is the flag of the area's row, not a count or a plain yes.
  EXPECT_EQ(fx11_spawn_object_flag(nullptr, &at), 1152);
  const auto made = live(id_of(13, 2));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->parameters[2], 2);
  EXPECT_EQ(made[0]->parameters[3], 2);
  EXPECT_EQ(made[0]->parameters[4], 25);

  game_flag_set(1152);
  EXPECT_EQ(fx11_spawn_object_flag(nullptr, &at), 0);
  EXPECT_TRUE(game_flag_test(3167));
  // Still the point of the first call: with the flag set the second made none.
  EXPECT_EQ(count(id_of(13, 2)), 1u);
  g_AreaState.area = saved;
}

// Every area with a refill point hands out its own counts and is marked by its own game flag:
// once that flag is set the area's point is not made again.
TEST_F(Described, EachAreasRefillPointIsMarkedByItsOwnFlag) {
  const uint16_t saved = g_AreaState.area;
  const struct {
    uint16_t area;
    uint8_t n0, n1, n2;
    int32_t flag;
  } rows[] = {
      {0x207, 2, 2, 25, 1152}, {0x302, 2, 2, 25, 1153}, {0x403, 2, 2, 30, 1154},
      {0x50b, 2, 2, 30, 1155}, {0x508, 2, 2, 30, 1156}, {0x407, 2, 2, 30, 1157},
      {0x719, 2, 2, 35, 1158}, {0x805, 2, 2, 35, 1159}, {0x904, 2, 2, 35, 1160},
      {0x912, 2, 2, 35, 1161}, {0xa04, 2, 2, 35, 1162}, {0xc01, 2, 3, 40, 1163},
      {0xd0a, 2, 3, 40, 1164}, {0xb04, 2, 2, 15, 1168}, {0xb15, 2, 2, 15, 1169},
      {0xb23, 2, 2, 15, 1170}, {0xb27, 3, 3, 15, 1171}, {0xb32, 3, 3, 15, 1172},
      {0xb37, 3, 3, 20, 1173}, {0xb43, 3, 3, 15, 1174}, {0xb48, 3, 3, 20, 1175},
      {0xb53, 3, 3, 15, 1176}, {0xb58, 3, 3, 20, 1177}, {0xb5b, 3, 4, 20, 1178},
      {0xb60, 2, 2, 15, 1179}, {0xb72, 2, 2, 15, 1180}, {0xb94, 3, 3, 20, 1181},
      {0xb98, 3, 3, 20, 1182},
  };
  const Vec4 at{0, 0, 0, 1};
  for (const auto& r : rows) {
    // All the flags are cleared for each row, so only the row's own flag can stop its point.
    for (const auto& other : rows) game_flag_clear(other.flag);
    // The kill is followed by a step so that the point of the row before is gone from the active
    // list when this row's is counted.
    effect_kill_mask(0xffffffff);
    step();
    g_AreaState.area = r.area;
    EXPECT_EQ(fx11_spawn_object_flag(nullptr, &at), r.flag) << std::hex << r.area;
    const auto made = live(id_of(13, 2));
    ASSERT_EQ(made.size(), 1u) << std::hex << r.area;
    EXPECT_EQ(made[0]->parameters[2], r.n0) << std::hex << r.area;
    EXPECT_EQ(made[0]->parameters[3], r.n1) << std::hex << r.area;
    EXPECT_EQ(made[0]->parameters[4], r.n2) << std::hex << r.area;
    game_flag_set(r.flag);
    EXPECT_EQ(fx11_spawn_object_flag(nullptr, &at), 0) << std::hex << r.area;
    EXPECT_EQ(live(id_of(13, 2)).size(), 1u) << std::hex << r.area;
  }
  // The fixture's set-up clears only 1152 of these flags, so the others would stay set for later
  // tests.
  for (const auto& r : rows) game_flag_clear(r.flag);
  g_AreaState.area = saved;
}

TEST_F(Described, DescriptionSpawnersTakeOnlyTheirKind) {
  // Family 3 keeps the description's console address.
  EffectDescription& d =
      *new (emu::console_static_bytes(sizeof(EffectDescription), 16)) EffectDescription{};
  d.kind = 0;
  EXPECT_EQ(fx11_spawn_desc_one(&d, 1, 1), nullptr);
  d.kind = 1;
  EffectInstance* e = fx11_spawn_desc_one(&d, 2, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->id, id_of(10));
  // The second argument ends up in parameter 24.
  EXPECT_EQ(e->parameters[24], 2);
  const Vec4 off{0, 0, 0, 0};
  // With one group in slot 0, slot 0 with element 0 is the only pair that can work; the calls
  // below go one past it in each direction.
  Mat4* g = stage_groups(1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(fx11_spawn_desc_sprite(&d, 0, 0, &off), nullptr);  // kind 1 is no sprite
  d.kind = 0;
  EXPECT_EQ(fx11_spawn_desc_sprite(&d, 0, 1, &off), nullptr);  // no element 1
  EXPECT_EQ(fx11_spawn_desc_sprite(&d, 1, 0, &off), nullptr);  // no model in slot 1
  EXPECT_NE(fx11_spawn_desc_sprite(&d, 0, 0, &off), nullptr);
}

// The warp's light: two emitters of the event variant over the warp object, raised by 157, that
// emit and then end with all their children.
TEST_F(Described, WarpLightRisesOverTheWarpObjectAndEndsOnItsOwn) {
  // The fixture swapped in a world that has only a player, so the installed one is put back to
  // reach its object lookup.
  fx11_set_world(installed);  // the start-up's link: the started area has no warp object
  ASSERT_NE(installed.object_position, nullptr);
  EXPECT_EQ(fx03_spawn_descs_at_object(), nullptr);
  EXPECT_EQ(active(), 0u);

  // A copy of the installed world with only the lookup replaced; its other links stay in place.
  Fx11World w = installed;
  w.object_position = [](uint8_t cls, uint8_t kind, uint8_t sub, uint8_t number, Vec4* out) {
    // Any other object is refused, so emitters appear only if the spawner asks for exactly this
    // one.
    if (cls != 5 || kind != 40 || sub != 0 || number != 0) return false;
    *out = Vec4{100, 50, -200, 1};
    return true;
  };
  fx11_set_world(w);
  EffectInstance* last = fx03_spawn_descs_at_object();
  ASSERT_NE(last, nullptr);
  // Ids are packed as bank, family << 16 and kind << 24. They are written out here because id_of()
  // always gives family 11, and these are family 3 of bank 2: kind 33 for the emitters, 48 for the
  // children.
  constexpr uint32_t kEmitter = 2u | 3u << 16 | (1u + 32u) << 24,
                     kChild = 2u | 3u << 16 | 48u << 24;
  const std::vector<EffectInstance*> made = live(kEmitter);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(last, made.back());
  for (const EffectInstance* e : made) {
    EXPECT_EQ(e->category, 2u);
    EXPECT_FLOAT_EQ(e->position.x, 100);
    EXPECT_FLOAT_EQ(e->position.y, 50 + 157);
    EXPECT_FLOAT_EQ(e->position.z, -200);
  }
  size_t most = 0;
  int frames = 0;
  // The children are gone when the loop ends, so their highest number is kept on the way. The
  // limit of 600 stops a light that never ends, and the check after the loop then fails.
  for (; frames < 600 && active() > 0; ++frames) {
    step();
    most = std::max(most, count(kChild));
  }
  EXPECT_GT(most, 10u);
  EXPECT_EQ(active(), 0u) << "after " << frames << " frames";
}

}  // namespace
}  // namespace fx11test
