/*
 * Runs enemy code in a test world whose surroundings are scripted or recorded. SetUp rebuilds the
 * shared state for each case, including the player and g_seams, which holds both the answers a
 * test sets and the calls the enemy code makes. A test then makes an enemy, gives it what it needs
 * of model, body, motions and ground, and steps it with frame(), which traces the followed enemy.
 * The free functions at the end take the enemy layer's outward calls and read or fill g_seams, and
 * a few still forward to the real routine. A per-frame or matrix controller needs its model before
 * its motions are installed.
 */
#include "enemy_harness.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "base/heap.h"
#include "base/rand.h"
#include "class/c_asset.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "fixtures/effect_data_builder.h"
#include "fixtures/fixtures.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_services.h"
#include "game/enemy/core/enemy_act_seams.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_services.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_actions.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "program_startup.h"

namespace enemytest {

namespace {
// Size in bytes of the system heap class_model sets up when the world has none; the asset sets a
// test registers have to fit in it.
constexpr uint32_t kKindModelHeap = 4096;
}  // namespace

// One instance shared by the fixture, the tests and the global functions below. SetUp replaces it
// whole, so an answer has to be set after SetUp has run.
Seams g_seams;

namespace {

// 1024-unit cells: the grid spans 0 to 8192 in x and z.
constexpr uint8_t kGridExp = 10;
constexpr float kGridSpan = 8192.0f;
constexpr float kWallHeight = 1000.0f;
constexpr uint32_t kFloorFlags = 0x1, kWallFlags = 0x100;
constexpr uint32_t kEnemyMask = 0x1f001100;
constexpr uint8_t kChannelRootTranslation = kChannelRoot | kChannelTranslation;
// The controller kinds FakeMotion can serve. The kind decides how lay_banks writes the root motion
// and whether install binds a model, so banks laid for one kind do not suit another.
constexpr uint8_t kLayered = 1, kPerFrame = 2, kMatrix = 5;
constexpr uint32_t kNoLayer = 0x80;
constexpr uint32_t kBindMask = 0xffe0f;

fixture::CollisionTriSpec tri(int16_t a, int16_t b, int16_t c, uint32_t flags) {
  fixture::CollisionTriSpec t;
  t.v[0] = a;
  t.v[1] = b;
  t.v[2] = c;
  t.flags = flags;
  return t;
}

// A quad of four vertices a-b-c-d as two triangles.
void quad(fixture::CollisionChunkSpec& spec, const std::array<std::array<float, 3>, 4>& v,
          uint32_t flags) {
  // The base index is read before the vertices go in. For the second quad of a spec it is 4,
  // giving triangles 4-5-6 and 4-6-7. Indices are 16-bit signed, which bounds the vertices one
  // spec can hold.
  const int16_t b = int16_t(spec.vertices.size());
  for (const auto& p : v) spec.vertices.push_back(p);
  spec.triangles.push_back(tri(b, int16_t(b + 1), int16_t(b + 2), flags));
  spec.triangles.push_back(tri(b, int16_t(b + 2), int16_t(b + 3), flags));
}

// MT19937's output tempering undone: the state word that tempers to y.
uint32_t untemper(uint32_t y) {
  // Solves x ^ (x >> shift) = v by repetition. The top shift bits of v are already right, and each
  // pass settles shift more below them: for a shift of 11, 11 bits, then 22, then all 32. Passes
  // after that change nothing, so 32 are enough for any shift from 1 up.
  auto undo_right = [](uint32_t v, int shift) {
    uint32_t x = v;
    for (int i = 0; i < 32; ++i) x = v ^ (x >> shift);
    return x;
  };
  // The mirror case: the low shift bits are right at the start and each pass settles the next ones
  // up. The mask has to be the one the tempering step used.
  auto undo_left = [](uint32_t v, int shift, uint32_t mask) {
    uint32_t x = v;
    for (int i = 0; i < 32; ++i) x = v ^ ((x << shift) & mask);
    return x;
  };
  // Tempering shifts right 11, left 7, left 15, right 18, so the steps are undone from the last to
  // the first. Another order would give a word that tempers to some other value.
  y = undo_right(y, 18);
  y = undo_left(y, 15, 0xefc60000u);
  y = undo_left(y, 7, 0x9d2c5680u);
  return undo_right(y, 11);
}

// A root channel whose value grows by step each frame, from 0 at the first frame.
fixture::Bytes root_curves(const Vec4& step, uint16_t length) {
  // The second key never falls on frame 0, so a motion of one frame still gets two distinct keys,
  // at 0 and 1.
  const uint16_t last = length > 1 ? uint16_t(length - 1) : 1;
  auto k = [&](float s) {
    // With a step of 2 and a length of 5 the keys are value 0 at frame 0 and value 8 at frame 4,
    // both carrying the step 2 in their last two fields. The value is the distance from the start,
    // not the move of one frame.
    return std::vector<fixture::MotionKey>{{0, 0.0f, s, s}, {last, s * float(last), s, s}};
  };
  return fixture::motion_curves(k(step.x), k(step.y), k(step.z));
}

// The per-frame controller's root channel: the step of every frame.
fixture::Bytes root_per_frame(const Vec4& step, uint16_t length) {
  std::vector<float> v;
  // Three floats a frame, each the move of that frame alone, unlike the running total root_curves
  // writes. A length of 3 gives nine floats.
  for (uint16_t f = 0; f < length; ++f) v.insert(v.end(), {step.x, step.y, step.z});
  return fixture::motion_floats(v);
}

}  // namespace

void script_rand(std::initializer_list<uint32_t> draws) {
  Mt19937State& s = MtState;
  // Seeding fills the state words, so it has to come before the scripted ones are written or it
  // would overwrite them.
  if (!s.seeded) mt_seed(kMtDefaultSeed);
  // The next draws come from the first words, with no regeneration before the last of them.
  s.next = 0;
  s.left = Mt19937State::kWords + 1;
  int32_t i = 0;
  // Each draw takes one state word, so the list may hold at most kWords of them. Words past the
  // list keep what they held, and draws after the scripted ones come from those.
  for (uint32_t d : draws) s.word[i++] = untemper(d);
}

// The fraction must be at least 0 and below 1: 0.5 gives 0x80000000, while 1.0 would give 2^32,
// which does not fit the word.
uint32_t rand_word_of(double fraction) { return uint32_t(fraction * 4294967296.0); }

void script_fast_random(uint32_t next, uint32_t w) {
  // There are three words, and any other index leaves the generator as it is.
  if (w > 2) return;
  // Works backwards from a step that rotates the word left by one, adds 1 and xors kFastRandXor.
  // If next ^ kFastRandXor is 4, rotated is 3 and the stored word is 0x80000001; rotating that
  // left gives 3, and adding 1 gives 4 again. The subtraction may wrap below 0, which unsigned
  // arithmetic undoes in the step.
  const uint32_t rotated = (next ^ kFastRandXor) - 1;
  g_System.fast_random[w] = rotated >> 1 | rotated << 31;
}

namespace {

// The four banks' bytes the scripts lay for a controller kind (empty for a bank no script names).
std::array<fixture::Bytes, 4> lay_banks(const std::vector<MotionScript>& motions, uint8_t kind) {
  std::array<fixture::Bytes, 4> out;
  for (uint32_t b = 0; b < 4; ++b) {
    std::vector<fixture::Bytes> records;
    for (const MotionScript& m : motions) {
      // The high byte of the word picks the bank, so a script for bank 4 or above matches no pass
      // and is left out.
      if ((m.word >> 8) != b) continue;
      const uint32_t n = m.word & 0xff;
      // The motion number is the record's index, so the numbers skipped stay as empty records.
      // Word 0x0203 lands in bank 2 as record 3, behind three empty ones if nothing else fills
      // them. A later script with the same word replaces the earlier.
      if (records.size() <= n) records.resize(n + 1);
      fixture::MotionRecordSpec spec;
      spec.frames = m.length;
      spec.events = m.keys;
      if (kind == kMatrix) {
        // The matrix controller's data is laid by frame: the root step of each.
        spec.channels = {{kChannelRootTranslation, 0, {}}};
        for (uint16_t f = 0; f < m.length; ++f)
          spec.frame_data.push_back(
              fixture::motion_floats({m.root_step.x, m.root_step.y, m.root_step.z, 0.0f}));
      } else {
        // The same step takes two shapes here: a running position for the layered controller, a
        // move per frame for the per-frame one.
        spec.channels = {{kChannelRootTranslation, 0,
                          kind == kLayered ? root_curves(m.root_step, m.length)
                                           : root_per_frame(m.root_step, m.length)}};
      }
      records[n] = fixture::motion_record(spec);
    }
    if (!records.empty()) out[b] = fixture::motion_bank(records);
  }
  return out;
}

bool same_scripts(const std::vector<MotionScript>& a, const std::vector<MotionScript>& b) {
  // The four-iterator form also compares the lengths, so a list that is only the start of another
  // does not match. Order counts too: the same scripts in another order are laid again.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const MotionScript& x, const MotionScript& y) {
                      return x.word == y.word && x.length == y.length && x.keys == y.keys &&
                             x.root_step.x == y.root_step.x && x.root_step.y == y.root_step.y &&
                             x.root_step.z == y.root_step.z && x.root_step.w == y.root_step.w;
                    });
}

// The bytes depend on nothing but the scripts and the controller kind, and a suite that makes an
// enemy in every case (a kind's 256 scripted motions, sanitized) would spend most of its time
// laying the same banks again: they are laid once per process and copied into each case's fresh
// console memory. The last few script lists are kept.
const std::array<fixture::Bytes, 4>& laid_banks(const std::vector<MotionScript>& motions,
                                                uint8_t kind) {
  struct Laid {
    std::vector<MotionScript> motions;
    uint8_t kind;
    std::array<fixture::Bytes, 4> banks;
  };
  // Entries leave in the order they were laid, whether or not they were used since.
  constexpr size_t kKept = 8;
  // Adding or dropping at the ends of a deque leaves references to its other elements valid. A
  // returned reference therefore lasts until its own entry is dropped, eight misses later at the
  // latest for a full list, and install copies the bytes out before any further lookup.
  static std::deque<Laid> laid;
  for (const Laid& l : laid)
    if (l.kind == kind && same_scripts(l.motions, motions)) return l.banks;
  if (laid.size() == kKept) laid.pop_front();
  laid.push_back(Laid{motions, kind, lay_banks(motions, kind)});
  return laid.back().banks;
}

}  // namespace

bool FakeMotion::install(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  if (c == nullptr || (c->kind != kLayered && c->kind != kPerFrame && c->kind != kMatrix))
    return false;
  if (c->kind != kLayered) {
    // Its root channel moves the object through the model's root matrix, as a kind's set-up
    // binds it.
    Model* m = o->model.get();
    if (m == nullptr) return false;
    motion_bind_model(c, m, kBindMask);
  }
  const std::array<fixture::Bytes, 4>& laid = laid_banks(motions_, c->kind);
  for (uint32_t b = 0; b < 4; ++b) {
    const fixture::Bytes& bytes = laid[b];
    // A bank without scripts leaves the controller's and the object's entries for it as they were,
    // and bank(b) keeps its earlier value, 0 at first.
    if (bytes.empty()) continue;
    void* at = emu::console_static_bytes(bytes.size(), 16);
    if (at == nullptr) return false;
    std::memcpy(at, bytes.data(), bytes.size());
    banks_[b] = emu::to_addr(at);
    // The address is registered and then written to both the controller and the object, so the two
    // agree on which data the bank number means.
    motion_bank_register(banks_[b], uint32_t(bytes.size()));
    c->motion_bank[b] = banks_[b];
    o->motion_banks[b] = banks_[b];
  }
  // The cast holds only for the layered kind, hence the test on the kind first.
  if (c->kind == kLayered)
    motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, kNoLayer, kNoLayer, kNoLayer);
  return true;
}

bool FakeMotion::start(GameObject* o, uint16_t word, uint32_t blend, uint32_t mode) const {
  MotionController* c = o->motion_links.motion_current.get();
  if (c == nullptr) return false;
  // The word splits as in the scripts: 0x0203 asks for motion 3 from bank 2, with the blend packed
  // beside the number by motion_code. install has to have laid that bank, since bank() gives 0
  // otherwise.
  return motion_ops(c).start(c, bank(word >> 8), motion_code(word & 0xff, blend), mode) != 0;
}

void EnemyHarness::SetUp() {
  ASSERT_TRUE(test::program_startup().started);
  // The start-up's class-2 rows are put back after the world's own tables are restored.
  class2_rows_ = obj_descriptor_find(2, 0);
  // Set ahead of the base SetUp, which runs with this value in place.
  record_classes = false;
  ObjectWorld::SetUp();
  // The wipe of console memory took the effect stores and pool with it: the manager starts
  // again as the game's initialisation starts it, with nothing registered, so one case's
  // effect data never answers for the next one's.
  g_EffectManager = EffectManager{};
  effect_register_families();
  effect2_register_families();
  // Brings back the default answers, among them 1 for dispose_done and dissolve_result, and
  // empties the records of the case before.
  g_seams = Seams{};
  DbgReportOnceForgetAll();
  game_record_init();
  // Banks registered by an earlier case point into console memory that has since been wiped, so
  // they are dropped before any new one is registered.
  motion_banks_forget();
  g_AreaState = AreaState{};
  collision_world_reset();
  water_surface_list_set(nullptr);
  // Taken after the base SetUp because that wipes console memory; a player made earlier would be
  // lost with it.
  player = emu::console_static<CharacterObject>(1);
  ASSERT_NE(player, nullptr);
  player->alive = 1;
  player->class_id = 0;
  player->target_class = 3;
  player->hp = player->hp_max = 100;
  player->position = Vec4{0, 0, 0, 1};
  obj_player_set(player);
}

void EnemyHarness::TearDown() {
  // Done while the system heap is still set, because the registered sets live on it.
  for (const auto& m : kind_models_) asset_unregister(m[0], m[1], 0, 0, 0);
  kind_models_.clear();
  // Only a heap class_model put there is taken away. Its bytes are console memory, so the pointer
  // must not outlast the case.
  if (own_system_heap_) g_System.system_heap = nullptr;
  own_system_heap_ = false;
  obj_player_set(nullptr);
  water_surface_list_set(nullptr);
  collision_world_reset();
  ObjectWorld::TearDown();
  obj_descriptor_install(2, class2_rows_);
}

EnemyObject* EnemyHarness::make_enemy(uint8_t kind, uint8_t variant, const KindSpec* spec) {
  GameObject* o = obj_create(ObjectCreateParams{2, kind, variant, 1, 0, 0, 0});
  if (o == nullptr) return nullptr;
  EnemyObject* e = enemy_of(o);
  // The spec's routines replace those the creator copied from the class row. This happens before
  // the enemy's first frame, so the replaced ones do not run through these fields.
  if (spec != nullptr) {
    e->first_call = obj_code_register(spec->init);
    e->per_frame = obj_code_register(spec->main);
    e->post_hook = obj_code_register(spec->extra);
  }
  // Stands 100 units along z from the player SetUp puts at the origin; a test may move it before
  // the first frame.
  e->position = Vec4{0, 0, 100, 1};
  return e;
}

void EnemyHarness::frame(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    obj_update_all();
    // The followed enemy is looked up in the class-2 list before it is read, since an earlier
    // frame may have freed it. Once it is gone, frames still run but add no rows.
    const bool valid = followed_ != nullptr &&
                       obj_list_find(uint32_t(obj_list_of(2)), followed_, nullptr) != nullptr;
    if (valid) {
      const EnemyObject* e = followed_;
      // The state word packs four bytes: state 1, sub-state 2, parameter 0 and step 3 give
      // 0x03000201.
      trace.push_back(TraceRow{e->routine,
                               uint32_t(e->state) | uint32_t(e->sub_state) << 8 |
                                   uint32_t(e->parameter) << 16 | uint32_t(e->step) << 24,
                               e->busy, e->hit_state, e->hp, e->target_level, e->dispose.phase});
    }
    // Runs after the trace row is taken, so an enemy marked for removal during this frame still
    // leaves the row of its last frame.
    obj_remove_marked_all();
  }
}

void EnemyHarness::hit(EnemyObject* e, const HitSpec& spec) {
  LastHitBlock& h = e->last_hit;
  // Clearing first keeps fields of an earlier hit from leaking into this one; without an attacker
  // its position stays at the block's default.
  h = LastHitBlock{};
  h.attack_flags = spec.flags;
  h.attacker = emu::cptr<GameObject>(spec.attacker ? emu::to_addr(spec.attacker) : 0);
  h.damage = spec.damage;
  h.param19 = spec.reaction;
  h.attack_id = spec.attack_id;
  if (spec.attacker) h.attacker_position = spec.attacker->position;
  // The count grows with each call while the record holds only the last hit, so two calls before a
  // frame leave a count of 2 and the second hit's data.
  ++e->hits_taken;
}

void EnemyHarness::area_effects(std::initializer_list<uint8_t> banks, uint32_t pool) {
  g_System.resident_top = 0x1000000;  // main memory the object world leaves free
  effect_pool_build(pool);
  // Sixteen lists of one entry each; every bank asked for gets its own copy of these bytes.
  const std::vector<uint8_t> blob = fixture::effect_blob(
      std::vector<std::vector<fixture::EffectFrame>>(16, {fixture::EffectFrame{0, 200}}));
  for (uint8_t bank : banks) {
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    std::memcpy(at, blob.data(), blob.size());
    effect_register_data(emu::to_addr(at), bank, 0, uint32_t(blob.size()));
  }
}

bool EnemyHarness::record_contact(EnemyObject* e, GameObject* attacker) {
  if (e->hit_volume_count == 0 || attacker == nullptr || attacker->hit_volume_count == 0)
    return false;
  HitVolume* own = e->hit_volumes[0].get();
  HitVolume* theirs = attacker->hit_volumes[0].get();
  if (own == nullptr || theirs == nullptr) return false;
  // Slot 0 is overwritten and the count set to 1, so a second contact replaces the first, though
  // hits_taken still rises.
  own->partners[0] = theirs;
  own->record_count = 1;
  ++e->hits_taken;
  return true;
}

void EnemyHarness::flat_floor(float height) {
  has_floor_ = true;
  floor_height_ = height;
  // Everything is built again from the stored height and boxes, so a floor set after the boxes
  // lifts them with it, and calls may come in either order.
  load_background();
}

void EnemyHarness::wall_box(float x0, float z0, float x1, float z1) {
  boxes_.push_back({x0, z0, x1, z1});
  load_background();
}

void EnemyHarness::load_background() {
  fixture::CollisionChunkSpec spec;
  spec.grid_exp = kGridExp;
  // Without a floor the height is still 0, and the boxes stand there.
  const float y = floor_height_;
  if (has_floor_)
    quad(spec, {{{0, y, 0}, {0, y, kGridSpan}, {kGridSpan, y, kGridSpan}, {kGridSpan, y, 0}}},
         kFloorFlags);
  // A floor at 50 gives walls from 50 to 1050.
  const float top = y + kWallHeight;
  for (const auto& b : boxes_) {
    // The windings below face outward only when x0 < x1 and z0 < z1; swapped corners would turn
    // faces inward.
    const float x0 = b[0], z0 = b[1], x1 = b[2], z1 = b[3];
    // Facing out of the box.
    quad(spec, {{{x0, y, z0}, {x0, y, z1}, {x0, top, z1}, {x0, top, z0}}}, kWallFlags);
    quad(spec, {{{x1, y, z0}, {x1, top, z0}, {x1, top, z1}, {x1, y, z1}}}, kWallFlags);
    quad(spec, {{{x0, y, z0}, {x0, top, z0}, {x1, top, z0}, {x1, y, z0}}}, kWallFlags);
    quad(spec, {{{x0, y, z1}, {x1, y, z1}, {x1, top, z1}, {x0, top, z1}}}, kWallFlags);
  }
  // The cell size follows from the exponent: 1 << 10 is 1024, so the 8192 span is eight cells each
  // way. The spec carries the same exponent, and the two have to agree.
  g_AreaState.grid_exp = kGridExp;
  g_AreaState.grid_size = uint16_t(1u << kGridExp);
  const fixture::Bytes bytes = fixture::collision_chunk(spec);
  void* at = emu::console_static_bytes(bytes.size(), 16);
  ASSERT_NE(at, nullptr);
  std::memcpy(at, bytes.data(), bytes.size());
  // The new chunk holds the whole background, so the old world is cleared first instead of being
  // added to.
  collision_world_reset();
  collision_data_load(emu::to_addr(at), uint32_t(bytes.size()));
  ASSERT_NE(collision_world(), nullptr);
  ASSERT_NE(collision_world()->vertex_count, 0) << "the background was refused";
}

void EnemyHarness::give_body(GameObject* o, float radius) {
  EnemyObject* e = enemy_of(o);
  CollisionBody* body = emu::console_static<CollisionBody>(1);
  ASSERT_NE(body, nullptr);
  collision_body_init(body, radius, 100.0f, -100.0f, &e->position);
  collision_set_mask(body, kEnemyMask);
  // The link runs both ways: the body carries its owner's console address, and the enemy points to
  // the body.
  collision_probe_set_owner(body, emu::to_addr(static_cast<GameObject*>(e)));
  e->body = body;
}

fixture::ModelChunkSpec EnemyHarness::chain_spec(uint32_t joints) {
  fixture::ModelChunkSpec spec;
  // Parent 255 marks the root and every other joint hangs from the one before: three joints get
  // parents 255, 0 and 1. The count must not pass 256, or a child's parent would come out as 255
  // too.
  for (uint32_t j = 0; j < joints; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
  return spec;
}

Model* EnemyHarness::give_model(GameObject* o, uint32_t joints) {
  return give_model(o, chain_spec(joints));
}

bool EnemyHarness::class_model(uint8_t cls, uint8_t kind, const fixture::ModelChunkSpec& spec) {
  const fixture::Bytes chunk = fixture::model_chunk(spec);
  void* at = emu::console_static_bytes(chunk.size(), 16);
  if (at == nullptr) return false;
  std::memcpy(at, chunk.data(), chunk.size());
  // The sets live on the system heap, which the harness's world does not carve: a small one for
  // the test's own sets.
  if (g_System.system_heap.get() == nullptr) {
    auto* heap = emu::console_static<HeapAllocator>(1);
    void* bytes = emu::console_static_bytes(kKindModelHeap, 16);
    if (heap == nullptr || bytes == nullptr) return false;
    heap_init(heap, static_cast<uint8_t*>(bytes), kKindModelHeap);
    g_System.system_heap = heap;
    // Tells TearDown that the heap is the harness's own; a heap already present is used and left
    // in place.
    own_system_heap_ = true;
  }
  if (asset_register(emu::to_addr(at), 132, cls, kind, 0, 0, 0) != 1) return false;
  // Noted only once the registration succeeded, so TearDown unregisters just the sets that were
  // accepted.
  kind_models_.push_back({cls, kind});
  return true;
}

Model* EnemyHarness::give_model(GameObject* o, const fixture::ModelChunkSpec& spec) {
  const fixture::Bytes chunk = fixture::model_chunk(spec);
  void* at = emu::console_static_bytes(chunk.size(), 16);
  Model* m = emu::console_static<Model>(1);
  if (at == nullptr || m == nullptr) return nullptr;
  std::memcpy(at, chunk.data(), chunk.size());
  *m = Model{};
  // The size is read from the chunk at its console address, so the copy above has to come first.
  const uint32_t need = model_buffer_size(emu::to_addr(at));
  void* buffer = emu::console_static_bytes(need, 16);
  if (buffer == nullptr) return nullptr;
  model_init(m, emu::to_addr(at), nullptr, emu::to_addr(buffer), 0);
  // The object gets the model only after it is set up; on an earlier failure it keeps what it had.
  o->model = m;
  return m;
}

WaterSurface* EnemyHarness::water_surface(float level) {
  // Two entries: the surface itself and a default one that closes the list, since no count is
  // passed along with it.
  WaterSurface* list = emu::console_static<WaterSurface>(2);
  if (list == nullptr) return nullptr;
  list[0] = WaterSurface{};
  list[0].kind = 2;
  list[0].draw_mode = 1;
  // Minimum and maximum share the same y, so the surface is flat at the level.
  list[0].min[0] = 0, list[0].min[1] = level, list[0].min[2] = 0;
  list[0].max[0] = kGridSpan, list[0].max[1] = level, list[0].max[2] = kGridSpan;
  list[0].columns = 4;
  list[0].rows = 4;
  list[0].speed = 0.5f;
  list[0].damping = 0.99f;
  list[1] = WaterSurface{};
  // The list is set before the set-up call, which takes no argument and works on the list in
  // place.
  water_surface_list_set(list);
  water_surfaces_setup();
  return list;
}

void player_pull(bool on) {
  GameObject* p = obj_player();
  if (p == nullptr) return;
  // Changes the pull bit alone; the player's other action flags stay.
  uint32_t& act2 = pl_act_flags2(p);
  act2 = on ? act2 | kAct2Pull : act2 & ~kAct2Pull;
}

void player_window_strike(bool on) {
  GameObject* p = obj_player();
  if (p == nullptr) return;
  p->routine = kRoutineMain;
  p->state = on ? kPlStAction : 0;
  uint32_t& act2 = pl_act_flags2(p);
  // Both strike bits are cleared before one may be set, so armed and disarmed are not left on
  // together, and off leaves neither.
  act2 &= ~(kAct2StrikeArmed | kAct2StrikeDisarmed);
  if (on) act2 |= kAct2StrikeArmed;
}

}  // namespace enemytest

using enemytest::g_seams;

// The enemy's seams, scripted and recorded.
GameObject* enemy_drain_single_target() { return g_seams.drain_target; }
int32_t enemy_drain_amount(GameObject*) { return g_seams.drain_amount; }
void enemy_feet_setup(GameObject* e) { g_seams.feet_setups.push_back(e); }
void enemy_feet_spawn(GameObject* e) { g_seams.feet_spawns.push_back(e); }
#ifndef ENEMY_HARNESS_REAL_DEATH
// Suites of the routines around them script death, disposal, the grab check and the voice; the
// damage suites build the harness without these and run the real ones.
void enemy_death_start(GameObject* e) { g_seams.deaths.push_back(e); }
// Answers with dispose_done, 1 by default; a test sets it to 0 to keep the disposal from
// finishing.
int32_t enemy_dispose_step(GameObject* e) {
  g_seams.dispose_steps.push_back(e);
  return g_seams.dispose_done;
}
int32_t enemy_grab_check(GameObject* e) {
  g_seams.grab_checks.push_back(e);
  return g_seams.grab_check;
}
void enemy_se_voice(GameObject* e, uint32_t) { g_seams.voices.push_back(e); }
#endif

// What hit handling and disposal reach: scripted and recorded.
int32_t enemy_dissolve_start(GameObject*) {
  ++g_seams.dissolve_starts;
  return g_seams.dissolve_result;
}
void enemy_pin_effect(GameObject*, uint8_t on) { g_seams.pin_effects.push_back(on); }
void enemy_rumble(uint32_t kind, uint32_t strength) { g_seams.rumbles.push_back({kind, strength}); }
void enemy_drop_indexed(GameObject* e) { g_seams.indexed_drops.push_back(e); }
void enemy_drop_pickup(GameObject* e, uint16_t item, uint8_t count) {
  g_seams.pickups.push_back({e, item, count});
}
int32_t enemy_feet_effect(GameObject* e) {
  g_seams.feet_effects.push_back(e);
  return g_seams.feet_result;
}
void enemy_ground_effect_random(GameObject* e) { g_seams.ground_random.push_back(e); }
void enemy_ground_effect_three(GameObject* e) { g_seams.ground_three.push_back(e); }
int32_t enemy_challenge_trigger(GameObject*, uint8_t n) {
  g_seams.challenge_triggers.push_back(n);
  return g_seams.challenge_takes;
}
bool enemy_option_finish_effect() { return g_seams.finish_effect_option; }
void enemy_shape_standing(GameObject* e, int32_t frames) {
  // Standing and lying requests share one list, told apart by the flag, so the order between them
  // can be checked.
  g_seams.shapes.push_back({e, true, frames});
}
void enemy_shape_lying(GameObject* e, int32_t frames) {
  g_seams.shapes.push_back({e, false, frames});
}

// What the action steps read of the player and ask of the drawing.
bool enemy_player_hold_flag(GameObject*) { return g_seams.hold_flag; }
void enemy_emerge_draw(GameObject* e, const Mat4&) { g_seams.emerge_draws.push_back(e); }
void enemy_normal_draw(GameObject* e) { g_seams.normal_draws.push_back(e); }

// The services the enemy layer forwards to: recorded, and parts and damage still made by their
// owners.
void enemy_shake_request(int32_t mode, int32_t x, int32_t y, int32_t frames) {
  g_seams.shakes.push_back({mode, x, y, frames});
}
GameObject* enemy_part_create(GameObject* enemy, uint32_t kind, uint32_t variant) {
  GameObject* made = part_create(enemy, kind, variant, 1, 0, 0, 0);
  // Recorded after the creation so that the entry can hold the result, including null when no part
  // was made.
  g_seams.parts.push_back({enemy, kind, variant, false, made});
  return made;
}
GameObject* enemy_part_spawn(GameObject* enemy, uint32_t kind, uint32_t variant) {
  GameObject* made = part_spawn(enemy, kind, variant, 0, 0, 0);
  g_seams.parts.push_back({enemy, kind, variant, true, made});
  return made;
}
int32_t enemy_player_damage(GameObject* player, int32_t amount, uint32_t flags) {
  // The damage is really dealt, so the player's hit points change; the record keeps the value the
  // routine returned.
  const int32_t hp = pl_take_damage(player, amount, flags, 0);
  g_seams.damage.push_back({player, amount, flags, hp});
  return hp;
}

// The sound manager's requests.
void se_request(uint32_t id, int32_t param, const void* source, uint32_t flags, int32_t, uint8_t,
                int32_t) {
  // Requests and stops go into the same list, which keeps their order; a stop has no source and
  // flags of 0.
  g_seams.sounds.push_back({id, param, source, false, flags});
}
void se_stop(uint32_t id, int32_t param) { g_seams.sounds.push_back({id, param, nullptr, true}); }
void se_stop_voices(int32_t, int32_t) {}
void se_request_motion_key(uint32_t kind, int32_t, int32_t motion_set, int32_t param, const Model*,
                           uint32_t key_flags, int32_t) {
  // The record's order differs from the parameters': kind becomes list and motion_set becomes key.
  g_seams.motion_keys.push_back({kind, param, motion_set, key_flags});
}
void se_request_joint_surface(int32_t kind, int32_t motion, int32_t key, int32_t param,
                              const Model*) {
  // The names shift on the way into the record: kind is stored as table, motion as kind and key as
  // joint.
  g_seams.surfaces.push_back({kind, motion, key, param});
}
void se_request_surface(uint32_t, const Vec4*, int32_t) {}
void se_pause_control(int32_t) {}
void se_track_mark_item(int32_t) {}

// The family-10 trails (none is made, as by their stand-in).
int32_t fx10_spawn_trail(GameObject* object, uint8_t kind, uint8_t joint, uint16_t width,
                         uint32_t colour, const Vec4*) {
  g_seams.trails.push_back({object, kind, joint, width, colour});
  // The call is recorded, but the caller is told that no trail was made.
  return 0;
}

// The family-12 sparks.
int32_t fx12_spawn_hit_sparks(GameObject* object, const uint8_t* table, uint32_t packed) {
  g_seams.sparks.push_back({object, table, packed});
  // Unlike the trail, this reports success although no spark is made.
  return 1;
}
