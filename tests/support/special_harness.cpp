/*
 * Puts a special enemy in a running object world, drives it with hits and frames, and records what
 * follows from that. SpecialWorld sets the area, the difficulty and the model assets before it
 * calls the set's creator, and its hits are written straight into the enemy's last-hit block. The
 * recorders work by comparison or by log: FlagWatch against a copy of the flag words, EffectTrace
 * by a row per live instance after each pass, PartsFake by a list of creations. RandomScript
 * counts draws from the generators' own state, so a script or seed has to come before the count is
 * read.
 */
#include "special_harness.h"

#include "base/rand.h"
#include "class/c_asset.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/enemy_services.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace specialtest {

PartsFake parts_fake;

namespace {

constexpr uint8_t kEnemyClass = 2;
constexpr uint8_t kSpritePoolDraw = 11;
constexpr uint32_t kFastStepLimit = 1000000;

constexpr uint8_t kPartClass = 4;
constexpr uint32_t kKindJoints = 16;
constexpr uint32_t kPartJoints = 2;

// Flags are numbered from the top bit of each word down: flag 33 is word 1, mask 0x40000000.
bool flag_in(const uint32_t* words, uint32_t n) {
  return (words[n / 32] & (0x80000000u >> (n % 32))) != 0;
}

}  // namespace

void SpecialWorld::SetUp() {
  EnemyHarness::SetUp();
  // The object world's test rows would refuse the parts and stage objects the kinds make: they
  // get the program's own rows and run their real class routines.
  for (uint32_t t : {4u, 5u, 6u}) obj_descriptor_install(t, nullptr);
  progress_init();
  parts_fake = PartsFake{};
}

// The recorded object pointers are dropped before the base harness tears its world down.
void SpecialWorld::TearDown() {
  parts_fake = PartsFake{};
  EnemyHarness::TearDown();
}

EnemyObject* SpecialWorld::make_special(const Make& m) {
  res_request_by_kind(kEnemyClass, m.kind, nullptr);
  return place(m);
}

// A model that is already registered is kept, so `model` has no effect for a kind whose asset is
// found.
bool SpecialWorld::kind_assets(uint8_t kind, const fixture::ModelChunkSpec* model) {
  if (asset_find_data(kEnemyClass, kind, 0, 0) == 0 &&
      !kind_model(kind, model ? *model : chain_spec(kKindJoints)))
    return false;
  // Rows with param 0 need no model here, and the list ends at the row whose kind is kEquipEnd.
  for (const EnemyEquipRow* row = EnemyEquipList; row->kind != kEquipEnd; ++row)
    if (row->kind == kind && row->param != 0 &&
        asset_find_data(kPartClass, row->part_kind, 0, 0) == 0 &&
        !class_model(kPartClass, row->part_kind, chain_spec(kPartJoints)))
      return false;
  return true;
}

EnemyObject* SpecialWorld::place(const Make& m) {
  g_AreaState.area = m.area;
  game_record().difficulty = m.difficulty;
  if (!kind_assets(m.kind, m.model)) return nullptr;
  EnemyPlacement p{};
  p.area = int16_t(m.area);
  p.event = kAnyEvent;
  p.kind = m.kind;
  p.variant = m.variant;
  p.spawn_mode = m.spawn_mode;
  p.yaw = m.yaw;
  // The placement holds whole numbers, so a fraction is cut off: 100.7 is placed at 100.
  p.x = int16_t(m.position.x);
  p.y = int16_t(m.position.y);
  p.z = int16_t(m.position.z);
  return enemy_set_place_one(p);
}

void SpecialWorld::run_frames(EnemyObject* e, uint32_t n) {
  // Followed before the first frame, so that the trace covers that frame too.
  follow(e);
  frame(n);
}

void SpecialWorld::receive(EnemyObject* e, const SpecialHit& s) {
  LastHitBlock& h = e->last_hit;
  // Cleared first, so that nothing of an earlier hit stays in fields this one does not set.
  h = LastHitBlock{};
  h.attack_flags = s.flags;
  h.attacker = emu::cptr<GameObject>(s.attacker ? emu::to_addr(s.attacker) : 0);
  h.damage = s.damage;
  h.param19 = s.reaction;
  h.attack_id = s.reaction_sub;
  h.direction_class = s.side;
  h.hit_stun = s.stun;
  // An index at or past the count leaves own_volume as the cleared block has it.
  if (s.volume < e->hit_volume_count) h.own_volume = e->hit_volumes[s.volume];
  if (s.attacker) {
    h.attacker_position = s.attacker->position;
    h.attacker_prev_position = s.attacker->prev_position;
  }
  ++e->hits_taken;
}

void FlagWatch::mark() {
  const ProgressRecord& r = progress();
  for (uint32_t w = 0; w < kGameFlagWords; ++w) before_[w] = r.game_flags[w];
}

std::vector<uint32_t> FlagWatch::set() const {
  std::vector<uint32_t> v;
  const uint32_t* now = progress().game_flags;
  // Flags are tested in rising order, so the returned numbers are sorted.
  for (uint32_t n = 0; n < kGameFlagWords * 32; ++n)
    if (flag_in(now, n) && !flag_in(before_, n)) v.push_back(n);
  return v;
}

std::vector<uint32_t> FlagWatch::cleared() const {
  std::vector<uint32_t> v;
  const uint32_t* now = progress().game_flags;
  for (uint32_t n = 0; n < kGameFlagWords * 32; ++n)
    if (!flag_in(now, n) && flag_in(before_, n)) v.push_back(n);
  return v;
}

GameObject* PartsFake::part(const char* creator, GameObject* owner, uint32_t kind,
                            uint32_t variant) {
  GameObject* made = part_spawn(owner, kind, variant, 0, 0, 0);
  calls.push_back({creator, owner, 4, kind, variant, made});
  return made;
}

GameObject* PartsFake::stage_object(const char* creator, GameObject* owner, uint32_t kind,
                                    uint32_t variant, uint8_t cls) {
  GameObject* made = obj_create(ObjectCreateParams{cls, kind, variant, 1, 0, 0, 0});
  // The owner is set only once obj_create has returned. A refused creation is still recorded, with
  // a null object.
  if (made != nullptr) made->owner = owner;
  calls.push_back({creator, owner, cls, kind, variant, made});
  return made;
}

// A null part is ignored, so a refused creation can be passed in. Only a class 4 object is cast to
// PartObject and given the contact point; others get the hit count alone.
void PartsFake::strike(GameObject* part, uint8_t hits_dealt, const Vec4& strike_point) {
  if (part == nullptr) return;
  part->hits_dealt = hits_dealt;
  if (part->class_id == 4) static_cast<PartObject*>(part)->contact_point = strike_point;
}

std::vector<MadeObject> PartsFake::of(const char* creator) const {
  std::vector<MadeObject> v;
  for (const MadeObject& c : calls)
    if (c.creator == creator) v.push_back(c);
  return v;
}

int32_t EffectTrace::live_particles(const EffectInstance* e) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (e->buffer == 0 || pool == nullptr) return 0;
  int32_t n = 0;
  // The bound on n ends the walk even if the links form a loop: with a count of 4 it stops at 5.
  for (uint16_t i = pool->active_head; i != kParticleNone && n <= pool->count; ++n) {
    const ParticleEntry* p = particle_entry(pool, i);
    if (p == nullptr) break;
    i = p->next;
  }
  return n;
}

void EffectTrace::step(uint32_t n) {
  for (uint32_t k = 0; k < n; ++k) {
    effect_update_all(0);
    ++passes_;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
      bool born = true;
      // seen_ lasts over all step calls, so an instance is marked born in its first row only. One
      // that was already live before the first pass counts as born in pass 1.
      for (const EffectInstance* s : seen_) born = born && s != e;
      if (born) seen_.push_back(e);
      rows.push_back(EffectRow{passes_, e, e->id, uint8_t(e->id >> 24), e->flags, e->state[0],
                               e->position, uint8_t(e->colour >> 24), e->scale, born,
                               e->draw_kind == kSpritePoolDraw ? live_particles(e) : -1});
    }
  }
}

std::vector<EffectRow> EffectTrace::of(const EffectInstance* instance) const {
  std::vector<EffectRow> v;
  for (const EffectRow& r : rows)
    if (r.instance == instance) v.push_back(r);
  return v;
}

uint32_t EffectTrace::born(uint32_t pass, uint8_t kind) const {
  uint32_t n = 0;
  // The three tests give 0 or 1 for each row, so the sum counts the rows that pass them all.
  for (const EffectRow& r : rows) n += r.pass == pass && r.kind == kind && r.born;
  return n;
}

uint32_t EffectTrace::alive(uint32_t pass, uint8_t kind) const {
  uint32_t n = 0;
  for (const EffectRow& r : rows) n += r.pass == pass && r.kind == kind;
  return n;
}

void RandomScript::rand(std::initializer_list<uint32_t> draws) { enemytest::script_rand(draws); }

void RandomScript::seed(uint32_t seed) {
  mt_seed(seed);
  // The first draw regenerates the words and starts again at word 0.
  MtState.next = 0;
}

uint32_t RandomScript::rand_draws() const { return uint32_t(MtState.next); }

void RandomScript::fast(uint32_t next, uint32_t w) {
  if (w > 2) return;
  enemytest::script_fast_random(next, w);
  // Kept as the start for fast_steps: the stored word is the one before `next`, not `next` itself.
  fast_start_[w] = g_System.fast_random[w];
}

// Steps a copy of the starting word until it equals the live one, so the generator is not
// disturbed: no draw gives 0, three draws give 3. If the limit is reached the test is marked
// failed but goes on, with the limit as the result.
uint32_t RandomScript::fast_steps(uint32_t w) const {
  if (w > 2) return 0;
  uint32_t word = fast_start_[w];
  for (uint32_t n = 0; n < kFastStepLimit; ++n) {
    if (word == g_System.fast_random[w]) return n;
    frand_step(word);
  }
  ADD_FAILURE() << "in-place word " << w << " is not within a million steps of its script";
  return kFastStepLimit;
}

}  // namespace specialtest
