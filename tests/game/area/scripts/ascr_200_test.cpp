// Stage 2's first room 0x200, loaded and run as the program does: its item boxes and their
// triggers by character and flags, its ambient sound, and the event E200A's two controllers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "area_harness.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage2.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/menu/game_settings.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

using areatest::AreaHarness;

// The three box tables run in step: flag kBoxFlags[i] goes with item kBoxItems[i], with box number
// 3 + i and with the accept function that accept_box(i) calls.
constexpr uint32_t kBoxFlags[3] = {1502, 1503, 1504};
constexpr int32_t kBoxItems[3] = {244, 245, 246};
// SetUp splits each id into its data key, low byte first: 0x0c1f0005 is registered as (5, 0) and
// 0x151f0030 as (0x30, 0).
constexpr uint32_t kEffectIds[] = {0x0e1f0000, 0x0b1f0002, 0x151f0030, 0x041f0030,
                                   0x0d1f0002, 0x0c1f0005};

class Room200 : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    // Story flags and item counts are shared state, so each test starts with them cleared, the box
    // items for all three characters.
    for (uint32_t f : {258u, 259u, 11u, 1502u, 1503u, 1504u}) flag(f, false);
    for (int32_t c = 0; c < 3; ++c)
      for (int32_t item : kBoxItems) item_remove(c, item);
    character(0);
    // Kind 0x3b is the item box, the kind boxes() picks out of the object rows.
    for (uint8_t kind : {0x14, 0x18, 0x3b}) stage_object_set(5, kind);
    for (uint32_t id : kEffectIds) effect_data(uint8_t(id), uint8_t(id >> 8));
  }

  void TearDown() override {
    // The weapon change test writes this global setting, and it would otherwise reach later tests.
    g_Settings.start_kind = 0;
    AreaHarness::TearDown();
  }
  // Keeps the order in which objects() lists the rows, and the box numbers are compared in that
  // order.
  std::vector<areatest::ObjectRow> boxes() const {
    std::vector<areatest::ObjectRow> out;
    for (const auto& r : objects())
      if (r.kind == 0x3b) out.push_back(r);
    return out;
  }
  int32_t accept_box(uint32_t n) {
    switch (n) {
      case 0: return ascr_200_accept1();
      case 1: return ascr_200_accept2();
      default: return ascr_200_accept3();
    }
  }
};

TEST_F(Room200, ItemBoxesFollowTheirFlagsAndNoneStandsForCharacter2) {
  struct Case {
    uint8_t character;
    bool flags[3];
    std::vector<uint8_t> numbers;
  };
  const Case cases[] = {
      {0, {false, true, false}, {4}},
      {0, {true, true, true}, {3, 4, 5}},
      {1, {true, false, true}, {3, 5}},
      {2, {true, true, true}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.character));
    for (uint32_t i = 0; i < 3; ++i) flag(kBoxFlags[i], c.flags[i]);
    character(c.character);
    // Each case enters and loads again, because the boxes are put in place by the load and would
    // not follow flags changed after it.
    enter(0x200);
    load();
    std::vector<uint8_t> numbers;
    // With only the middle flag set, box 4 alone is expected; with all three set, boxes 3, 4 and
    // 5, unless character 2 plays.
    for (const auto& b : boxes()) numbers.push_back(b.number);
    EXPECT_EQ(numbers, c.numbers);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(accept_box(i), c.character != 2 && c.flags[i] ? 1 : 0) << i;
  }
  // The last case left all three flags set, so clearing these two leaves 1503 and its box 4 as the
  // single box.
  flag(1502, false);
  flag(1504, false);
  character(0);
  load();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].position, (Vec4{7550, 448, 14970, 1}));
}

TEST_F(Room200, ABoxStandsForAnItemAlreadyHeldButItsTriggerRefuses) {
  flag(1503);
  // Item 245 is the one that goes with flag 1503, so the box and the refusing trigger below are
  // the same pair.
  item_add(0, 245, 1);
  enter(0x200);
  load();
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_EQ(ascr_200_accept2(), 0);
  // Only character 0's count is asked, whoever plays.
  item_count_set(245, 0, 0);
  // Character 1 now plays and holds three of the item while character 0 has none, and the trigger
  // still accepts.
  item_count_set(245, 1, 3);
  character(1);
  EXPECT_EQ(ascr_200_accept2(), 1);
}

TEST_F(Room200, TheAmbientSoundIsPlacedAtSetUpThenKeptEachFrame) {
  enter(0x200);
  load();
  // The load asks for the sound once and every frame asks again, so two frames bring the list to
  // three. The first request has flags 0 and the later ones 4, all at one position.
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].id, 0x1006080fu);
  EXPECT_EQ(sounds[0].param, 0x2000u);
  EXPECT_EQ(sounds[0].flags, 0u);
  EXPECT_EQ(sounds[0].position, (Vec4{8431, 540, 14872, 1}));
  frame(2);
  ASSERT_EQ(sounds.size(), 3u);
  for (uint32_t i = 1; i < 3; ++i) {
    EXPECT_EQ(sounds[i].flags, 4u);
    EXPECT_EQ(sounds[i].position, sounds[0].position);
  }
}

TEST_F(Room200, TheEventTriggerWantsFlag259AndNot258AndMarksTheEvent) {
  EXPECT_EQ(ascr_200_accept0(), 0);
  flag(259);
  flag(258);
  EXPECT_EQ(ascr_200_accept0(), 0);
  // A refused trigger must leave flag 11 alone; it is set by the call that accepts.
  EXPECT_FALSE(game_flag_test(11));
  flag(258, false);
  EXPECT_EQ(ascr_200_accept0(), 1);
  EXPECT_TRUE(game_flag_test(11));
}

// ---- E200A

// The event effects each frame made, in the order the pool lists them.
std::vector<std::pair<uint16_t, uint32_t>> made_by_frame(ControllerState& s, uint16_t last,
                                                         uint8_t* final_step = nullptr) {
  std::vector<std::pair<uint16_t, uint32_t>> made;
  // Effects are told apart by address, so each is reported on the first frame it is seen. That
  // holds as long as no instance is freed and used again, and this loop does not run the effect
  // updates.
  std::set<const EffectInstance*> seen;
  ProgressRecord& p = progress();
  for (uint16_t f = 0; f <= last; ++f) {
    p.event_frame = f;
    E200A_EFFECT_CONTROL(&s);
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->category == 2 && seen.insert(e).second) made.push_back({f, e->id});
  }
  if (final_step) *final_step = s.step;
  return made;
}

TEST_F(Room200, TheEffectSequenceMakesItsEffectsOnTheirFrames) {
  enter(0x200);
  load();
  // The fields are active, step and a third one, so this is a running controller at its first
  // step.
  ControllerState s{1, 0, 0};
  uint8_t step = 0;
  const auto made = made_by_frame(s, 300, &step);
  std::vector<std::pair<uint16_t, uint32_t>> want = {
      {110, 0x0e1f0000}, {140, 0x0b1f0002}, {140, 0x151f0030}};
  // Seven lightning fields are made on the same frame, and each has its own entry because the
  // instances differ though the id is the same.
  for (int i = 0; i < 7; ++i) want.push_back({170, 0x041f0030});
  want.push_back({290, 0x0d1f0002});
  want.push_back({294, 0x0c1f0005});
  EXPECT_EQ(made, want);
  EXPECT_EQ(step, 6);
  std::vector<uint32_t> areas;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id == 0x0c1f0005u) {
      EXPECT_EQ(e->owner.get(), &game_player());
      uint16_t h;
      // The parameters are raw bytes, so the 16-bit value at offset 10 is copied out and not read
      // through a cast pointer.
      std::memcpy(&h, e->parameters + 10, 2);
      EXPECT_EQ(h, 106);
    }
    if (e->id == 0x041f0030u) {
      EXPECT_EQ(e->depth_bias, -50);
      EXPECT_EQ(e->position, (Vec4{6530.28f, 443, 14893.6f, 1}));
      uint16_t h;
      std::memcpy(&h, e->parameters + 12, 2);
      EXPECT_EQ(h, 518);
      uint32_t area = 0;
      std::memcpy(&area, e->parameters, 4);
      areas.push_back(area);
    }
  }
  // Each lightning field points at a whole area record of its own, one after another.
  std::sort(areas.begin(), areas.end());
  ASSERT_EQ(areas.size(), 7u);
  // Sorted addresses that differ by exactly one record size can neither overlap nor leave a gap,
  // whatever order the pool lists the effects in.
  for (size_t n = 1; n < areas.size(); ++n)
    EXPECT_EQ(areas[n] - areas[n - 1], sizeof(fx31::LightningArea)) << n;
}

TEST_F(Room200, TheEventsFamily31EffectsRunTheirKinds) {
  enter(0x200);
  load();
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  std::set<uint32_t> ids;
  size_t ripples = 0;
  for (uint16_t f = 0; f <= 160; ++f) {
    p.event_frame = f;
    E200A_EFFECT_CONTROL(&s);
    // Unlike made_by_frame, this loop also updates the effects, since the extra generations and
    // the twin are made by running effects and not by the controller.
    effect_update_all(0);
    size_t now = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
      ids.insert(e->id);
      now += e->id == 0x0e1f0000u;
    }
    // The highest count on any frame is kept, because a ripple may already have ended by the last
    // frame.
    ripples = std::max(ripples, now);
  }
  // The ripple's four further generations overlap it; the bright pillar flash throws its twin
  // from bank 0; the shaft's full dome stands over a short ground ring.
  EXPECT_EQ(ripples, 5u);
  EXPECT_TRUE(ids.count(0x0b1f0000u));
  EXPECT_TRUE(ids.count(0x141f0030u));
}

TEST_F(Room200, AFullPoolLosesTheEffectsButTheSequenceStillEnds) {
  enter(0x200);
  load();
  // Creating until null comes back leaves no room in the pool. These have category 1, so
  // made_by_frame, which looks for category 2, does not count them.
  while (effect_create(0x0e1f0000, 1)) {
  }
  ControllerState s{1, 0, 0};
  uint8_t step = 0;
  EXPECT_TRUE(made_by_frame(s, 300, &step).empty());
  // The same last step as with a free pool: a failed creation does not hold the sequence back.
  EXPECT_EQ(step, 6);
}

// ---- E200A_TORV_WEP_CHANGE

TEST_F(Room200, TheWeaponChangeByStartKind) {
  // Both start kinds begin from the same planted values, so whatever differs afterwards comes from
  // start_kind alone.
  for (uint8_t start : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(start));
    g_Settings.start_kind = start;
    CharacterObject& player = game_player();
    CharacterBlock* b = pl_block_of(&player);
    b->stock = 10;
    b->charge_rank = 3;
    b->weapon_kind = 9;
    player.routine = 1;
    player.state = 5;
    player.sub_state = 2;
    player.parameter = 7;
    player.step = 3;
    // Character 0 holds one of each box item, and the change must take all three away whichever
    // start kind is set.
    for (int32_t item : kBoxItems) item_count_set(item, 0, 1);
    ControllerState s{1, 0, 0};
    E200A_TORV_WEP_CHANGE(&s);
    if (start == 1) {
      EXPECT_EQ(b->weapon_kind, 4);
      EXPECT_EQ(b->charge_rank, 3);  // nothing equipped
      EXPECT_EQ(b->stock, 10);
    } else {
      EXPECT_EQ(b->weapon_kind, 0);
      // The other start kind keeps rank 3 and stock 10; here weapon 0 comes with rank 1 and stock
      // 5.
      EXPECT_EQ(b->charge_rank, 1);
      EXPECT_EQ(b->stock, 5);
    }
    for (int32_t item : kBoxItems) EXPECT_LE(item_count(0, item), 0) << item;
    EXPECT_EQ(player.routine, 4);
    // The or of the four fields is 0 only if each of them is 0, so this one check covers them all.
    EXPECT_EQ(player.state | player.sub_state | player.parameter | player.step, 0);
    // Once only.
    player.routine = 1;
    // The same state is passed again: had the controller acted a second time, the routine would be
    // back at 4.
    E200A_TORV_WEP_CHANGE(&s);
    EXPECT_EQ(player.routine, 1);
  }
}

}  // namespace
