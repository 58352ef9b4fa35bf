/*
 * Checks which parts of the player's model and of its weapon are hidden or translucent as the
 * player enters and leaves an event, changes form or shows and puts away its weapon. A test calls
 * start with a character type, changes the block or the part flags where it needs to, runs one of
 * the appearance functions and reads the parts back one by one. The block carries the weapon kind,
 * the charge rank and the pending or deferred weapon, so these have to be set before the call that
 * reads them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "class/c_model_ops_words.h"
#include "class/c_sequence.h"
#include "emu/memory/console_memory.h"
#include "game/player/player_state_words.h"
#include "switch_world.h"

namespace {

using switchtest::SwitchWorld;

// The look of one part. The defaulted comparison lets two whole models be compared as vectors, so
// a difference in any part is caught.
struct PartLook {
  bool hidden, translucent;
  bool operator==(const PartLook&) const = default;
};
std::vector<PartLook> look_of(Model* m) {
  std::vector<PartLook> v;
  for (uint32_t i = 0; i < m->part_count; ++i)
    v.push_back({SwitchWorld::hidden(m, i), SwitchWorld::translucent(m, i)});
  return v;
}

// An event cast of the player and its end, as the event player runs them.
TEST_F(SwitchWorld, EventEntryThenExitBringsEachTypesPartsBack) {
  for (int32_t type = 0; type <= 3; ++type) {
    start(type);
    GameObject* w = weapon_part(block()->weapon_kind);
    // Both looks are taken before the entry, as they are what the exit has to restore.
    const std::vector<PartLook> before = look_of(model());
    const std::vector<PartLook> weapon_before = look_of(w->model.get());
    pl_area_enter(player, 0, 0);
    EXPECT_EQ(player->routine, kRoutinePassive);
    // Type 2's event look is its held weapon, not its own parts.
    if (type != 2) {
      EXPECT_NE(look_of(model()), before) << "type " << type << ": no event look";
    }
    // The order matters: a pending change is applied, the sync then asks for the character's own
    // weapon, and the second apply carries that out. Only after it are the main routine, the old
    // look and the weapon kind of the character's record expected back.
    pl_weapon_change_apply(player);
    pl_area_weapon_sync(player);
    pl_weapon_change_apply(player);
    EXPECT_EQ(player->routine, kRoutineMain);
    EXPECT_EQ(look_of(model()), before) << "type " << type;
    if (type == 0) {
      EXPECT_EQ(look_of(w->model.get()), weapon_before);
    }
    EXPECT_EQ(block()->weapon_kind, pl_char_record(type)->weapon_kind) << "type " << type;
  }
}

TEST_F(SwitchWorld, EventEntryLooksByType) {
  struct Case {
    int32_t type;
    uint8_t look;
    uint32_t shown;  // a part of the character the event shows
  };
  for (const Case c : {Case{0, 54, 25}, Case{1, 16, 13}, Case{3, 40, 16}}) {
    start(c.type);
    pl_area_enter(player, 0, 0);
    EXPECT_EQ(block()->event_look, c.look) << c.type;
    EXPECT_FALSE(hidden(model(), c.shown)) << c.type;
  }
}

TEST_F(SwitchWorld, AnEntryWithAChangePendingTakesThePendingKind) {
  start(0);
  pl_weapon_change_request(player, 2, 16);
  pl_area_enter(player, 0, 1);
  // The pending request wins over the weapon in hand: its 2 becomes the event weapon, while the
  // event character stays 0.
  EXPECT_EQ(block()->event_weapon, 2);
  EXPECT_EQ(block()->event_character, 0);
}

TEST_F(SwitchWorld, AnEntryWithoutChangeTakesAndDropsTheDeferredWriteOfItsType) {
  start(1);
  block()->deferred_write_flag = 1;
  // The deferred write names character 1, the type just started, so the entry takes its weapon 17.
  // The flag must be clear afterwards, or the same write would be taken again.
  block()->deferred_write_character = 1;
  block()->deferred_write_weapon = 17;
  pl_area_enter(player, 0, 1);
  EXPECT_EQ(block()->event_weapon, 17);
  EXPECT_EQ(block()->deferred_write_flag, 0);
}

TEST_F(SwitchWorld, TheSpecialLookSetsAlphaWordsThenBlendsAndAlphaReferences) {
  for (const int32_t type : {0, 1, 4}) {
    start(type);
    Model* m = model();
    // One part is marked for blending and another for an alpha reference; the unmarked rest, such
    // as part 4, serve as the control.
    model_part(m, 2)->flags |= kPartAlphaBlend;
    model_part(m, 3)->flags |= kPartAlphaRef;
    pl_form_refresh(player, 1);
    for (uint32_t i = 0; i < m->part_count; ++i)
      ASSERT_EQ(model_part(m, i)->word10, i == 2 ? 128u : 255u) << "type " << type << " part " << i;
    pl_form_refresh(player, 0);
    const uint32_t* blended = model_part(m, 2)->material_packet;
    const uint32_t* ref = model_part(m, 3)->material_packet;
    if (type == 4) {
      // Type 4 keeps its special look.
      EXPECT_EQ(ref[model_ops::kTestWord], model_ops::kTestDefault);
      continue;
    }
    EXPECT_EQ(blended[model_ops::kAlphaWord], 68u) << type;
    EXPECT_NE(model_part(m, 2)->flags & kPartAlphaBlend, 0u);
    // The reference 64 sits four bits up in the test word: 64 << 4 is 0x400, which together with
    // 0x5000B gives 0x5040B.
    EXPECT_EQ(ref[model_ops::kTestWord], (64u << 4) | 0x5000Bu) << type;
    EXPECT_EQ(model_part(m, 4)->material_packet[model_ops::kTestWord], model_ops::kTestDefault);
  }
}

TEST_F(SwitchWorld, TheWeaponDisplayTableByKind) {
  struct Case {
    uint8_t kind;
    // Parts hidden with the weapon and shown again with it. The second list holds those that are
    // drawn translucent while the weapon is shown.
    std::vector<uint32_t> parts;
    std::vector<uint32_t> translucent;
  };
  const std::vector<Case> cases = {
      {2, {0}, {2}},           {3, {1}, {2}},
      {16, {0, 1}, {3}},       {18, {0, 1, 2}, {4, 5, 6}},
      {27, {0, 1, 4}, {2, 5}}, {17, {0, 5, 10}, {12, 21}},
  };
  start(0);
  for (const Case& c : cases) {
    block()->weapon_kind = c.kind;
    Model* w = weapon_part(c.kind)->model.get();
    pl_weapon_show(player, 0);
    for (const uint32_t p : c.parts) EXPECT_TRUE(hidden(w, p)) << int(c.kind) << " part " << p;
    for (const uint32_t p : c.translucent) EXPECT_FALSE(translucent(w, p)) << int(c.kind);
    pl_weapon_show(player, 1);
    for (const uint32_t p : c.parts) EXPECT_FALSE(hidden(w, p)) << int(c.kind) << " part " << p;
    for (const uint32_t p : c.translucent) EXPECT_TRUE(translucent(w, p)) << int(c.kind);
    // The first shown part is in no translucent list, so this catches a call that makes the whole
    // model translucent.
    EXPECT_FALSE(translucent(w, c.parts[0])) << int(c.kind) << ": only the listed parts";
    // Releases what this kind took before the next weapon's model is used.
    pl_parts_release(player, 1);
  }
}

TEST_F(SwitchWorld, WholeModelKindsAndTheHeldWeaponsGroupRule) {
  start(2);
  block()->weapon_kind = 20;
  Model* whole = weapon_part(20)->model.get();
  pl_weapon_show(player, 0);
  // Kind 20 is hidden by a flag on the model as a whole, not part by part.
  EXPECT_NE(whole->flags & kModelFlagHidden, 0u);
  pl_weapon_show(player, 1);
  EXPECT_EQ(whole->flags & kModelFlagHidden, 0u);
  pl_parts_release(player, 1);

  block()->weapon_kind = 32;
  Model* held = weapon_part(32)->model.get();
  // For kind 32 the state of group 2 before the call decides the result. With the group hidden,
  // parts 0 and 1 end hidden and part 3 shown; with it shown, the choice between parts 1 and 3 is
  // reversed.
  model_hide_group(held, 2);
  pl_weapon_show(player, 1);
  EXPECT_TRUE(hidden(held, 0));
  EXPECT_TRUE(hidden(held, 1));
  EXPECT_FALSE(hidden(held, 3));
  model_show_group(held, 2);
  pl_weapon_show(player, 1);
  EXPECT_FALSE(hidden(held, 1));
  EXPECT_TRUE(hidden(held, 3));
}

TEST_F(SwitchWorld, ModelPartsByCharacterAndVariant) {
  start(1);  // weapon 23, charge rank 0: 21 hidden, 22 shown
  EXPECT_TRUE(hidden(model(), 21));
  EXPECT_FALSE(hidden(model(), 22));
  EXPECT_FALSE(hidden(model(), 20));
  EXPECT_FALSE(hidden(model(), 24));
  block()->charge_rank = 1;
  // A new charge rank shows on the model only once the groups are set again. Rank 1 brings in
  // parts 14 to 16 and hides part 22, which rank 0 showed.
  pl_model_groups_set(player);
  for (const uint32_t p : {14, 15, 16}) EXPECT_FALSE(hidden(model(), p)) << p;
  for (const uint32_t p : {20, 21, 22, 18}) EXPECT_TRUE(hidden(model(), p)) << p;

  // The variant has to be in place before start, which sets the model's parts by it.
  switchtest::g_variant = 1;
  start(0);
  for (const uint32_t p : {34, 35, 36, 23, 25}) EXPECT_TRUE(hidden(model(), p)) << p;
}

// The hero enters an event with its weapon put away: the blade of weapon 13, the part it shows,
// is hidden for the event.
TEST_F(SwitchWorld, TheHeroEntersAnEventWithItsWeaponPutAway) {
  start(0);
  ASSERT_EQ(block()->weapon_kind, 13);
  GameObject* w = weapon_part(13);
  ASSERT_NE(w, nullptr);
  Model* m = w->model.get();
  // Without this the final check could pass on a blade that was hidden from the beginning.
  ASSERT_FALSE(hidden(m, 0));
  pl_area_enter(player, 0, 0);
  EXPECT_TRUE(hidden(m, 0));
}

}  // namespace
