#pragma once
// What em08 and em09 share: the choice band, the hit step, the throw from joint 12, the drop
// and the creeping appearances, and the knock-down and down-hit reactions with each kind's
// records. The two kinds are built the same way and differ in records and in small details,
// which the callers pass.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_special.h"

struct PartObject;

namespace em08 {

// The throw's joint, the voice joint of the hit step.
inline constexpr uint8_t kJoint12 = 12;
inline constexpr uint8_t kThinkMain = 1;

// Band 5 outside +-682 of the facing, else 1 (>= 500), 2 (>= 350), 3 (>= 200), 4.
uint8_t band(GameObject* enemy);
// The turn step toward the target is zero or positive.
bool turns_left(GameObject* enemy);

// The sub-state tables of states 0-4; states 5-8 stand.
struct StateTables {
  EnemyStepTable stand, walk, attack, reactions, appear;
};
// The state's sub-state step; the attack and the reactions wait while hit_stop runs.
void run_state(GameObject* enemy, const StateTables& tables);
// Think mode 0: the appearance of spawn_mode's low nibble.
void think_idle(GameObject* enemy);

void stand(GameObject* enemy);
// One of four choices by a fresh random number & 3.
using Choice = void (*)(GameObject* enemy);
void choose_of_four(GameObject* enemy, Choice c0, Choice c1, Choice c2, Choice c3);
void walk(GameObject* enemy, uint8_t n);
void attack_state(GameObject* enemy, uint8_t sub, uint8_t param = 0);

// With a hit received: 1 when it took over (state 3, the hit's reaction), else 0. The standing
// shape at once for a special attack when `special_stands`.
int32_t hit_step(GameObject* enemy, bool special_stands);

// Motion 0x54 from which `launch` sends the part on every frame whose motion carries 0x20.
void throw_step(GameObject* enemy, void (*launch)(EnemyObject* enemy));
// A part of the kind at joint 12, its work block given joint 12's matrix, the velocity (0, 0, 20)
// turned by the enemy and, `with_owner`, the enemy; null when none was made.
PartObject* launch_part(EnemyObject* enemy, uint32_t kind, bool with_owner);

struct DropIn {
  EnemyWindow window;
  float probe_depth;
  bool shapes;  // the small shape while it falls, the standing one once it lands
};
// The drop from above: hidden until the window, then falling until a floor lies within the
// probe's depth under the model root; when the fall motion ends first the enemy dies.
void drop_in(GameObject* enemy, const DropIn& record);

struct Sneak {
  EnemyWindow window;
  bool shapes;
  bool hold_hits;  // no_hit_frames 1 also once it moves
};
// The creeping appearance: zig-zags toward the target and lunges within 110.
void sneak(GameObject* enemy, const Sneak& record);

// The playback speed of track 0 (8.8) on a layered controller.
void set_speed(GameObject* enemy, int32_t speed);

// The third shape (20, 100) at once.
void shape_small(GameObject* enemy);

// The knock-down: the side-0 record struck from the front, else the other one.
void knockdown(GameObject* enemy, const ActKnockdown (&records)[2]);
struct DownHit {
  const ActKnockdown (&knockdown)[2];
  const ActFlinch (&flinch)[4];
  const ActStagger& stagger;
};
void down_hit(GameObject* enemy, const DownHit& records);
void flinch(GameObject* enemy, const ActFlinch (&records)[4]);

struct Deaths {
  const ActSwept& swept;
  const ActPartFlyDeath& part_fly;
  const ActLimbDeath& limb;
};
// The part-fly death while the finishing-effect option is on, else the limb death.
void part_fly_or_limb(GameObject* enemy, const Deaths& records);
// Attribute classes 3 (swept), 6 (part-fly or limb death) and 9 (down death); false for the
// others, which the kind decides.
bool attr_death(GameObject* enemy, const Deaths& records);

}  // namespace em08
