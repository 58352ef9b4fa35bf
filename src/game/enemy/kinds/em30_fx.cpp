// em30's own-update effects, one routine dispatched on the kind byte of the effect's id: the
// charge flare that feeds the beam's segments, the bursts while it is struck, pushed or charging,
// the segments, the sparks at its joints while it holds, the shield's shards and the summoner's
// shared looping sound. Every one ends at once when its minion is gone or being freed.
#include <algorithm>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "game/area/ascr_helpers.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em30.h"
#include "game/enemy/kinds/em30_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"

namespace {

using namespace em30;

constexpr uint32_t kCategory = 0x40000;
// Indexed by FxKind, with the same number in the top byte, which kind_of reads back: 0x03ff011a
// gives 3, kFxJoints. A new kind has to keep index and top byte equal.
constexpr EffectId kIds[6] = {0x00ff0002, 0x01ff0000, 0x02ff001a,
                              0x03ff011a, 0x04ff041a, 0x05ff0000};
constexpr uint16_t kOwnerGoing = 0x18;
constexpr uint32_t kFlareColour = 0x1f3f7f;
constexpr uint16_t kFlareSize = 0x100, kFlareSmallest = 0x40;
constexpr int16_t kFlareShrink = -40;
constexpr uint8_t kFlareBrighten = 16, kFlareBrightest = 112;
const Vec4 kFlareOffset{0.0f, 3.0f, 36.0f, 1.0f};
constexpr float kSegmentSpeed = 24.0f;
constexpr uint8_t kBurstLife = 8, kSegmentLife = 20, kShardLife = 16;
constexpr uint32_t kShards = 5;
constexpr float kShardStart = 50.0f;
constexpr float kShardSpeed = 6.0f, kShardFall = -0.4f;
constexpr uint32_t kLoopMode = 4;

enum : uint8_t { kRoleSource, kRolePiece };
// Laid over the effect's parameter bytes, so it must not outgrow them. make() clears it, and a
// started of 0 marks the first update.
struct Fields {
  uint8_t kind_bits;  // the minion's
  uint8_t role;
  uint8_t started;
  uint8_t life;
  uint8_t brightness;
  uint8_t pad;
  uint16_t grow;
};
static_assert(sizeof(Fields) <= sizeof(EffectInstance::parameters));
Fields& fields(EffectInstance* e) { return *reinterpret_cast<Fields*>(e->parameters); }
uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }

float rnd() { return float(rand_real2()); }
float jitter(float r) { return (rnd() * 2.0f - 1.0f) * r; }
// The result has length 1, so callers scale it straight to a speed. Both angles are drawn evenly,
// which makes steep directions more frequent than level ones.
Vec4 random_direction() {
  const int32_t yaw = int32_t(rand_int32() & 0xfff), rise = int32_t(rand_int32() & 0xfff);
  return Vec4{calc_sin(yaw) * calc_cos(rise), calc_sin(rise), calc_cos(yaw) * calc_cos(rise), 0};
}

void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// The minion, or null (and the effect ended) once it is gone or being freed.
EnemyObject* owner_of(EffectInstance* e) {
  GameObject* o = e->owner.get();
  if (o == nullptr || (o->flags & kOwnerGoing) || !obj_is_valid(o)) {
    end(e);
    return nullptr;
  }
  return enemy_of(o);
}

// The caller guarantees a non-null enemy as owner and a kind below 6, since kind indexes kIds
// unchecked.
EffectInstance* make(GameObject* owner, uint8_t kind, uint8_t role) {
  EffectInstance* e = effect_create(kIds[kind], kCategory);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(em30_fx_update);
  e->owner = owner;
  Fields& f = fields(e);
  f = Fields{};
  f.kind_bits = enemy_of(owner)->kind_bits;
  f.role = role;
  e->position = owner->position;
  return e;
}

// A piece that flies for its life and ends.
bool fly(EffectInstance* e) {
  // The piece moves before its velocity changes, so the first step uses the starting velocity.
  e->position.x += e->velocity.x;
  e->position.y += e->velocity.y;
  e->position.z += e->velocity.z;
  e->velocity.x += e->acceleration.x;
  e->velocity.y += e->acceleration.y;
  e->velocity.z += e->acceleration.z;
  Fields& f = fields(e);
  // A life of 8 gives eight moves, the last of which ends the piece. Testing for 0 first keeps the
  // 8-bit counter from wrapping to 255.
  if (f.life == 0 || --f.life == 0) {
    end(e);
    return false;
  }
  return true;
}

Vec4 flare_point(EnemyObject* o) {
  Vec4 at = o->position;
  if (const Model* m = o->model.get(); m != nullptr && m->joint_count > 0)
    model_transform_point(at, *model_world_matrix(m, 0), kFlareOffset);
  return at;
}

// The velocity has length 24 along the minion's facing, and a positive pitch points it down: yaw 0
// and pitch 0 give (0, 0, 24). Life stays 0 until segment() sets it on its first update.
void segment_spawn(EnemyObject* o, const Vec4& at) {
  EffectInstance* s = make(o, kFxSegment, kRolePiece);
  if (s == nullptr) return;
  s->position = at;
  const int32_t yaw = o->angles.y, pitch = o->angles.x;
  const float c = calc_cos(pitch);
  s->velocity = Vec4{calc_sin(yaw) * c * kSegmentSpeed, -calc_sin(pitch) * kSegmentSpeed,
                     calc_cos(yaw) * c * kSegmentSpeed, 0.0f};
}

// One flare serves all beams: it stays until its minion goes and is only hidden in between. Size
// falls from 256 by 40 an update to the floor of 64 on the fifth, and brightness climbs by 16 to
// 112 on the seventh. Neither starts over for a later beam.
void charge(EffectInstance* e) {
  EnemyObject* o = owner_of(e);
  if (o == nullptr) return;
  Fields& f = fields(e);
  if (f.started == 0) {
    f.started = 1;
    e->colour = kFlareColour;
    e->scale = kFlareSize;
    f.grow = uint16_t(kFlareShrink);
    se_request(kind_record(kSoundCharge, f.kind_bits), 0, &o->position, 0, 0, 0, 0);
  }
  e->position = flare_point(o);
  // Between beams the flare waits unseen.
  const bool lit = (o->signal_flags & (kEm30BeamCharging | kEm30BeamFiring)) != 0;
  e->flags = uint16_t(lit ? e->flags | kEffectVisible : e->flags & ~kEffectVisible);
  f.brightness = uint8_t(std::min<int32_t>(f.brightness + kFlareBrighten, kFlareBrightest));
  e->colour = (e->colour & 0x00ffffff) | uint32_t(f.brightness) << 24;
  // grow holds -40 as an unsigned 0xffd8, so it needs the cast back to int16_t to shrink the
  // flare.
  e->scale = uint16_t(std::max<int32_t>(e->scale + int16_t(f.grow), kFlareSmallest));
  if (o->signal_flags & kEm30BeamFiring) segment_spawn(o, e->position);
}

// The source emits 3 or 4 pieces on every update while the minion is in hit stop, pushed or
// charging. The pieces ignore that condition and fly out their own life.
void burst(EffectInstance* e) {
  if (fields(e).role == kRolePiece) {
    fly(e);
    return;
  }
  EnemyObject* o = owner_of(e);
  if (o == nullptr) return;
  if (o->hit_stop == 0 && o->push_frames == 0 && !(o->signal_flags & kEm30BeamCharging)) {
    end(e);
    return;
  }
  const uint32_t n = 3 + (rand_int32() & 1);
  for (uint32_t i = 0; i < n; ++i) {
    EffectInstance* p = make(o, kFxBurst, kRolePiece);
    if (p == nullptr) continue;
    // Dividing by the life makes each piece cover 60 to 90 units in its 8 moves, 7.5 to 11.25 a
    // step.
    const float speed = (60.0f + rnd() * 30.0f) / float(kBurstLife);
    const Vec4 d = random_direction();
    p->velocity = Vec4{d.x * speed, d.y * speed, d.z * speed, 0.0f};
    fields(p).life = kBurstLife;
  }
}

void segment(EffectInstance* e) {
  Fields& f = fields(e);
  if (f.started == 0) {
    f.started = 1;
    f.life = kSegmentLife;
    e->scale = uint16_t(8 + rand_int32() % 5);
    e->acceleration = Vec4{jitter(0.5f), jitter(0.5f), jitter(0.5f), 0.0f};
  }
  // The first update grows the segment too, so 20 updates take it from 8-12 to between 88 and 132.
  e->scale = uint16_t(e->scale + 4 + rand_int32() % 3);
  fly(e);
}

void joints(EffectInstance* e) {
  EnemyObject* o = owner_of(e);
  if (o == nullptr) return;
  if (!(o->signal_flags & kEm30Holding)) {
    end(e);
    return;
  }
  const Model* m = o->model.get();
  const uint32_t n = m != nullptr ? m->joint_count : 0;
  // The effect jumps to a random joint on each update; a model without joints is caught first
  // because the remainder by 0 is undefined.
  e->position = n != 0 ? kind_joint_at(o, rand_int32() % n) : o->position;
}

// The source runs once: it throws its five shards and ends in the same update.
void shards(EffectInstance* e) {
  if (fields(e).role == kRolePiece) {
    fly(e);
    return;
  }
  EnemyObject* o = owner_of(e);
  if (o == nullptr) return;
  GameObject* p = obj_player();
  // The player's heading turned by half a circle: 0 gives 2048 and 3000 gives 952. The shards so
  // start 50 units from the minion, against the way the player faces.
  const int16_t turn = int16_t(((p != nullptr ? p->angles.y : 0) - 2048) & 0xfff);
  Vec4 out{};
  ascr_vec_rot_y(out, Vec4{0.0f, 0.0f, kShardStart, 1.0f}, turn);
  for (uint32_t i = 0; i < kShards; ++i) {
    EffectInstance* s = make(o, kFxShards, kRolePiece);
    if (s == nullptr) continue;
    s->position = Vec4{o->position.x + out.x, o->position.y + out.y, o->position.z + out.z, 1.0f};
    const Vec4 d = random_direction();
    s->velocity = Vec4{d.x * kShardSpeed, d.y * kShardSpeed, d.z * kShardSpeed, 0.0f};
    // Gravity alone pulls a shard down 48 units over its 16 moves, 0.4 times the sum of 0 to 15.
    s->acceleration = Vec4{0.0f, kShardFall, 0.0f, 0.0f};
    fields(s).life = kShardLife;
  }
  end(e);
}

// The owner is tested here rather than through owner_of, which would end the effect without
// stopping the looping sound.
void shared_sound(EffectInstance* e) {
  GameObject* o = e->owner.get();
  if (o == nullptr || (o->flags & kOwnerGoing) || !obj_is_valid(o) ||
      !(enemy_of(o)->signal_flags & kEm30Holding)) {
    se_stop(kSoundShared, 0);
    end(e);
    return;
  }
  e->position = o->position;
  Fields& f = fields(e);
  if (f.started == 0) {
    f.started = 1;
    se_request(kSoundShared, 0, &o->position, kLoopMode, 0, 0, 0);
  }
}

}  // namespace

// The shared sound must be dispatched before the owner test, so that it can still stop itself. For
// the other kinds this test also covers the flying pieces, whose routines do not look at the
// owner.
void em30_fx_update(EffectInstance* e) {
  if (kind_of(e) == kFxSharedSound) {
    shared_sound(e);
    return;
  }
  if (owner_of(e) == nullptr) return;
  switch (kind_of(e)) {
    case kFxCharge:
      charge(e);
      return;
    case kFxBurst:
      burst(e);
      return;
    case kFxSegment:
      segment(e);
      return;
    case kFxJoints:
      joints(e);
      return;
    case kFxShards:
      shards(e);
      return;
    default:
      end(e);
      return;
  }
}

// The upper bound keeps the index inside kIds. Callers get sources only; pieces are made inside
// the routines.
EffectInstance* em30_fx_create(GameObject* o, uint8_t kind) {
  if (o == nullptr || kind > kFxSharedSound) return nullptr;
  return make(o, kind, kRoleSource);
}
