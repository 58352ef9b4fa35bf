/*
 * Flies a sword wave forward from its caster's blade until it meets a wall or its time runs out.
 * wp37_spawn makes the part and writes form, caster and aim into its SwordWaveWork, which must be
 * done before wp37_init reads them. Init turns them into a direction, three hit volumes and an
 * attack row; main then moves and rolls the wave each frame and writes its place to the player's
 * wave slot. The work's frame matrix ties the parts together, since the volumes and the edge
 * probes both use it. wp37_motion lets other code read the flight.
 */
#include "game/part/wp37_wave.h"

#include "base/calc.h"
#include "game/effect2/attack_waves.h"
#include "game/effect2/fx21.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_waves.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kKind = 0x37;
constexpr uint8_t kNoAsset = 0xff;
constexpr uint32_t kPool = 7;
constexpr uint32_t kHitAttr = 0x210200;
constexpr uint8_t kHitKind = 10;
constexpr uint8_t kSwordKind = 2;
// Main counts down before it moves, so a wave that meets no wall moves 89 times and ends on the
// 90th call; at speed 30 that is 2670 units.
constexpr uint16_t kLife = 90;
constexpr uint8_t kAfterimageEvery = 5;
constexpr int32_t kPitchLimit = 512;
constexpr uint8_t kSlotSource = 5;
constexpr uint8_t kWaveEffect = 0, kAfterimage = 1;
constexpr uint8_t kSparkSide = 0x10;

constexpr uint32_t kNone = 0xffffffff;
constexpr AttackRecord kTable[] = {{0x27, 5, 550, 20, 10, 0, 1, 3, 2, kNone, 0x8000601, 0x1000080},
                                   {0x28, 5, 550, 20, 10, 0, 1, 4, 2, kNone, 0x8000601, 0x1000080},
                                   {0x29, 5, 50, 0, 12, 0, 1, 3, 0, kNone, 0x8000601, 0x1000080},
                                   {0x2a, 5, 500, 20, 15, 0, 1, 3, 2, kNone, 0x8000601, 0x1000080},
                                   kAttackEnd};

struct Form {
  int16_t roll;
  int16_t turn;  // roll per frame
  float reach;   // to each side
  float speed;
  uint16_t afterimages;
  uint32_t sound;
  // An id in kTable, not an index.
  uint8_t row;
};
// Indexed by mode. Modes 2 and 3 mirror each other in roll and turn.
constexpr Form kForms[4] = {{0, -16, 150, 30, 5, 0x1a000204, 0x27},
                            {0, -16, 240, 35, 6, 0x1b000204, 0x28},
                            {64, 12, 300, 40, 4, 0x1c000204, 0x29},
                            {-64, -12, 300, 40, 4, 0x1c000204, 0x2a}};

constexpr Vec4 pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }
// A volume's two ends and their radii, in the wave's own frame, where x runs to the sides.
struct Blade {
  Vec4 a;
  float ra;
  Vec4 b;
  float rb;
};
constexpr Blade kVolumes[4][3] = {{{pt(70, 0, 11), 40, pt(120, 0, -5), 35},
                                   {pt(0, 0, 20), 40, pt(0, 0, -50), 35},
                                   {pt(-70, 0, 11), 40, pt(-120, 0, -5), 35}},
                                  {{pt(100, 0, 10), 55, pt(190, 0, -20), 50},
                                   {pt(0, 0, 30), 55, pt(0, 0, -40), 45},
                                   {pt(-100, 0, 10), 55, pt(-190, 0, -20), 50}},
                                  {{pt(140, 0, 20), 70, pt(230, 0, -30), 70},
                                   {pt(55, 0, 40), 70, pt(-55, 0, 40), 70},
                                   {pt(-140, 0, 20), 70, pt(-230, 0, -30), 70}},
                                  {{pt(120, 0, 20), 70, pt(220, 0, -80), 70},
                                   {pt(0, 0, 40), 70, pt(0, 0, -40), 60},
                                   {pt(-120, 0, 20), 70, pt(-220, 0, -80), 70}}};

SwordWaveWork* work(PartObject* p) { return reinterpret_cast<SwordWaveWork*>(p->extra_work.get()); }

void end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

// The cutting direction of the roll: one hit direction per eighth of a turn.
uint32_t cut_direction(int32_t roll) {
  // Adding 256 centres each eighth on its direction, and the mask folds negative or large rolls
  // into 0 to 7. Roll 0 gives 6; roll -272 gives -16, which shifts to -1, masks to 7 and gives 9.
  constexpr uint8_t kByOctant[8] = {6, 3, 2, 1, 4, 7, 8, 9};
  return kByOctant[((roll + 256) >> 9) & 7];
}

// Must follow every change of angles or position, as the volumes were set up with this matrix's
// address.
void place_frame(PartObject* p) {
  SwordWaveWork* w = work(p);
  calc_rot_matrix_zxy(w->frame, p->angles);
  w->frame.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1.0f};
}

void wall_hit(PartObject* p, uint8_t flag, const Vec4& at, const Vec4& normal) {
  fx21_spawn_weapon_hit(p, flag, work(p)->mode, at, normal);
}

void wp37_init(PartObject* p) {
  SwordWaveWork* w = work(p);
  GameObject* caster = w != nullptr ? part_recorded_owner(p, w->caster) : nullptr;
  // A mode above 3 would read past kForms and kVolumes.
  if (caster == nullptr || w->mode > 3) {
    end(p);
    return;
  }
  const Form& f = kForms[w->mode];
  p->flags |= kObjCameraTest;
  p->position = wave_blade_tip(caster, kSwordKind);
  p->angles = AngleVec{};
  p->angles.y = int16_t(caster->angles.y & kAngleMask);
  // Aiming changes only the pitch; the yaw stays the caster's.
  if (w->aimed != 0) {
    const Vec4 to{w->aim_point.x - caster->position.x, w->aim_point.y - caster->position.y,
                  w->aim_point.z - caster->position.z, 0.0f};
    int32_t pitch = int32_t(calc_vec_to_angles(to) & kAngleMask);
    // Turns 0 to 4095 into a signed angle before the clamp: 3900 becomes -196, while 3000 becomes
    // -1096 and is held at -512, an eighth of a turn.
    if (pitch >= 2048) pitch -= 4096;
    pitch = pitch < -kPitchLimit ? -kPitchLimit : pitch > kPitchLimit ? kPitchLimit : pitch;
    p->angles.x = int16_t(pitch);
    Mat4 m{};
    calc_rot_matrix_zxy(m, p->angles);
    w->velocity = Vec4{m.row[2].x, m.row[2].y, m.row[2].z, 0.0f};
  } else {
    w->velocity = Vec4{calc_sin(p->angles.y), 0.0f, calc_cos(p->angles.y), 0.0f};
  }
  // The roll is set only after the velocity is taken, and before place_frame, which needs it.
  p->angles.z = f.roll;
  place_frame(p);
  w->start = p->position;
  // The first probe runs from the caster's joint 0 to the blade tip, so a wall between them ends
  // the wave before it has any volumes.
  p->prev_position = part_joint0_point(caster);
  Vec4 hit{}, normal{};
  if (wave_wall_probe(p->prev_position, p->position, &hit, &normal)) {
    wall_hit(p, 0, hit, normal);
    end(p);
    return;
  }
  for (uint8_t s = 0; s < 3; ++s) {
    const Blade& v = kVolumes[w->mode][s];
    part_volume_setup(p, {s, 2, 2, v.a, v.ra, v.b, v.rb, kHitKind}, &w->frame);
  }
  w->timer0 = kLife;
  w->timer1 = f.afterimages;
  w->step = 0;
  // Until here the velocity is only a direction; now it is the step of one frame.
  Vu0ScaleVector3(w->velocity, w->velocity, f.speed);
  p->attack_table = part_table_copy(kTable);
  p->attack_found = part_attack_load(p, &p->attack, p->attack_table.get(), f.row) ? 1 : 0;
  p->attack_latch = 1;
  // Replaces the direction the row was loaded with; main renews it as the wave rolls.
  p->attack.direction = cut_direction(p->angles.z);
  fx21_spawn_weapon_kind(p, kWaveEffect, w->mode);
  se_request(f.sound, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
  part_go_routine(p, kRoutineMain);
}

void wp37_main(PartObject* p) {
  SwordWaveWork* w = work(p);
  // Off first, so that each early return leaves nothing striking; they go on again after the move.
  hit_volume_deactivate_all(p);
  if (w->timer0 == 0 || --w->timer0 == 0) {
    end(p);
    return;
  }
  const Form& f = kForms[w->mode];
  p->angles.z = int16_t(p->angles.z + f.turn);
  // The wall probe covers the whole step from the old position, so a fast wave cannot skip a thin
  // wall.
  p->prev_position = p->position;
  p->position.x += w->velocity.x;
  p->position.y += w->velocity.y;
  p->position.z += w->velocity.z;
  place_frame(p);
  Vec4 hit{}, normal{};
  if (wave_wall_probe(p->prev_position, p->position, &hit, &normal)) {
    wall_hit(p, 0, hit, normal);
    w->timer0 = 0;
    end(p);
    return;
  }
  // One afterimage every fifth frame until the form's count is spent: mode 1 makes its sixth and
  // last on frame 30.
  if (w->timer1 > 0 && ++w->step >= kAfterimageEvery) {
    fx21_spawn_weapon_kind(p, kAfterimage, w->mode);
    --w->timer1;
    w->step = 0;
  }
  // The edges scrape a wall beside the wave with sparks; the wave goes on.
  if ((w->timer0 & 1) != 0) {
    for (uint8_t i = 0; i < 2; ++i) {
      Vec4 side{};
      Vu0ApplyMatrix(side, w->frame, pt(i == 0 ? -f.reach : f.reach, 0, 0));
      if (wave_wall_probe(p->position, side, &hit, &normal))
        wall_hit(p, uint8_t(kSparkSide | i), hit, normal);
    }
  }
  p->attack.direction = cut_direction(p->angles.z);
  for (uint32_t s = 0; s < 3; ++s) part_volume_set(p, s, true);
  part_hit_volumes_update(p);
  wave_slot_write(kAttackWaveSlotPlayer, kSlotSource, w->mode, p->angles.y, f.reach, p->position);
}

}  // namespace

void wp37_run(GameObject* o) { part_kind_step(o, wp37_init, wp37_main); }

// On false the three outputs are left untouched.
bool wp37_motion(const GameObject* part, Vec4* position, Vec4* velocity, uint16_t* timer) {
  if (part == nullptr || part->class_id != 4 || part->kind != kKind) return false;
  const auto* w = reinterpret_cast<const SwordWaveWork*>(part->extra_work.get());
  if (w == nullptr) return false;
  *position = part->position;
  *velocity = w->velocity;
  *timer = w->timer0;
  return true;
}

GameObject* wp37_spawn(GameObject* owner, const Vec4* aim, int32_t form_flag) {
  if (owner == nullptr) return nullptr;
  PartObject* p = part_spawn(owner, kKind, 0, kNoAsset, kPool, 0);
  if (p == nullptr) return nullptr;
  SwordWaveWork* w = work(p);
  if (w == nullptr) {
    part_go_routine(p, kRoutineEnd);
    return nullptr;
  }
  const auto charge = part_world().owner_charge_level;
  const int32_t level = charge ? charge(owner) : 0;
  // Level 0 or less gives mode 0 and level 1 gives mode 1; from level 2 on, form_flag chooses
  // between 2 and 3. Without a charge service the level is 0.
  w->mode = uint8_t(level <= 0 ? 0 : level == 1 ? 1 : form_flag != 0 ? 3 : 2);
  w->caster = emu::to_addr(owner);
  w->aimed = aim != nullptr ? 1 : 0;
  // Left unset without an aim; init reads it only when aimed is set.
  if (aim != nullptr) w->aim_point = *aim;
  p->hit_attr = kHitAttr;
  return p;
}
