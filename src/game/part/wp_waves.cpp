/*
 * Runs two sword waves as parts with their own hit volumes: one slides along the floor until its
 * timer or a wall ends it, the other turns and widens on one spot. wave_spawn has to fill in the
 * owner, slot and yaw before the first step, because the init routines work from them. The volumes
 * are set up against the frame in WaveWork, so a step moves that frame first and updates the
 * volumes after it. A step that does not end the wave finishes by writing its position to the
 * attack-wave slot.
 */
#include "game/part/wp_waves.h"

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "game/effect2/attack_waves.h"
#include "game/effect2/fx17.h"
#include "game/effect2/fx18.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kNone = 0xffffffff;
constexpr AttackRecord k09[] = {{9, 5, 0x44c, 0, 0x3c, 0, 1, 3, 1, kNone, 0x8000601, 0x100080},
                                kAttackEnd};
constexpr AttackRecord k0a[] = {{0xa, 4, 0xa0, 0, 8, 0, 1, 1, 0, kNone, 0x8000621, 0x200080},
                                kAttackEnd};
constexpr uint8_t kHitKindWave = 10;
constexpr uint32_t kHitAttrPlayer = 0x210200;
constexpr uint32_t kHitAttrCompanion = 0x20200;
constexpr uint32_t kPoolPlayer = 7;
constexpr uint8_t kNoAsset = 0xff;
constexpr uint32_t kWallMask = 0x10000;
constexpr uint32_t kGroundSound = 0x25000e04;
constexpr uint32_t kSoundRenew = 4;
constexpr float kFloorLift = 5.0f;
constexpr float kGroundSpeed = 40.0f;
constexpr uint16_t kGroundLife = 64;
constexpr uint16_t kWhirlLife = 68;
constexpr float kWhirlGrowth = 0.05f;
constexpr int32_t kWhirlTurn = 256;
// Wave-slot sources, modes and reaches.
constexpr uint8_t kSourceGround = 1, kSourceWhirl = 2, kSlotMode = 2;
constexpr float kGroundReach = 50.0f, kWhirlReach = 290.0f;
constexpr int16_t kWhirlSlotValue = 50;

constexpr Vec4 pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

WaveWork* work(PartObject* p) { return reinterpret_cast<WaveWork*>(p->extra_work.get()); }

// The owner the spawner recorded, while it is still that object.
GameObject* wave_owner(PartObject* p) {
  const WaveWork* w = work(p);
  return w != nullptr ? part_recorded_owner(p, w->owner) : nullptr;
}

// Reads the work area unchecked; wave_spawn gives up on a part that has none, and init_common ends
// one whose owner cannot be found.
bool player_wave(PartObject* p) { return work(p)->slot == kAttackWaveSlotPlayer; }

void end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

void frame_origin(WaveWork* w, const Vec4& at) { w->frame.row[3] = Vec4{at.x, at.y, at.z, 1.0f}; }

// The first frame's common steps; the owner, or null when the wave has ended for want of one.
GameObject* init_common(PartObject* p) {
  WaveWork* w = work(p);
  // A non-null owner also proves that w is valid, since wave_owner returns null when there is no
  // work area.
  GameObject* owner = wave_owner(p);
  if (owner == nullptr) {
    end(p);
    return nullptr;
  }
  p->flags |= kObjCameraTest;
  Vu0IdentityMatrix(w->frame);
  return owner;
}

// ---- 0x09: the ground wave that runs ahead along the floor.

void ground_sound_stop(PartObject* p) {
  // The part's address is the key the sound was requested with, so the stop reaches this wave's
  // sound and not another's.
  if (player_wave(p)) se_stop(kGroundSound, int32_t(emu::to_addr(p)));
}

void wp09_init(PartObject* p) {
  GameObject* owner = init_common(p);
  if (owner == nullptr) return;
  WaveWork* w = work(p);
  p->position = wave_blade_tip(owner, 0x0e);
  w->floor = obj_floor_height(p->position, nullptr, owner->position.y);
  p->position.y = w->floor + kFloorLift;
  frame_origin(w, p->position);
  // The probe runs from 120 above the owner's position to the starting point, so a wave whose
  // blade tip is already behind a wall ends here with one effect, before its volume or sound
  // exists.
  p->prev_position = owner->position;
  p->prev_position.y += 120.0f;
  Vec4 hit{}, normal{};
  if (wave_wall_probe(p->prev_position, p->position, &hit, &normal)) {
    hit.y = p->position.y;
    fx17_spawn_weapon(p, hit, nullptr);
    end(p);
    return;
  }
  part_volume_setup(p, {0, 3, 2, pt(0, 0, 0), 50, pt(0, 150, 0), 50, kHitKindWave}, &w->frame);
  // The key and the mask are both the constant 1, so the window does not depend on the owner's
  // motion. The 9 matches the id of the record in k09.
  part_hit_window(p, 1, 1, part_table_copy(k09), 9);
  // The main step counts down before it moves, so 64 gives 63 moves of 40 units, 2520 in all, and
  // the 64th step ends the wave.
  w->timer0 = kGroundLife;
  w->timer1 = 0;
  const int32_t yaw = p->angles.y;
  w->velocity = Vec4{kGroundSpeed * calc_sin(yaw), 0.0f, kGroundSpeed * calc_cos(yaw), 0.0f};
  fx17_spawn_weapon(p, p->position, nullptr);
  if (player_wave(p)) se_request(kGroundSound, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
  p->routine = kRoutineMain;
}

void wp09_main(PartObject* p) {
  WaveWork* w = work(p);
  // Testing for 0 before the decrement keeps the unsigned timer from wrapping to 65535.
  if (w->timer0 == 0 || --w->timer0 == 0) {
    ground_sound_stop(p);
    end(p);
    return;
  }
  p->prev_position = p->position;
  p->position.x += w->velocity.x;
  p->position.z += w->velocity.z;
  // Over a gap in the floor the wave keeps the height of the last floor it ran on.
  Vec4 up{};
  const float floor = obj_floor_height(p->position, &up, p->position.y);
  if (up.y != 0.0f) w->floor = floor;
  p->position.y = w->floor + kFloorLift;
  Vec4 hit{}, normal{};
  // The segment covers the whole of this frame's move, including the change of height, so a thin
  // wall between the two positions is still met.
  if (wave_wall_probe(p->prev_position, p->position, &hit, &normal)) {
    hit.y += 0.5f;
    Vec4 n{};
    Vu0NormalizeVector(n, normal);
    fx17_spawn_weapon(p, hit, &n);
    ground_sound_stop(p);
    end(p);
    return;
  }
  frame_origin(w, p->position);
  part_hit_volumes_update(p);
  // Flips between 1 and 0, so the effect pair appears on every other step, beginning with the
  // first.
  w->timer1 ^= 1;
  if (w->timer1 != 0) fx17_spawn_weapon_pair(p);
  if (player_wave(p))
    se_request(kGroundSound, int32_t(emu::to_addr(p)), &p->position, kSoundRenew, 0, 0, 0);
  wave_slot_write(w->slot, kSourceGround, kSlotMode, int16_t(p->angles.y), kGroundReach,
                  p->position);
}

// ---- 0x0a: the whirlwind column that grows at the owner's feet.

constexpr float kWhirlRadii[6] = {180, 220, 220, 220, 220, 220};

void whirl_frame(PartObject* p) {
  WaveWork* w = work(p);
  // Four steps of 256 make the 1024 that separates neighbouring volumes of the upper ring, so
  // after four frames a volume has moved on by one place.
  p->angles.y = uint16_t((p->angles.y + kWhirlTurn) & kAngleMask);
  calc_rot_matrix_y(w->frame, p->angles.y);
  frame_origin(w, p->position);
  part_hit_volumes_update(p);
  wave_slot_write(w->slot, kSourceWhirl, kSlotMode, kWhirlSlotValue, kWhirlReach, p->position);
}

void wp0a_init(PartObject* p) {
  GameObject* owner = init_common(p);
  if (owner == nullptr) return;
  WaveWork* w = work(p);
  p->position = part_joint0_point(owner);
  p->position.y = obj_floor_height(p->position, nullptr, owner->position.y);
  frame_origin(w, p->position);
  // Drops the yaw given at the spawn; the column starts from angle 0 whichever way the owner
  // faces.
  p->angles = AngleVec{};
  // These radii are kWhirlRadii at the starting scale of 0.5: 180 gives 90 and 220 gives 110.
  // Change the table, the scale and these values together, or the column jumps in size on its
  // first main step.
  part_volume_setup(p, {0, 1, 1, pt(0, 112, 0), 90, pt(0, 112, 0), 90, kHitKindWave}, &w->frame);
  part_volume_setup(p, {1, 1, 1, pt(0, 224, 0), 110, pt(0, 224, 0), 110, kHitKindWave}, &w->frame);
  for (uint8_t s = 2; s < 6; ++s) {
    // Slots 2 to 5 give 2048, 3072, 0 and 1024: four volumes around the axis, 110 out and 420 up.
    const int32_t q = (s & 3) * 1024;
    const Vec4 at = pt(110 * calc_sin(q), 420, 110 * calc_cos(q));
    part_volume_setup(p, {s, 1, 1, at, 110, at, 110, kHitKindWave}, &w->frame);
  }
  part_hit_window(p, 1, 1, part_table_copy(k0a), 10);
  w->timer0 = kWhirlLife;
  w->scale = 0.5f;
  fx18_spawn_weapon(p);
  p->routine = kRoutineMain;
}

void wp0a_main(PartObject* p) {
  WaveWork* w = work(p);
  // State 0 grows from 0.5 by 0.05 a step and reaches full size on the tenth. Only then does
  // timer0 start to count, so its 68 frames come on top of the growth. Only the radii scale; the
  // volumes' centres stay where init put them.
  if (p->state == 0) {
    w->scale += kWhirlGrowth;
    if (w->scale >= 1.0f) {
      w->scale = 1.0f;
      p->state = 1;
    }
    for (uint32_t s = 0; s < 6 && s < p->hit_volume_count; ++s) {
      HitVolume* v = p->hit_volumes[s].get();
      v->start_radius = v->end_radius = w->scale * kWhirlRadii[s];
    }
  } else if (w->timer0 == 0 || --w->timer0 == 0) {
    end(p);
    return;
  }
  whirl_frame(p);
}

// Kind 0x09 and 0x0a spawns: the player's waves write slot 0, any other owner's slot 1.
PartObject* wave_spawn(GameObject* owner, uint8_t kind, int32_t yaw) {
  // Has to come before the player test, where a null owner would equal a missing player.
  if (owner == nullptr) return nullptr;
  const bool player = owner == obj_player();
  PartObject* p = part_spawn(owner, kind, 0, kNoAsset, player ? kPoolPlayer : 0, 0);
  if (p == nullptr) return nullptr;
  WaveWork* w = work(p);
  if (w == nullptr) {
    part_go_routine(p, kRoutineEnd);
    return nullptr;
  }
  w->owner = emu::to_addr(owner);
  w->slot = player ? kAttackWaveSlotPlayer : kAttackWaveSlotCompanion;
  p->hit_attr = player ? kHitAttrPlayer : kHitAttrCompanion;
  p->angles.y = uint16_t(yaw & kAngleMask);
  return p;
}

}  // namespace

// Falls back to the owner's joint 0 when the blade part, its joint frame or its trail edge is
// missing, so the caller gets a point in each case.
Vec4 wave_blade_tip(GameObject* owner, uint32_t kind) {
  if (PartObject* blade = part_find(owner, kind, 0)) {
    const Mat4* m = part_joint_frame(blade, 0);
    if (const Vec4* edge = blade->trail_points.get(); m != nullptr && edge != nullptr) {
      Vec4 out{};
      Vu0ApplyMatrix(out, *m, edge[1]);
      out.w = 1.0f;
      return out;
    }
  }
  return part_joint0_point(owner);
}

bool wave_wall_probe(const Vec4& a, const Vec4& b, Vec4* hit, Vec4* normal) {
  CollisionWorld* world = collision_world();
  if (world == nullptr) return false;
  // The probe body belongs to the world and is shared, so both ends are set anew on each call. The
  // mask is a local copy because the test takes it by pointer and can write to it.
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, a);
  collision_probe_set_end(body, b);
  uint32_t mask = kWallMask;
  return collision_segment_test(body, world, hit, normal, &mask) != 0;
}

void wp09_run(GameObject* o) { part_kind_step(o, wp09_init, wp09_main); }
void wp0a_run(GameObject* o) { part_kind_step(o, wp0a_init, wp0a_main); }

GameObject* wp09_spawn(GameObject* owner, int32_t angle) { return wave_spawn(owner, 0x09, angle); }
GameObject* wp0a_spawn(GameObject* owner, int32_t angle) { return wave_spawn(owner, 0x0a, angle); }
