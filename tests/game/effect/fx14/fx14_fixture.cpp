/*
 * Builds the scene for the family-14 tests and holds the helpers that drive and inspect it. SetUp
 * renews the effect pool and heap, registers effect data, poses the character and its weapon, and
 * then installs a glow joint reader that answers from the test's own list. TearDown kills the
 * remaining effects and puts the saved readers back. The models, matrices and effect data lie in
 * console memory, because they are handed over as console addresses. Sound requests end up in a
 * list that each SetUp clears.
 */
#include "fx14_fixture.h"

#include <cstring>
#include <new>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_fields.h"
#include "game/effect/particle_pool.h"
#include "game/flow/heap.h"
#include "game/player/character_records.h"
#include "game/sound/sound_services.h"
#include "program_startup.h"

// The sound manager's requests, recorded in place of their stand-ins.
void se_request(uint32_t id, int32_t, const void* source, uint32_t, int32_t, uint8_t, int32_t) {
  // The position is copied during the call, so the record does not depend on the caller's vector
  // afterwards. A null source is recorded as the zero vector.
  Vec4 at{};
  if (source) std::memcpy(&at, source, sizeof at);
  fx14test::sounds().push_back({id, at});
}
void se_stop(uint32_t, int32_t) {}
void se_stop_voices(int32_t, int32_t) {}
void se_pause_control(int32_t) {}
void se_track_mark_item(int32_t) {}

namespace fx14test {

std::vector<SoundCall>& sounds() {
  static std::vector<SoundCall> s;
  return s;
}
// Family 8's impacts are real: each leaves one flare (kind 0) in the effect list.
std::vector<ImpactCall> impacts() {
  // The list is walked afresh on each call, so an impact whose flare has ended is no longer
  // reported.
  std::vector<ImpactCall> v;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (uint8_t(e->id >> 16) == fx08::kFamily && fx08::kind_of(e) == 0) {
      const fx08::FlareFields f{e};
      v.push_back({e->position, e->category, f.half(), f.hold()});
    }
  return v;
}

namespace {

constexpr uint32_t kFrameLists = 13;
constexpr uint8_t kBanks[6] = {0, 2, 3, 5, 6, 7};
constexpr uint32_t kPoolSize = 160;
constexpr uint32_t kHeapBytes = 1u << 20;

// The two objects are raw aligned bytes so that SetUp can construct them in place again for each
// test.
struct Scene {
  alignas(16) uint8_t character[sizeof(CharacterObject)];
  alignas(16) uint8_t part[sizeof(PartObject)];
  Model body, weapon;
  Mat4 body_joints[kJoints], weapon_joints[kJoints];
  ModelPart body_parts[24], weapon_parts[4];
  uint8_t glow_indices[32];
  uint32_t glow_codes[70];
  uint8_t blob[4096];
};

Scene* g_scene = nullptr;
uint32_t g_generation = 0;
uint32_t g_resident_top = 0;
uint32_t g_glow_count = 0;

// Allocates the scene once and again whenever the console memory's generation has changed, so a
// pointer from an earlier generation is not reused.
Scene* scene() {
  if (!g_scene || g_generation != emu::console_static_generation()) {
    g_scene = emu::console_static<Scene>(1);
    g_generation = emu::console_static_generation();
  }
  return g_scene;
}

// Gives each joint an unrotated matrix at (x, 10 * j, 0); joint 10, for example, sits at height
// 100.
void pose(Mat4* joints, float x) {
  for (uint32_t j = 0; j < kJoints; ++j) {
    joints[j] = Mat4{};
    joints[j].row[0] = Vec4{1, 0, 0, 0};
    joints[j].row[1] = Vec4{0, 1, 0, 0};
    joints[j].row[2] = Vec4{0, 0, 1, 0};
    joints[j].row[3] = Vec4{x, 10.0f * float(j), 0, 1};
  }
}

// The clearing must come before the fields are set. The joint count is fixed, so joints must point
// to kJoints matrices.
void model(Model* m, Mat4* joints, ModelPart* parts, uint16_t part_count) {
  std::memset(static_cast<void*>(m), 0, sizeof(Model));
  m->joint_count = kJoints;
  m->world = emu::to_addr(joints);
  m->part_count = part_count;
  m->parts = emu::to_addr(parts);
  std::memset(static_cast<void*>(parts), 0, sizeof(ModelPart) * part_count);
}

// Ignores the object and answers with the list last given to set_glow_list.
bool test_glow_joints(const GameObject*, Fx14GlowJoints* out) {
  Scene* s = scene();
  out->count = g_glow_count;
  out->indices = emu::to_addr(s->glow_indices);
  out->codes = emu::to_addr(s->glow_codes);
  return true;
}

Fx14World g_startup_world;

}  // namespace

void Fx14Test::SetUp() {
  ASSERT_TRUE(test::program_startup().started);
  // The first test's resident top is restored for each later one, before the heap below is taken
  // from resident memory, so these allocations do not pile up.
  if (!g_resident_top) g_resident_top = g_System.resident_top;
  g_System.resident_top = g_resident_top;
  effect_pool_build(kPoolSize);
  // The area load rebuilds the game heap; these tests load no area.
  heap_init(game_heap(), static_cast<uint8_t*>(sys_resident_alloc(kHeapBytes)), kHeapBytes);
  Scene* s = scene();
  ASSERT_NE(s, nullptr);
  std::vector<std::vector<fixture::EffectFrame>> lists(kFrameLists);
  for (auto& l : lists) {
    for (uint16_t i = 0; i < 16; ++i) l.push_back({i, 2, false});
    l.push_back({0, 16, true});
  }
  std::vector<fixture::EffectImage> images(16);
  const std::vector<uint8_t> blob = fixture::effect_blob(lists, images);
  ASSERT_LE(blob.size(), sizeof s->blob);
  std::memcpy(s->blob, blob.data(), blob.size());
  // One blob serves all six banks. Looking each one up again makes a failed registration stop the
  // setup here instead of showing later as a missing effect.
  for (uint8_t bank : kBanks) {
    effect_register_data(emu::to_addr(s->blob), bank, 0, uint32_t(blob.size()));
    ASSERT_NE(effect_data_find(effect_key(bank, 0)), nullptr) << int(bank);
  }
  pose(s->body_joints, 0);
  pose(s->weapon_joints, 50);
  model(&s->body, s->body_joints, s->body_parts, 24);
  model(&s->weapon, s->weapon_joints, s->weapon_parts, 4);
  body = &s->body;
  weapon = &s->weapon;
  character = new (s->character) CharacterObject();
  character->alive = 1;
  character->class_id = 0;
  character->kind = 0;
  character->flags = kObjActive | kObjVisible;
  character->model = body;
  part = new (s->part) PartObject();
  part->alive = 1;
  part->class_id = 4;
  part->flags = kObjActive | kObjVisible;
  part->model = weapon;
  character->children[0] = part;
  CharacterBlock* b = block();
  b->charge_rank = 1;
  // Needs the character and the part in place, since it writes to both.
  arm(1);
  g_glow_count = 0;
  // The 70 codes run repeatedly over the 24 joints: entry 30 gets 0x8006.
  for (uint32_t i = 0; i < 70; ++i) s->glow_codes[i] = 0x8000 | (i % kJoints);
  // Only the glow joint reader is replaced. TearDown must restore this copy, or the next SetUp
  // would save the test's reader as the start-up one.
  g_startup_world = fx14_world();
  Fx14World w = g_startup_world;
  w.glow_joints = test_glow_joints;
  fx14_world_install(w);
  sounds().clear();
  g_EffectManager.killed_categories = 0;
}

void Fx14Test::TearDown() {
  effect_kill_mask(0xffffffff);
  fx14_world_install(g_startup_world);
}

CharacterBlock* Fx14Test::block() { return pl_block_of(character); }

// A type without a row, such as 14, leaves the part with its former kind.
void Fx14Test::arm(uint8_t type, uint8_t sub) {
  block()->weapon_type = type;
  block()->weapon_level = sub;
  const int32_t w = fx14_weapon_row(character);
  if (w >= 0) part->kind = fx14_row_part_kind(w);
}

void Fx14Test::set_level(int32_t level) {
  // The level is not stored but follows from the charge time, so level 2 is set as 2000.
  static constexpr int16_t kTimes[4] = {0, 800, 2000, 3000};
  block()->charge_time = kTimes[level & 3];
}

void Fx14Test::set_glow_list(const std::vector<uint8_t>& indices) {
  Scene* s = scene();
  g_glow_count = uint32_t(indices.size());
  for (size_t i = 0; i < indices.size() && i < sizeof s->glow_indices; ++i)
    s->glow_indices[i] = indices[i];
}

void Fx14Test::update(int n) {
  for (int i = 0; i < n; ++i) {
    // Reset before each pass, so that what an earlier kill recorded here does not carry over.
    g_EffectManager.killed_categories = 0;
    effect_update_all(0);
  }
}

std::vector<EffectInstance*> Fx14Test::of_kind(uint8_t kind) const {
  std::vector<EffectInstance*> v;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (uint8_t(e->id >> 16) == 14 && uint8_t(e->id >> 24) == kind) v.push_back(e);
  return v;
}

int Fx14Test::active_count() {
  int n = 0;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) ++n;
  return n;
}

// Follows the pool's active chain; an instance without a buffer counts as 0. The buffer must hold
// a particle pool: some kinds keep corners or a trail there, which this would misread.
int32_t Fx14Test::particles(EffectInstance* e) {
  if (!e->buffer) return 0;
  int32_t n = 0;
  ParticlePool* p = emu::to_ptr<ParticlePool>(e->buffer);
  for (uint16_t i = p->active_head; i != kParticleNone; i = particle_entry(p, i)->next) ++n;
  return n;
}

// Returns null both without a buffer and with an empty pool, so callers must check before use.
fx14::Particle* Fx14Test::first_particle(EffectInstance* e) {
  if (!e->buffer) return nullptr;
  ParticlePool* p = emu::to_ptr<ParticlePool>(e->buffer);
  if (p->active_head == kParticleNone) return nullptr;
  return reinterpret_cast<fx14::Particle*>(particle_entry(p, p->active_head));
}

}  // namespace fx14test
