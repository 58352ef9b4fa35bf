// em34's lobbed fireball (kind 0xf8) and its effect set.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/thrown_part_work.h"
#include "game/part/wpf7_wpf8.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

// Runs a thrown fireball from launch to impact, together with the small effects it leaves behind.
// wpf8_launch writes velocity, acceleration, timer and matrix into the part's ThrownPartWork, and
// wpf8_run then steps the part through fireball_init and fireball_main. A dealt hit or a wall ends
// the flight by creating a flash or an impact effect. These effects all update through
// wpf8fx_update, which picks the routine from the top byte of the effect id. An impact spawns a
// flash, a scorch and embers, and a flash spawns more embers.
constexpr const char* kModule = "game\\part\\wpf8";
constexpr AttackRecord kFireballTable[] = {
    {0, 8, 180, 8, 10, 5, 5, 2, 1, 0xd003402, 0, 16},
    kAttackEnd,
};
// Its thrower gives it no life of its own: long enough for any lob to land.
constexpr uint16_t kLife = 300;
constexpr float kCull = 30.0f;
constexpr uint16_t kGlowScale = 1024;
constexpr uint32_t kGlowColour = 0x70303030;
constexpr uint32_t kWallMask = kCollisionMaskFloors | kCollisionMaskThird;
constexpr uint32_t kWallSound = 0xc003402;
constexpr uint32_t kDebrisColour = 0x70131313;
constexpr float kDebrisSpeed = 3.8f;
constexpr uint8_t kDebrisPieces = 25, kDebrisList = 11, kDebrisMask = 1;

constexpr uint32_t kFxCategory = 0x40200;
// The top byte of each id must equal the matching FxKind value, because wpf8fx_update selects the
// routine by id >> 24.
constexpr uint32_t kFlashId = 0x00ff0000, kEmberId = 0x01ff0000, kEmberBId = 0x02ff0000,
                   kScorchId = 0x03ff0000, kImpactId = 0x04ff0000;
enum FxKind : uint8_t { kFlash = 0, kEmber = 1, kEmberB = 2, kScorch = 3, kImpact = 4 };
constexpr uint16_t kShown = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
constexpr uint32_t kFireColour = 0x18203b8f;
constexpr uint32_t kFlashEmbers = 8;
constexpr float kEmberGravity = -0.3f;
constexpr uint8_t kImpactFrames = 10;
constexpr uint8_t kEmberLife = 24, kScorchLife = 90;
constexpr float kScorchSize = 60.0f;
constexpr float kSizeUnit = 32.0f;  // an ember's size word per unit of its size
// Parameter bytes of the set's instances.
enum : uint32_t {
  // Bytes 0 to 2 are single counters, the float takes bytes 4 to 7 and the vector starts at 16, so
  // none of them overlap.
  kStartedByte = 0,
  kCounterByte = 1,
  kLifeByte = 2,
  kSizeFloat = 4,
  kDirectionVec = 16,
};

float rnd() { return float(rand_real2()); }
Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
uint32_t with_alpha(uint32_t c, uint32_t a) { return (c & 0x00ffffff) | std::min(a, 255u) << 24; }
// Only marks the effect. The running update carries on, so a caller that must stop has to return
// by itself.
void fx_end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
float& fx_size(EffectInstance* e) { return *reinterpret_cast<float*>(&e->parameters[kSizeFloat]); }
Vec4& fx_direction(EffectInstance* e) {
  return *reinterpret_cast<Vec4*>(&e->parameters[kDirectionVec]);
}

// Returns null when no effect could be created, so callers test the result before they fill in its
// parameters.
EffectInstance* fx_new(uint32_t id, const Vec4& at, uint16_t flags = kShown) {
  EffectInstance* e = effect_create(id, kFxCategory);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(wpf8fx_update);
  e->flags = flags;
  e->position = xyz1(at);
  return e;
}

void debris(const Vec4& at) {
  fx08_spawn_debris(&at, nullptr, kDebrisColour, 0.0f, kDebrisSpeed, 1, kFxCategory, kDebrisPieces,
                    kDebrisList, kDebrisMask, 0);
}

// An ember of size `size` thrown from the point at the velocity.
void ember(uint32_t id, const Vec4& at, const Vec4& v, float size) {
  EffectInstance* e = fx_new(id, at, kShown | kEffectMove | kEffectFirstMove);
  if (e == nullptr) return;
  fx_size(e) = size;
  e->velocity = v;
  e->acceleration = Vec4{0, kEmberGravity, 0, 0};
}

// Falls back to the work's matrix when the part has no world frame, which is why fireball_main
// keeps that matrix's translation up to date as well.
const Mat4* volume_frame(PartObject* p, ThrownPartWork* w) {
  const Mat4* m = part_world_frame(p);
  return m != nullptr ? m : &w->matrix;
}

void fireball_init(PartObject* p) {
  ThrownPartWork* w = thrown_part_work(p);
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjVisible | kObjCameraTest;
  if (Model* m = p->model.get()) {
    m->bound_radius = kCull;
    // Holds the address of the root's translation, not a copy, so the bound follows as
    // fireball_main moves the root.
    m->bound_centre = emu::to_addr(&m->root.row[3]);
  }
  w->matrix.row[3] = xyz1(p->position);
  part_volume_setup(p, {0, 1, 2, {0, 0, 0, 1}, 40, {0, 0, 0, 1}, 40, 2, 2}, volume_frame(p, w));
  p->attack_table = part_table_copy(kFireballTable);
  fx07_spawn_by_flags(p, 0, 0, kGlowScale, kGlowColour, nullptr);
  p->frame_hook = obj_code_register(part_volumes_follow);
  part_go_routine(p, kRoutineMain);
}

// What volume 0 struck (while it is still there) and the point it recorded.
GameObject* struck_by_volume0(PartObject* p, Vec4* at) {
  const HitVolume* v = p->hit_volume_count != 0 ? p->hit_volumes[0].get() : nullptr;
  if (v == nullptr || v->record_count == 0) return nullptr;
  *at = xyz1(v->contact_points[0]);
  const HitVolume* partner = v->partners[0].get();
  GameObject* o = partner != nullptr ? partner->owner.get() : nullptr;
  return o != nullptr && obj_is_valid(o) ? o : nullptr;
}

void fireball_main(PartObject* p) {
  ThrownPartWork* w = thrown_part_work(p);
  if (w == nullptr) return;
  // A hit is handled before any movement, so the flash appears at the recorded contact and not one
  // step further on.
  if (p->hits_dealt != 0) {
    Vec4 at = p->position;
    GameObject* struck = struck_by_volume0(p, &at);
    if (EffectInstance* f = fx_new(kFlashId, at)) f->owner2 = struck;
    debris(p->position);
    part_go_routine(p, kRoutineFree);
    return;
  }
  // A timer of 0 also ends the part, so one that was not launched does not fly. A launch at 300
  // gives 299 moves, and the 300th step ends it.
  if (w->timer0 == 0 || --w->timer0 == 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  Vec4& v = w->velocity;
  p->prev_position = p->position;
  // The old velocity moves the part and only then takes the acceleration. With vertical speed 10
  // and acceleration -1, the first two steps rise 10 and then 9.
  p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
  v = Vec4{v.x + w->acceleration.x, v.y + w->acceleration.y, v.z + w->acceleration.z, 0};
  // A full turn is 4096 units. Falling as fast as it travels gives a pitch of 512, and climbing at
  // that angle wraps to 3584.
  p->angles.x = int16_t(angle12(std::atan2(-v.y, std::sqrt(v.x * v.x + v.z * v.z))) & 0xfff);
  w->matrix.row[3] = p->position;
  if (Model* m = p->model.get()) {
    calc_rot_matrix_xyz(m->root, p->angles);
    m->root.row[3] = p->position;
  }
  Vec4 hit{}, normal{};
  // Tests the whole path of this step, so a fast fireball cannot jump over a thin wall between two
  // positions.
  if (part_segment_hit(p->prev_position, p->position, kWallMask, &hit, &normal)) {
    p->position = xyz1(hit);
    if (EffectInstance* i = fx_new(kImpactId, p->position)) {
      i->owner2 = p;
      fx_direction(i) = normal;
    }
    const Model* m = p->model.get();
    const Vec4 root = m != nullptr ? xyz1(m->root.row[3]) : p->position;
    se_request(kWallSound, int32_t(emu::to_addr(p)), &root, 0, 0, 0, 0);
    part_go_routine(p, kRoutineFree);
    return;
  }
  // Reached only while the fireball is still flying; the branches above return first.
  part_hit_window(p, 1, 1, p->attack_table.get(), 0);
}

// ---- The effects

bool first_frame(EffectInstance* e) {
  // Relies on the byte being 0 at creation. It returns true once per effect, which is when the
  // kinds set themselves up.
  if (e->parameters[kStartedByte] != 0) return false;
  e->parameters[kStartedByte] = 1;
  return true;
}

// Throws eight embers at speeds from 1.4 to 2.4 in random directions, then ends in the same
// update.
void flash_update(EffectInstance* e) {
  for (uint32_t i = 0; i < kFlashEmbers; ++i) {
    Mat4 turn;
    calc_rot_matrix_xy(turn, int32_t(rand_int32() & 0xfff), int32_t(rand_int32() & 0xfff));
    Vec4 d;
    Vu0ApplyMatrix(d, turn, Vec4{0, 0, 1.4f + rnd(), 0});
    ember(kEmberId, e->position, Vec4{d.x, d.y, d.z, 0}, 1.0f + rnd());
  }
  fx_end(e);
}

// An ember grows and fades out over its life, the second kind a little faster.
void ember_update(EffectInstance* e, uint8_t kind) {
  uint8_t& life = e->parameters[kLifeByte];
  if (first_frame(e)) {
    life = uint8_t(kind == kEmber ? kEmberLife : kEmberLife / 2);
    e->parameters[kCounterByte] = life;
    e->colour = kFireColour;
    // The size parameter must be set before the first update, as it is read only here: 1.5 becomes
    // a scale of 48.
    e->scale = uint16_t(fx_size(e) * kSizeUnit);
    e->rotation = uint16_t(rand_int32() & 0xfff);
    effect_frame_list(e, rand_int32() & 3);
  }
  if (life == 0) {
    fx_end(e);
    return;
  }
  --life;
  const uint32_t full = kFireColour >> 24;
  e->colour =
      with_alpha(e->colour, full * life / std::max<uint8_t>(e->parameters[kCounterByte], 1));
  // Both kinds grow by 96 in all: 24 updates of 4, or 12 updates of 8.
  e->scale = uint16_t(e->scale + (kind == kEmber ? 4 : 8));
}

void scorch_update(EffectInstance* e) {
  uint8_t& life = e->parameters[kLifeByte];
  if (first_frame(e)) {
    if (!fx2::corner_buffer(e)) {
      fx_end(e);
      return;
    }
    e->flags = kEffectVisible | kEffectCornerQuad;
    e->colour = kFireColour;
    life = kScorchLife;
    // The square is laid out once from the direction that impact_update stored right after
    // creating the scorch.
    fx2::corner_square(e, kScorchSize, 0.0f, fx_direction(e));
  }
  if (life == 0) {
    fx_end(e);
    return;
  }
  --life;
  // Integer division brings the alpha to 0 a little early: life 4 gives 96 / 90 = 1, life 3 gives
  // 72 / 90 = 0.
  e->colour = with_alpha(e->colour, (kFireColour >> 24) * life / kScorchLife);
}

void impact_update(EffectInstance* e) {
  uint8_t& frame = e->parameters[kCounterByte];
  if (first_frame(e)) {
    fx_new(kFlashId, e->position);
    debris(e->position);
    if (EffectInstance* s = fx_new(kScorchId, e->position)) fx_direction(s) = fx_direction(e);
  }
  // Runs on even counts only, so the ten frames give five pairs of embers.
  if ((frame & 1) == 0) {
    const Vec4 up{0, 1, 0, 0};
    ember(kEmberId, e->position, up, 2.5f + 4.0f * rnd());
    ember(kEmberBId, e->position, up, 3.5f + 0.1f * float(rand_int32() % 15));
  }
  if (++frame >= kImpactFrames) fx_end(e);
}

}  // namespace

void wpf8_run(GameObject* part) { part_kind_step(part, fireball_init, fireball_main); }

// The part's position must be set before this call, since the matrix takes its translation from
// it. fireball_main later writes only that row, so the rotation stays identity.
void wpf8_launch(GameObject* part, const Vec4& velocity, float vertical_accel) {
  ThrownPartWork* w = thrown_part_work(part);
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  w->velocity = Vec4{velocity.x, velocity.y, velocity.z, 0};
  w->acceleration = Vec4{0, vertical_accel, 0, 0};
  w->timer0 = kLife;
  Vu0IdentityMatrix(w->matrix);
  w->matrix.row[3] = xyz1(part->position);
}

void wpf8fx_update(EffectInstance* e) {
  if (e == nullptr) return;
  const uint8_t kind = uint8_t(e->id >> 24);
  switch (kind) {
    case kFlash:
      return flash_update(e);
    case kEmber:
    case kEmberB:
      return ember_update(e, kind);
    case kScorch:
      return scorch_update(e);
    case kImpact:
      return impact_update(e);
    default:
      return fx_end(e);
  }
}
