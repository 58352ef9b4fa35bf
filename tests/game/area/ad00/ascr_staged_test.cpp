// Stage D's areas 0xD00 and 0xD01 loaded and run as the program does: the hall's first-visit
// effects and modules, its groups, item types and switches by event, the glare fade, the
// embers, the scene effects of its events, the pivot routine and the costume request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "../a404/stage4b_fixture.h"
#include "base/calc.h"
#include "class/c_model_words.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/scene.h"
#include "sdk/vu0_math.h"

namespace {

// The tests write straight into the process-wide progress record, the effect list and the
// screen-effect modules, so TearDown has to undo all three before the base class takes its turn.
// The numbers handed to the base are the game flags these tests depend on; a new test that touches
// another flag should add it there.
class StageD : public areatest::FlagsClearedArea {
 protected:
  StageD() : FlagsClearedArea({136, 339, 375, 377, 379, 3072, 3074}) {}
  void TearDown() override {
    // A leftover event letter, frame or actor slot would make the next test's area behave as if an
    // event were under way.
    ProgressRecord& p = progress();
    p.event_kind = p.event_letter = 0;
    p.event_frame = 0;
    for (uint32_t s = 0; s < 8; ++s) p.actor_slots[s] = 0;
    screfc_reset();
    effect_end_category(0xffffffff);
    FlagsClearedArea::TearDown();
  }
  static uint32_t live_effects(uint32_t category) {
    uint32_t n = 0;
    // An effect that has been ended can stay linked in the active list with its kill flag set, so
    // those are left out of the count.
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += (e->category == category && !(e->flags & kEffectKillAfter)) ? 1 : 0;
    return n;
  }
  // The offset is in bytes into the effect's raw parameter block. Copying with memcpy lets a float
  // or 16-bit field be read at any offset without alignment or aliasing trouble.
  template <typename T>
  static T param(const EffectInstance* e, uint32_t at) {
    T v;
    std::memcpy(&v, e->parameters + at, sizeof v);
    return v;
  }
};

TEST_F(StageD, D00PlacesThePlayerOnly) {
  enter(0xd00);
  load();
  EXPECT_TRUE(objects().empty());
  EXPECT_TRUE(triggers().empty());
  EXPECT_EQ(player_position().x, 99386.0f);
  EXPECT_EQ(player_yaw(), 0x9db);
}

TEST_F(StageD, D01FirstVisitSpawnsTheHallAndLaterVisitsSwitchItsModulesOff) {
  // The effect bank and the two object kinds have to be in place before the load, which is when
  // the hall spawns them.
  effect_data(4, 0);
  stage_object_set(6, 0x9e);
  stage_object_set(6, 0xb7);
  for (bool seen : {false, true}) {
    SCOPED_TRACE(seen);
    // Flag 379 alone tells the two passes apart: clear for a first visit, set for a later one.
    flag(379, seen);
    enter(0xd01);
    load();
    bool pivot = false;
    for (const areatest::ObjectRow& o : objects()) pivot |= o.cls == 6 && o.kind == 0x9e;
    EXPECT_EQ(pivot, !seen);
    EXPECT_EQ(live_effects(1), seen ? 0u : kAscrD01StageDescriptions);
    // The first pass leaves its effects live, so they are ended here; otherwise the second pass
    // could not expect a count of zero.
    effect_end_category(0xffffffff);
  }
  screfc_reset();
  ScreenEffectModule* glow0 = screfc_add_module(kScreenEffectBloomGlow, 1);
  ScreenEffectModule* glow1 = screfc_add_module(kScreenEffectBloomGlow, 1);
  ScreenEffectModule* glare0 = screfc_add_module(kScreenEffectBloomGlare, 1);
  ScreenEffectModule* glare3 = screfc_add_module(kScreenEffectBloomGlare, 1);
  ASSERT_TRUE(glow0 && glow1 && glare0 && glare3);
  // The modules of a pair differ only by priority. Glow 1 and glare 3 are the ones the set-up must
  // switch off, while the two left at the priority they were added with must stay on.
  glow1->priority = 1;
  glare3->priority = 3;
  // Everything starts enabled, so a zero afterwards can only come from the set-up call. The loop's
  // last pass left flag 379 set, which makes this the state of a later visit.
  for (ScreenEffectModule* m : {glow0, glow1, glare0, glare3}) m->enable = 1;
  ascr_d01_setup_effects();
  EXPECT_EQ(glow0->enable, 1);
  EXPECT_EQ(glow1->enable, 0);
  EXPECT_EQ(glare0->enable, 1);
  EXPECT_EQ(glare3->enable, 0);
}

TEST_F(StageD, D01GroupsItemsAndAuxDrawByEvent) {
  stage_models();
  enter(0xd01);
  load();
  // Group 5 and item type 2 appear only while an event with letter 0 runs. The aux draw goes off
  // only for letter 2, from frame 4894 to 5131 inclusive, so the rows sit on both sides of each
  // edge. The second row has the right letter and frame but no running event, and nothing changes.
  struct Case {
    bool runs;
    uint8_t letter;
    uint16_t frame;
    bool group4, group5;
    uint32_t type, aux;
  } cases[] = {
      {false, 0, 100, true, false, 1, 1}, {false, 2, 4900, true, false, 1, 1},
      {true, 0, 100, false, true, 2, 1},  {true, 1, 4900, true, false, 1, 1},
      {true, 2, 4893, true, false, 1, 1}, {true, 2, 4894, true, false, 1, 0},
      {true, 2, 5131, true, false, 1, 0}, {true, 2, 5132, true, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.runs << " " << int(c.letter) << " " << c.frame);
    event_runs(c.runs);
    progress().event_letter = c.letter;
    progress().event_frame = c.frame;
    frame();
    EXPECT_EQ(stage_group_shown(0, 4), c.group4);
    EXPECT_EQ(stage_group_shown(0, 5), c.group5);
    const SceneEffectItem* items = ascr_d01_items();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items[0].type, c.type);
    EXPECT_EQ(items[1].type, c.type);
    EXPECT_EQ(ascr_d01_aux_switch(), c.aux);
  }
  // The pre-settle is off only early in the first 'E' event.
  event_runs(true);
  // Kind, letter and frame are all set because the loop above leaves its last case in the record.
  // The switch lies between frames 499 and 500.
  progress().event_kind = 0;
  progress().event_letter = 0;
  progress().event_frame = 499;
  frame();
  EXPECT_EQ(ascr_d01_presettle(), 0);
  progress().event_frame = 500;
  frame();
  EXPECT_EQ(ascr_d01_presettle(), 1);
}

TEST_F(StageD, D01GlareFadesTo80AndBack) {
  enter(0xd01);
  load();
  screfc_reset();
  ScreenEffectModule* glare = screfc_add_module(kScreenEffectBloomGlare, 1);
  ASSERT_NE(glare, nullptr);
  glare->enable = 0;
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  // The controller is called once for every frame because the fade is built up call by call;
  // jumping to a checkpoint would not give the same level.
  for (uint16_t f = 4900; f <= 5101; ++f) {
    progress().event_frame = f;
    ED01C_EFFECT_CTRL(&s);
    if (f == 4920) EXPECT_EQ(glare->enable, 1);
    if (f == 4960) EXPECT_EQ(glare->bytes()[19], 80);
    if (f == 5000) EXPECT_EQ(glare->bytes()[19], 80) << "held";
    // At 5100 the level has reached 0 but the module is still on. It is switched off one frame
    // later, at 5101, which is the last frame of the loop and is checked after it.
    if (f == 5100) {
      EXPECT_EQ(glare->bytes()[19], 0);
      EXPECT_EQ(glare->enable, 1);
    }
  }
  EXPECT_EQ(glare->enable, 0);
  // The module is forced back on at frame 5000, where a running script holds the glare at 80, so
  // only the changed script status can explain its going off.
  glare->enable = 1;
  progress().event_frame = 5000;
  progress().script_status = 3;
  ED01C_EFFECT_CTRL(&s);
  EXPECT_EQ(glare->enable, 0) << "skipped";
}

TEST_F(StageD, D01EmbersFadeInDropAndEndByFrame5070) {
  effect_data(2, 0);
  enter(0xd01);
  load();
  GameObject* actor = areatest::event_actor_with_part(1, 2, 9, 196, 1).actor;
  // Frame 4950 is before the embers' end frame, so they are free to run through their whole fade.
  progress().event_frame = 4950;
  ascr_d01_ember_spawn(actor);
  ASSERT_EQ(effect_count(kAscrD01EmberId), 7u);
  EffectInstance* e = first_effect(kAscrD01EmberId);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->owner.get(), actor);
  EXPECT_EQ(e->category, 2u);
  uint32_t calls = 0;
  // The limit of 200 calls turns an ember that never reaches state 2 into a failed assertion
  // instead of an endless loop.
  while (e->state[0] != 2 && calls < 200) {
    ascr_d01_ember_update(e);
    ++calls;
  }
  ASSERT_EQ(e->state[0], 2);
  const uint8_t target = e->parameters[0], step = e->parameters[1];
  EXPECT_GE(target, 64);
  EXPECT_TRUE(step == 1 || step == 2);
  // This is the target divided by the step, rounded up. A target of 65 with step 2 gives (65 + 2 -
  // 1) / 2 = 33 calls, and 64 with step 1 gives 64.
  EXPECT_EQ(calls, (target + step - 1u) / step) << "it climbs by its step to the target";
  EXPECT_EQ(e->colour >> 24, step) << "then drops to its step at once";
  // The alpha is the top byte of the colour. One update takes it from the step to 0 with the ember
  // still live, and only the update after that flags it to be killed.
  ascr_d01_ember_update(e);
  EXPECT_EQ(e->colour >> 24, 0u);
  EXPECT_EQ(e->flags & kEffectKillAfter, 0);
  ascr_d01_ember_update(e);
  EXPECT_NE(e->flags & kEffectKillAfter, 0);
  // A fresh ember ends at frame 5070, and one whose owner leaves play ends and drops it.
  ascr_d01_ember_spawn(actor);
  EffectInstance* late = nullptr;
  // State 0 marks an ember that has not been updated yet. Only e has been stepped, so the
  // untouched ones of the first spawn match too, and the loop keeps the last match in the list.
  for (EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
    if (i->id == kAscrD01EmberId && i->state[0] == 0) late = i;
  ASSERT_NE(late, nullptr);
  progress().event_frame = kAscrD01EmbersEnd;
  ascr_d01_ember_update(late);
  EXPECT_NE(late->flags & kEffectKillAfter, 0);
  // The frame goes back before the end frame so that the owner is the only reason left for the
  // ember to end.
  progress().event_frame = 4950;
  ascr_d01_ember_spawn(actor);
  for (EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
    if (i->id == kAscrD01EmberId && i->state[0] == 0) late = i;
  // Bit 0x08 is what the ember reads as its owner having left play. It must then let go of the
  // owner pointer as well as end.
  actor->flags |= 0x08;
  ascr_d01_ember_update(late);
  EXPECT_NE(late->flags & kEffectKillAfter, 0);
  EXPECT_EQ(late->owner.get(), nullptr);
  actor->flags &= uint16_t(~0x08);
}

TEST_F(StageD, D01SceneEffectsOfTheSecondEventTakeTheirParameters) {
  // The low byte of an effect id is its bank, so 0x0c1f0005 needs bank 5 and 0x041f0030 needs bank
  // 0x30. All the banks used below are loaded first.
  for (uint8_t bank : {0, 2, 5, 0x30}) effect_data(bank, 0);
  enter(0xd01);
  load();
  // The effects take their owners from the event's actor slots, so slots 0 and 1 must be filled
  // before the controller runs.
  GameObject* first = areatest::event_actor_with_part(0, 2, 9, 196, 1).actor;
  GameObject* second = areatest::event_actor_with_part(1, 2, 10, 196, 1).actor;
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  // Each frame is played in order so that the controller passes every cue in turn. Nothing here
  // steps the effects themselves, so one spawned early, such as the flash, still holds its
  // starting parameters at the end.
  for (uint16_t f = 1; f <= 9795; ++f) {
    progress().event_frame = f;
    ED01B_EFFECT_CONTROL(&s);
  }
  EXPECT_EQ(s.step, 10);
  const EffectInstance* ring = first_effect(0x0e1f0000);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->category, 2u);
  EXPECT_EQ(ring->position.x, 12487.67f);
  EXPECT_EQ(param<int16_t>(ring, 2), 32);
  EXPECT_EQ(param<float>(ring, 4), 200.0f);
  EXPECT_EQ(param<float>(ring, 8), 40.0f);
  EXPECT_EQ(ring->parameters[16], 2);
  EXPECT_EQ(ring->parameters[17], 16);
  // The flash of frame 670: its timings and its two sizes.
  const EffectInstance* flash = first_effect(0x0b1f0002);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->depth_bias, 20);
  // Comparing the five values as one vector makes a mismatch print them all together.
  EXPECT_EQ((std::vector<int>{param<int16_t>(flash, 0), param<int16_t>(flash, 2),
                              param<int16_t>(flash, 4), param<int16_t>(flash, 28),
                              param<int16_t>(flash, 30)}),
            (std::vector<int>{10, 20, 30, 200, 50}));
  EXPECT_EQ((std::vector<float>{param<float>(flash, 16), param<float>(flash, 20)}),
            (std::vector<float>{200.0f, 200.0f}));
  EXPECT_EQ(flash->parameters[24], 5);
  // The lightning fields name their eight area records in console memory.
  EXPECT_EQ(effect_count(0x041f0030), 8u);
  std::vector<uint32_t> records;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == 0x041f0030) {
      EXPECT_EQ(e->depth_bias, -50);
      EXPECT_EQ(param<int16_t>(e, 12), 298);
      records.push_back(param<uint32_t>(e, 0));
    }
  ASSERT_EQ(records.size(), 8u);
  // The parameter is a 32-bit console address, not a host pointer, so it has to translate to host
  // memory to be of use.
  for (uint32_t at : records) {
    EXPECT_NE(at, 0u);
    EXPECT_NE(emu::to_ptr<uint8_t>(at), nullptr);
  }
  // The order of the effect list need not follow the order of the records, so the addresses are
  // sorted first. Seven gaps of exactly 64 bytes then show eight distinct, adjacent records.
  std::sort(records.begin(), records.end());
  for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i] - records[i - 1], 64u);
  const EffectInstance* aura = nullptr;
  // Other effects may share this id, so the owner has to match too; first_effect looks by id
  // alone.
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == 0x0d1f0002 && e->owner.get() == second) aura = e;
  ASSERT_NE(aura, nullptr);
  EXPECT_EQ(param<int16_t>(aura, 2), 3816);
  EXPECT_EQ(param<float>(aura, 12), 30.0f);
  // Four single-byte fields are checked as one word. In little-endian order they are 1, 2, 1, 2.
  EXPECT_EQ(param<uint32_t>(aura, 16), 0x02010201u);
  const EffectInstance* sparks = first_effect(0x0c1f0005);
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->owner.get(), first);
  EXPECT_EQ(param<int16_t>(sparks, 10), 186);
  const EffectInstance* late = first_effect(0x001f0030);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->category, 0x102u);
  EXPECT_EQ(late->owner.get(), second);
  EXPECT_EQ(late->position.z, 11191.8f);
  EXPECT_EQ(param<int16_t>(late, 10), 541);
  EXPECT_EQ(param<int16_t>(late, 30), 238);
  const EffectInstance* flare = first_effect(0x021f0000);
  ASSERT_NE(flare, nullptr);
  EXPECT_EQ(param<float>(flare, 20), 100.0f);
  EXPECT_EQ(flare->parameters[24], 5);
}

TEST_F(StageD, D01PivotTurnsAboutTheHallPoint) {
  Mat4 out;
  // The angle 0x400 is a quarter turn, so a full turn is 0x1000. The pivot has to map onto itself,
  // which holds only if the matrix moves it to the origin, turns, and moves it back.
  ascr_d01_scr_matrix_set(nullptr, 0, 0x400, 0, 1.0f, &out);
  Vec4 pivot = {10000, 7141.48f, 5000, 1}, moved;
  Vu0ApplyMatrix(moved, out, pivot);
  EXPECT_NEAR(moved.x, pivot.x, 1e-2f);
  EXPECT_NEAR(moved.y, pivot.y, 1e-2f);
  EXPECT_NEAR(moved.z, pivot.z, 1e-2f);
  // A point 100 off the pivot swings a quarter turn about it, and twice as far at scale 2.
  Vec4 off = {10100, 7141.48f, 5000, 1};
  Vu0ApplyMatrix(moved, out, off);
  EXPECT_NEAR(moved.x, 10000, 1e-2f);
  // The absolute value leaves the direction of the turn open; only the distance of 100 is fixed.
  EXPECT_NEAR(std::fabs(moved.z - 5000), 100, 1e-2f);
  // With no turn and scale 2 the offset of 100 doubles, so x becomes 10000 + 200 = 10200.
  ascr_d01_scr_matrix_set(nullptr, 0, 0, 0, 2.0f, &out);
  Vu0ApplyMatrix(moved, out, off);
  EXPECT_NEAR(moved.x, 10200, 1e-2f);
}

TEST_F(StageD, D01SecondEventRequestsThePlayerFileWithoutItsTexture) {
  flag(379);
  enter(0xd01);
  // The value is set between enter and load so that the zero found afterwards must come from the
  // load.
  g_Resource.costume_object = 1;
  load();
  EXPECT_NE(progress().mask_a & 0x2, 0) << "the event set-up ran to its end";
  EXPECT_EQ(g_Resource.costume_object, 0u) << "requested with the look-up as it came";
}

}  // namespace

namespace {

TEST_F(StageD, D01JointEffectsCircleTheFifthActor) {
  effect_data(2, 0);
  effect_data(6, 0);
  enter(0xd01);
  load();
  GameObject* actor = areatest::event_actor_with_part(4, 2, 9, 196, 1).actor;
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  // Six frames are enough to take the controller through both of its steps, which between them
  // make the twelve sprites and two quads.
  for (uint16_t f = 1; f <= 6; ++f) {
    progress().event_frame = f;
    ED01A_EFFECT_CONTROL(&s);
  }
  EXPECT_EQ(s.step, 2);
  constexpr uint32_t kSprite = 0x201f0002, kQuad = 0x221f0006;
  EXPECT_EQ(effect_count(kSprite), 12u);
  EXPECT_EQ(effect_count(kQuad), 2u);
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id != kSprite && e->id != kQuad) continue;
    EXPECT_EQ(e->category, 2u);
    EXPECT_EQ(e->owner.get(), actor);
    EXPECT_EQ(e->parameters[4], 0);
    EXPECT_EQ(e->parameters[5], 0);
    // The offset from the swirl's centre, a quarter turn on.
    EXPECT_FLOAT_EQ(e->velocity.x, e->position.z - 6818.0f);
    EXPECT_FLOAT_EQ(e->velocity.z, -(e->position.x - 4975.9f));
    EXPECT_EQ(e->velocity.w, 1.0f);
  }
}

TEST_F(StageD, D01GroupAlphaPacketWritesOnlyAlphaAndPutsTheFrameBack) {
  enter(0xd01);
  load();
  using namespace model_words;
  for (uint8_t buffer : {0, 1}) {
    SCOPED_TRACE(int(buffer));
    // Each pass starts from a fresh ordering table and arena, so the tail read next belongs to
    // this buffer's packet alone.
    ot_begin_frame(0);
    sys_arena_select();
    g_System.buffer_index = buffer;
    const uint32_t before = g_System.ot_tail[6];
    ascr_d01_draw_group_alpha(3);
    const uint32_t closing = g_System.ot_tail[6];
    ASSERT_NE(closing, before) << "linked at layer 6";
    // The packet's ten quadwords of 16 bytes end at the new tail. With four words to a quadword,
    // q[8] opens quadword 2, and each register write has its 64-bit value in the first two words
    // and the register number in the third.
    const uint32_t* q = words(closing - 10 * 16);
    const uint64_t zbuf = uint64_t(q[9]) << 32 | q[8], frame = uint64_t(q[13]) << 32 | q[12];
    EXPECT_EQ(q[10], 0x4fu);
    EXPECT_EQ(zbuf, 0x13a000058ull) << "depth writes masked";
    EXPECT_EQ(q[14], 0x4du);
    // The high half is the frame's write mask: 0x00ffffff blocks the three colour bytes and lets
    // only the alpha byte through. The base is 0 or 8 depending on the buffer.
    EXPECT_EQ(frame, (buffer ? 8ull : 0ull) | 8ull << 16 | 0x00ffffffull << 32);
    // Quadwords 7 to 9 restore the state. Without them, whatever is drawn next would still write
    // alpha only.
    EXPECT_EQ(uint64_t(q[29]) << 32 | q[28], sys_draw_env_frame());
    EXPECT_EQ(q[30], 0x4du);
    // This is the depth word from above without bit 32, the bit that masks depth writes.
    EXPECT_EQ(uint64_t(q[33]) << 32 | q[32], 0x3a000058ull);
    EXPECT_EQ(uint64_t(q[37]) << 32 | q[36], 0x517fdull);
    EXPECT_EQ(q[38], 0x48u);
  }
  g_System.buffer_index = 0;
}

}  // namespace

namespace {

TEST_F(StageD, D01ColourCorrectionRisesOnItsTaggedModules) {
  enter(0xd01);
  load();
  screfc_reset();
  ScreenEffectModule* six = screfc_add_module(kScreenEffectColorCorrection, 1);
  ScreenEffectModule* seven = screfc_add_module(kScreenEffectColorCorrection, 1);
  ASSERT_TRUE(six && seven);
  six->priority = 6;
  seven->priority = 7;
  for (ScreenEffectModule* m : {six, seven}) {
    m->enable = 0;
    // The filler 0x33 is neither 0 nor a level the rise gives on its first frame, so a byte left
    // untouched would show.
    std::memset(m->bytes() + 104, 0x33, 16);
  }
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  auto run = [&](uint16_t f) {
    progress().event_frame = f;
    ED01C_EFFECT_CTRL(&s);
  };
  run(7800);
  EXPECT_EQ(six->enable, 1);
  EXPECT_EQ(seven->enable, 1);
  // On the first frame module 6 has risen to 2, and module 7 only in byte 105; its other bytes
  // checked here are cleared.
  EXPECT_EQ(six->bytes()[104], 2);
  EXPECT_EQ(six->bytes()[107], 2);
  EXPECT_EQ(seven->bytes()[105], 2);
  EXPECT_EQ(seven->bytes()[106], 0) << "cleared, not raised";
  for (uint16_t f = 7801; f <= 7870; ++f) run(f);
  // At 2 a frame from 7800, the 64th call, frame 7863, gives 128. Frame 7870 would be at 142
  // without the cap.
  EXPECT_EQ(six->bytes()[104], 0x80) << "capped";
  for (uint16_t f = 7871; f <= 7900; ++f) run(f);
  for (uint32_t b = 104; b < 108; ++b) EXPECT_EQ(six->bytes()[b], 0x80);
  EXPECT_EQ(seven->bytes()[105], 0x80);
  EXPECT_EQ(seven->bytes()[107], 0);
  // Frame 7850 is inside the rise, so the modules go off because of the script status and not
  // because of the frame.
  progress().script_status = 4;
  run(7850);
  EXPECT_EQ(six->enable, 0);
  EXPECT_EQ(seven->enable, 0);
}

}  // namespace
