// The meteor caller's meteor, hand bolt and hand volumes, and the meteor's effect set.
#include "game/part/wpcc_meteor.h"

#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_enemy_util.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

// bolt_work views the part's raw extra block as this struct, so it has to stay within one matrix.
static_assert(sizeof(HandBoltWork) <= sizeof(Mat4));

namespace {

constexpr const char* kModule = "game\\part\\wpcc_meteor";
constexpr uint16_t kStrongArea = 0xd05;
constexpr uint32_t kSegmentMask = kCollisionMaskFloors | kCollisionMaskThird;
constexpr uint8_t kHitHeavy = 3;
constexpr uint32_t kNoSound = 0xffffffff;

// The meteor's and the bolt's rows, then the hand rows by the caller's action; the stronger set
// is the one of area 0xd05.
constexpr AttackRecord kTable[] = {
    {10, 8, 260, 8, 10, 5, 5, 5, 15, kNoSound, 0x400, 16},
    {11, 5, 150, 6, 10, 0, 2, 3, 0, 0x4a000d02, 0x8, 16},
    {0, 4, 220, 10, 10, 4, 4, 4, 15, 0x45000d02, 0x10, 16},
    {1, 6, 220, 10, 10, 4, 4, 4, 15, 0x45000d02, 0x10, 16},
    {2, 4, 240, 12, 10, 4, 4, 4, 15, 0x45000d02, 0x10, 16},
    {3, 6, 240, 12, 10, 4, 4, 4, 15, 0x45000d02, 0x10, 16},
    {4, 2, 240, 12, 10, 4, 4, 4, 2, 0x45000d02, 0x10, 16},
    {5, 2, 240, 12, 10, 4, 4, 4, 2, 0x45000d02, 0x10, 16},
    {6, 5, 180, 10, 10, 4, 4, 4, 16, 0x45000d02, 0x10, 16},
    {7, 5, 280, 14, 10, 6, 6, 4, 16, 0x45000d02, 0x10, 16},
    {8, 5, 280, 14, 10, 6, 6, 4, 16, 0x45000d02, 0x10, 16},
    {9, 4, 160, 12, 30, 4, 4, 4, 15, 0x45000d02, 0x10, 16},
    kAttackEnd,
};
constexpr AttackRecord kStrongTable[] = {
    {10, 8, 360, 8, 10, 5, 5, 5, 15, kNoSound, 0x400, 16},
    {11, 5, 240, 6, 10, 0, 2, 3, 0, 0x4a000d02, 0x8, 16},
    {0, 4, 320, 10, 10, 4, 4, 4, 15, 0x45000d02, 0x10, 16},
    {1, 6, 320, 10, 10, 4, 4, 4, 15, 0x45000d02, 0x10, 16},
    {2, 4, 360, 12, 10, 4, 4, 4, 15, 0x45000d02, 0x10, 16},
    {3, 6, 360, 12, 10, 4, 4, 4, 15, 0x45000d02, 0x10, 16},
    {4, 2, 360, 12, 10, 4, 4, 4, 2, 0x45000d02, 0x10, 16},
    {5, 2, 360, 12, 10, 4, 4, 4, 2, 0x45000d02, 0x10, 16},
    {6, 5, 280, 10, 10, 4, 4, 4, 16, 0x45000d02, 0x10, 16},
    {7, 5, 400, 14, 10, 6, 6, 4, 16, 0x45000d02, 0x10, 16},
    {8, 5, 400, 14, 10, 6, 6, 4, 16, 0x45000d02, 0x10, 16},
    {9, 4, 280, 12, 30, 4, 4, 4, 15, 0x45000d02, 0x10, 16},
    kAttackEnd,
};
// These match the first column of the tables. Rows 0 to 9 belong to the hand volumes, so the
// meteor and bolt numbers must stay outside the action codes.
constexpr uint32_t kMeteorRow = 10, kBoltRow = 11;

// Both tables carry the same row numbers, so the choice by area changes the figures but not how a
// row is looked up. Each init function takes its copy once and keeps it in attack_table.
AttackRecord* table_copy() {
  return g_AreaState.area == kStrongArea ? part_table_copy(kStrongTable) : part_table_copy(kTable);
}

// The part's general fields are reused under these names: destination holds the movement per
// frame, second_vector the point the fall starts from, and fade the countdown. trail_update reads
// destination directly as the meteor's velocity, so this mapping can't be changed here alone.
Vec4& velocity(PartObject* p) { return p->destination; }
Vec4& goal(PartObject* p) { return p->second_vector; }
uint16_t& timer0(PartObject* p) { return p->fade; }
Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
float rnd() { return float(rand_real2()); }

void sound_at(PartObject* p, uint32_t id) {
  se_request(id, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
}

// The caller while it is present and not ending; an owner that is gone counts as ending.
GameObject* caller_of(const PartObject* p) {
  GameObject* o = part_owner_checked(p);
  if (o == nullptr || o->routine == kRoutineEnd || o->routine == kRoutineFree) return nullptr;
  return o;
}

// Velocity is a whole frame's movement with no time factor. The w is forced to 1 so the result
// stays a point whatever the velocity's w holds.
void advance(PartObject* p) {
  const Vec4& v = velocity(p);
  p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
}

// ---- Kind 0xcc: the meteor

constexpr float kRiseSpeed = 50, kDropHeight = 2000, kFallDistance = 2000;
// The rise lasts the horizontal distance to the player divided by this, but at least kRiseMin
// frames: 1040 units give 80 frames, while anything under 520 gives 40.
constexpr float kRiseDivisor = 13;
// The fall timer starts at 120 and is lowered before it is tested, so the second trail at 85 comes
// on the 35th step of the fall.
constexpr uint16_t kRiseMin = 40, kFallFrames = 120, kSecondTrailAt = 85;
constexpr uint32_t kLaunchJoint = 9;
constexpr float kCull = 30;
constexpr PartVolume kMeteorVolume{0, 1, 2, {0, 0, 0, 1}, 40, {0, 0, 0, 1}, 40, kHitHeavy};
constexpr PartVolume kImpactVolume{0, 1, 1, {0, 0, 0, 1}, 100, {0, 0, 0, 1}, 100, kHitHeavy};
constexpr uint32_t kImpactSound = 0x3b000d02;
enum MeteorState : uint8_t { kRising = 0, kFalling = 1, kLanded = 2 };

// Where the meteor comes down: straight above the player for key 0, scattered around him for
// the others, less when the caller stands near him.
Vec4 target_point(const PartObject* p, const GameObject* caller, const Vec4& player) {
  // The point lies 2000 above the player's height, since the fall starts there and then drops
  // straight down. A nonzero key scatters x and z by rnd() * h - g, so with g 100 and h 200 the
  // offset runs from -100 to 100. A missing caller counts as a distant one and gets the wide
  // spread.
  Vec4 t{player.x, player.y + kDropHeight, player.z, 1};
  if (p->part_key != 0) {
    float g = 100, h = 200;
    const auto* actor = static_cast<const ActorObject*>(caller);
    if (actor == nullptr || actor->target_distance >= 300) {
      constexpr float kSpread[4] = {200, 250, 300, 350};
      // The part's number picks the spread and is capped at the last entry: number 1 gives 250, an
      // offset of up to 250 either way, and 3 or more gives 350.
      g = kSpread[std::min<uint8_t>(p->number, 3)];
      h = 2 * g;
    }
    t.x += rnd() * h - g;
    t.z += rnd() * h - g;
  }
  // A ledge of the two courtyard areas the meteor would miss the player on.
  const uint16_t area = g_AreaState.area;
  // The shift is wider than the 300 unit band, so each x inside it ends up outside: 21350 becomes
  // 21030 and 21650 becomes 21330. It comes after the scatter and so applies to key 0 as well.
  if ((area == 0x208 || area == 0x28) && t.x >= 21350 && t.x <= 21650 && t.z >= 19950 &&
      t.z <= 20350)
    t.x -= 320;
  return t;
}

// The hit volume is set up on the model's root matrix, so this has to follow each change of
// position and come before hit_volume_update. Only the translation row is written; the rotation is
// left alone.
void place_model(PartObject* p) {
  if (Model* m = p->model.get()) m->root.row[3] = p->position;
}

// Prepares the rise and fixes the whole flight in advance: the start point, the rise time and the
// point of the fall are all settled here, and meteor_main only counts and moves.
void meteor_init(PartObject* p) {
  GameObject* caller = part_owner_checked(p);
  p->flags |= kObjVisible | kObjCameraTest;
  Model* m = p->model.get();
  if (m != nullptr) {
    m->bound_radius = kCull;
    // The bound's centre is the address of the root's translation row, so it moves with the model
    // and needs no update of its own.
    m->bound_centre = emu::to_addr(&m->root.row[3]);
  }
  // The spawner left the start point in the caller's launch joint's frame.
  const Mat4* joint = part_joint_frame(caller, kLaunchJoint);
  // With no joint frame the start point is taken as a plain offset from the caller's position,
  // without rotation. With no caller at all the position stays as the spawner left it.
  if (joint != nullptr)
    p->position = wpen::through(*joint, p->position);
  else if (caller != nullptr)
    p->position = Vec4{caller->position.x + p->position.x, caller->position.y + p->position.y,
                       caller->position.z + p->position.z, 1};
  p->prev_position = p->position;
  place_model(p);
  part_volume_setup(p, kMeteorVolume, m != nullptr ? &m->root : nullptr);
  p->attack_table = table_copy();
  const GameObject* player = obj_player();
  const Vec4 at = player != nullptr ? player->position : p->position;
  const float dx = at.x - p->position.x, dz = at.z - p->position.z;
  // Only x and z count, so a difference in height between caller and player does not lengthen the
  // rise. At 50 units a frame the shortest rise, 40 frames, climbs 2000 units.
  timer0(p) = std::max<uint16_t>(kRiseMin, uint16_t(std::sqrt(dx * dx + dz * dz) / kRiseDivisor));
  velocity(p) = Vec4{0, kRiseSpeed, 0, 0};
  // The target is picked at launch, so the player can move away from it during the rise. The rise
  // timer depends on the distance to the player and not on this point.
  goal(p) = target_point(p, caller, at);
  p->state = kRising;
  // Spawned last because the trail and the ring copy the part's position, which must already be in
  // world space.
  wpcc_effect_spawn(p, 0);
  p->routine = kRoutineMain;
}

// Turns the falling meteor into its impact. The larger volume takes index 0, the one the meteor
// used, and meteor_main carries on to its hit window in the same call. The next step sees kLanded
// and ends the part, so the impact volume gets a single pass.
void meteor_land(PartObject* p, const Vec4& hit) {
  p->flags &= uint16_t(~kObjVisible);
  p->state = kLanded;
  // The hit point replaces the position before the model, sound and effects are placed, because
  // the step may have carried the meteor past the surface.
  p->position = xyz1(hit);
  place_model(p);
  Model* m = p->model.get();
  part_volume_setup(p, kImpactVolume, m != nullptr ? &m->root : nullptr);
  sound_at(p, kImpactSound);
  screfc_shake_request(0, 512, 1280, 10);
  pad_vibrate_preset(2, 1);
  wpcc_impact_effects(p->position);
}

// Runs one frame of the rise or the fall. The rise returns before the segment test and the hit
// window, so the meteor neither collides nor strikes until it is falling. Losing the caller ends
// it in either state.
void meteor_main(PartObject* p) {
  if (caller_of(p) == nullptr || p->state == kLanded) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (p->state == kRising) {
    if (timer0(p) > 0) --timer0(p);
    advance(p);
    place_model(p);
    if (timer0(p) == 0) {
      // The meteor jumps from the top of its rise to the target point. prev_position jumps too, so
      // the pair does not span the distance between the two.
      p->position = goal(p);
      p->prev_position = p->position;
      place_model(p);
      // The key slows the fall: key 0 gives 2000 / 60, about 33.3 units a frame and 60 frames for
      // the drop, while key 5 gives 2000 / 80, 25 units and 80 frames.
      velocity(p) = Vec4{0, -kFallDistance / float(p->part_key * 4 + 60), 0, 0};
      // Has to come after the jump to the goal, because the marker takes its x and z from the
      // meteor's current position.
      wpcc_marker_spawn(p);
      p->state = kFalling;
      timer0(p) = kFallFrames;
    }
    return;
  }
  if (timer0(p) > 0) --timer0(p);
  // Tested straight after the decrement, so a fall that meets nothing makes at most 119 moves from
  // a timer of 120.
  if (timer0(p) == 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (timer0(p) == kSecondTrailAt) wpcc_effect_spawn(p, 1);
  // Saved before the move so that the segment test covers the whole path of this frame and a fast
  // meteor can't pass through a floor between two positions.
  p->prev_position = p->position;
  advance(p);
  place_model(p);
  Vec4 hit{}, normal{};
  if (part_segment_hit(p->prev_position, p->position, kSegmentMask, &hit, &normal))
    meteor_land(p, hit);
  // Flags and mask are both 1, where hand_main passes the caller's motion flags, so the window
  // here does not depend on an animation. It also runs on the landing frame, with the impact
  // volume already in place.
  part_hit_window(p, 1, 1, p->attack_table.get(), kMeteorRow);
  hit_volume_update(p);
}

// ---- Kind 0xcd: the hand bolt

constexpr uint32_t kLeftHand = 0x80;
constexpr uint32_t kLeftJoint = 27, kRightJoint = 18;
constexpr float kBoltSpeed = 80;
constexpr uint16_t kBoltFrames = 30;
constexpr uint32_t kFlashCategory = 0x40200;
constexpr uint32_t kLeftSound = 0x49000d02, kRightSound = 0x48000d02;

// Gives null when the part has no extra block or its descriptor declares one smaller than the
// struct. Both bolt functions then end the part instead of writing past the block.
HandBoltWork* bolt_work(GameObject* p) {
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(HandBoltWork)) return nullptr;
  return reinterpret_cast<HandBoltWork*>(p->extra_work.get());
}

void bolt_init(PartObject* p) {
  HandBoltWork* w = bolt_work(p);
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjVisible | kObjCameraTest;
  const GameObject* caller = part_owner_checked(p);
  const Mat4* hand = part_joint_frame(caller, (p->part_key & kLeftHand) ? kLeftJoint : kRightJoint);
  if (hand != nullptr) {
    // The joint's matrix is copied, so the bolt keeps its launch direction however the hand moves
    // afterwards.
    w->frame = *hand;
  } else {
    Vu0IdentityMatrix(w->frame);
    w->frame.row[3] = xyz1(p->position);
  }
  p->position = xyz1(w->frame.row[3]);
  p->prev_position = p->position;
  const Vec4& z = w->frame.row[2];
  // The bolt flies along the frame's third row. If that row has unit length, it covers 80 units a
  // frame.
  velocity(p) = Vec4{z.x * kBoltSpeed, z.y * kBoltSpeed, z.z * kBoltSpeed, 0};
  // The volume is given the address of the frame inside the extra block, which bolt_main then
  // moves; a local matrix would be gone once this function returns.
  part_volume_setup(p, {0, 1, 2, {0, 0, 0, 1}, 60, {0, 0, 0, 1}, 60, kHitHeavy}, &w->frame);
  p->attack_table = table_copy();
  timer0(p) = kBoltFrames;
  p->routine = kRoutineMain;
}

void bolt_main(PartObject* p) {
  HandBoltWork* w = bolt_work(p);
  // The test for zero before the decrement keeps the unsigned timer from wrapping. Starting at 30,
  // the bolt makes at most 29 moves and ends on the 30th step. A hit dealt in an earlier step ends
  // it here.
  if (w == nullptr || caller_of(p) == nullptr || p->hits_dealt != 0 || timer0(p) == 0 ||
      --timer0(p) == 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->prev_position = p->position;
  advance(p);
  Vec4 hit{}, normal{};
  if (part_segment_hit(p->prev_position, p->position, kSegmentMask, &hit, &normal)) {
    // Flash, spark and sound are all placed from the position, so it is first pulled back to the
    // surface. This branch returns before the hit window, so the bolt does not strike on the frame
    // it meets the background.
    p->position = xyz1(hit);
    fx09_spawn_at(kFlashCategory, 0, &p->position, nullptr);
    fx12_spawn_spark(&p->position, 3, 5);
    const uint32_t key = p->part_key;
    // Sound is limited to certain keys: 0x80 plays the left one and 0x08 the right one, while 0x81
    // or 0x00 stays silent.
    if ((key & kLeftHand) && (key & 0xf) == 0)
      sound_at(p, kLeftSound);
    else if (!(key & kLeftHand) && (key & 0xf) == 8)
      sound_at(p, kRightSound);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // Only the volume's frame is raised, by one more unit each step: 1 on the first move with the
  // timer at 29, and 29 on the last. The position stays on the straight line and is what the
  // background test uses.
  w->frame.row[3] =
      Vec4{p->position.x, p->position.y + float(kBoltFrames - timer0(p)), p->position.z, 1};
  part_hit_window(p, 1, 1, p->attack_table.get(), kBoltRow);
  hit_volume_update(p);
}

// ---- Kind 0xce: the hand volumes

constexpr uint32_t kHandJoint[2] = {14, 23};
// Entries pair with kHandJoint by side: each hand's window opens on its own bit of the caller's
// motion flags.
constexpr uint32_t kHandMask[2] = {0x80000000, 0x8000000};

// Key 0 is the first side and any other key the second, with the x offset mirrored. The volume
// hangs on the caller's joint, and the frame hook makes it follow.
void hand_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  const uint32_t side = p->part_key != 0 ? 1 : 0;
  const float x = side == 0 ? 5.0f : -5.0f;
  part_volume_setup(p, {0, 1, 3, {x, -23, 0, 1}, 65, {x, -23, 0, 1}, 65, kHitHeavy},
                    part_joint_frame(part_owner_checked(p), kHandJoint[side]));
  p->attack_table = table_copy();
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

void hand_main(PartObject* p) {
  GameObject* caller = caller_of(p);
  if (caller == nullptr) {
    // The volumes are switched off before the part goes to its end, so none stays active once the
    // caller is gone.
    hit_volume_deactivate_all(p);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  const uint32_t side = p->part_key != 0 ? 1 : 0;
  // The caller's current motion opens the window and its action code picks the row, so one pair of
  // hand parts serves all of its attacks.
  part_hit_window(p, part_motion_flags(caller->motion_links.motion_current.get()), kHandMask[side],
                  p->attack_table.get(), static_cast<ActorObject*>(caller)->action_code);
  hit_volume_update(p);
}

// ---- The effect set

constexpr uint32_t kFxCategory = 0x40200;
// The top byte of each id is its FxKind, which wpccfx_update reads back to choose the routine; the
// two lists must agree.
constexpr uint32_t kTrailId = 0x00ff0002, kRingId = 0x01ff0002, kBlastId = 0x02ff0001,
                   kDebrisId = 0x03ff0003, kMarkerId = 0x04ff0002;
constexpr uint32_t kFlameId = 0x30030002;
enum FxKind : uint8_t { kTrail = 0, kRing = 1, kBlast = 2, kDebris = 3, kMarker = 4 };
// Parameter bytes of the set's instances.
enum : uint32_t {
  kStartedByte = 0,
  kCounterByte =
      1,  // the ring spark's sheddings left, the debris piece's life, the blast's flame frames
  kFramesWord = 2,  // two bytes
  kFloatWord = 4,   // four bytes: the marker's start height, the blast's fade scale
};

uint16_t& fx_frames(EffectInstance* e) {
  return *reinterpret_cast<uint16_t*>(&e->parameters[kFramesWord]);
}
float& fx_float(EffectInstance* e) { return *reinterpret_cast<float*>(&e->parameters[kFloatWord]); }
// Only sets a flag. The instance is still there when this returns, so a caller that has nothing
// more to do must return by itself.
void fx_end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
// Replaces the top byte and caps it at 255, so a larger alpha can't wrap to a faint one: colour
// 0x7f7f7f with alpha 127 becomes 0x7f7f7f7f.
uint32_t with_alpha(uint32_t colour, uint32_t alpha) {
  return (colour & 0x00ffffff) | (std::min<uint32_t>(alpha, 255) << 24);
}
uint8_t alpha_of(uint32_t colour) { return uint8_t(colour >> 24); }
// A bound instance's object while it is still there and not hidden away.
GameObject* fx_meteor(const EffectInstance* e) {
  GameObject* o = e->owner2.get();
  if (o == nullptr || !obj_is_valid(o) || (o->flags & kObjTakenAway)) return nullptr;
  return o;
}

// Gives null when no instance can be created. The effect is not made visible here; its kind's own
// code does that once colour and size are set.
EffectInstance* fx_new(uint32_t id, const Vec4& at) {
  EffectInstance* e = effect_create(id, kFxCategory);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(wpccfx_update);
  e->position = xyz1(at);
  return e;
}

// Two puffs a frame for 40 frames make 80, so the pool holds a whole trail even if no puff has
// died yet.
constexpr uint16_t kTrailEntries = 80, kTrailFrames = 40;
constexpr uint32_t kTrailColour = 0x757f7a;
constexpr uint8_t kSmokeFade = 2;
constexpr uint32_t kRingSparks = 8;
constexpr uint8_t kRingSheds = 8;
constexpr float kRingSpeed = 6;

// The sprite must stay the first member, because pool entries are cast to this type and freed
// again through the sprite's head.
struct SmokeParticle {
  SpriteParticle sprite;
  Vec4 velocity;
};

void smoke_emit(ParticlePool* pool, const Vec4& at) {
  auto* t = reinterpret_cast<SmokeParticle*>(particle_alloc(pool));
  if (t == nullptr) return;
  SpriteParticle& s = t->sprite;
  // Life doubles as the puff's alpha. It starts between 63 and 78 and loses 2 an update, so a puff
  // lasts 32 to 39 updates.
  s.head.life = uint8_t(63 + (rand_int32() & 15));
  s.head.life_state = kParticleHold;
  s.position =
      Vec4{at.x + (rnd() - 0.5f) * 8, at.y + (rnd() - 0.5f) * 8, at.z + (rnd() - 0.5f) * 8, 1};
  s.scale = uint16_t(80 + (rand_int32() & 31));
  s.rotation = uint16_t(rand_int32() & 0xfff);
  s.colour = with_alpha(kTrailColour, s.head.life);
  // Each puff takes the wind once, at 90 to 100 percent, and keeps it; the small differences
  // spread the trail out as it drifts.
  const float k = 0.9f + 0.1f * rnd();
  const Vec4& wind = g_EffectManager.base_velocity;
  t->velocity = Vec4{wind.x * k, wind.y * k, wind.z * k, 0};
}

// Creates its pool on the first update, sheds two puffs a frame while the meteor is there, then
// ages the puffs. It outlives the meteor on purpose of its end test: a lost meteor stops the
// shedding, but the puffs already out still fade.
void trail_update(EffectInstance* e) {
  if (e->parameters[kStartedByte] == 0) {
    e->parameters[kStartedByte] = 1;
    if (particle_pool_create(e, 4, kTrailEntries) == 0) {
      fx_end(e);
      return;
    }
    e->flags |= kEffectVisible;
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (pool == nullptr || pool->entry_size < sizeof(SmokeParticle)) {
    fx_end(e);
    return;
  }
  const uint16_t frames = ++fx_frames(e);
  const auto* meteor = static_cast<const PartObject*>(fx_meteor(e));
  if (meteor != nullptr && frames <= kTrailFrames) {
    const Vec4& now = meteor->position;
    const Vec4& v = meteor->destination;
    smoke_emit(pool, now);
    // The second puff goes half a frame's movement behind the first to close the gap: at 50 units
    // a frame the puffs lie 25 apart before their random offset.
    smoke_emit(pool, Vec4{now.x - v.x / 2, now.y - v.y / 2, now.z - v.z / 2, 1});
  }
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    auto* t = reinterpret_cast<SmokeParticle*>(particle_entry(pool, i));
    SpriteParticle& s = t->sprite;
    // The link is read before the entry can be freed, since freeing it may change the list the
    // loop is walking.
    const uint16_t next = s.head.next;
    s.head.life = s.head.life > kSmokeFade ? uint8_t(s.head.life - kSmokeFade) : 0;
    s.colour = with_alpha(s.colour, s.head.life);
    s.position = Vec4{s.position.x + t->velocity.x, s.position.y + t->velocity.y,
                      s.position.z + t->velocity.z, 1};
    if (s.head.life == 0) particle_free(pool, &s.head);
    i = next;
  }
  // Both conditions are needed: an empty pool alone could end the trail early, and the frame count
  // alone would cut off puffs that are still fading.
  if (frames > kTrailFrames && pool->active_head == kParticleNone) fx_end(e);
}

// A spark of the ring flying out at angle; one shed on the way (sheds 0) stays where it was left.
void ring_spark(const Vec4& at, int32_t angle, uint8_t sheds) {
  EffectInstance* e = fx_new(kRingId, at);
  if (e == nullptr) return;
  e->flags |= kEffectVisible;
  e->colour = with_alpha(0x7f7f7f, 127);
  e->scale = 256;
  // Zero sheds also means zero speed and nothing further to shed, which stops the spawning after
  // one generation. Eight sparks with eight sheddings each give at most 72 instances for a ring.
  const float speed = sheds != 0 ? kRingSpeed : 0.0f;
  e->velocity = Vec4{calc_sin(angle) * speed, 0, calc_cos(angle) * speed, 0};
  e->parameters[kCounterByte] = sheds;
  e->parameters[kStartedByte] = 1;
}

void ring_update(EffectInstance* e) {
  e->position = Vec4{e->position.x + e->velocity.x, e->position.y + e->velocity.y,
                     e->position.z + e->velocity.z, 1};
  if (e->parameters[kCounterByte] > 0) {
    --e->parameters[kCounterByte];
    ring_spark(e->position, 0, 0);
  }
  // Alpha falls by one an update from 127, so a spark ends on its 127th update; its size has then
  // grown from 256 to 637.
  const uint8_t a = alpha_of(e->colour);
  e->colour = with_alpha(e->colour, a > 0 ? a - 1 : 0);
  e->scale = uint16_t(e->scale + 3);
  if (a <= 1) fx_end(e);
}

constexpr uint32_t kBlastColour = 0x7f183b7f;
constexpr uint16_t kBlastSize = 1000;
constexpr uint32_t kFlameFrames = 12;

void blast_flame_init(EffectInstance* f, const Vec4& at) {
  const int32_t a = int32_t(rand_int32() & 0xfff);
  const float speed = 4.0f + 0.2f * rnd();
  f->position =
      Vec4{at.x + (rnd() - 0.5f) * 100, at.y + rnd() * 50, at.z + (rnd() - 0.5f) * 100, 1};
  f->velocity = Vec4{calc_sin(a) * speed, rnd() * speed, calc_cos(a) * speed, 0};
  f->colour = with_alpha(g_EffectManager.area_colours[0], 0x4f);
}

// Burns for 12 or 13 updates, throwing 4 to 7 flames each time and shrinking slightly, then fades.
// The flames are separate effects with their own id and don't get this set's update routine.
void blast_update(EffectInstance* e) {
  if (e->parameters[kStartedByte] == 0) {
    e->parameters[kStartedByte] = 1;
    e->flags |= kEffectVisible;
    e->colour = kBlastColour;
    e->scale = kBlastSize;
    e->parameters[kCounterByte] = uint8_t(kFlameFrames + (rand_int32() & 1));
    fx_float(e) = 1.0f;
  }
  const uint16_t frames = ++fx_frames(e);
  if (frames <= e->parameters[kCounterByte]) {
    e->scale = uint16_t(std::max(0, e->scale - 5));
    const uint32_t flames = 4 + (rand_int32() & 3);
    for (uint32_t i = 0; i < flames; ++i) {
      EffectInstance* f = effect_create(kFlameId, kFxCategory);
      if (f == nullptr) break;
      blast_flame_init(f, e->position);
    }
    return;
  }
  // A reference into the effect's parameter bytes, so the subtraction lasts from one update to the
  // next. The first fading step gives 0.9, hence alpha 114 and a size of about 900.
  float& s = fx_float(e);
  s -= 0.1f;
  if (s < 0.1f) {
    fx_end(e);
    return;
  }
  e->colour = with_alpha(e->colour, uint32_t(s * 127));
  e->scale = uint16_t(s * kBlastSize);
}

constexpr uint32_t kDebrisPieces = 4;
constexpr int32_t kDebrisSpread = 1365;

void debris_update(EffectInstance* e) {
  if (e->parameters[kStartedByte] == 0) {
    e->parameters[kStartedByte] = 1;
    e->flags |= kEffectVisible;
    e->colour = with_alpha(0x7f7f7f, 127);
    e->scale = 128;
  }
  // The fall is applied before the move, so a piece launched at 12 rises 11.5 first, peaks about
  // 138 units up and is back at its starting height on the 47th update. No ground test stops it;
  // the life counter does.
  e->velocity.y -= 0.5f;
  e->position = Vec4{e->position.x + e->velocity.x, e->position.y + e->velocity.y,
                     e->position.z + e->velocity.z, 1};
  if (e->parameters[kCounterByte] > 0) --e->parameters[kCounterByte];
  if (e->parameters[kCounterByte] == 0) fx_end(e);
}

constexpr uint16_t kMarkerSize = 800;
constexpr uint8_t kMarkerFade = 48;

void marker_update(EffectInstance* e) {
  const auto* meteor = static_cast<const PartObject*>(fx_meteor(e));
  if (e->parameters[kStartedByte] == 0) {
    e->parameters[kStartedByte] = 1;
    e->flags |= kEffectVisible;
    e->scale = kMarkerSize;
    e->colour = with_alpha(0x7f7f7f, 0);
    // The starting height is kept as the divisor for the brightness below, and is at least 1 so
    // that the division can't be by zero.
    fx_float(e) = meteor != nullptr ? std::max(1.0f, meteor->position.y - e->position.y) : 1.0f;
  }
  e->scale = uint16_t(std::max(0, e->scale - 10));
  // Once the meteor has landed, ended or gone, the marker fades by 48 an update: from 127 to 79,
  // to 31, then to 0, where it ends.
  if (meteor == nullptr || meteor->state == kLanded || meteor->routine != kRoutineMain) {
    const uint8_t a = alpha_of(e->colour);
    e->colour = with_alpha(e->colour, a > kMarkerFade ? a - kMarkerFade : 0);
    if (a <= kMarkerFade) fx_end(e);
    return;
  }
  // The marker brightens as the meteor nears: at full height k is 0, and at half the starting
  // height it is 0.5, giving alpha 63. The clamp covers a meteor above its starting height or
  // below the marker.
  const float k = 1.0f - (meteor->position.y - e->position.y) / fx_float(e);
  e->colour = with_alpha(e->colour, uint32_t(std::clamp(k, 0.0f, 1.0f) * 127));
}

}  // namespace

void wpcc_run(GameObject* part) { part_kind_step(part, meteor_init, meteor_main); }
void wpcd_run(GameObject* part) { part_kind_step(part, bolt_init, bolt_main); }
void wpce_run(GameObject* part) { part_kind_step(part, hand_init, hand_main); }

void wpcc_effect_spawn(GameObject* meteor, uint32_t parameter) {
  if (meteor == nullptr) return;
  if (EffectInstance* e = fx_new(kTrailId, meteor->position)) {
    e->owner2 = meteor;
    e->parameters[kCounterByte] = uint8_t(parameter);
  }
  if (parameter != 0) return;
  // Steps of 512 place the eight sparks evenly round a full turn of 4096.
  for (uint32_t i = 0; i < kRingSparks; ++i)
    ring_spark(meteor->position, int32_t(i * 512), kRingSheds);
}

void wpcc_marker_spawn(GameObject* meteor) {
  if (meteor == nullptr) return;
  const GameObject* player = obj_player();
  // Without a player the height is worked out from the meteor, which starts its fall 2000 above
  // the target height. The extra 2 lifts the marker off that level.
  const float y = (player != nullptr ? player->position.y : meteor->position.y - kFallDistance) + 2;
  if (EffectInstance* e = fx_new(kMarkerId, Vec4{meteor->position.x, y, meteor->position.z, 1}))
    e->owner2 = meteor;
}

void wpcc_impact_effects(const Vec4& at) {
  fx_new(kBlastId, at);
  const int32_t base = int32_t(rand_int32() & 0xfff);
  for (uint32_t i = 0; i < kDebrisPieces; ++i) {
    EffectInstance* e = fx_new(kDebrisId, at);
    if (e == nullptr) break;
    const int32_t a = base + int32_t(i) * kDebrisSpread;
    // Direction and life are set here and not in debris_update, whose first update only fills in
    // the look. A random base angle turns the whole group differently for each impact.
    e->velocity = Vec4{calc_sin(a) * 8, 12, calc_cos(a) * 8, 0};
    e->parameters[kCounterByte] = uint8_t(60 + (rand_int32() & 7));
  }
}

void wpccfx_update(EffectInstance* e) {
  if (e == nullptr) return;
  switch (uint8_t(e->id >> 24)) {
    case kTrail:
      trail_update(e);
      break;
    case kRing:
      ring_update(e);
      break;
    case kBlast:
      blast_update(e);
      break;
    case kDebris:
      debris_update(e);
      break;
    case kMarker:
      marker_update(e);
      break;
    default:
      fx_end(e);
      break;
  }
}
