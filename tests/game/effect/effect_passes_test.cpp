/*
 * Runs effect instances through update passes, preroll, the draw pass and the per-frame setup, and
 * checks what each leaves in the instances and the manager. Frame lists are built as blobs in
 * memory and registered before an instance is created from them. The test routines report through
 * globals, which SetUp() clears along with the pool. Flags on an instance decide whether it steps,
 * moves, is drawn or dies, and its category decides how the freeze and the hidden mask treat it.
 */
#include <gtest/gtest.h>

#include <string>

#include "class/c_pause.h"
#include "class/c_sway.h"
#include "effect_test_support.h"
#include "fixtures/effect_data_builder.h"
#include "game/flow/progress.h"

namespace {

using fixture::effect_blob;
using fixture::EffectFrame;

// Globals, because an effect routine receives nothing but its instance. g_child_id has to name a
// registered entry before the first pass that runs spawn_child.
int g_updates = 0;
int g_draws = 0;
uint32_t g_child_id = 0;

void count_update(EffectInstance*) { ++g_updates; }
void count_draw(EffectInstance*) {
  ++g_draws;
  // Stands for 100 bytes of packet output, which makes the point where drawing stops computable.
  g_System.packet_cursor += 100;
}
// Raises the flag from inside the update, so the routine is still counted once before its instance
// dies.
void set_kill_after(EffectInstance* e) {
  ++g_updates;
  e->flags |= kEffectKillAfter;
}
// Creates one moving child on its first call.
void spawn_child(EffectInstance* e) {
  // state[0] counts the calls; the old value is tested, so the call that finds 0 does the
  // spawning.
  if (e->state[0]++ != 0) return;
  EffectInstance* c = effect_create(g_child_id, 1);
  c->flags = kEffectMove | kEffectFirstMove | kEffectBaseMotion;
  c->velocity = Vec4{1, 0, 0, 0};
  c->update = effect_routine_id(count_update);
}

class EffectPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    effect_test_reset();
    g_updates = g_draws = 0;
    // The area code is set before effect_area_start(), which chooses the pool size from it.
    // Instances can be created after that.
    g_AreaState.area = 0x100;
    effect_area_start();
  }
  // An instance of bank 9 entry `entry` whose blob holds `list` as frame list 0.
  EffectInstance* make(uint8_t entry, const std::vector<EffectFrame>& list, uint16_t flags,
                       uint32_t category = 1) {
    place.reg(9, entry, effect_blob({list}));
    // The id holds the bank in its low byte, the entry above it and 0xff as the family: entry 1
    // gives 0xff0109. Family 0xff installs an update that does nothing, so a test sets its own
    // where it needs one.
    EffectInstance* e = effect_create(0xff0009u | uint32_t(entry) << 8, category);
    e->flags = flags;
    return e;
  }
  ChunkPlace place;
  EffectManager& m = g_EffectManager;
};

TEST_F(EffectPasses, FrameListsOverTenPasses) {
  struct Case {
    const char* name;
    std::vector<EffectFrame> list;
    uint16_t flags;
    // image shown after each pass, -1 once the instance is dead
    std::vector<int> images;
    std::vector<int> frames_left;
  };
  // In the first case the count falls 3, 2, 1, and the pass that would reach 0 moves on to image 1
  // with its full 2. The loop record takes no pass of its own: it goes back two records, so the
  // cycle is 3 + 2 = 5 passes. With hold first, the first pass leaves the count untouched.
  // Stepping on to a record of duration 0 ends the instance.
  const std::vector<Case> cases = {
      {"3, 2, loop back 2",
       {{0, 3}, {1, 2}, {0, 2, true}},
       kEffectFrameStep,
       {0, 0, 1, 1, 0, 0, 0, 1, 1, 0},
       {2, 1, 2, 1, 3, 2, 1, 2, 1, 3}},
      {"4, 4, loop back 2",
       {{0, 4}, {1, 4}, {0, 2, true}},
       kEffectFrameStep,
       {0, 0, 0, 1, 1, 1, 1, 0, 0, 0},
       {3, 2, 1, 4, 3, 2, 1, 4, 3, 2}},
      {"hold first, then duration 0",
       {{0, 2}, {0, 0}},
       kEffectFrameStep | kEffectHoldFirst,
       {0, 0, -1, -1, -1, -1, -1, -1, -1, -1},
       {2, 1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"hold without frame step",
       {{0, 1}, {1, 5}},
       kEffectHoldFirst,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"no stepping",
       {{2, 2}, {3, 1}},
       0,
       {2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
       {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EffectInstance* e = make(1, c.list, c.flags);
    for (int pass = 0; pass < 10; ++pass) {
      effect_update_all(0);
      // Liveness is read from the active list, before any look at the instance itself. Once an
      // instance is dead its frames_left entries are not compared.
      const bool alive = !active_list().empty();
      if (c.images[pass] < 0) {
        EXPECT_FALSE(alive) << "pass " << pass;
        continue;
      }
      ASSERT_TRUE(alive) << "pass " << pass;
      EXPECT_EQ(e->frame->image, c.images[pass]) << "pass " << pass;
      EXPECT_EQ(e->frames_left, c.frames_left[pass]) << "pass " << pass;
    }
  }
}

TEST_F(EffectPasses, AStepPastTheBlobEndsTheList) {
  // The last record is the blob's last word: its successor would lie outside the blob.
  std::vector<uint8_t> b = effect_blob({{{0, 1}}}, {});
  b.resize(b.size() - 4);  // drop the empty image table's count word
  std::memset(&b[4], 0, 4);
  place.reg(9, 3, b);
  // The next blob in the store starts with what would read as a 5-pass record.
  std::vector<uint8_t> next = effect_blob({{{0, 1}}});
  // Without the bound check the step would land here and keep the instance alive for 5 more
  // passes, so an empty active list proves that the step stopped at the blob's end.
  next[2] = 5;
  place.reg(9, 4, next);
  EffectInstance* e = effect_create(0xff0309, 1);
  ASSERT_NE(e, nullptr);
  // The single record lasts 1, so one pass is enough to attempt the step.
  e->flags = kEffectFrameStep;
  effect_update_all(0);
  EXPECT_TRUE(active_list().empty());
}

TEST_F(EffectPasses, KillFlagsAndInstancesCreatedDuringThePass) {
  EffectInstance* before = make(1, {{0, 9}}, kEffectKillBefore);
  before->update = effect_routine_id(count_update);
  EffectInstance* after = make(1, {{0, 9}}, kEffectFrameStep);
  after->update = effect_routine_id(set_kill_after);
  EffectInstance* parent = make(2, {{0, 9}}, kEffectVisible);
  parent->update = effect_routine_id(spawn_child);
  // The child shares the parent's entry 2, which make() registered above.
  g_child_id = 0xff0209;
  m.base_velocity = Vec4{0, 0, 2, 0};
  m.base_acceleration = Vec4{0, -1, 0, 0};
  effect_update_all(0);
  // The child joins the end of the list during the pass and is still reached by it, so its update
  // counts in the pass that created it.
  EXPECT_EQ(g_updates, 2);  // the kill-after routine and the child, not the kill-before one
  const auto live = active_list();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0], parent);
  EffectInstance* child = live[1];
  // The first move takes the wind and does not move.
  EXPECT_EQ(child->position.x, 0.0f);
  EXPECT_EQ(child->position.w, 1.0f);
  EXPECT_EQ(child->velocity.x, 1.0f);
  // The base velocity is added to the child's own: (1, 0, 0) + (0, 0, 2) = (1, 0, 2). The base
  // acceleration is taken over in the same way.
  EXPECT_EQ(child->velocity.z, 2.0f);
  EXPECT_EQ(child->acceleration.y, -1.0f);
  EXPECT_EQ(child->flags & kEffectFirstMove, 0);
  effect_update_all(0);
  EXPECT_EQ(child->position.x, 1.0f);
  EXPECT_EQ(child->position.z, 2.0f);
  EXPECT_EQ(child->position.y, 0.0f);  // moved by the velocity before it was accelerated
  EXPECT_EQ(child->velocity.y, -1.0f);
  effect_update_all(0);
  // Velocity y became -1 at the end of the second pass, so the third is the first to change
  // position y.
  EXPECT_EQ(child->position.y, -1.0f);
  // prev_position is where the child stood before this pass.
  EXPECT_EQ(child->prev_position.x, 1.0f);
  EXPECT_EQ(m.update_passes, 3u);
}

TEST_F(EffectPasses, UnderTheFreezeOnlyEnabledCategoriesAnimateButAllAreDrawn) {
  // update_enabled is 4 after an area start, so under the freeze category 4 steps, category 2
  // stands still, and the always-update flag overrides the category.
  EffectInstance* kept = make(1, {{0, 5}, {1, 5}}, kEffectFrameStep | kEffectVisible, 4);
  EffectInstance* held = make(1, {{0, 5}, {1, 5}}, kEffectFrameStep | kEffectVisible, 2);
  EffectInstance* always =
      make(1, {{0, 5}, {1, 5}}, kEffectFrameStep | kEffectVisible | kEffectAlwaysUpdate, 2);
  g_System.freeze[0] |= 0x2000000;
  m.work.counter = 7;
  effect_frame_swap();
  EXPECT_EQ(m.work.counter, 7);  // no swap while frozen
  effect_update_all(0);
  EXPECT_EQ(kept->frames_left, 4);
  EXPECT_EQ(held->frames_left, 5);
  EXPECT_EQ(always->frames_left, 4);
  EXPECT_EQ(kept->drawn, 1);
  EXPECT_EQ(held->drawn, 1);
  // Passes under the freeze are not counted.
  EXPECT_EQ(m.update_passes, 0u);
  // Hiding works by category bit and clears drawn during the update pass, so another pass is
  // needed before it shows.
  m.hidden_categories = 2;
  effect_update_all(0);
  EXPECT_EQ(held->drawn, 0);
  EXPECT_EQ(kept->drawn, 1);
}

TEST_F(EffectPasses, PrerollRunsItsStepsOnlyWhenNeeded) {
  // Flags 0 mean no frame stepping, so the 5-pass record does not end this instance during 240
  // steps.
  EffectInstance* e = make(1, {{0, 5}}, 0, 1);
  e->update = effect_routine_id(count_update);
  effect_preroll();
  EXPECT_EQ(g_updates, 0);  // nothing needed it
  effect_set_preroll_steps(240);
  // The larger request wins: 100 after 240 leaves 240.
  effect_set_preroll_steps(100);
  m.placed_effects = 1;
  effect_preroll();
  EXPECT_EQ(g_updates, 240);
  // The instance is of category 1, which mask 4 leaves out, yet it got all 240 updates. The mask
  // must read 4 again once the preroll is over.
  EXPECT_EQ(m.update_enabled, 4u);
  EXPECT_EQ(m.update_passes, 0u);  // restricted passes

  // A new area start brings the step count back to its default of 60 and empties the pool, so the
  // instance has to be made anew. A surviving old one would double the count to 120.
  effect_area_start();
  e = make(1, {{0, 5}}, 0, 1);
  e->update = effect_routine_id(count_update);
  g_updates = 0;
  m.placed_effects = 1;
  effect_preroll();
  EXPECT_EQ(g_updates, 60);
}

TEST_F(EffectPasses, DrawStopsWhenTheArenaIsNearlyFull) {
  for (int i = 0; i < 14; ++i) {
    EffectInstance* e = make(1, {{0, 5}}, kEffectVisible);
    e->update = effect_routine_id(count_update);
    e->draw = effect_routine_id(count_draw);
  }
  // One invisible instance in between is not drawn and costs nothing.
  active_list()[3]->flags = 0;
  g_System.packet_cursor = 0x200000;
  // Drawing needs 32768 bytes in reserve. Ten draws of 100 bytes leave 32767, one short, so three
  // of the 13 visible instances go undrawn.
  g_System.packet_end = g_System.packet_cursor + 32768 + 10 * 100 - 1;
  // The update pass sets each instance's drawn mark, so it runs ahead of the draw pass.
  effect_update_all(0);
  EXPECT_EQ(g_updates, 14);
  effect_draw_all();
  EXPECT_EQ(g_draws, 10);
}

// Log of the object lookups as "class/kind", cleared for each case.
std::vector<std::string> g_finds;

TEST_F(EffectPasses, ConditionBitsAndLevels) {
  struct Case {
    const char* name;
    uint16_t area;
    uint32_t state_a;
    EffectPlayerView player;
    bool flag325, flag326, object;
    uint32_t conditions;
    uint8_t level, limit;
  };
  const EffectPlayerView lv2{0, 2, 0, 0, 0};
  // The player's values are type, level, status, mode and setting, in that order. A mode counts
  // with a nonzero setting and outside the special stage. State bit 0x8000 lifts level 1 to 3 and
  // the limit to 4; status 0x80 with mode 2 then makes the level 4. In area 0x713 the bit needs
  // flag 325 without 326, 0xD0B sets it unasked, and 0xE01 and 0x073 ask for the object.
  const std::vector<Case> cases = {
      {"plain", 0x100, 0, lv2, false, false, false, 0, 1, 1},
      {"level byte 0", 0x100, 0, {}, false, false, false, 0x10000, 0, 1},
      {"event", 0x100, 0x40000000, lv2, false, false, false, 0x10000, 1, 1},
      {"type 3", 0x100, 0, {3, 2, 0, 0, 0}, false, false, false, 0x20000, 1, 1},
      {"state bit 1", 0x100, 1, lv2, false, false, false, 0x400000, 1, 1},
      {"special stage", 0x100, 0x1000, lv2, false, false, false, 0x1000000, 1, 1},
      {"mode 3 without setting", 0x100, 0, {0, 2, 0, 3, 0}, false, false, false, 0, 1, 1},
      {"mode 3", 0x100, 0, {0, 2, 0, 3, 7}, false, false, false, 0x40000, 1, 1},
      {"mode 5 type 4", 0x100, 0, {4, 2, 0, 5, 7}, false, false, false, 0x80000 | 0x20000, 1, 1},
      {"mode 6 type 3 ignored", 0x100, 0, {3, 2, 0, 6, 7}, false, false, false, 0x20000, 1, 1},
      {"mode 2 level", 0x100, 0, {0, 2, 0, 2, 7}, false, false, false, 0, 3, 1},
      {"mode in special stage",
       0x100,
       0x1000,
       {0, 2, 0, 3, 7},
       false,
       false,
       false,
       0x1000000,
       1,
       1},
      {"status level", 0x100, 0x8000, {0, 2, 0x80, 2, 7}, false, false, false, 0x800000, 4, 4},
      {"status level plain", 0x100, 0x8000, lv2, false, false, false, 0x800000, 3, 4},
      {"0x713 flags", 0x713, 0, lv2, true, false, false, 0x2000000, 1, 1},
      {"0x713 both flags", 0x713, 0, lv2, true, true, false, 0, 1, 1},
      {"0xD0B", 0xD0B, 0, lv2, false, false, false, 0x2000000, 1, 1},
      {"0xE01 with the object", 0xE01, 0, lv2, false, false, true, 0x2000000, 1, 1},
      {"0xE01 without", 0xE01, 0, lv2, false, false, false, 0, 1, 1},
      {"0x073 with the object", 0x073, 0, lv2, false, false, true, 0x2000000, 1, 1},
      {"object elsewhere", 0x100, 0, lv2, false, false, true, 0, 1, 1},
  };
  // The hook lambdas capture nothing, so the current case reaches them through statics.
  static EffectPlayerView s_player;
  static bool s_object;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    effect_test_reset();
    progress_init();
    g_AreaState.area = c.area;
    state_word_a() = c.state_a;
    s_player = c.player;
    s_object = c.object;
    g_finds.clear();
    EffectHooks hooks;
    hooks.player = [] { return s_player; };
    hooks.object_exists = [](uint8_t cls, uint8_t kind) {
      g_finds.push_back(std::to_string(cls) + "/" + std::to_string(kind));
      return s_object;
    };
    effect_set_hooks(hooks);
    if (c.flag325) game_flag_set(325);
    if (c.flag326) game_flag_set(326);
    // No expected value has any of the low three bits, so a leftover request would fail the
    // comparison.
    m.conditions = 0x7;  // last frame's requests
    effect_frame_setup();
    EXPECT_EQ(m.conditions, c.conditions) << std::hex << m.conditions;
    EXPECT_EQ(m.work.level, c.level);
    EXPECT_EQ(m.work.level_limit, c.limit);
    EXPECT_EQ(m.work.frame_bytes[0], 0xff);
    if (c.object) {
      // Two areas look the object up, once each. In another area the hook must not be called at
      // all, even though the object exists.
      EXPECT_EQ(g_finds.size(), c.area == 0xE01 || c.area == 0x073 ? 1u : 0u);
      if (!g_finds.empty()) {
        EXPECT_EQ(g_finds[0], "2/27");
      }
    }
  }
}

TEST_F(EffectPasses, FrameSetupTakesTheWindAndSwapsTheCounters) {
  scene_sway.output_a = Vec4{1, 0, 2, 0};
  scene_sway.output_b = Vec4{3, 0, 4, 0};
  m.work.accumulator = 9;
  // Setup moves the accumulator into its last value and zeroes it, while the counter and ground
  // tables wait for effect_frame_swap().
  effect_frame_setup();
  EXPECT_EQ(m.base_velocity.z, 2.0f);
  EXPECT_EQ(m.base_acceleration.x, 3.0f);
  EXPECT_EQ(m.work.accumulator_last, 9u);
  EXPECT_EQ(m.work.accumulator, 0u);
  m.work.counter = 5;
  m.work.ground[7] = 2;
  effect_frame_swap();
  EXPECT_EQ(m.work.counter_last, 5);
  EXPECT_EQ(m.work.ground_last[7], 2);
  EXPECT_EQ(m.work.ground[7], 0);
  // The sway is a global, so it is put back to its default state and the wind does not carry over
  // into other tests.
  scene_sway = SwayOscillator{};
}

}  // namespace
