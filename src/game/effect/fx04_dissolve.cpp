// The dissolve of a dying enemy's model (kinds 0-4, 7, 8), stepped with the enemy's dispose
// phases: the enemy waits in 4, the effect answers 5 and walks the vertices that the enemy's
// growing radius reaches, and answers 7 to the enemy's 6 while its last particles die.
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx04_fields.h"
#include "game/effect/fx04_particles.h"
#include "game/effect/particle_pool.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace fx04 {
namespace {

constexpr uint16_t kOwnerRemoved = 0x08;
constexpr uint32_t kRenderVertexFlags = 11;

// The three-level interval tables: density bit 8, bit 4, none.
uint8_t by_density(uint8_t mode, uint8_t d8, uint8_t d4, uint8_t none) {
  // Bit 8 wins when both bits are set. A larger interval means fewer releases, so these mode bits
  // thin the effect out.
  return mode & kModeDense8 ? d8 : mode & kModeDense4 ? d4 : none;
}

// A negative scale means one unit; from 0 up the count is (scale + 2) units, so unit 150 gives 300
// at scale 0 and 750 at scale 3.
uint16_t pool_count(const Fields& f, uint16_t unit) {
  return f.pool_scale() < 0 ? unit : uint16_t((f.pool_scale() + 2) * unit);
}

void request_sound(EffectInstance* e, uint32_t sound, const Fx04Object& o) {
  se_request(sound, int32_t(emu::to_addr(e)), &o.position, 0, 0, 0, 0);
}

// Changes the enemy's step both in the record at hand and, through the hook, at the owner. The
// division truncates: a step of 10 at 4/3 becomes 13.
void scale_step(EffectInstance* e, Fx04Enemy* en, int32_t mul, int32_t div = 1) {
  if (!en) return;
  en->dissolve_step = int16_t(en->dissolve_step * mul / div);
  const Fx04World& w = fx04_world();
  if (w.set_dissolve_step && e->owner) w.set_dissolve_step(e->owner.addr, en->dissolve_step);
}

constexpr uint32_t kStreakColours[4] = {0x3f7fff, 0xff7f3f, 0xf090c0, 0xf090c0};

// False when the pool could not be made: the dissolve then ends.
bool start(EffectInstance* e, Fx04Enemy* en, const Fx04Object& o) {
  // Each kind that needs a pool makes it first, so a failure returns before a sound is requested
  // or the enemy's step is changed.
  Fields f{e};
  const uint8_t kind = kind_of(e);
  const uint8_t mode = f.mode();
  switch (kind) {
    case 0:
      // kModeLargePool has to select type 4: kind0_particle then writes a fall speed behind the
      // sprite record, as kinds 1 and 4 do in their type 4 pools. With type 6 those bytes are not
      // touched.
      if (!particle_pool_create(e, mode & kModeLargePool ? 4 : 6, pool_count(f, 150))) return false;
      e->scale = uint16_t(96 + 64 * f.size_step());
      e->flags |= kEffectVisible;
      request_sound(e, 0x600050f, o);
      // The intervals count vertices skipped between releases, so 3 means one vertex in four.
      f.particle_every() = by_density(mode, 7, 5, 3);
      f.sprite_every() = 1;
      f.shard_every() = by_density(mode, 55, 37, 19);
      // after_walk takes one off per walk, so the window closes after 25 walks.
      f.window() = 25;
      f.set_puff_height(int16_t((en ? en->dissolve_size >> 2 : 0) + 10));
      return true;
    case 1:
      if (!particle_pool_create(e, 4, pool_count(f, 125))) return false;
      e->flags |= kEffectVisible;
      request_sound(e, 0x17000104, o);
      scale_step(e, en, 4);
      f.particle_every() = by_density(mode, 10, 7, 4);
      f.shard_every() = by_density(mode, 19, 13, 7);
      return true;
    case 2:
    case 8:
      if (!particle_pool_create(e, 0, pool_count(f, 150))) return false;
      e->flags |= kEffectVisible;
      e->colour = (e->colour & 0xff000000u) | kStreakColours[mode & 3];
      // Start speed of the streaks; after_group lowers it to 5 as groups are walked.
      f.speed() = 10.0f;
      e->acceleration = g_EffectManager.base_acceleration;
      if (f.sound()) request_sound(e, f.sound(), o);
      scale_step(e, en, 4);
      dissolve_density(e);
      return true;
    case 3:
      request_sound(e, 0x1400040f, o);
      scale_step(e, en, 5);
      f.shard_every() =
          mode & kModeBlown ? by_density(mode, 37, 25, 13) : by_density(mode, 46, 31, 16);
      push_start(e, en);
      return true;
    case 4:
      if (!particle_pool_create(e, 4, pool_count(f, 125))) return false;
      e->scale = uint16_t(64 * (f.size_step() + 3));
      e->flags |= kEffectVisible;
      request_sound(e, 0x29000304, o);
      scale_step(e, en, 4, 3);
      f.particle_every() = by_density(mode, 10, 7, 4);
      return true;
    default:  // 7: nothing to show
      return true;
  }
}

// The kind's test of a vertex at model-space point p against the radius.
bool reached(uint8_t kind, const float* p, const Fx04Enemy& en) {
  // Kind 4 is a level plane that climbs from -size to +size: with size 100, radius 50 reaches
  // everything below y = 0. Kind 8 is a slab opening to both sides of x = 0, and the other kinds
  // use a sphere around the model's origin.
  const float radius = float(en.dissolve_radius);
  switch (kind) {
    case 4:
      return p[1] < 2.0f * radius - float(en.dissolve_size);
    case 8:
      return std::fabs(p[0]) < radius;
    default:
      return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) < radius;
  }
}

void walk(EffectInstance* e, const Fx04Enemy& en, const Fx04Object& o) {
  const uint8_t kind = kind_of(e);
  const DissolveGroupRef* refs = en.groups.get();
  if (!refs) return;
  for (uint32_t g = 0; g < en.group_count; ++g) {
    uint16_t* flags = refs[g].flags.get();
    const DissolveGroup* group = refs[g].group.get();
    if (!flags || !group) continue;
    const float* positions = group->positions.get();
    const uint8_t* joints = group->joints.get();
    for (uint32_t v = 0; v < group->count; ++v) {
      // The mark stays in the enemy's flags, so a vertex releases at most once however often later
      // walks reach it.
      if (flags[v] & kVertexGone) continue;
      const float* p = positions + 3 * v;
      if (!reached(kind, p, en)) continue;
      // Marked before the joint is checked, so a vertex on a joint the model lacks still goes,
      // without releasing anything.
      flags[v] |= kVertexGone;
      const uint32_t joint = joints[v] >> 2;
      // A joint the model lacks has no place to release anything from.
      if (!o.model || joint >= o.model->joint_count) continue;
      Vec4 world;
      Vu0ApplyMatrix(world, *model_world_matrix(o.model, joint), Vec4{p[0], p[1], p[2], 1});
      release(e, world, p, o);
    }
    after_group(e);
    // Queued for each group that has its data, even when no vertex changed in this walk.
    PktQueueRenderCommand(0, kRenderVertexFlags, refs[g].group.addr, 0, 0);
  }
}

// Matches start(): kinds 3 and 7 make no pool, so they have no particles to wait for once the walk
// is over.
bool has_pool(uint8_t kind) { return kind != 3 && kind != 7; }

}  // namespace

void dissolve_step(EffectInstance* e) {
  const Fx04World& w = fx04_world();
  Fx04Object o;
  uint32_t owner = e->owner.addr;
  // From here on owner == 0 also means that o may be unfilled. start() and walk() are the users of
  // o, and both are reached only with an owner.
  if (owner && (!w.object || !w.object(owner, &o) || (o.flags & kOwnerRemoved))) {
    e->owner = nullptr;
    owner = 0;
  }
  Fx04Enemy* en = owner && w.enemy ? w.enemy(owner) : nullptr;
  // Asked afresh at each use, so the 5 set below can already start the walk in the same step.
  const auto phase = [&] { return owner && w.dispose_phase ? w.dispose_phase(owner) : 0; };
  const auto set_phase = [&](uint8_t p) {
    if (w.set_dispose_phase) w.set_dispose_phase(owner, p);
  };
  const uint8_t kind = kind_of(e);
  if (e->state[0] == 0) {
    // start() comes last in the test, so no pool is made for an enemy that is not waiting in phase
    // 4.
    if (!owner || phase() != 4 || !start(e, en, o)) {
      kill(e);
      return;
    }
    set_phase(5);
    e->state[0] = 1;
  }
  if (e->state[1] == 0) {
    // Losing the owner during the walk ends the effect at once; after phase 7 the particles live
    // on without it.
    if (!owner) {
      kill(e);
      return;
    }
    if (phase() == 5 && en) {
      walk(e, *en, o);
      after_walk(e);
      if (kind == 3) push_done(e);
    } else if (phase() == 6) {
      set_phase(7);
      e->state[1] = 1;
      if (!has_pool(kind)) {
        kill(e);
        return;
      }
    }
  }
  // Each running streak dissolve adds one per step, and dissolve_density thins new ones from 3 up.
  // Stopping at 255 keeps the byte from wrapping to 0 and reading as an idle scene.
  if (kind == 2 || kind == 8) {
    uint8_t& count = g_EffectManager.work.byte_counter;
    if (count < 255) ++count;
  }
  // The pool is stepped during the walk too, but an empty one ends the effect only after the walk,
  // since early on nothing may have been released yet.
  if (has_pool(kind) && pool_step(e) == 0 && e->state[1] == 1) kill(e);
}

}  // namespace fx04

void fx04_main(EffectInstance* effect) {
  // The kind is the top byte of the id; a kind without a case is left untouched.
  switch (fx04::kind_of(effect)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
      fx04::dissolve_step(effect);
      break;
    case 12:
      fx04::shatter_step(effect);
      break;
    case 16:
    case 17:
    case 18:
    case 19:
      fx04::small_step(effect);
      break;
    case 20:
    case 21:
      fx04::shard_step(effect);
      break;
    default:
      break;
  }
}
