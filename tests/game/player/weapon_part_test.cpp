/*
 * Exercises the chains kept in a weapon part's extra work: finding them, hooking, throwing and
 * letting go, starting a grab, testing the line to an enemy, and timed motion events. The fixture
 * gives a character type 1 player a 12-joint skeleton and arms it with a part; the tests then call
 * the weapon_part functions or the pl_ entry points and read back the chains, the character block
 * and the hit volumes. The entry points for pulling and grabbing ask the lock-on first and refuse
 * here, so successful throws and grabs are driven through weapon_part directly. WeaponLineTest
 * adds a collision world on top.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../class/pchain_skeleton.h"
#include "../object/collision_probe_world.h"
#include "../part/part_world.h"
#include "game/enemy/enemy_services.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/player/chain_weapon.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/weapon_part.h"
#include "game/player/weapon_part_internal.h"
#include "game/stage/area_state.h"

namespace {

using weapon_part::Throw;

constexpr uint32_t kFirst = 1, kLast = 9;
constexpr uint8_t kWhip = 17, kHook = 18, kFlail = 21, kPlain = 16;
constexpr uint8_t kNoChains = 40;  // a weapon kind whose part has no extra work

// A global because the frame hook is a plain function that cannot carry the fixture with it;
// TearDown empties it so that no call leaks into the next test.
std::vector<GameObject*> g_hooked;
void record_hook(GameObject* o) { g_hooked.push_back(o); }

class WeaponPartTest : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    model = pchain_test::skeleton(12, Vec4{0.0f, 0.0f, 10.0f, 0.0f}, 0x00300000, 0x00310000,
                                  0x00200000);
    float* binds = emu::to_ptr<float>(model->binds);
    for (uint32_t j = 0; j < 12; ++j) binds[4 * j + 3] = 10.0f;
    // Chain lookups answer for character type 1 only. The type, the block and the model are all in
    // place before arm, which uses the last two.
    player->kind = 1;
    ASSERT_EQ(hit_volume_attach(player, 2), 0);
    b = pl_block_of(player);
    b->weapon_flags = kWeaponChain;
    arm(kFlail);
  }
  void TearDown() override {
    g_hooked.clear();
    PartWorld::TearDown();
  }

  // The player holds a weapon part of the kind with both chains bound and chain 0's first joint
  // link at the origin.
  void arm(uint8_t kind) {
    // Arming again destroys the former part and empties each child slot, so a lookup by weapon
    // kind cannot meet a stale part.
    if (weapon) obj_destroy(weapon);
    for (auto& slot : player->children) slot = nullptr;
    b->weapon_kind = kind;
    weapon = attach(player, kind);
    ASSERT_NE(weapon, nullptr);
    // A kind without extra work has no chain to set up, and chain(0) must not be touched for it.
    if (kind == kNoChains) return;
    // The number of chains follows from the size of the extra work, so the flail gets both of its
    // chains bound without a table of kinds.
    const uint32_t chains = obj_descriptor_find(4, kind)->extra_size / sizeof(JointChain);
    for (uint32_t i = 0; i < chains; ++i) {
      JointChain* c = chain(i);
      chain_setup(c, model, kFirst, kLast, Vec4{}, 10.0f, 10.0f, 1, 0.5f, 1);
      chain_bind_owner(c, weapon, 3, 6, 0);
    }
    // Throws measure from this joint; with it at the origin, a target joint at (0, 300, 0) is
    // exactly 300 away.
    chain(0)->joints[kFirst].position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  }
  // The index is taken as given, so i must be below the number of chains of the armed kind;
  // pl_weapon_chain_get is the one that checks it.
  JointChain* chain(uint32_t i) {
    return reinterpret_cast<JointChain*>(weapon->extra_work.get()) + i;
  }
  // Both ends are included, so kFirst to kLast adds up nine links.
  float joint_lengths(uint32_t from, uint32_t to) {
    float sum = 0.0f;
    for (uint32_t j = from; j <= to; ++j) sum += chain(0)->joints[j].length;
    return sum;
  }

  // An object whose model's first world matrix stands at p.
  ActorObject* target_at(uint8_t cls, const Vec4& p) {
    // Only the model's matrix is placed at p. The object's own position is left to the test, so
    // the two can differ and show which of them a length was measured from.
    auto* o = emu::console_static<ActorObject>(1);
    o->alive = 1;
    o->class_id = cls;
    auto* m = emu::console_static<Model>(1);
    auto* world = emu::console_static<Mat4>(1);
    Vu0IdentityMatrix(*world);
    world->row[3] = p;
    m->world = emu::to_addr(world);
    m->joint_count = 1;
    o->model = m;
    return o;
  }
  // Returns the address of the translation row, not a copy, because the tests compare it with the
  // pointer that the chain keeps to follow the target.
  static Vec4* joint0(GameObject* o) { return &emu::to_ptr<Mat4>(o->model.get()->world)->row[3]; }
  // An enemy record at the start of the extra work naming a one-entry table.
  static EnemyBodyEntry* body_entry(GameObject* o) {
    auto* record = emu::console_static<EnemyRecord>(1);
    auto* entry = emu::console_static<EnemyBodyEntry>(2);
    // Index 1 picks the second of the two elements, the one handed back for the test to fill, so a
    // lookup that ignored the index would read the wrong entry.
    record->body_index = 1;
    record->body_entries = entry;
    o->extra_work = emu::cptr<uint8_t>(emu::to_addr(record));
    return entry + 1;
  }

  Model* model = nullptr;
  PartObject* weapon = nullptr;
  CharacterBlock* b = nullptr;
};

TEST_F(WeaponPartTest, ChainRecordsAreThoseOfTheExtraWorkForCharacterTypeOne) {
  EXPECT_EQ(pl_weapon_chain_get(player, 0), chain(0));
  EXPECT_EQ(pl_weapon_chain_get(player, 1), chain(1));
  EXPECT_EQ(pl_weapon_chain_get(player, 2), nullptr) << "past the records the work holds";
  EXPECT_EQ(pl_weapon_chain_get(player, -1), nullptr);
  player->kind = 0;
  EXPECT_EQ(pl_weapon_chain_get(player, 0), nullptr);
  player->kind = 1;
  // The part on the player is still the flail's; changing the block's kind alone is enough to make
  // the lookup by kind come up empty.
  b->weapon_kind = kHook;  // no part of that kind
  EXPECT_EQ(pl_weapon_chain_get(player, 0), nullptr);
  arm(kNoChains);
  EXPECT_EQ(pl_weapon_chain_get(player, 0), nullptr);
}

TEST_F(WeaponPartTest, WeaponModeNeedsTheChainFlag) {
  // The mode bit counts only together with kWeaponChain: alone it gives -1, just as no flags do,
  // while beside it the mode is 1 instead of 0.
  const struct {
    uint32_t flags;
    int32_t mode;
  } cases[] = {
      {0, -1}, {kWeaponChainMode, -1}, {kWeaponChain, 0}, {kWeaponChain | kWeaponChainMode, 1}};
  for (const auto& c : cases) {
    b->weapon_flags = c.flags;
    EXPECT_EQ(pl_weapon_mode(player), c.mode) << c.flags;
  }
}

TEST_F(WeaponPartTest, ChainOperationsWorkOnChainZero) {
  Vec4* points = emu::console_static<Vec4>(4);
  pl_weapon_chain_attach(player, points, 4);
  EXPECT_EQ(chain(0)->mode, kChainModeWrap);
  EXPECT_EQ(chain(0)->owner.path.get(), points);
  EXPECT_EQ(chain(1)->mode, kChainModeFollow) << "chain 1 untouched";

  GameObject* target = actor(2);
  Mat4* frame = emu::console_static<Mat4>(1);
  Vu0IdentityMatrix(*frame);
  // The attach call already left the chain in wrap mode; going back to follow mode lets the next
  // check show that the hook call sets it by itself.
  chain(0)->mode = kChainModeFollow;
  pl_weapon_chain_hook(player, target, frame, points, 3);
  EXPECT_EQ(chain(0)->mode, kChainModeWrap);
  EXPECT_EQ(chain(0)->owner.target.get(), target);
  EXPECT_EQ(chain(0)->owner.target_matrix.get(), frame);
  EXPECT_EQ(chain(0)->owner.path_count, 3);

  EXPECT_EQ(pl_weapon_chain_state(player), 3) << "the first path link";
  EXPECT_EQ(pl_weapon_chain_retract(player), 1);
  EXPECT_EQ(chain(0)->mode, kChainModeSimulate);

  // Switched off first so that the flag call has something to change. Index 1 is answered with 1,
  // while index 2 lies past the flail's two chains and gives 0.
  chain(1)->flags &= ~kChainActive;
  EXPECT_EQ(pl_weapon_chain_flag(player, 1), 1);
  EXPECT_NE(chain(1)->flags & kChainActive, 0u);
  EXPECT_EQ(pl_weapon_chain_flag(player, 2), 0);

  chain(0)->mode = kChainModeFollow;
  pl_weapon_chain_reset(player);
  EXPECT_EQ(chain(0)->mode, kChainModeWrap);

  player->kind = 0;
  EXPECT_EQ(pl_weapon_chain_retract(player), 0);
  EXPECT_EQ(pl_weapon_chain_state(player), 0);
  EXPECT_EQ(pl_weapon_chain_flag(player, 0), 0);
}

TEST_F(WeaponPartTest, DetachLetsGoOfTheWrapTheGrabAndTheLockOn) {
  chain(0)->mode = kChainModeWrap;
  // The first two words carry a bit that must survive beside the one that must go: 0x11 becomes
  // 0x1 and grab flags 0x3 become 0x2. The lock-on word, 0x88, is cleared whole.
  pl_actor(player)->actor_flag_word = 0x10 | 0x1;
  b->grab_flags = 0x1 | 0x2;
  b->lockon_flags = 0x8 | 0x80;
  pl_weapon_chain_detach(player);
  EXPECT_EQ(chain(0)->mode, kChainModeSimulate);
  EXPECT_EQ(pl_actor(player)->actor_flag_word, 0x1u);
  EXPECT_EQ(b->grab_flags, 0x2);
  EXPECT_EQ(b->lockon_flags, 0u) << "the lock is dropped with every lock flag";

  // Without a chain nothing changes.
  player->kind = 0;
  b->grab_flags = 0x1;
  pl_weapon_chain_detach(player);
  EXPECT_EQ(b->grab_flags, 0x1);
}

TEST_F(WeaponPartTest, ResyncPlacesThePartAndRunsItsHookOnce) {
  Model* m = emu::console_static<Model>(1);
  weapon->model = m;
  weapon->position = Vec4{5.0f, 6.0f, 7.0f, 1.0f};
  // Both chains start switched off, so finding them active afterwards is the work of the resync.
  chain(0)->flags &= ~kChainActive;
  chain(1)->flags &= ~kChainActive;

  // Set once for both calls: the first must leave the bit standing, and the second then serves
  // that same request and clears it.
  b->player_flags2 = kPl2WeaponResync;
  pl_weapon_resync(player);
  EXPECT_TRUE(g_hooked.empty()) << "no per-frame hook: nothing to run";
  EXPECT_EQ(b->player_flags2, kPl2WeaponResync) << "the request waits";

  weapon->frame_hook = obj_code_register(record_hook);
  pl_weapon_resync(player);
  ASSERT_EQ(g_hooked.size(), 1u);
  EXPECT_EQ(g_hooked[0], weapon);
  EXPECT_EQ(m->root.row[3], weapon->position);
  EXPECT_NE(chain(0)->flags & kChainActive, 0u);
  EXPECT_NE(chain(1)->flags & kChainActive, 0u) << "weapon 21 steps both chains";
  EXPECT_EQ(b->player_flags2, 0u);
}

TEST_F(WeaponPartTest, ResyncRequestIsCharacterTypeOnesOnly) {
  pl_weapon_resync_request(player);
  EXPECT_EQ(b->player_flags2, kPl2WeaponResync);
  // Cleared by hand, so that a request accepted for type 2 would show up as the bit coming back.
  b->player_flags2 = 0;
  player->kind = 2;
  pl_weapon_resync_request(player);
  EXPECT_EQ(b->player_flags2, 0u);
}

TEST_F(WeaponPartTest, APullsLengthIsTheDistanceToTheReferenceJointScaledByWeapon) {
  // The joint is 300 away from chain 0's first link. The hook shares a tenth of that, 30, among
  // links 1 to 8 and link 9 is left out of the sum; the other two weapons share half of it, 150,
  // among all nine links.
  const struct {
    uint8_t weapon;
    uint32_t last_stretched;  // the joint links that share the length
    float length;
  } cases[] = {{kHook, kLast - 1, 30.0f}, {kPlain, kLast, 150.0f}, {kWhip, kLast, 150.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.weapon));
    // A new part for each weapon, so no stretched length is carried over from the case before.
    arm(c.weapon);
    ActorObject* target = target_at(2, Vec4{0.0f, 300.0f, 0.0f, 1.0f});
    ASSERT_EQ(weapon_part::throw_at(player, target, Throw::kPull, 12), 1);
    EXPECT_EQ(chain(0)->mode, kChainModePull);
    EXPECT_EQ(chain(0)->owner.pull_target.get(), joint0(target)) << "the pull follows the joint";
    EXPECT_NEAR(joint_lengths(kFirst, c.last_stretched), c.length, 1e-3f) << "at once";
  }
}

TEST_F(WeaponPartTest, AShootsLengthComesFromTheTargetsBodyEntry) {
  arm(kPlain);
  // The expected lengths fit half the distance beyond a reach, and at least 1. For kind 5, (430 -
  // 230) / 2 = 100, while (231 - 230) / 2 = 0.5 is raised to 1. For kind 2, (400 - 200) / 2 = 100,
  // and 150 is within reach, so 1. The rows without a usable entry take half of the 300 to the
  // joint, 150.
  struct Case {
    const char* what;
    uint8_t cls;
    uint8_t kind;
    float distance;  // from the target's position to the entry's point
    float length;
  } cases[] = {
      {"own point just past its reach", 2, 5, 231.0f, 1.0f},
      {"own point", 2, 5, 430.0f, 100.0f},
      {"referenced point", 2, 2, 400.0f, 100.0f},
      {"referenced point within reach", 2, 2, 150.0f, 1.0f},
      {"other entry: half the reach to the joint", 2, 3, 400.0f, 150.0f},
      {"not an enemy: no body entry", 5, 5, 430.0f, 150.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActorObject* target = target_at(c.cls, Vec4{300.0f, 0.0f, 0.0f, 1.0f});
    // Seen from here the entry's point at (0, 50, d) is exactly d away, while the joint at (300,
    // 0, 0) stays 300 from the chain, so each rule gives a length of its own.
    target->position = Vec4{0.0f, 50.0f, 0.0f, 1.0f};
    EnemyBodyEntry* e = body_entry(target);
    e->kind = c.kind;
    const Vec4 p{0.0f, 50.0f, c.distance, 1.0f};
    std::memcpy(e->point, &p, sizeof e->point);
    Vec4* ref = emu::console_static<Vec4>(1);
    *ref = p;
    // The entry's own point and the referenced one hold the same place, so the difference between
    // the kind 5 and kind 2 rows comes from the kind and not from the coordinates.
    e->point_ref = emu::to_addr(ref);
    ASSERT_EQ(weapon_part::throw_at(player, target, Throw::kShoot, 0), 1);
    EXPECT_NEAR(joint_lengths(kFirst, kLast), c.length, 1e-3f);
    EXPECT_EQ(chain(0)->owner.pull_target.get(), joint0(target));
  }
}

TEST_F(WeaponPartTest, AGrabThrowAimsAtTheTargetsExtraWorkPoint) {
  arm(kPlain);
  ActorObject* target = target_at(2, Vec4{300.0f, 0.0f, 0.0f, 1.0f});
  // The aim point is read from the target's extra work, and without it the throw is refused before
  // the chain's mode is touched.
  EXPECT_EQ(weapon_part::throw_at(player, target, Throw::kGrab, 0), 0) << "no point to aim at";
  EXPECT_EQ(chain(0)->mode, kChainModeFollow);

  Vec4* point = emu::console_static<Vec4>(1);
  *point = Vec4{0.0f, 0.0f, -400.0f, 1.0f};
  target->extra_work = emu::cptr<uint8_t>(emu::to_addr(point));
  ASSERT_EQ(weapon_part::throw_at(player, target, Throw::kGrab, 0), 1);
  EXPECT_EQ(chain(0)->owner.pull_target.get(), point);
  // The point is 400 away and gives 100; had the throw measured to the joint at 300 as a pull
  // does, half of it would have been 150.
  EXPECT_NEAR(joint_lengths(kFirst, kLast), 100.0f, 1e-3f);
}

TEST_F(WeaponPartTest, EveryThrowEndsWithTheVolumesOffAndTheCountdown) {
  arm(kPlain);
  const struct {
    Throw kind;
    bool clears_latch;
  } cases[] = {{Throw::kShoot, true}, {Throw::kPull, false}, {Throw::kGrab, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kind));
    ActorObject* target = target_at(2, Vec4{300.0f, 0.0f, 0.0f, 1.0f});
    // Gives the grab row a point to aim at, without which throw_at returns 0.
    target->extra_work = emu::cptr<uint8_t>(emu::to_addr(emu::console_static<Vec4>(1)));
    hit_volume_enable_all(player);
    // Both marks are raised before every throw: a shoot and a grab drop them to 0, a pull leaves
    // them at 1.
    weapon->attack_latch = weapon->attack_found = 1;
    player->countdown = 0;
    ASSERT_EQ(weapon_part::throw_at(player, target, c.kind, 5), 1);
    EXPECT_EQ(player->countdown, 8);
    for (uint32_t i = 0; i < player->hit_volume_count; ++i)
      EXPECT_NE(player->hit_volumes[i]->flags & kHitDisabled, 0u) << i;
    EXPECT_EQ(weapon->attack_latch, c.clears_latch ? 0 : 1);
    EXPECT_EQ(weapon->attack_found, c.clears_latch ? 0 : 1);
  }
}

TEST_F(WeaponPartTest, AThrowNeedsATargetModelAWeaponPartAndAChain) {
  ActorObject* bare = target_at(2, Vec4{300.0f, 0.0f, 0.0f, 1.0f});
  // The model itself is still there at this step, so the missing matrices alone cause the refusal;
  // the next step takes the model away as well.
  bare->model.get()->world = 0;
  EXPECT_EQ(weapon_part::throw_at(player, bare, Throw::kPull, 0), 0) << "no world matrices";
  bare->model = nullptr;
  EXPECT_EQ(weapon_part::throw_at(player, bare, Throw::kPull, 0), 0);
  ActorObject* target = target_at(2, Vec4{300.0f, 0.0f, 0.0f, 1.0f});
  player->kind = 0;
  EXPECT_EQ(weapon_part::throw_at(player, target, Throw::kPull, 0), 0);
  player->kind = 1;
  arm(kNoChains);
  EXPECT_EQ(weapon_part::throw_at(player, target, Throw::kPull, 0), 0);
  // A throw that goes through sets the countdown to 8, so 0 shows that none of the refused ones
  // reached its closing steps.
  EXPECT_EQ(player->countdown, 0);
  // The entry points ask the lock-on first, and nothing is locked on.
  arm(kPlain);
  // Storing a target in the block is not enough to count as locked on, so the pull returns 0 and
  // the chain stays in follow mode.
  b->lockon_target = emu::cptr<GameObject>(target);
  EXPECT_EQ(pl_weapon_chain_pull(player), 0);
  EXPECT_EQ(chain(0)->mode, kChainModeFollow);
}

TEST_F(WeaponPartTest, AGrabIsRefusedBeforeTheLockOnIsAsked) {
  GameObject* hook = make(5, parttest::actor_kind(5));
  ASSERT_NE(hook, nullptr);
  // Grab kind 0 wants an object of class 5 and kind 0x1e together; grab kind 2 passes with
  // neither. The last three rows each spoil one other condition of the first row, which passes.
  struct Case {
    const char* what;
    uint8_t cls, kind, grab_kind;
    uint32_t flags;
    uint8_t hits_taken;
    bool part;
    bool may;
  } cases[] = {
      {"hook point", 5, 0x1e, 0, kWeaponChain, 0, true, true},
      {"kind 0 at another stage object", 5, 0x1f, 0, kWeaponChain, 0, true, false},
      {"kind 0 at class 6 kind 0x1e", 6, 0x1e, 0, kWeaponChain, 0, true, false},
      {"kind 2 at anything", 6, 0x1f, 2, kWeaponChain, 0, true, true},
      {"no chain-weapon flag", 5, 0x1e, 0, kWeaponChainMode, 0, true, false},
      {"struck this frame", 5, 0x1e, 0, kWeaponChain, 1, true, false},
      {"no weapon part", 5, 0x1e, 0, kWeaponChain, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One object serves all rows, with its class and kind rewritten for each.
    hook->class_id = c.cls;
    hook->kind = c.kind;
    b->weapon_flags = c.flags;
    player->hits_taken = c.hits_taken;
    // Naming a kind other than the armed flail makes the part lookup fail, although the part still
    // hangs on the player.
    b->weapon_kind = c.part ? kFlail : kHook;
    EXPECT_EQ(weapon_part::grab_may_start(player, hook, c.grab_kind), c.may);
  }
}

TEST_F(WeaponPartTest, AGrabStartsByItsKind) {
  Mat4* joint = emu::console_static<Mat4>(1);
  Vu0IdentityMatrix(*joint);
  Vec4* points = emu::console_static<Vec4>(6);
  // Grab kind 0 replaces the lock-on word, 0x100, with 0x80 for sub-kind 1 and with 0 for sub-kind
  // 0; kinds 4 and 2 leave it alone. Kind 2 is the row that ties the chain to the object, and it
  // keeps the hit volumes on and starts no countdown.
  struct Case {
    uint8_t kind, sub_kind;
    uint32_t lockon_after;  // from 0x100
    bool volumes_off;
    bool targets;
  } cases[] = {
      {0, 1, 0x80, true, false},
      {0, 0, 0, true, false},
      {4, 1, 0x100, true, false},
      {2, 0, 0x100, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    SCOPED_TRACE(int(c.sub_kind));
    arm(kFlail);
    GameObject* object = make(5, parttest::actor_kind(5));
    b->grab_flags = 0;
    // The values set here differ from what a started grab must leave behind, so a field that was
    // not written would be noticed: the hit stop, for one, has to fall from 3 to 0.
    b->hit_stop = 3;
    b->lockon_flags = 0x100;
    player->countdown = 0;
    pl_actor(player)->actor_flag_word = 0;
    hit_volume_enable_all(player);
    ASSERT_EQ(weapon_part::grab_begin(player, object, c.kind, c.sub_kind, joint, points, 6, 4), 1);
    EXPECT_EQ(b->grab_flags, 0x1);
    EXPECT_EQ(b->grab_kind, c.kind);
    EXPECT_EQ(b->grab_sub_kind, c.sub_kind);
    EXPECT_EQ(b->hit_stop, 0);
    EXPECT_NE(chain(0)->flags & kChainVolumesOffWrap, 0u);
    EXPECT_EQ(b->lockon_flags, c.lockon_after);
    EXPECT_EQ(player->countdown, c.volumes_off ? 8 : 0);
    EXPECT_EQ((player->hit_volumes[0]->flags & kHitDisabled) != 0, c.volumes_off);
    EXPECT_EQ(chain(0)->owner.target.get(), c.targets ? object : nullptr);
    // Bit 0x10 goes with a chain tied to an object; pl_weapon_chain_detach takes the same bit away
    // again.
    EXPECT_EQ(pl_actor(player)->actor_flag_word, c.targets ? 0x10u : 0u);
    if (c.targets) {
      EXPECT_EQ(chain(0)->owner.target_matrix.get(), joint);
      EXPECT_EQ(chain(0)->owner.path.get(), points);
      EXPECT_EQ(chain(0)->owner.path_count, 6);
      EXPECT_EQ(chain(0)->owner.path_start, 4);
    }
  }
}

TEST_F(WeaponPartTest, AGrabNeedsChainZeroAndAClearLine) {
  ActorObject* enemy = target_at(2, Vec4{0.0f, 0.0f, 100.0f, 1.0f});
  EXPECT_EQ(weapon_part::grab_begin(player, enemy, 2, 0, nullptr, nullptr, 0, 0), 0)
      << "an enemy without a joint matrix is out of line";
  EXPECT_EQ(b->grab_flags, 0);
  player->kind = 0;
  // An object of class 5 needs no clear line, so here the refusal comes from character type 0
  // having no chain. Like the refusal above, it must leave grab_flags at 0.
  GameObject* object = make(5, parttest::actor_kind(5));
  EXPECT_EQ(weapon_part::grab_begin(player, object, 4, 0, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(b->grab_flags, 0);
  // Through the entry point nothing gets past the lock-on and the character's grab test, which
  // take no object yet.
  player->kind = 1;
  EXPECT_EQ(pl_grab_start(player, object, 4, 0, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(b->grab_flags, 0);
}

class WeaponLineTest : public WeaponPartTest {
 protected:
  void SetUp() override {
    // The collision queries as the program's start-up installs them; the world is made anew.
    ASSERT_TRUE(test::program_startup().started);
    WeaponPartTest::SetUp();
    g_AreaState = AreaState{};
    // The area's grid and the one that load writes into the chunk both come from kGridExp; they
    // have to agree for the queries to look in the right cells.
    g_AreaState.grid_exp = probetest::kGridExp;
    g_AreaState.grid_size = uint16_t(1u << probetest::kGridExp);
    // The player's model stands at (100, 50, 100).
    player->model = target_at(0, Vec4{100.0f, 50.0f, 100.0f, 1.0f})->model;
    // The line under test runs from x = 100 to x = 900 at y = 50 and z = 100, and the obstacles in
    // the tests below stand at x = 500.
    joint = emu::console_static<Mat4>(1);
    Vu0IdentityMatrix(*joint);
    joint->row[3] = Vec4{900.0f, 50.0f, 100.0f, 1.0f};
    enemy = target_at(2, joint->row[3]);
  }
  // Takes the spec by value, so setting the grid exponent does not touch the caller's. The chunk
  // is copied into console memory because the loader wants an address there, and the former world
  // is reset before the new one is loaded.
  void load(fixture::CollisionChunkSpec spec) {
    spec.grid_exp = probetest::kGridExp;
    const fixture::Bytes bytes = fixture::collision_chunk(spec);
    void* at = emu::console_static_bytes(uint32_t(bytes.size()), 16);
    std::memcpy(at, bytes.data(), bytes.size());
    collision_world_reset();
    collision_data_load(emu::to_addr(at), uint32_t(bytes.size()));
    ASSERT_NE(collision_world(), nullptr);
  }
  bool clear(GameObject* o, const Mat4* j) {
    return pl_weapon_chain_line_clear(player, chain(0), o, j);
  }
  Mat4* joint = nullptr;
  ActorObject* enemy = nullptr;
};

TEST_F(WeaponLineTest, OnlyEnemiesNeedAClearLine) {
  GameObject* lever = make(5, parttest::actor_kind(5));
  // Passes without a joint and before this test has loaded any collision data, as the object is
  // not an enemy.
  EXPECT_TRUE(clear(lever, nullptr));
  EXPECT_FALSE(clear(enemy, nullptr));
  fixture::CollisionChunkSpec spec;
  probetest::add_floor(spec, 0, 0, 1024, 0);
  load(spec);
  EXPECT_TRUE(clear(enemy, joint));
  // The enemy, the joint and the world are those that just passed, so the missing model alone
  // turns the answer to false.
  player->model = nullptr;
  EXPECT_FALSE(clear(enemy, joint)) << "no model to measure from";
}

TEST_F(WeaponLineTest, AWallOnTheLineBlocksTheEnemy) {
  fixture::CollisionChunkSpec spec;
  probetest::add_floor(spec, 0, 0, 1024, 0);
  probetest::add_wall_x(spec, 500, 0, 1024, 0, 200);
  load(spec);
  EXPECT_FALSE(clear(enemy, joint));
  // Only the matrix moves; the enemy's own model stays at 900. The line therefore ends at the
  // joint passed in, and from 100 to 400 it does not reach the wall at 500.
  joint->row[3].x = 400.0f;  // short of the wall
  EXPECT_TRUE(clear(enemy, joint));
}

TEST_F(WeaponLineTest, AStageObjectsFootprintOnTheLineBlocksTheEnemy) {
  fixture::CollisionChunkSpec spec;
  probetest::add_floor(spec, 0, 0, 1024, 0);
  load(spec);
  ObjectDescriptor crate_rows[] = {objtest::test_row(5, 0x41), objtest::end_row()};
  crate_rows[0].spheres = 1;
  obj_descriptor_install(5, crate_rows);
  GameObject* crate = make(5, 0x41);
  ASSERT_NE(crate, nullptr);
  crate->routine = kRoutineMain;
  // On the line in x and z but 50 below it, so the block expected further down comes from the
  // crate's footprint and not from its height.
  crate->position = crate->prev_position = Vec4{500.0f, 0.0f, 100.0f, 1.0f};
  Vec4 size{20.0f, 10.0f, 0.0f, 0.0f};
  const Vec4 offset{0.0f, 0.0f, 0.0f, 1.0f};
  collision_sphere_add(crate, &size, nullptr, &offset);
  collision_spheres_step(crate);
  crate->sphere_flags &= ~kSphereCircular;  // a 20 x 20 box
  crate->spheres->size = crate->spheres->target_size = Vec4{20.0f, 10.0f, 20.0f, 1.0f};
  obj_snapshot();
  EXPECT_FALSE(clear(enemy, joint));
  // Nothing but this flag changes, which shows that the crate was the obstacle; it takes effect
  // without another snapshot.
  crate->sphere_flags |= kSphereOff;
  EXPECT_TRUE(clear(enemy, joint));
}

TEST_F(WeaponPartTest, TheFlailsMotionEventsBlendItsFirstChain) {
  // A row holds the event's kind, its frame and a value, and for kind 4 also a number of frames; a
  // row of zeros ends the list. A stretch gives link 1 the length L and links 2 to 4 the length 4L
  // each, 13L in all: 260 gives 20 and 80, 130 gives 10 and 40.
  const WeaponMotionEvent list[] = {
      {1, 10, 260.0f, 0, 0},  // stretch: L = 20
      {3, 12, 0.5f, 0, 0},   {2, 14, 130.0f, 0, 0}, {4, 16, 0.25f, 4, 0},
      {0, 0, 0.0f, 0, 0},    {1, 20, 13.0f, 0, 0},  // past the end: never read
  };
  JointChain* c = chain(0);
  // Puts 0.3 on each link at once, so that link 5 can later be seen to have kept it while links 1
  // to 4 and the tip change.
  chain_blend_spring(c, kChainAll, 0.3f, 0);
  pl_weapon_motion_events(player, list, 9);
  EXPECT_FLOAT_EQ(c->joints[1].length, 10.0f) << "no entry on frame 9";

  pl_weapon_motion_events(player, list, 10);
  EXPECT_FLOAT_EQ(c->joints[1].length, 20.0f);
  for (int j = 2; j <= 4; ++j) EXPECT_FLOAT_EQ(c->joints[j].length, 80.0f) << j;
  EXPECT_FLOAT_EQ(c->joints[5].length, 10.0f) << "links past 4 untouched";
  EXPECT_EQ(c->mode, kChainModeSettleFree);
  for (int j = 1; j <= 4; ++j) EXPECT_FLOAT_EQ(c->joints[j].spring, 1.0f) << j;
  EXPECT_FLOAT_EQ(c->tip.spring, 1.0f);
  EXPECT_FLOAT_EQ(c->joints[5].spring, 0.3f);

  pl_weapon_motion_events(player, list, 12);
  for (int j = 1; j <= 4; ++j) EXPECT_FLOAT_EQ(c->joints[j].spring, 0.5f) << j;
  EXPECT_FLOAT_EQ(c->tip.spring, 0.5f);
  EXPECT_EQ(c->mode, kChainModeSettleFree);

  pl_weapon_motion_events(player, list, 14);
  EXPECT_FLOAT_EQ(c->joints[1].length, 10.0f);
  EXPECT_FLOAT_EQ(c->joints[3].length, 40.0f);
  EXPECT_EQ(c->mode, kChainModeSettleFollow);

  pl_weapon_motion_events(player, list, 16);
  // Kind 4 sets a goal and a time to reach it, unlike kind 3, which put 0.5 into the springs at
  // once.
  EXPECT_FLOAT_EQ(c->joints[2].spring_to, 0.25f);
  EXPECT_EQ(c->joints[2].spring_frames, 4) << "over the entry's frames";

  // The row for frame 20 lies behind the end row. Had it been read, 13 / 13 would have made link 1
  // only 1 long.
  pl_weapon_motion_events(player, list, 20);
  EXPECT_FLOAT_EQ(c->joints[1].length, 10.0f);

  // Other weapons leave the chain to their own code.
  arm(kWhip);
  // Frame 10 stretched the flail's first link to 20; the whip's keeps its 10 and its follow mode.
  pl_weapon_motion_events(player, list, 10);
  EXPECT_FLOAT_EQ(chain(0)->joints[1].length, 10.0f);
  EXPECT_EQ(chain(0)->mode, kChainModeFollow);
}

}  // namespace
