// The energy bolt (kind 0xd1) and its effect set.
#include "game/part/wpd1_bolts.h"

#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/particle_pool.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

// Flies an energy bolt as a part object and drives the glow, trail, burst and beam effects that go
// with it. wpd1_spawn picks the speed, aim and life and stores them in the part and its BoltWork,
// then wpd1_run steps the bolt through init and main until a hit, a wall or the timer ends it. A
// blocked or guarded bolt is not ended but sent back with fresh life and the second half of the
// attack table. The effects share wpd1fx_update, which picks the behaviour from the top byte of
// the effect id. Those bound to an object find it through owner2 and end when it goes.
static_assert(sizeof(BoltWork) <= kBoltPartWork);

namespace {

constexpr const char* kModule = "game\\part\\wpd1_bolts";
constexpr uint8_t kKind = 0xd1;
constexpr uint8_t kSwordsman = 0x19;
constexpr uint8_t kStageB = 0xb;
constexpr uint32_t kSegmentMask = kCollisionMaskFloors | kCollisionMaskThird;
constexpr uint32_t kGuarded = 0x8;
constexpr uint32_t kBlockable = 0x1;
constexpr uint32_t kShatteringFlag = 0x2000000;
constexpr uint8_t kShatteringAttr = 9;
constexpr uint8_t kDeflected = 0x80;
constexpr float kReturnSpeed = 35.0f;
constexpr int32_t kFacingReach = 1024;
constexpr uint16_t kNoTargetLife = 180, kStageBLife = 60;
constexpr uint16_t kGroundFxLife = 300;

// Per-key tuning. The speeds are units per frame, and vertical caps the height part of the unit
// aim vector before it is multiplied by the speed.
struct KeyRow {
  uint8_t firer;
  uint8_t key;
  uint16_t life;
  float slow, fast;
  float vertical;
  uint32_t wall_sound, deflect_sound;
};
// A row's index must equal its key, because key_row indexes by key while wpd1_spawn picks by index
// and then stores the row's key.
constexpr KeyRow kKeys[] = {
    {0x13, 0, 180, 25, 30, 0.5f, 0x37001302, 0x38001302},
    {0x14, 1, 180, 20, 27, 0.5f, 0x37001402, 0x38001402},
    {0x2e, 2, 180, 15, 25, 0.5f, 0x37001402, 0x38001402},
    {0x1b, 3, 60, 0, 0, 0.5f, 0x35001b02, 0x36001b02},
    {0x1c, 4, 60, 20, 20, 0.087f, 0x44001c02, 0x42001c02},
};
constexpr uint32_t kOtherFirerRow = 2;  // any other firer: key 2, slow

// Keys past the table fall back to row 2, so the lookup cannot run off the end.
const KeyRow& key_row(uint8_t key) { return kKeys[key < std::size(kKeys) ? key : kOtherFirerRow]; }

// The first column is the id bolt_main asks for: the key in flight, or the key with 0x80 set once
// deflected. Key 2, for example, uses 0x02 and then 0x82. A new key needs both rows.
constexpr AttackRecord kBoltTable[] = {
    {0x00, 5, 220, 6, 10, 0, 0, 2, 2, 0x36001302, 0x209, 16},
    {0x01, 5, 220, 6, 10, 0, 0, 2, 2, 0x36001402, 0x209, 16},
    {0x02, 5, 220, 6, 60, 0, 0, 2, 16, 0x36001402, 0x209, 16},
    {0x03, 5, 240, 6, 60, 0, 0, 5, 16, 0x34001b02, 0x209, 16},
    {0x04, 5, 440, 12, 60, 0, 0, 6, 16, 0x43001c02, 0x209, 16},
    {0x80, 5, 600, 16, 10, 0, 0, 2, 2, 0x36001302, 0x609, 0},
    {0x81, 5, 600, 16, 10, 0, 0, 2, 2, 0x36001402, 0x609, 0},
    {0x82, 5, 500, 16, 10, 0, 0, 2, 2, 0x36001402, 0x609, 0},
    {0x83, 5, 700, 16, 10, 0, 0, 2, 2, 0x34001b02, 0x609, 0},
    {0x84, 5, 700, 16, 10, 0, 0, 2, 2, 0x43001c02, 0x209, 16},
    kAttackEnd,
};

// ---- The effect set's constants

constexpr uint32_t kFxCategory = 0x40200, kBeamCategory = 0x40000;
constexpr uint16_t kFxFlags = 7;
// The top byte of each id is its FxKind, which wpd1fx_update recovers with a shift: 0x05ff0000 >>
// 24 is 5, kBeam. Ids and enum values must change together.
constexpr uint32_t kGlowId = 0x00ff0001, kTrailId = 0x01ff0003, kBurstId = 0x02ff0000,
                   kSparkId = 0x03ff0002, kBeamId = 0x05ff0000, kBeamSparkId = 0x06ff0003,
                   kBeamPointId = 0x07ff0002;
enum FxKind : uint8_t {
  kGlow = 0,
  kTrail = 1,
  kBurst = 2,
  kSpark = 3,
  kBeam = 5,
  kBeamSpark = 6,
  kBeamPoint = 7
};
// Glow, particle, spark and a fourth word no kind here reads, by colour index.
constexpr uint32_t kColours[6][4] = {
    {0x7f201a45, 0x5f100a30, 0x60100a35, 0x7f100a35},
    {0x5f28330e, 0x6f28330e, 0x6028330e, 0x7f28330e},
    {0x6f122009, 0x3f122009, 0x50122009, 0x7f122009},
    {0x5f2f1a18, 0x6f2f1a18, 0x602f1a18, 0x7f2f1a18},
    {0x60191d0f, 0x60191d0f, 0x60191d0f, 0x60191d0f},
    {0x50274e3f, 0x50274e3f, 0x50274e3f, 0x50274e3f},
};
constexpr uint32_t kSecondGlowColour = 0x7f7f7f7f;
constexpr uint16_t kFxFrames = 300;
constexpr uint32_t kSparks = 20;
constexpr uint16_t kTrailParticles = 200;
constexpr uint32_t kParticlesPerFrame = 10;
// beam_point_at divides by 9, one less than this count, so the two must be changed together.
constexpr uint32_t kBeamPoints = 10;
constexpr uint32_t kBeamJoint = 17;
constexpr uint32_t kBeamKey = 0x10;
// Parameter bytes of the set's instances.
enum : uint32_t {
  kColourByte = 0,
  kInstanceByte = 1,
  kDirectionByte = 2,
  // Zero means the one-off setup has not run. The glow and trail set it on their first update, the
  // beam on its first frame with the motion key.
  kStartedByte = 3,
  kFramesWord = 4,     // two bytes
  kDirectionVec = 16,  // a Vec4, 16-aligned in the record
};

// Returns 0 to 5, a valid row of kColours, with 2 for any kind not listed.
uint8_t colour_index(uint8_t kind) {
  switch (kind) {
    case 0x14:
      return 0;
    case 0x13:
      return 1;
    case 0x2e:
      return 3;
    case 0x19:
      return 4;
    case 0x1b:
      return 5;
    default:
      return 2;
  }
}

float rnd() { return float(rand_real2()); }
Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
// A zero vector comes back as zero instead of being divided by its length, so a bolt with no
// velocity stays still when reversed.
Vec4 unit(const Vec4& v) {
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return n > 0.0f ? Vec4{v.x / n, v.y / n, v.z / n, 0} : Vec4{0, 0, 0, 0};
}
Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0}; }

// Null when the extra block is absent or the descriptor gives it less room than BoltWork needs.
// Callers must test the result before use.
BoltWork* bolt_work(GameObject* p) {
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(BoltWork)) return nullptr;
  return reinterpret_cast<BoltWork*>(p->extra_work.get());
}
// The part's destination field holds the bolt's velocity in units per frame, not a place.
Vec4& velocity(PartObject* p) { return p->destination; }

void sound_at(PartObject* p, uint32_t id) {
  se_request(id, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
}

bool stage_b() { return (g_AreaState.area >> 8) == kStageB; }

uint16_t& fx_frames(EffectInstance* e) {
  return *reinterpret_cast<uint16_t*>(&e->parameters[kFramesWord]);
}
Vec4& fx_direction(EffectInstance* e) {
  return *reinterpret_cast<Vec4*>(&e->parameters[kDirectionVec]);
}
GameObject* fx_object(const EffectInstance* e) { return e->owner2.get(); }
// A bound instance ends with its object.
bool fx_object_gone(const EffectInstance* e) {
  const GameObject* o = fx_object(e);
  return o == nullptr || !obj_is_valid(o) || (o->flags & (kObjTakenAway | kObjHidden)) != 0;
}
// The pass frees the instance after this update.
void fx_end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
// Clamps the alpha first, since a value above 255 would lose its high bits in the shift and come
// out nearly transparent.
uint32_t with_alpha(uint32_t colour, uint32_t alpha) {
  return (colour & 0x00ffffff) | (std::min<uint32_t>(alpha, 255) << 24);
}
uint8_t alpha_of(uint32_t colour) { return uint8_t(colour >> 24); }
// The sparks' fade: four a frame while they can, then one; false at 0.
bool fade_step(EffectInstance* e) {
  uint8_t a = alpha_of(e->colour);
  // From 127 this takes 31 steps of four down to 3, then three steps of one, so the 34th call
  // reaches 0 and returns false.
  a = a >= 4 ? uint8_t(a - 4) : a > 0 ? uint8_t(a - 1) : 0;
  e->colour = with_alpha(e->colour, a);
  return a != 0;
}

// Makes an instance that runs wpd1fx_update. It can return null, and callers then skip or stop;
// position, owner and scale are left for them to set.
EffectInstance* fx_new(uint32_t id, uint32_t category, uint8_t colour) {
  EffectInstance* e = effect_create(id, category);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(wpd1fx_update);
  e->flags = kFxFlags;
  e->parameters[kColourByte] = colour;
  return e;
}

// ---- The bolt

void trail_spawn(PartObject* p, uint8_t firer) {
  const uint8_t colour = colour_index(firer);
  // The index tells the two glows apart: 0 takes the firer's colour and 1 the fixed second colour,
  // and each picks its own frame list.
  for (uint8_t i = 0; i < 2; ++i) {
    if (EffectInstance* e = fx_new(kGlowId, kFxCategory, colour)) {
      // Binding to the bolt lets the glow follow its position and end with it.
      e->owner2 = p;
      e->parameters[kInstanceByte] = i;
      e->position = p->position;
    }
  }
  if (EffectInstance* e = fx_new(kTrailId, kFxCategory, colour)) {
    e->owner2 = p;
    e->position = p->position;
  }
}

void bolt_hit_reaction(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  // The general reception runs only when part_hit_first returns null.
  if (part_hit_first(p) == nullptr) obj_hit_receive(p);
}

void bolt_init(PartObject* p, BoltWork* w) {
  const Vec4& v = velocity(p);
  // Starts the bolt two frames of travel ahead of the muzzle, 50 units at speed 25. prev_position
  // is set to the same point below, so the wall test does not begin behind it.
  p->position = Vec4{p->position.x + 2 * v.x, p->position.y + 2 * v.y, p->position.z + 2 * v.z, 1};
  w->frame.row[3] = p->position;
  p->prev_position = p->position;
  p->flags |= kObjCameraTest;
  const Vec4 origin{0, 0, 0, 1};
  // Both volumes are set up on w->frame, so its last row has to be kept equal to the bolt's
  // position. bolt_main later treats them by index: 0 changes kind and 1 is switched off after a
  // deflection.
  hit_volume_setup(p, 0, 1, 1, &w->frame, 20.0f, &origin, 20.0f, &origin, 2, 2);
  hit_volume_setup(p, 1, 1, 1, &w->frame, 35.0f, &origin, 35.0f, &origin, 0, 0);
  p->hit_reaction = obj_code_register(bolt_hit_reaction);
  p->number = 0;
  trail_spawn(p, w->fire_kind);
  p->attack_table = part_table_copy(kBoltTable);
  p->routine = kRoutineMain;
  p->state = 0;
}

void burst(const BoltWork* w, const Vec4& at, const Vec4* direction = nullptr) {
  wpd1_effect_spawn_typed(at, direction, w->fire_kind);
}

void deflect_common(PartObject* p, BoltWork* w) {
  // timer1 keeps the life chosen at spawn, so a deflected bolt starts its full flight again.
  w->timer0 = w->timer1;
  // A non-zero number marks the bolt as deflected; bolt_main reads it to choose the 0x80 attack
  // rows and alter the volumes.
  p->number = 1;
  p->attack_latch = 0;
  sound_at(p, key_row(p->part_key).deflect_sound);
}

// Sent back at the swordsman when the player faces him, else straight back.
void struck_back(PartObject* p) {
  Vec4& v = velocity(p);
  GameObject* swordsman = obj_find(2, kSwordsman, 0);
  GameObject* player = obj_player();
  // Angles here run 4096 to a turn, so the reach of 1024 is a quarter turn.
  if (swordsman != nullptr && player != nullptr &&
      obj_turn_step_to_point(player, swordsman->position.x, swordsman->position.z, kFacingReach) ==
          0) {
    const Model* m = swordsman->model.get();
    const Mat4* root = m != nullptr ? model_world_matrix(m, 0) : nullptr;
    // Aims at the model's root joint when there is one, otherwise at the object's own position.
    const Vec4 at = root != nullptr ? xyz1(root->row[3]) : swordsman->position;
    v = scaled(unit(Vec4{at.x - p->position.x, at.y - p->position.y, at.z - p->position.z, 0}),
               kReturnSpeed);
  } else {
    // The speed becomes 35 whatever it was before; only the direction is kept and reversed.
    v = scaled(unit(v), -kReturnSpeed);
  }
}

void advance(PartObject* p) {
  const Vec4& v = velocity(p);
  p->position.x += v.x;
  p->position.y += v.y;
  p->position.z += v.z;
}

// One frame of flight, in a fixed order: hits dealt, hits taken, movement, timer, wall, then the
// hit volumes at the new place. Each ending returns at once so that later steps do not act on a
// finished bolt.
void bolt_main(PartObject* p, BoltWork* w) {
  const KeyRow& row = key_row(p->part_key);
  Vec4& v = velocity(p);
  if (p->hits_dealt != 0) {
    p->hits_dealt = 0;
    // Drops a hit taken in the same frame as one dealt, so the bolt is not turned round twice.
    p->hits_taken = 0;
    burst(w, p->position);
    const GameObject* struck = p->struck.get();
    // Only a class 0 object struck on a guarding volume sends the bolt back; any other contact
    // ends it.
    if (struck != nullptr && struck->class_id == 0 && (p->struck_volume_flags & kGuarded)) {
      deflect_common(p, w);
      // Scatters the direction before reversing it. The y term is negative, so the reversal tips
      // the bolt upward: (0, 0, 25) with rnd at 0.5 becomes (0, -7.5, 25), and then about (0,
      // 10.1, -33.5) at speed 35.
      v.x += rnd() * 40 - 20;
      v.y += rnd() * 5 - 10;
      v.z += rnd() * 40 - 20;
      v = scaled(unit(v), -kReturnSpeed);
    } else {
      part_go_routine(p, kRoutineEnd);
      return;
    }
  }
  if (p->hits_taken != 0) {
    burst(w, p->position);
    p->hits_taken = 0;
    // A hit without this flag shows a burst but leaves the bolt on its course.
    if (p->last_hit.attack_flags & kBlockable) {
      if (p->last_hit.param19 == kShatteringAttr || (p->last_hit.attack_flags & kShatteringFlag)) {
        part_go_routine(p, kRoutineEnd);
        return;
      }
      deflect_common(p, w);
      struck_back(p);
      // This step comes on top of the usual one below, so a struck bolt moves twice in that frame,
      // 70 units at speed 35.
      advance(p);
      if (state_word_a() & 0x1000)
        fx06_challenge_mark_11b(p);
      else if (p->part_key == 3)
        fx06_spawn(p->position, 0, kGroundFxLife);
    }
  }
  advance(p);
  // The zero test comes first to keep the unsigned timer from wrapping. A life of 60 ends the bolt
  // on its 60th main step unless a deflection refills it.
  if (w->timer0 == 0 || --w->timer0 == 0) {
    burst(w, p->position);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  Vec4 hit{}, normal{};
  // Key 4 bolts, and all bolts in stage 0xb, skip this test and pass through floors and walls
  // until a hit or the timer ends them.
  if (p->part_key != 4 && !stage_b() &&
      part_segment_hit(p->prev_position, p->position, kSegmentMask, &hit, &normal)) {
    // Moves the bolt back to the contact point first, so the burst and sound start at the surface
    // and the sparks spray along its normal.
    p->position = xyz1(hit);
    burst(w, p->position, &normal);
    sound_at(p, row.wall_sound);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // The volumes hang on this frame, so it must take the new position before they are updated
  // below.
  w->frame.row[3] = p->position;
  const bool deflected = p->number != 0;
  part_hit_window(p, 1, 1, p->attack_table.get(),
                  deflected ? uint32_t(p->part_key | kDeflected) : p->part_key);
  // The count is checked because the next two lines index volumes 0 and 1 directly.
  if (deflected && p->hit_volume_count >= 2) {
    p->hit_volumes[0]->kind = 3;
    p->hit_volumes[1]->active = 0;
  }
  hit_volume_update(p);
}

void bolt_init_step(PartObject* p) {
  BoltWork* w = bolt_work(p);
  // Ends a bolt without work memory, which wpd1_spawn may hand out before aiming it.
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  bolt_init(p, w);
}
void bolt_main_step(PartObject* p) {
  if (BoltWork* w = bolt_work(p)) bolt_main(p, w);
}

// ---- The effects

void glow_update(EffectInstance* e) {
  if (e->parameters[kStartedByte] == 0) {
    e->parameters[kStartedByte] = 1;
    // Keeps the index inside the six rows of kColours.
    const uint8_t c = std::min<uint8_t>(e->parameters[kColourByte], 5);
    e->colour = e->parameters[kInstanceByte] == 1 ? kSecondGlowColour : kColours[c][0];
    e->scale = uint16_t(511 + (rand_int32() & 63));
    e->rotation = uint16_t(rand_int32() & 0xfff);
    effect_frame_list(e, e->parameters[kInstanceByte]);
  }
  e->rotation = uint16_t((e->rotation + 127) & 0xfff);
  // No null test is needed, because wpd1fx_update has already ended any bound effect whose object
  // is gone.
  e->position = fx_object(e)->position;
  if (++fx_frames(e) >= kFxFrames) fx_end(e);
}

// The pool's entries are cast to this type, so they must be at least this big; trail_update checks
// entry_size before using them.
struct TrailParticle {
  SpriteParticle sprite;
  Vec4 velocity, acceleration;
  uint8_t frame_left;
};

void trail_update(EffectInstance* e) {
  ParticlePool* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (e->parameters[kStartedByte] == 0) {
    e->parameters[kStartedByte] = 1;
    if (particle_pool_create(e, 5, kTrailParticles) == 0) {
      fx_end(e);
      return;
    }
    // Read again because the pointer taken at the top dates from before the pool was created.
    pool = emu::to_ptr<ParticlePool>(e->buffer);
    e->colour = kColours[std::min<uint8_t>(e->parameters[kColourByte], 5)][1];
  }
  if (pool == nullptr || pool->entry_size < sizeof(TrailParticle)) {
    fx_end(e);
    return;
  }
  const Vec4 at = fx_object(e)->position;
  for (uint32_t i = 0; i < kParticlesPerFrame; ++i) {
    auto* t = reinterpret_cast<TrailParticle*>(particle_alloc(pool));
    // A full pool just means fewer new particles this frame. At ten a frame, 200 entries fill in
    // 20 frames if none are freed.
    if (t == nullptr) break;
    SpriteParticle& s = t->sprite;
    s.head.life = 0;
    // Life doubles as alpha here. Steps of 31 up to 127 give 31, 62, 93, 124, 127, so a particle
    // is at full strength on its fifth update.
    s.head.life_max = 127;
    s.head.fade_in_step = 31;
    s.head.life_state = kParticleFadeIn;
    s.position =
        Vec4{at.x + (rnd() - 0.5f) * 30, at.y + (rnd() - 0.5f) * 30, at.z + (rnd() - 0.5f) * 30, 1};
    s.scale = uint16_t(255 + (rand_int32() & 63));
    s.rotation = uint16_t(rand_int32() & 0xfff);
    s.turned = 1;
    s.colour = with_alpha(e->colour, 0);
    if (!fx11::particle_frame_set(e, &s, rand_int32() & 7, t->frame_left)) s.frame = nullptr;
    Mat4 turn;
    calc_rot_matrix_xyz(turn, AngleVec{int16_t(rand_int32() & 0xfff), int16_t(rand_int32() & 0xfff),
                                       int16_t(rand_int32() & 0xfff)});
    Vu0ApplyMatrix(t->velocity, turn, Vec4{0, 2, 0, 0});
    // Takes off one hundredth of the starting velocity each frame, so a particle would come to
    // rest after about 100 frames.
    t->acceleration = scaled(t->velocity, -0.01f);
  }
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    auto* t = reinterpret_cast<TrailParticle*>(particle_entry(pool, i));
    SpriteParticle& s = t->sprite;
    // Taken before the entry can be freed, as freeing may change its link.
    const uint16_t next = s.head.next;
    if (s.head.life < s.head.life_max)
      s.head.life = uint8_t(std::min<uint32_t>(s.head.life + s.head.fade_in_step, s.head.life_max));
    s.colour = with_alpha(e->colour, s.head.life);
    if (s.frame.get() != nullptr && !fx11::particle_frame_step(e, &s, t->frame_left)) {
      particle_free(pool, &s.head);
    } else {
      s.position.x += t->velocity.x;
      s.position.y += t->velocity.y;
      s.position.z += t->velocity.z;
      t->velocity.x += t->acceleration.x;
      t->velocity.y += t->acceleration.y;
      t->velocity.z += t->acceleration.z;
    }
    i = next;
  }
  if (++fx_frames(e) >= kFxFrames) fx_end(e);
}

// Runs for a single frame: throws up to 20 sparks from its position and then ends itself. The
// sparks live on as separate instances.
void burst_update(EffectInstance* e) {
  const uint8_t c = std::min<uint8_t>(e->parameters[kColourByte], 5);
  const bool aimed = e->parameters[kDirectionByte] != 0;
  const Vec4 dir = unit(fx_direction(e));
  for (uint32_t i = 0; i < kSparks; ++i) {
    EffectInstance* s = fx_new(kSparkId, e->category, c);
    if (s == nullptr) break;
    // Adds 0 to 31 to the table's alpha, so 0x60 gives 96 to 127 and the sparks do not all fade
    // out on the same frame.
    s->colour = with_alpha(kColours[c][2], alpha_of(kColours[c][2]) + (rand_int32() & 31));
    s->scale = uint16_t(256 + (rand_int32() & 63));
    s->rotation = uint16_t(rand_int32() & 0xfff);
    effect_frame_list(s, 5 + (rand_int32() & 1));
    s->position = e->position;
    Mat4 turn;
    Vec4 v{};
    if (aimed) {
      // Tipped within a quarter turn each way about X and Z around the direction.
      Mat4 tip, onto;
      calc_rot_matrix_xyz(tip, AngleVec{int16_t(int32_t(rand_int32() % 2047) - 1023), 0,
                                        int16_t(int32_t(rand_int32() % 2047) - 1023)});
      // Turns the Y axis onto the direction. The random tip is applied to the Y axis first, so the
      // sparks form a spread centred on that direction.
      calc_matrix_vec_to_vec(onto, Vec4{0, 1, 0, 0}, dir);
      Vu0MultiplyMatrix(turn, onto, tip);
      Vu0ApplyMatrix(v, turn, Vec4{0, 10, 0, 0});
    } else {
      calc_rot_matrix_xy(turn, int32_t(rand_int32() & 0xfff), int32_t(rand_int32() & 0xfff));
      Vu0ApplyMatrix(v, turn, Vec4{0, 0, 10, 0});
    }
    s->velocity = Vec4{v.x, v.y, v.z, 0};
    // A tenth of the starting velocity is lost per frame, which would stop a spark after about
    // ten.
    s->acceleration = scaled(s->velocity, -0.1f);
    s->flags |= kEffectMove;
  }
  fx_end(e);
}

void spark_update(EffectInstance* e) {
  e->scale = uint16_t(e->scale + (rand_int32() & 15));
  float* v = &e->velocity.x;
  const float* a = &e->acceleration.x;
  // Velocity and acceleration start out opposed, so matching signs mean the braking has passed
  // zero. Undoing one step holds the axis there: with an acceleration of -1, a velocity of -1 goes
  // back to 0 instead of growing backwards.
  for (int i = 0; i < 3; ++i)
    if ((v[i] > 0 && a[i] > 0) || (v[i] < 0 && a[i] < 0)) v[i] -= a[i];
  if (!fade_step(e)) fx_end(e);
}

struct BeamPoints {
  Vec4 p1, p2;
};
// Gives the two ends of the beam in world space, 100 units apart along the joint's own Z axis.
// Without a model, or with too few joints, both ends fall on the enemy's position.
BeamPoints beam_points(const GameObject* enemy) {
  const Model* m = enemy->model.get();
  const Mat4* j =
      m != nullptr && kBeamJoint < m->joint_count ? model_world_matrix(m, kBeamJoint) : nullptr;
  if (j == nullptr) return {enemy->position, enemy->position};
  Vec4 a{}, b{};
  Vu0ApplyMatrix(a, *j, Vec4{-10, 0, 100, 1});
  Vu0ApplyMatrix(b, *j, Vec4{-10, 0, 0, 1});
  return {xyz1(a), xyz1(b)};
}
// True while the enemy's current motion raises the beam flag; false when it has no motion.
bool beam_key(const GameObject* enemy) {
  const MotionController* c = enemy->motion_links.motion_current.get();
  return c != nullptr && (part_motion_flags(c) & kBeamKey) != 0;
}
struct BeamColours {
  uint32_t spark, point;
};
BeamColours beam_colours(uint8_t kind) {
  switch (kind) {
    case 0x14:
      return {0x7f100a35, 0x7f100a35};
    case 0x13:
      return {0x7f28330e, 0x5f28330e};
    case 0x2e:
      return {0x7f2f1a18, 0x5f2f1a18};
    default:
      // Both default colours are the fourth word of colour row 2, 0x7f122009.
      return {kColours[2][3], kColours[2][3]};
  }
}
Vec4 beam_point_at(const BeamPoints& b, uint32_t i) {
  // Dividing by 9 puts point 0 exactly on p1 and point 9 exactly on p2.
  const float t = float(i) / 9.0f;
  return Vec4{b.p1.x + t * (b.p2.x - b.p1.x), b.p1.y + t * (b.p2.y - b.p1.y),
              b.p1.z + t * (b.p2.z - b.p1.z), 1};
}

// Waits until the motion key is up, then adds one spark near p1 on each frame the key holds. The
// row of points is made only once, on the first such frame.
void beam_update(EffectInstance* e) {
  GameObject* enemy = fx_object(e);
  if (!beam_key(enemy)) return;
  const BeamPoints b = beam_points(enemy);
  const BeamColours colours = beam_colours(enemy->kind);
  if (EffectInstance* s = fx_new(kBeamSparkId, kBeamCategory, e->parameters[kColourByte])) {
    s->owner2 = enemy;
    s->colour = colours.spark;
    s->position = Vec4{b.p1.x + (rnd() - 0.5f) * 20, b.p1.y + (rnd() - 0.5f) * 20,
                       b.p1.z + (rnd() - 0.5f) * 20, 1};
    s->scale = uint16_t(127 + (rand_int32() & 127));
    s->rotation = uint16_t(rand_int32() & 0xfff);
    effect_frame_list(s, rand_int32() & 7);
  }
  if (e->parameters[kStartedByte] != 0) return;
  // Set before the loop, so points that could not be created are not tried again.
  e->parameters[kStartedByte] = 1;
  for (uint8_t i = 0; i < kBeamPoints; ++i) {
    EffectInstance* s = fx_new(kBeamPointId, kBeamCategory, e->parameters[kColourByte]);
    if (s == nullptr) break;
    s->owner2 = enemy;
    s->parameters[kInstanceByte] = i;
    s->colour = colours.point;
    s->scale = 127;
    s->position = beam_point_at(b, i);
  }
}

void beam_point_update(EffectInstance* e) {
  const GameObject* enemy = fx_object(e);
  // Worked out afresh each frame so that the points follow the moving joint.
  e->position = beam_point_at(beam_points(enemy), e->parameters[kInstanceByte]);
  // The fade runs only while the key is down, and lost alpha is not given back if the key returns.
  // A point starting at 0x5f is gone after 26 such frames.
  if (!beam_key(enemy) && !fade_step(e)) fx_end(e);
}

}  // namespace

void wpd1_run(GameObject* part) { part_kind_step(part, bolt_init_step, bolt_main_step); }

// Creates a bolt at the given joint of the enemy. Returns null without an enemy or a free part;
// otherwise the part, which lacks aim and life if its work memory was missing.
GameObject* wpd1_spawn(GameObject* enemy, uint32_t fast, uint32_t joint) {
  if (enemy == nullptr) return nullptr;
  PartObject* p = part_spawn(enemy, kKind, 0, 0xff, 0, 0);
  if (p == nullptr) return nullptr;
  BoltWork* w = bolt_work(p);
  if (w == nullptr) return p;  // its init reports and ends it
  p->fixed_direction = 1;
  p->angles.y = enemy->angles.y;
  // Only the four firers have keys of their own; any other fires a slow key-2 bolt.
  uint32_t r = kOtherFirerRow;
  bool known = true;
  switch (enemy->kind) {
    case 0x13:
      r = 0;
      break;
    case 0x14:
      r = 1;
      break;
    case 0x2e:
      r = 2;
      break;
    case 0x1c:
      r = 4;
      break;
    default:
      known = false;
      DbgReportOnce(kModule, __LINE__);
      break;
  }
  const KeyRow& row = kKeys[r];
  const PartWorld& world = part_world();
  // Without a difficulty callback the level counts as 1, below the 2 that makes every known
  // firer's bolt quick.
  const uint8_t difficulty = world.difficulty ? world.difficulty() : 1;
  const bool quick = known && (fast != 0 || difficulty >= 2);
  const float speed = quick ? row.fast : row.slow;
  p->part_key = row.key;
  // For this firer, fast means a half turn, 2048 of 4096, so the bolt leaves backwards. Its two
  // speeds are both 20, so nothing else changes.
  if (enemy->kind == 0x1c && fast != 0) p->angles.y = int16_t((p->angles.y + 2048) & 0xfff);
  uint16_t life = stage_b() ? kStageBLife : row.life;
  w->fire_kind = enemy->kind;
  Vu0IdentityMatrix(w->frame);
  if (const Model* m = enemy->model.get()) {
    // Copies only the rotation rows; the position row is filled in by bolt_init.
    for (int i = 0; i < 3; ++i) w->frame.row[i] = m->root.row[i];
    const Mat4* j = joint < m->joint_count ? model_world_matrix(m, joint) : nullptr;
    p->position = j != nullptr ? xyz1(j->row[3]) : enemy->position;
  } else {
    p->position = enemy->position;
  }
  // Class 4 firers are not read as ActorObject, so they take the no-target path below.
  const GameObject* target =
      enemy->class_id != 4 ? static_cast<const ActorObject*>(enemy)->target.get() : nullptr;
  const Model* tm = target != nullptr ? target->model.get() : nullptr;
  const Vec4* centre = tm != nullptr ? emu::to_ptr<Vec4>(tm->bound_centre) : nullptr;
  Vec4& v = velocity(p);
  if (centre != nullptr) {
    Vec4 d = unit(
        Vec4{centre->x - p->position.x, centre->y - p->position.y, centre->z - p->position.z, 0});
    // The other axes are not rescaled, so a steep shot is slower: (0, 0.8, 0.6) at speed 25 with a
    // cap of 0.5 gives 12.5 up and 15 forward.
    d.y = std::clamp(d.y, -row.vertical, row.vertical);
    const int32_t toward = int32_t(calc_vec_to_angles(d) >> 16);
    // Turning the aim by facing minus bearing puts it on the part's own heading: a bearing of 900
    // and a facing of 1024 give a turn of 124. The target therefore sets the height of the shot,
    // not its sideways direction.
    const int32_t turn = p->angles.y - toward;
    const float c = calc_cos(turn), s = calc_sin(turn);
    v = Vec4{(d.x * c + d.z * s) * speed, d.y * speed, (-d.x * s + d.z * c) * speed, 0};
  } else {
    // With no target centre the bolt flies along the Z axis of the firer's root, or world Z if it
    // has no model.
    Vu0ApplyMatrix(v, w->frame, Vec4{0, 0, speed, 0});
    v.w = 0;
    // Replaces any life chosen above, including the shorter one for stage 0xb.
    life = kNoTargetLife;
  }
  w->timer0 = w->timer1 = life;
  return p;
}

// Starts a burst at the point. With a direction the sparks spray around it; with null they fly out
// all round.
EffectInstance* wpd1_effect_spawn_typed(const Vec4& point, const Vec4* direction, uint8_t kind) {
  EffectInstance* e = fx_new(kBurstId, kFxCategory, colour_index(kind));
  if (e == nullptr) return nullptr;
  e->position = xyz1(point);
  if (direction != nullptr) {
    e->parameters[kDirectionByte] = 1;
    fx_direction(e) = Vec4{direction->x, direction->y, direction->z, 0};
  }
  return e;
}

// Attaches a beam effect to the enemy. The result is 0 whether or not the effect was made.
int32_t wpd1_effect_spawn(GameObject* enemy) {
  if (enemy == nullptr) return 0;
  if (EffectInstance* e = fx_new(kBeamId, kBeamCategory, colour_index(enemy->kind)))
    e->owner2 = enemy;
  return 0;
}

void wpd1fx_update(EffectInstance* e) {
  if (e == nullptr) return;
  const uint8_t kind = uint8_t(e->id >> 24);
  // Bursts and sparks carry no owner, so the object test must skip them or they would end at once.
  // For the other kinds it lets their updates use the object without checking.
  const bool bound = kind != kBurst && kind != kSpark;
  if (bound && fx_object_gone(e)) {
    fx_end(e);
    return;
  }
  switch (kind) {
    case kGlow:
      glow_update(e);
      break;
    case kTrail:
      trail_update(e);
      break;
    case kBurst:
      burst_update(e);
      break;
    case kSpark:
      spark_update(e);
      break;
    case kBeam:
      beam_update(e);
      break;
    case kBeamSpark:
      e->scale = uint16_t(e->scale + 7);
      break;
    case kBeamPoint:
      beam_point_update(e);
      break;
    default:
      fx_end(e);
      break;
  }
}
