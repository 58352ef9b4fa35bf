/*
 * Tests how actors choose targets and how the target table ranks the enemies attacking each
 * victim. The fixture starts the program's services once, rebuilds the object world on top, and
 * adds a player kept outside the object lists. Tests place actors at known distances, then call
 * the selection functions, or rebuild the candidates first and the table second. The table has a
 * record for the player and two for companions, each with five slots ordered by distance. Some
 * tests load a wall to check that hidden candidates are passed over.
 */
#include "game/object/targeting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_model.h"
#include "collision_probe_world.h"
#include "game/object/object_manager.h"
#include "object_world.h"

namespace {

using probetest::pt;

class Targeting : public objtest::ObjectWorld {
 protected:
  void SetUp() override {
    // The collision queries as the program's start-up installs them; the world is made anew.
    ASSERT_TRUE(test::program_startup().started);
    ObjectWorld::SetUp();
    // The kinds the tests make (0-7 of classes 1-3) are the program's own rows.
    for (uint32_t t = 1; t <= kDescriptorShared; ++t) obj_descriptor_install(t, nullptr);
    // The player is plain console memory set through obj_player_set and not made by the manager,
    // so clear_class never destroys it.
    player = emu::console_static<CharacterObject>(1);
    player->alive = 1;
    player->class_id = 0;
    player->target_class = 3;
    player->position = pt(0, 0, 0);
    obj_player_set(player);
    g_AreaState = AreaState{};
    g_AreaState.grid_exp = probetest::kGridExp;
    g_AreaState.grid_size = uint16_t(1u << probetest::kGridExp);
    *target_table() = TargetTable{};
  }
  void TearDown() override {
    // The player pointer is global and would otherwise outlive this world.
    obj_player_set(nullptr);
    ObjectWorld::TearDown();
  }

  // A floor at y = 20 over [0, 1024]^2 and a wall at x = 500, y 0..200.
  void load_wall() {
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 0, 0, 1024, 20);
    probetest::add_wall_x(spec, 500, 0, 1024, 0, 200);
    spec.grid_exp = probetest::kGridExp;
    const fixture::Bytes bytes = fixture::collision_chunk(spec);
    void* at = emu::console_static_bytes(bytes.size(), 16);
    std::memcpy(at, bytes.data(), bytes.size());
    collision_world_reset();
    collision_data_load(emu::to_addr(at), uint32_t(bytes.size()));
    ASSERT_NE(collision_world(), nullptr);
    ASSERT_NE(collision_world()->vertex_count, 0);
  }

  // Makes an actor that is fit to be chosen: hit points not negative, a nonzero target class and a
  // model of its own. Tests then spoil one of these at a time; since no model is shared, hiding
  // one affects a single actor.
  ActorObject* actor_at(uint8_t cls, uint8_t kind, float x, float z = 100.0f) {
    GameObject* o = make(cls, kind);
    EXPECT_NE(o, nullptr);
    auto* a = static_cast<ActorObject*>(o);
    a->position = pt(x, 0, z);
    a->target_class = 3;
    a->hp = 10;
    a->model = emu::cptr<Model>(emu::console_static<Model>(1));
    return a;
  }
  static void clear_class(uint8_t cls) {
    std::vector<GameObject*> all;
    // Pointers are gathered before anything is destroyed, so the walk does not depend on links
    // that destruction may change. The whole list is emptied without a look at class_id, so
    // classes sharing a list would go together.
    for (ObjectNode* n = obj_manager()->head[obj_list_of(cls)].get(); n; n = n->next.get())
      all.push_back(n->object.get());
    for (GameObject* o : all) obj_destroy(o);
    obj_remove_marked_all();
  }
  // An engaged enemy already on its target at the given distance.
  ActorObject* attacker(uint8_t kind, GameObject* target, float distance) {
    ActorObject* e = actor_at(2, kind, 10);
    e->actor_flags = kActorEngaged;
    e->target = emu::cptr<GameObject>(target);
    e->target_distance = distance;
    return e;
  }

  CharacterObject* player = nullptr;
};

TEST_F(Targeting, OnlyTheFiveNearestAttackersHoldSlotsAndEveryCountedEnemyHasItsKind) {
  ActorObject* companion = actor_at(1, 2, 50);
  ActorObject* stranger = actor_at(1, 1, 60);  // kind 1 is never a candidate
  // Victims need their candidate records before the table is rebuilt; an attacker whose victim has
  // no record gets no slot.
  target_candidates_rebuild();
  const float d[7] = {70, 10, 60, 20, 50, 30, 40};
  ActorObject* on_player[7];
  for (int i = 0; i < 7; ++i) on_player[i] = attacker(3, player, d[i]);
  ActorObject* tie = attacker(4, player, 20);  // equal to an earlier entry: stays behind it
  ActorObject* on_companion = attacker(5, companion, 5);
  ActorObject* on_stranger = attacker(6, stranger, 1);
  ActorObject* excluded = attacker(7, player, 1);
  excluded->actor_flag_word = kActorNotInTable;
  ActorObject* dead = attacker(7, player, 1);
  dead->hp = -1;
  ActorObject* idle = actor_at(2, 7, 10);  // no target, not engaged
  target_table_rebuild();

  const TargetTable& t = *target_table();
  EXPECT_EQ(t.player.victim.get(), player);
  // Sorted, the distances on the player are 10, 20, 20, 30, 40, 50, 60 and 70; the first five get
  // slots, and the enemies at 50, 60 and 70 get none.
  const ActorObject* order[5] = {on_player[1], on_player[3], tie, on_player[5], on_player[6]};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(t.player.slots[i].attacker.get(), order[i]) << "slot " << i;
    EXPECT_EQ(target_slot_index(order[i]), i);
  }
  EXPECT_EQ(target_slot_index(on_player[4]), kTargetNoSlot) << "the sixth nearest";
  EXPECT_EQ(target_slot_index(on_player[0]), kTargetNoSlot);
  EXPECT_EQ(target_slot_index(excluded), kTargetNoSlot);
  EXPECT_EQ(target_slot_index(idle), kTargetNoSlot);
  EXPECT_EQ(t.candidates[0].victim.get(), companion);
  EXPECT_EQ(t.candidates[0].slots[0].attacker.get(), on_companion);
  EXPECT_EQ(target_slot_index(on_companion), 0);
  EXPECT_EQ(target_slot_index(on_stranger), kTargetNoSlot) << "its victim is no candidate";
  EXPECT_EQ(t.candidates[1].slots[0].attacker.get(), nullptr);
  EXPECT_EQ(t.candidates[1].slots[0].distance, kTargetEmptyDistance);

  // Counted: the seven, the tie, the companion's and the stranger's attackers.
  EXPECT_EQ(target_slot_count(kTargetAnyKind), 10u);
  EXPECT_EQ(target_slot_count(3), 7u);
  EXPECT_EQ(target_slot_count(6), 1u) << "counted though in no record";
  EXPECT_EQ(target_slot_count(7), 0u);
  // Ten kinds fill entries 0 to 9, and 0xff marks the end after them.
  EXPECT_EQ(t.attacker_kinds[10], 0xff);
  // Engaged: all but the idle one, the excluded and the dead included.
  EXPECT_EQ(t.engaged_enemy_count, 12);
  // This counts enemies with the same target, the asker included: the seven, the tie, the excluded
  // and the dead one make ten, though the last two are missing from the table.
  EXPECT_EQ(target_count_sharing(on_player[0]), 10u);
  EXPECT_EQ(target_count_sharing(on_companion), 1u);
  EXPECT_EQ(target_count_sharing(idle), 0u);
  EXPECT_EQ(target_count_sharing(companion), 0u) << "class 1 shares nothing";
}

TEST_F(Targeting, CompanionCandidatesAreTheFirstTwoQualifyingKinds) {
  // Kinds 0, 2, 3 and 5 qualify; 1, 4, 6 and 7 do not. List order decides, not the kind number:
  // {6, 5, 7, 2, 3} yields 5 and 2, and the qualifying 3 comes too late.
  struct Case {
    std::vector<uint8_t> kinds;
    int first, second;  // index into kinds, -1 none
  } cases[] = {
      {{1, 4, 6, 7}, -1, -1},  {{0}, 0, -1}, {{4, 3, 1, 5}, 1, 3}, {{2, 0, 5}, 0, 1},
      {{6, 5, 7, 2, 3}, 1, 3},
  };
  for (const auto& c : cases) {
    clear_class(1);
    std::vector<GameObject*> made;
    for (uint8_t k : c.kinds) made.push_back(actor_at(1, k, 50));
    target_candidates_rebuild();
    const TargetTable& t = *target_table();
    EXPECT_EQ(t.player.victim.get(), player);
    EXPECT_EQ(t.candidates[0].victim.get(), c.first < 0 ? nullptr : made[c.first]);
    EXPECT_EQ(t.candidates[1].victim.get(), c.second < 0 ? nullptr : made[c.second]);
  }
}

TEST_F(Targeting, AddingAndRemovingCandidatesFillsTheFirstEmptyRecord) {
  ActorObject* a = actor_at(1, 0, 50);
  ActorObject* b = actor_at(1, 3, 60);
  ActorObject* c = actor_at(1, 5, 70);
  ActorObject* never = actor_at(1, 4, 80);
  target_candidate_add(a);
  // Adding the same actor again must not use up the second record, which b needs below.
  target_candidate_add(a);
  target_candidate_add(never);
  target_candidate_add(b);
  target_candidate_add(c);  // both taken
  TargetTable& t = *target_table();
  EXPECT_EQ(t.candidates[0].victim.get(), a);
  EXPECT_EQ(t.candidates[1].victim.get(), b);
  target_candidate_remove(a);
  EXPECT_EQ(t.candidates[0].victim.get(), nullptr);
  target_candidate_add(c);
  EXPECT_EQ(t.candidates[0].victim.get(), c);
  // Removal leaves a gap and does not move b forward, so c lands in record 0 while b keeps record
  // 1.
  EXPECT_EQ(t.candidates[1].victim.get(), b);
}

TEST_F(Targeting, SelectSkipsTheUnfitAndTakesTheNearest) {
  struct Case {
    const char* what;
    void (*spoil)(ActorObject*);
  } cases[] = {
      {"negative hit points", [](ActorObject* r) { r->hp = -1; }},
      {"target class 0", [](ActorObject* r) { r->target_class = 0; }},
      {"no model", [](ActorObject* r) { r->model = {}; }},
      {"hidden model", [](ActorObject* r) { r->model->flags |= 1; }},
  };
  for (const auto& c : cases) {
    clear_class(1);
    clear_class(2);
    ActorObject* e = actor_at(2, 0, 100);
    ActorObject* near = actor_at(1, 0, 120);
    ActorObject* far = actor_at(1, 0, 300);
    c.spoil(near);
    // The near actor is 20 away and the far one 200, so only the spoiled field can make the far
    // one win. The result is 1 for a new target, 0 for the same one and -1 when nothing qualifies.
    EXPECT_EQ(target_select(e, 1), 1) << c.what;
    EXPECT_EQ(e->target.get(), far) << c.what;
    // The target point is the address of the target's own position, so it follows the target as it
    // moves.
    EXPECT_EQ(e->target_point.get(), &far->position) << c.what;
    EXPECT_EQ(target_select(e, 1), 0) << c.what << ": the same again";
  }
  // Removing the last enemy leaves self alone in class 2, so the next search finds nobody but the
  // searcher.
  clear_class(2);
  ActorObject* self = actor_at(2, 0, 100);
  EXPECT_EQ(target_select(self, 2), -1) << "the object itself is no candidate";
  EXPECT_EQ(self->target.get(), nullptr);
  EXPECT_EQ(target_select(self, 0), 1);
  EXPECT_EQ(self->target.get(), player);
  EXPECT_EQ(target_select(self, 0), 0);
}

TEST_F(Targeting, AnEmptyListGivesNoTarget) {
  ActorObject* rc = actor_at(3, 0, 100);
  // The player is present but is no choice for a room character. The update reports 0 when nothing
  // is found, whereas target_select reports -1.
  EXPECT_EQ(target_update(rc), 0);
  EXPECT_EQ(rc->target.get(), nullptr);
  clear_class(3);
  ActorObject* e = actor_at(2, 0, 100);
  EXPECT_EQ(target_select(e, 1), -1);
  EXPECT_EQ(target_select(e, 3), -1);
  EXPECT_EQ(e->target.get(), nullptr);
  target_table_rebuild();
  EXPECT_EQ(target_slot_count(kTargetAnyKind), 0u);
}

TEST_F(Targeting, TheBackgroundHidesCandidatesBehindAWall) {
  load_wall();
  ActorObject* e = actor_at(2, 0, 400);
  ActorObject* behind = actor_at(1, 0, 600);  // 200 away, past the wall
  // The wall at x = 500 lies between 400 and 600, and with no other candidate the search ends
  // empty.
  EXPECT_EQ(target_select(e, 1), -1);
  EXPECT_EQ(e->target.get(), nullptr);
  ActorObject* seen = actor_at(1, 0, 100);  // 300 away, this side
  EXPECT_EQ(target_select(e, 1), 1);
  EXPECT_EQ(e->target.get(), seen);
  (void)behind;
  // The enemy's choice: the player at 400 loses to the visible companion at 300.
  e->target = {};
  EXPECT_EQ(target_update(e), 1);
  EXPECT_EQ(e->target.get(), seen);
  // A room character past the wall, nearer than everything, is not seen either.
  actor_at(3, 0, 550);
  // At 550 the room character is only 150 away but beyond the wall, so the earlier target stays
  // and 0 reports no change.
  EXPECT_EQ(target_update(e), 0);
  EXPECT_EQ(e->target.get(), seen);
}

TEST_F(Targeting, EnemyChoiceKeepsThePlayerOnTiesAndRoomCharactersPickEnemies) {
  ActorObject* e = actor_at(2, 0, 0, 0);
  e->position = pt(300, 0, 0);
  ActorObject* companion = actor_at(1, 0, 600, 0);  // 300 away, as the player
  EXPECT_EQ(target_update(e), 1);
  EXPECT_EQ(e->target.get(), player);
  // Now the companion is 250 away, nearer than the player at 300, but the room character at 320 is
  // only 20 away and beats both.
  companion->position = pt(550, 0, 0);
  ActorObject* rc = actor_at(3, 0, 320, 0);
  EXPECT_EQ(target_update(e), 1);
  EXPECT_EQ(e->target.get(), rc) << "the room character is nearer still";
  EXPECT_EQ(target_update(e), 0);
  EXPECT_EQ(target_update(rc), 1);
  EXPECT_EQ(rc->target.get(), e);
  EXPECT_EQ(target_update(companion), 0) << "class 1 does not choose";
  EXPECT_EQ(companion->target.get(), nullptr);
  // A target taken away is re-chosen by the check; a present one is kept.
  rc->target = emu::cptr<GameObject>(companion);
  target_check(rc);
  // The enemy is far closer to rc than the companion is, yet the check does not look for a better
  // target while the present one is still there.
  EXPECT_EQ(rc->target.get(), companion);
  companion->flags |= kObjTakenAway;
  target_check(rc);
  EXPECT_EQ(rc->target.get(), e);
}

TEST_F(Targeting, RetaliationFollowsTheAttackersOwnerByClass) {
  ActorObject* e = actor_at(2, 0, 100);
  ActorObject* rc = actor_at(3, 0, 200);
  ActorObject* other_enemy = actor_at(2, 1, 150);
  // The hit comes from a part, so retaliation has to go through its owner to reach the actor that
  // is answered.
  GameObject* part = make(4, 0x10);
  ASSERT_NE(part, nullptr);
  struct Case {
    const char* what;
    ActorObject* victim;
    GameObject* owner;
    bool retaliates;
  } cases[] = {
      {"enemy against the player", e, player, true},
      {"enemy against a room character", e, rc, true},
      {"enemy against an enemy", e, other_enemy, false},
      {"room character against the player", rc, player, false},
      {"room character against an enemy", rc, other_enemy, true},
  };
  for (const auto& c : cases) {
    // Clearing the target first makes a null result mean that no retaliation happened, not that an
    // old target was kept.
    c.victim->target = {};
    part->owner = emu::cptr<GameObject>(c.owner);
    c.victim->last_hit.attacker = emu::cptr<GameObject>(part);
    target_retaliate(c.victim);
    EXPECT_EQ(c.victim->target.get(), c.retaliates ? c.owner : nullptr) << c.what;
  }
  // A dead owner, or one behind a wall, is left alone.
  e->target = {};
  part->owner = emu::cptr<GameObject>(rc);
  rc->hp = -1;
  target_retaliate(e);
  EXPECT_EQ(e->target.get(), nullptr);
  rc->hp = 1;
  load_wall();
  // Moving rc to x = 700 puts the wall at 500 between it and the enemy at 100; its hit points are
  // valid again, so only the wall can stop the retaliation.
  rc->position = pt(700, 0, 100);
  target_retaliate(e);
  EXPECT_EQ(e->target.get(), nullptr);
  // Setting a target directly skips the sight test: the same hidden actor is accepted here, and
  // the target point is set along with it.
  target_set(e, rc);
  EXPECT_EQ(e->target.get(), rc);
  EXPECT_EQ(e->target_point.get(), &rc->position);
}

}  // namespace
