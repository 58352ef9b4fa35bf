// Family 22's main, its spawners and its kinds: the sparks at the struck object's effect joints,
// the charge watcher, the point running along the chain and the mist from the effect joints.
#include "game/effect2/fx22.h"

#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_pool.h"
#include "game/effect2/effect2_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "sdk/vu0_math.h"

namespace {

using fx2::Rand;

constexpr uint8_t kFamily = 22, kBank = 7;
constexpr uint32_t kCategory = 0x210200;
// The numbers go into the effect ids and select the case in fx22_main, so they cannot be
// renumbered on one side alone.
enum Kind : uint8_t { kSpark = 0, kWatcher = 1, kRunner = 3, kMist = 7 };
// Parameter slots.
constexpr uint32_t kValue = 0, kCountdown = 1, kIndex = 2, kJoint = 2, kLength = 3, kPlayer = 4,
                   kCode = 8, kRunning = 16;
constexpr uint16_t kSparkFlags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
constexpr uint32_t kBurstSound = 0x1b001104, kRunnerSound = 0x1d001104;
constexpr uint32_t kSparks = 50;
constexpr uint32_t kActionCharge = 0x200, kHitCharging = 0x04, kHitHeld = 0x10;
constexpr uint32_t kWhite = 0x7f7f7f7f;

// The player is kept as an address in the parameter bytes; the watcher receives it at spawn and
// copies it to the runner.
GameObject* player_of(const EffectInstance* e) {
  return emu::to_ptr<GameObject>(fx2::param_u32(e, kPlayer));
}
// The sum's w is set to 1 whatever the inputs hold, so an offset with w 0 still gives a point.
Vec4 plus(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }

EffectInstance* create(uint8_t kind) {
  return effect_create(fx2::effect_id(kBank, kFamily, kind), kCategory);
}

// The object's effect-joint list: its count, and entry i = the code at order byte i.
uint8_t joint_count(const GameObject* o) { return o->effect_params[0]; }
// Has to hold before joint_code is called, which follows both pointers untested. It also keeps the
// count from being zero where spark divides by it.
bool has_joint_list(const GameObject* o) {
  return joint_count(o) > 0 && o->effect_data[0] && o->effect_data[1];
}
uint32_t joint_code(const GameObject* o, uint32_t i) {
  const auto* codes = reinterpret_cast<const uint32_t*>(o->effect_data[0].get());
  // The order list is one step further away than the codes: the second data pointer leads to a
  // word holding the address of the bytes. If order byte 2 is 5, entry 2 is codes[5]. The index
  // must be below the joint count.
  const auto* order =
      emu::to_ptr<uint8_t>(*reinterpret_cast<const uint32_t*>(o->effect_data[1].get()));
  return codes[order[i]];
}
Vec4 joint_at(const GameObject* o, uint32_t code) {
  // Zeroed first, so the result is defined even if the lookup writes nothing.
  Vec4 out{};
  joint_world_position(o, uint16_t(code), &out);
  return out;
}

// Returns 1 with nothing made when the object is leaving, otherwise 0, even if some sparks could
// not be created.
int32_t burst(GameObject* o, uint8_t value) {
  if (fx2::leaving(o)) return 1;
  const uint8_t count = joint_count(o);
  uint8_t index = 0;
  for (uint32_t i = 0; i < kSparks; ++i) {
    if (EffectInstance* e = create(kSpark)) {
      e->flags = kSparkFlags;
      e->owner = o;
      e->parameters[kValue] = value;
      e->draw_kind = 1;
      e->parameters[kIndex] = index;
    }
    // Deals the sparks round the joints in turn: with 4 joints, the first two get 13 and the
    // others 12. A count of zero keeps the index at 0, and such sparks end themselves on their
    // first call.
    if (++index >= count) index = 0;
  }
  fx09_spawn_joint_a(o, 1, 0);
  fx2::sound_at(kBurstSound, o->position, o);
  return 0;
}

int32_t mist(GameObject* o) {
  if (fx2::leaving(o)) return 1;
  if (EffectInstance* e = create(kMist)) {
    e->flags = kEffectVisible;
    e->owner = o;
    // An even start makes mist_kind emit on its first call.
    e->parameters[kCountdown] = 42;
  }
  return 0;
}

// The weapon is read without a test here; the watcher has already checked that it is not leaving.
// The sound is asked for even when no runner could be made.
void spawn_runner(EffectInstance* watcher) {
  GameObject* weapon = fx2::second_owner_of(watcher);
  if (EffectInstance* e = create(kRunner)) {
    e->flags = kEffectVisible;
    e->owner2 = weapon;
    // Eight calls pinned to joint 1 before the run begins.
    e->parameters[kCountdown] = 8;
    e->parameters[kJoint] = 1;
    fx2::set_param_u32(e, kPlayer, fx2::param_u32(watcher, kPlayer));
  }
  fx2::sound_at(kRunnerSound, weapon->position, weapon);
}

// ((b & 0x7f) + 2 (b & 0xff) + 127) / 2 of the state after `steps` steps: 63..382.
int32_t spread_value(uint32_t steps) {
  const uint32_t b = Rand::terms(steps);
  return int32_t(((b & 0x7f) + 2 * (b & 0xff) + 127) >> 1);
}

// State 0 picks the joint and the motion, state 1 follows the joint while growing, and state 2
// plays out a final set of frames. The motion at the end runs in all three states.
void spark(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    // An owner without effect joints has no joint for the spark to sit on.
    if (!has_joint_list(o)) return fx2::kill(e);
    // The remainder keeps the index inside the list even if the object's count is no longer the
    // one burst used.
    const uint32_t code = joint_code(o, e->parameters[kIndex] % joint_count(o));
    // The code is stored so that the spark stays with one joint for its whole life.
    fx2::set_param_u32(e, kCode, code);
    const float ox = Rand::centred() * 5.0f, oy = Rand::centred(), oz = Rand::centred() * 5.0f;
    // Here prev_position holds the offset from the joint, not an earlier place. The position is
    // rebuilt from joint plus offset, so the spark moves with the struck object.
    e->prev_position = Vec4{ox, oy, oz, 0};
    e->position = plus(joint_at(o, code), e->prev_position);
    const float vx = Rand::centred(), vy = Rand::r() * 12.0f, vz = Rand::centred();
    e->velocity = Vec4{vx, vy, vz, 0};
    // A tenth of the velocity against its own direction, so it would be used up in about ten
    // calls.
    e->acceleration = Vec4{-0.1f * vx, -0.1f * vy, -0.1f * vz, 0};
    e->colour = kWhite;
    e->blend = 0;
    e->palette = 0;
    e->scale = 0;
    e->rotation = uint16_t(255 - Rand::range(0, 127));
    e->depth_bias = -50;
    e->parameters[kCountdown] = uint8_t(8 + Rand::range(0, 15));
    effect_frame_list(e, uint32_t(2 + Rand::range(0, 7)));
    e->state[fx2::kState] = 1;
  } else if (e->state[fx2::kState] == 1) {
    e->position = plus(joint_at(o, fx2::param_u32(e, kCode)), e->prev_position);
    const int32_t t = spread_value(3);
    // The limit is drawn afresh on each call, so a spark grows in fits and stops at no fixed size.
    // The growth is another draw divided by 8 to 11.
    if (e->scale < t) {
      const uint32_t b = Rand::terms(4);
      const int32_t grow = int32_t(((b & 0x7f) + 2 * (b & 0xff) + 127) >> 1) / int32_t(8 + (b & 3));
      e->scale = uint16_t(e->scale + grow);
    }
    if (--e->parameters[kCountdown] == 0) {
      effect_frame_list(e, uint32_t(4 + Rand::range(0, 3)));
      e->parameters[kCountdown] = 31;
      // From here the position is no longer rebuilt from the joint, so the spark stays put for its
      // last 31 calls.
      e->state[fx2::kState] = 2;
    }
  } else if (--e->parameters[kCountdown] == 0) {
    return fx2::kill(e);
  }
  // The velocity runs down: past a turn the acceleration pulls back half as hard again.
  float* v = &e->velocity.x;
  const float* a = &e->acceleration.x;
  for (int i = 0; i < 3; ++i) {
    v[i] += a[i];
    // The signs agree only once the velocity has passed through zero. With an acceleration of
    // -0.1, a velocity that reaches -0.1 is set to 0.05, so it hovers near zero instead of running
    // off the other way.
    if ((v[i] > 0 && a[i] > 0) || (v[i] < 0 && a[i] < 0)) v[i] -= 1.5f * a[i];
  }
  e->prev_position =
      Vec4{e->prev_position.x + v[0], e->prev_position.y + v[1], e->prev_position.z + v[2], 0};
}

// Waits for the player's special action, starts one runner and then lives until the held bit
// clears. It ends at once if the player or the weapon is leaving.
void watcher(EffectInstance* e) {
  GameObject* player = player_of(e);
  if (fx2::leaving(player) || fx2::leaving(fx2::second_owner_of(e))) return fx2::kill(e);
  const uint32_t hit = fx2::hit_state(player);
  switch (e->state[fx2::kState]) {
    case 0:
    case 1:
      e->draw_kind = 0;
      e->scale = 0;
      e->position = Vec4{0, 0, 0, 1};
      // The first call only sets up; the hit bits are first tested on the next one.
      e->state[fx2::kState] = 2;
      return;
    case 2:
      // Ending the charge before the action begins kills the watcher without a runner.
      if ((hit & kHitCharging) == 0) return fx2::kill(e);
      if (fx2::action_flags(player) & kActionCharge) {
        spawn_runner(e);
        // Moving on to state 3 is what limits the watcher to a single runner, as the action flag
        // may stay set for several calls.
        e->state[fx2::kState] = 3;
      }
      return;
    default:
      if ((hit & kHitHeld) == 0) fx2::kill(e);
  }
}

// The runner's particles at the point; size by the chain joint.
void runner_particle(EffectInstance* e, const Vec4& at, bool first_group) {
  SpriteParticle* p = fx2::new_sprite(e);
  // With no sprite to be had, the particle is simply left out.
  if (p == nullptr) return;
  const int32_t j = e->parameters[kJoint];
  p->colour = kWhite;
  const int32_t byte = Rand::range(0, 255);
  // Sprites get larger further along the chain, and the second group varies twice as widely. At
  // joint 4 with a byte of 100 the first group gets (252 + 100) / 2 = 176, the second 126 + 100 =
  // 226.
  p->scale = uint16_t(first_group ? (j * 63 + byte) / 2 : j * 63 / 2 + byte);
  p->rotation = uint16_t(255 - Rand::range(0, 127));
  fx2::sprite_frames(e, p, uint32_t(4 + Rand::range(0, 3)));
  const float x = Rand::centred() * 30.0f, y = Rand::centred() * 30.0f, z = Rand::centred() * 30.0f;
  p->position = Vec4{at.x + x, at.y + y, at.z + z, 1.0f};
}

// Answers 0 once the frames or the alpha run out. The alpha falls by 4, then by 1 near the end: 6,
// 2, 1, 0.
int32_t runner_particle_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<SpriteParticle*>(entry);
  if (!fx2::sprite_step_frames(p)) return 0;
  const int32_t a = fx2::sprite_alpha(p);
  const int32_t next = a > 4 ? a - 4 : a - 1;
  fx2::sprite_set_alpha(p, next < 0 ? 0 : next);
  return next > 0;
}

// The travelling point is kept in the parameter bytes from slot 16 on, because it has to last from
// one call to the next.
Vec4 running(const EffectInstance* e) {
  Vec4 v{fx2::param_float(e, kRunning), fx2::param_float(e, kRunning + 4),
         fx2::param_float(e, kRunning + 8), 1.0f};
  return v;
}
void set_running(EffectInstance* e, const Vec4& v) {
  fx2::set_param_float(e, kRunning, v.x);
  fx2::set_param_float(e, kRunning + 4, v.y);
  fx2::set_param_float(e, kRunning + 8, v.z);
  fx2::set_param_float(e, kRunning + 12, 1.0f);
}

// The weapon model's current chain joint; false, holding the point, for a joint it lacks.
bool chain_joint(EffectInstance* e, Vec4* out) {
  // On a missing matrix the output is left untouched, so callers either preset it or test the
  // answer.
  const Mat4* m = fx2::joint_matrix(fx2::second_owner_of(e), e->parameters[kJoint]);
  if (m == nullptr) {
    DbgReportOnce("fx22", __LINE__);
    return false;
  }
  *out = m->row[3];
  return true;
}

// Moves the point one step towards the current chain joint and strews sprites along the way. On
// arrival at the end it sets off the burst and mist and moves the runner to its closing state.
void run_step(EffectInstance* e, GameObject* player) {
  const Vec4 from = running(e);
  // Preset to the present point: if the joint is missing, the step becomes zero and the point
  // holds.
  Vec4 joint = from;
  // A chain joint past the model's is never reached: the point holds where it is.
  const bool reached = chain_joint(e, &joint);
  // The step overshoots by a fifth, leaving a fifth of the distance on the far side. For a joint
  // at rest 200 away the distances are 200, 40 and 8, and 8 is within the 20 that counts as
  // arrival.
  const Vec4 step{(joint.x - from.x) * 1.2f, (joint.y - from.y) * 1.2f, (joint.z - from.z) * 1.2f,
                  0};
  const float dx = joint.x - from.x, dy = joint.y - from.y, dz = joint.z - from.z;
  if (reached && Vu0SqrtAbs(dx * dx + dy * dy + dz * dz) < 20.0f &&
      e->parameters[kJoint] < e->parameters[kLength]) {
    // Reaching the chain length ends the run, so the last joint actually approached is the one
    // before it. Otherwise this call still finishes its step to the old joint, and the new one is
    // aimed at from the next call.
    if (++e->parameters[kJoint] == e->parameters[kLength]) {
      auto* part = reinterpret_cast<PartObject*>(fx2::second_owner_of(e));
      // The struck object is read on arrival, not when the runner starts, so it is the one the
      // weapon holds at that moment.
      GameObject* struck = part->struck.get();
      burst(struck, 0);
      mist(struck);
      // Leaves 32 calls for the sprites already made to fade before the runner is killed.
      e->parameters[kCountdown] = 32;
      e->state[fx2::kState] = 2;
      fx2::weapon_action(player);
      return;
    }
  }
  // Three sprites at thirds and then four at quarters cover the same stretch. Both loops work from
  // the saved start and step, so storing the new point between them does not shift the second
  // group.
  for (int i = 1; i <= 3; ++i) {
    const float t = float(i) / 3.0f;
    runner_particle(e, Vec4{from.x + step.x * t, from.y + step.y * t, from.z + step.z * t, 1},
                    true);
  }
  const Vec4 to{from.x + step.x, from.y + step.y, from.z + step.z, 1.0f};
  set_running(e, to);
  for (int i = 1; i <= 4; ++i) {
    const float t = float(i) / 4.0f;
    runner_particle(e, Vec4{from.x + step.x * t, from.y + step.y * t, from.z + step.z * t, 1.0f},
                    false);
  }
}

// Follows the player's held bit through its active state: losing it sends the runner to the
// closing state without a burst.
void runner(EffectInstance* e) {
  GameObject* player = player_of(e);
  if (e->state[fx2::kState] == 0) {
    if (!particle_pool_create(e, 4, 100)) return fx2::kill(e);
    // Read once and cut to a byte, so a later change of the chain state does not alter where the
    // run ends.
    e->parameters[kLength] = uint8_t(fx2::chain_state(player));
    e->state[fx2::kState] = 1;
  }
  // Steps the existing sprites before new ones are added, so a new sprite is first stepped on the
  // next call. It also runs in the closing state.
  particle_pool_each(fx2::pool_of(e), runner_particle_step);
  if (e->state[fx2::kState] == 1) {
    if ((fx2::hit_state(player) & kHitHeld) == 0) {
      e->parameters[kCountdown] = 32;
      e->state[fx2::kState] = 2;
    } else if (e->parameters[kCountdown] > 0) {
      --e->parameters[kCountdown];
      Vec4 joint;
      // Storing the joint on each waiting call gives the run a fresh starting point, even if the
      // weapon has moved meanwhile.
      if (chain_joint(e, &joint)) set_running(e, joint);
    } else {
      run_step(e, player);
    }
    return;
  }
  // Testing for zero first keeps the byte from wrapping to 255.
  if (e->parameters[kCountdown] == 0 || --e->parameters[kCountdown] == 0) fx2::kill(e);
}

int32_t mist_particle_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<SpriteParticle*>(entry);
  if (!fx2::sprite_step_frames(p)) return 0;
  // The velocity lies directly behind the sprite, so the pool entries need room for one more Vec4.
  // mist_kind writes it when it makes the particle.
  const Vec4& v = *reinterpret_cast<const Vec4*>(p + 1);
  p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1.0f};
  return 1;
}

void mist_kind(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  // Tested on every call because joint_code below reads the list without a check of its own.
  if (fx2::leaving(o) || !has_joint_list(o)) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    if (!particle_pool_create(e, 4, 300)) return fx2::kill(e);
    e->depth_bias = -50;
    e->state[fx2::kState] = 1;
  }
  particle_pool_each(fx2::pool_of(e), mist_particle_step);
  // A reference, so the decrements below go straight to the instance's countdown.
  uint8_t& left = e->parameters[kCountdown];
  if (e->state[fx2::kState] == 2) {
    if (left == 0 || --left == 0) fx2::kill(e);
    return;
  }
  // Emits on even counts, from 42 down to 2: 21 rounds with one sprite for each joint, or 84
  // sprites for 4 joints.
  if ((left & 1) == 0) {
    for (uint32_t i = 0; i < joint_count(o); ++i) {
      SpriteParticle* p = fx2::new_sprite(e);
      // When no sprite is available, the remaining joints are skipped for this round.
      if (p == nullptr) break;
      p->turned = 1;
      p->colour = 0x3f7f7f7f;
      p->scale = uint16_t(63 + Rand::range(0, 127));
      p->rotation = uint16_t(255 - Rand::range(0, 127));
      fx2::sprite_frames(e, p, uint32_t(5 + Rand::range(0, 3)));
      const Vec4 at = joint_at(o, joint_code(o, i));
      const float x = Rand::centred() * 5.0f, y = Rand::centred(), z = Rand::centred() * 5.0f;
      p->position = Vec4{at.x + x, at.y + y, at.z + z, 1.0f};
      const float vx = Rand::centred(), vy = Rand::r() * 6.6f, vz = Rand::centred();
      *reinterpret_cast<Vec4*>(p + 1) = Vec4{vx, vy, vz, 0};
    }
  }
  if (--left == 0) {
    // No new sprites come after this; those in the pool keep moving until the fifteenth call kills
    // the instance.
    left = 15;
    e->state[fx2::kState] = 2;
  }
}

}  // namespace

// Other kind numbers do nothing, and their instances are left as they are.
void fx22_main(EffectInstance* e) {
  switch (fx2::kind_of(e)) {
    case kSpark:
      return spark(e);
    case kWatcher:
      return watcher(e);
    case kRunner:
      return runner(e);
    case kMist:
      return mist_kind(e);
    default:
      return;
  }
}

int32_t fx22_spawn_player(GameObject* weapon) {
  if (EffectInstance* e = create(kWatcher)) {
    e->flags |= kEffectVisible;
    e->owner2 = weapon;
    // The player is looked up once, at spawn, and the watcher keeps that address for its whole
    // life.
    fx2::set_param_u32(e, kPlayer, emu::to_addr(obj_player()));
  }
  return 0;
}
