#pragma once
// Family 4 over the started program, with its effect data in banks 0, 2, 5 and 6, the sound
// requests recorded, and a test enemy: a class-2 actor whose model has two joints (joint 1
// lifted by 1000), with the last-hit and after-death record the enemy kinds will keep (the only
// part of the start-up's family-4 world this fixture replaces) and two vertex groups of four
// vertices each at heights 0, 10, 20 and 30.
#include <gtest/gtest.h>

#include "../family_fixture.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "emu/gs/gs_registers.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx04_fields.h"
#include "game/effect/fx04_world.h"
#include "game/effect/particle_pool.h"
#include "game/object/game_object.h"

namespace fx04test {

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t family_of(const EffectInstance* e) { return uint8_t(e->id >> 16); }
inline uint8_t bank_of(const EffectInstance* e) { return uint8_t(e->id); }

extern std::vector<uint32_t> g_sounds;

inline Fx04Enemy* g_enemy = nullptr;
inline uint32_t g_enemy_object = 0;

class Fx04 : public familytest::FamilyFixture {
 protected:
  static constexpr uint32_t kGroups = 2, kVertices = 4;

  void SetUp() override {
    start({0, 2, 5, 6});
    g_sounds.clear();
    make_enemy();
    saved_ = fx04_world();
    Fx04World w = saved_;
    w.enemy = [](uint32_t object) { return object == g_enemy_object ? g_enemy : nullptr; };
    fx04_set_world(w);
  }
  void TearDown() override {
    fx04_set_world(saved_);
    g_enemy = nullptr;
    g_enemy_object = 0;
    familytest::FamilyFixture::TearDown();
  }

  void make_enemy() {
    enemy = emu::console_static<ActorObject>(1);
    enemy->alive = 1;
    enemy->class_id = 2;
    enemy->position = Vec4{0, 0, 0, 1};
    Model* m = emu::console_static<Model>(1);
    Mat4* world = emu::console_static<Mat4>(2);
    for (uint32_t j = 0; j < 2; ++j) {
      world[j].row[0] = Vec4{1, 0, 0, 0};
      world[j].row[1] = Vec4{0, 1, 0, 0};
      world[j].row[2] = Vec4{0, 0, 1, 0};
      world[j].row[3] = Vec4{0, 1000.0f * float(j), 0, 1};
    }
    m->joint_count = 2;
    m->world = emu::to_addr(world);
    enemy->model = m;
    record = emu::console_static<Fx04Enemy>(1);
    refs = emu::console_static<DissolveGroupRef>(kGroups);
    for (uint32_t g = 0; g < kGroups; ++g) {
      auto* group = emu::console_static<DissolveGroup>(1);
      float* positions = emu::console_static<float>(3 * kVertices);
      uint8_t* joints = emu::console_static<uint8_t>(kVertices);
      flags[g] = emu::console_static<uint16_t>(kVertices);
      for (uint32_t v = 0; v < kVertices; ++v) {
        // Group 0 on x = 1, group 1 on x = -2; heights 0, 10, 20, 30.
        positions[3 * v] = g == 0 ? 1.0f : -2.0f;
        positions[3 * v + 1] = 10.0f * float(v);
        positions[3 * v + 2] = 0;
        joints[v] = uint8_t((v & 1) << 2);  // joints 0 and 1 by turns
      }
      group->count = kVertices;
      group->positions = positions;
      group->joints = joints;
      refs[g].flags = flags[g];
      refs[g].group = group;
      groups[g] = group;
    }
    record->group_count = kGroups;
    record->groups = refs;
    record->enemy_kind_flags = 0x100;
    g_enemy = record;
    g_enemy_object = emu::to_addr(enemy);
  }

  // A dissolve of that kind and bank for the enemy, as the choice would make it.
  EffectInstance* dissolve(uint8_t kind, uint8_t bank = 6, uint8_t mode = 0) {
    EffectInstance* e = effect_create(uint32_t(kind) << 24 | 4u << 16 | bank, 0x8000000);
    EXPECT_NE(e, nullptr);
    e->owner = enemy;
    fx04::Fields{e}.mode() = mode;
    fx04::Fields{e}.set_child_category(0x8000400);
    return e;
  }
  uint32_t gone() const {
    uint32_t n = 0;
    for (uint32_t g = 0; g < kGroups; ++g)
      for (uint32_t v = 0; v < kVertices; ++v) n += (flags[g][v] & kVertexGone) != 0;
    return n;
  }
  bool is_gone(uint32_t g, uint32_t v) const { return flags[g][v] & kVertexGone; }
  // The vertex-flag commands queued in the arena since the fixture began, by group address.
  std::vector<uint32_t> vertex_commands() const {
    std::vector<uint32_t> out;
    for (uint32_t at = arena_start; at + 16 <= g_System.packet_cursor; at += 16) {
      const auto* q = emu::to_ptr<const uint64_t>(at);
      const GsRenderCommand c{q[0]};
      if (q[1] == gsreg::kRenderCommand && c.command() == 11) out.push_back(c.p());
    }
    return out;
  }
  static uint32_t live_particles(const EffectInstance* e) {
    const auto* pool = emu::to_ptr<const ParticlePool>(e->buffer);
    uint32_t n = 0;
    for (uint16_t i = pool->active_head; i != kParticleNone;
         i = particle_entry(const_cast<ParticlePool*>(pool), i)->next)
      ++n;
    return n;
  }

  ActorObject* enemy = nullptr;
  Fx04Enemy* record = nullptr;
  DissolveGroupRef* refs = nullptr;
  DissolveGroup* groups[kGroups] = {};
  uint16_t* flags[kGroups] = {};

  // The world the program's start-up installed, with its own reader of enemies.
  void use_program_world() { fx04_set_world(saved_); }

 private:
  Fx04World saved_;
};

}  // namespace fx04test
