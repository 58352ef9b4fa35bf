// Family 21's main, its weapon-mode rows and its spawners.
#include "game/effect2/fx21.h"

#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/fx21_internal.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace {

using namespace fx21;

// The kind number is the index, so the order here must agree with the ids: 0x08150007 has 8 in its
// top byte and ribbon is entry 8. An entry left out would be a null pointer that fx21_main calls.
constexpr EffectRoutine kSteps[kKinds] = {sweep,        shimmer,     slash, envelope,
                                          ground_burst, spark_burst, spark, enemy_slash,
                                          ribbon,       glint,       mist};

constexpr ShapeRow kShapes[] = {
    {150, 10, 50, 50, 100, 100, 6656, 100, 8.5f, 2.5f, 8, 2},
    {240, 16, 80, 80, 160, 160, 7168, 160, 8.5f, 2.5f, 10, 4},
    {300, 20, 100, 100, 200, 200, 7936, 200, 8.5f, 2.5f, 12, 6},
};
// Must stay the index of the last row of kShapes, as shape_of clamps to it.
constexpr uint8_t kLastMode = 2;

constexpr uint8_t kWeaponBank = 7, kStruckBank = 2;
constexpr uint32_t kWeaponCategory = 0x210200, kStruckCategory = 0x240400;
// The roll of the enemy slash by the hit-direction byte of the hit record.
constexpr int16_t kRoll[10] = {4096, 1536, 1024, 512, 2048, 4096, 0, 2560, 3072, 3584};
constexpr uint32_t kRibbonId = 0x08150007, kGlintId = 0x09150007, kSmallGlintId = 0x09150002,
                   kEnemySlashId = 0x07150002;
constexpr uint32_t kSmallGlints = 20;
constexpr uint8_t kBladePart = 2;

int16_t angle(int32_t a) { return int16_t(a & kAngleMask); }

// Can return null when no instance is made; callers that go on to set parameters have to test for
// it.
EffectInstance* on_part(uint32_t id, GameObject* part) {
  EffectInstance* e = effect_create(id, kWeaponCategory);
  if (e) e->owner2 = part;
  return e;
}

}  // namespace

namespace fx21 {

const ShapeRow& shape_of(const EffectInstance* e) {
  // A mode past the table uses the last row, so mode 7 reads row 2.
  const uint8_t m = e->parameters[kMode];
  return kShapes[m > kLastMode ? kLastMode : m];
}

// The leaving test comes first, so the blade timer of a leaving part is not read.
bool let_go(const GameObject* part) { return fx2::leaving(part) || fx2::blade_timer(part) == 0; }

}  // namespace fx21

void fx21_main(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  // An unknown kind is ignored and its instance is left alone, not killed.
  if (kind < kKinds) kSteps[kind](e);
}

// Starts a sweep or one of the kinds that travel on their own. A sweep returns early because it
// copies the part's position itself on each call; the others take a starting position and velocity
// from the blade.
void fx21_spawn_weapon_kind(GameObject* part, uint8_t kind, uint8_t mode) {
  if (part == nullptr) return;
  EffectInstance* e = on_part(fx2::effect_id(kWeaponBank, kFamily, kind), part);
  if (e == nullptr) return;
  e->parameters[kMode] = mode;
  e->angle_x = part->angles.x;
  e->angle_y = part->angles.y;
  if (kind == kSweep) {
    e->angle_z = part->angles.z;
    return;
  }
  fx2::blade_motion(part, &e->position, &e->velocity);
  // These defaults serve modes above 2. Modes 0 and 1 start level and turn by -16, and mode 2
  // mirrors the default with 64 and 12.
  int16_t z = -64, turn = -12;
  if (mode <= 1) {
    z = 0;
    turn = -16;
  } else if (mode == 2) {
    z = 64;
    turn = 12;
  }
  e->angle_z = z;
  // A negative turn is stored as its 16-bit pattern, and shimmer casts it back to signed.
  e->rotation = uint16_t(turn);
}

// A zero flag makes the ground burst, anything else the spark burst, each from its own bank. The
// part is optional and supplies only the angles.
void fx21_spawn_weapon_hit(GameObject* part, uint8_t flag, uint8_t mode, const Vec4& point,
                           const Vec4& direction) {
  const uint32_t id = flag == 0 ? fx2::effect_id(kStruckBank, kFamily, kGroundBurst)
                                : fx2::effect_id(kWeaponBank, kFamily, kSparkBurst);
  EffectInstance* e = effect_create(id, kWeaponCategory);
  if (e == nullptr) return;
  e->parameters[kMode] = mode;
  if (part) {
    e->angle_x = part->angles.x;
    e->angle_y = part->angles.y;
    e->angle_z = part->angles.z;
  }
  e->position = point;
  e->velocity = Vec4{0, 0, 0, 0};
  // The velocity carries just a direction here. Its w is cleared afterwards so that nothing left
  // by the normalize stays in it.
  Vu0NormalizeVector(e->velocity, direction);
  e->velocity.w = 0;
}

// Makes one ribbon, one large glint and twenty small ones on the same part. Each creation stands
// alone, so a failed one does not stop the rest.
void fx21_spawn_on_part2(GameObject* object) {
  GameObject* part = fx2::part_find(object, kBladePart, 0);
  if (part == nullptr) return;
  on_part(kRibbonId, part);
  if (EffectInstance* g = on_part(kGlintId, part)) {
    g->parameters[kVariant] = 0;
    g->parameters[kIndex] = 0;
  }
  for (uint32_t i = 0; i < kSmallGlints; ++i)
    if (EffectInstance* g = on_part(kSmallGlintId, part)) {
      g->parameters[kVariant] = 1;
      // The index staggers the starting points of the small glints along the blade.
      g->parameters[kIndex] = uint8_t(i);
    }
}

void fx21_spawn_on_enemy(GameObject* enemy) {
  if (enemy == nullptr) return;
  EffectInstance* e = effect_create(kEnemySlashId, kStruckCategory);
  if (e == nullptr) return;
  const LastHitBlock& hit = enemy->last_hit;
  uint8_t d = hit.direction;
  // The direction comes from the hit record and indexes a table of ten, so a value of 10 or more
  // is reported and uses the first roll.
  if (d >= sizeof kRoll / sizeof kRoll[0]) {
    DbgReportOnce("fx21", __LINE__);
    d = 0;
  }
  e->owner = enemy;
  e->angle_x = 0;
  e->angle_y = angle(hit.attacker_yaw);
  e->angle_z = angle(kRoll[d]);
  // The slash is placed at the attacker and faces along the attacker's yaw; enemy_slash then draws
  // it 140 ahead. The roll turns about that same axis, so it tilts the line without moving its
  // middle.
  e->position = hit.attacker_position;
}
