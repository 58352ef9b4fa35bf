#pragma once
// em1d's effect set over the started program: effect data in the banks the set uses (list 1
// loops, list 2 runs out after 16 frames), an em1d-like body with 39 joint points (point j is
// joint j's translation), its weapon part, recorded sound requests, and a small trace of what
// the effect update passes leave on an instance.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "../../effect/family_fixture.h"
#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/special/em1d_fx.h"
#include "game/special/em1d_fx_internal.h"

namespace em1dtest {

struct Sound {
  uint32_t id;
  uint32_t key;
  uint32_t flags;
  Vec4 at;
};
std::vector<Sound>& sounds();
std::vector<Sound>& stops();

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t alpha_of(uint32_t colour) { return uint8_t(colour >> 24); }
inline uint32_t key_of(const EffectInstance* e) { return emu::to_addr(e); }

inline constexpr uint32_t kJoints = 39;
// Joints 4 and 8 stand below the floor trail's height, 10262.38.
inline constexpr float kBodyY = 10200.0f;

class Em1dFx : public familytest::FamilyFixture {
 protected:
  void SetUp() override {
    start({});
    // Lists 0, 3, 4 and 5 are instance looks; list 1 loops; list 2 ends after 8 records of 2.
    std::vector<fixture::EffectFrame> loop(16, fixture::EffectFrame{0, 2});
    loop.push_back({0, 16, true});
    std::vector<fixture::EffectFrame> runs(8, fixture::EffectFrame{0, 2});
    runs.push_back({0, 0});
    const std::vector<fixture::EffectFrame> still = {{0, 250}, {0, 0}};
    const auto data = fixture::effect_blob({still, loop, runs, still, still, still});
    for (uint8_t bank : {0, 2, 5}) place.reg(bank, 0, data);
    for (uint8_t entry : {0, 1, 4}) place.reg(26, entry, data);
    sounds().clear();
    stops().clear();
    game_flag_clear(em1dfx::kBladeQuietFlag);
    owner = body();
  }

  // A character whose joint j stands at (11800 + 4j, y + 6j, 11800 + 2j) with an identity
  // turn; joint point j is joint j's translation with radius 1.
  ActorObject* body(float y = kBodyY) {
    auto* o = new (alloc(sizeof(CharacterObject))) CharacterObject();
    auto* m = new (alloc(sizeof(Model))) Model();
    const uint32_t world = place.put(std::vector<uint8_t>(sizeof(Mat4) * kJoints));
    m->joint_count = kJoints;
    m->world = world;
    o->class_id = 2;
    o->alive = 1;
    o->flags = kObjActive | kObjVisible;
    o->model = m;
    o->position = Vec4{11800, y, 11800, 1};
    for (uint32_t j = 0; j < kJoints; ++j)
      place_joint(o, j, {11800 + 4.0f * j, y + 6.0f * j, 11800 + 2.0f * j, 1});
    std::vector<uint8_t> words(4 * kJoints), list;
    for (uint32_t j = 0; j < kJoints; ++j) {
      const uint32_t w = 1u << 16 | 0x8000 | j;
      std::memcpy(&words[4 * j], &w, 4);
      list.push_back(uint8_t(j));
    }
    list.push_back(0x80);
    o->effect_params[0] = uint8_t(kJoints);
    o->effect_data[0] = emu::cptr<uint8_t>(place.put(words));
    const uint32_t lists = place.put(list);
    std::vector<uint8_t> table(16);
    for (int k = 0; k < 4; ++k) std::memcpy(&table[4 * k], &lists, 4);
    o->effect_data[1] = emu::cptr<uint8_t>(place.put(table));
    return o;
  }

  // Joint j of the object's model moved to the point, its turn kept.
  static void place_joint(GameObject* o, uint32_t j, const Vec4& at) {
    Mat4* m = model_world_matrix(o->model.get(), j);
    if (m->row[0].x == 0 && m->row[1].y == 0) {
      m->row[0] = Vec4{1, 0, 0, 0};
      m->row[1] = Vec4{0, 1, 0, 0};
      m->row[2] = Vec4{0, 0, 1, 0};
    }
    m->row[3] = at;
  }
  static Mat4* joint(GameObject* o, uint32_t j) { return model_world_matrix(o->model.get(), j); }

  // The weapon part (kind 0x98, key 0) in the owner's first child slot, its root joint at the
  // point.
  PartObject* weapon(const Vec4& at = {11900, 10300, 11800, 1}) {
    auto* p = new (alloc(sizeof(PartObject))) PartObject();
    auto* m = new (alloc(sizeof(Model))) Model();
    m->joint_count = 1;
    m->world = place.put(std::vector<uint8_t>(sizeof(Mat4)));
    p->alive = 1;
    p->class_id = 4;
    p->kind = 0x98;
    p->part_key = 0;
    p->owner = owner;
    p->model = m;
    p->flags = kObjActive | kObjVisible;
    p->position = at;
    place_joint(p, 0, at);
    owner->children[0] = p;
    return p;
  }

  static std::vector<EffectInstance*> of_kind(uint8_t kind) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e : live())
      if (uint8_t(e->id >> 16) == 0xff && kind_of(e) == kind) out.push_back(e);
    return out;
  }
  static std::vector<EffectInstance*> of_family(uint8_t family) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e : live())
      if (uint8_t(e->id >> 16) == family) out.push_back(e);
    return out;
  }
  // The effect of that type, alone.
  EffectInstance* create(uint8_t type) {
    EffectInstance* e = em1dfx_create(owner, type);
    EXPECT_NE(e, nullptr);
    return e;
  }

  static std::vector<em1dfx::Particle*> particles(const EffectInstance* e) {
    std::vector<em1dfx::Particle*> out;
    ParticlePool* pool = em1dfx::pool_of(e);
    if (pool == nullptr) return out;
    for (uint16_t i = pool->active_head; i != kParticleNone;) {
      ParticleEntry* p = particle_entry(pool, i);
      out.push_back(reinterpret_cast<em1dfx::Particle*>(p));
      i = p->next;
    }
    return out;
  }
  static size_t live_particles(const EffectInstance* e) { return particles(e).size(); }
  // One pass in which no particle already there runs out of frames: the particles it made.
  size_t made_in_frame(const EffectInstance* e, uint32_t signals) {
    for (em1dfx::Particle* p : particles(e))
      if (p->frames_left == 1) p->frames_left = 2;
    const size_t before = live_particles(e);
    frame(signals);
    return alive(e) ? live_particles(e) - before : 0;
  }

  // One pass with the owner's frame signals; the signals are the owner's bits of this frame.
  void frame(uint32_t signals, int passes = 1) {
    for (int i = 0; i < passes; ++i) {
      owner->frame_flags = signals;
      update();
    }
  }
  // Passes with the signals until the instance is gone; the passes it took (limit + 1 if not).
  int frames_until_gone(const EffectInstance* e, uint32_t signals, int limit) {
    for (int n = 1; n <= limit; ++n) {
      frame(signals);
      if (!alive(e)) return n;
    }
    return limit + 1;
  }
  static size_t count_sounds(uint32_t id) {
    size_t n = 0;
    for (const Sound& s : sounds()) n += s.id == id;
    return n;
  }

  void* alloc(size_t bytes) { return emu::to_ptr<uint8_t>(place.put(std::vector<uint8_t>(bytes))); }

  ActorObject* owner = nullptr;
};

}  // namespace em1dtest
