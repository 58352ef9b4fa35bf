// em09's reactions (state 3): the shared steps with em09's records. Codes 32-35 have no slot and
// take the dispatcher's fallback.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em08_common.h"
#include "game/enemy/kinds/em09_internal.h"
#include "game/enemy/core/kind_common.h"

namespace {

constexpr ActFlinch kFlinch[4] = {{0x80, 2, 30, 0x84, 0, 0, 20, 20},
                                  {0x81, 2, 30, 0x88, 0, 0, 20, 20},
                                  {0x82, 2, 30, 0x84, 0, 0, 20, 20},
                                  {0x83, 2, 30, 0x84, 0, 0, 20, 20}};
// Row 0 carries 0xc0 and row 1 carries 0xc1, as in kDown and kThrown, so one index means the same
// side in all three tables. Keep the rows in step.
constexpr ActKnockdown kKnockdown[2] = {{0x84, 0, 0xc0, 30, 20, 20}, {0x88, 1, 0xc1, 30, 20, 20}};
constexpr ActDownMotion kDown[2] = {{0xba, 0xc0, 30}, {0xbb, 0xc1, 30}};
constexpr ActHeld kHeld{0x8e, 0x81, 300};
constexpr ActThrown kThrown[2] = {{0x84, 0xc0}, {0x88, 0xc1}};
constexpr DeathPartRow kNoRow{0xff, {0xff, 0xff}};
constexpr ActLimbDeath kLimb{0x84, 0x18, 0x07, kNoRow, kNoRow, 0xba};
constexpr ActPartFlyDeath kPartFly{0x80, 5, 0, 6.0f, -0.93f, 0x18, 0x07, kNoRow, kNoRow};
constexpr ActSwept kSwept{0x84, 2, 0, 10};
constexpr ActStagger kStagger{0x8e, 0x80};
constexpr em08::DownHit kDownHit{kKnockdown, kFlinch, kStagger};
constexpr em08::Deaths kDeaths{kSwept, kPartFly, kLimb};

void flinch(GameObject* o) { em08::flinch(o, kFlinch); }
void knockdown(GameObject* o) { em08::knockdown(o, kKnockdown); }
// Reads act_index, the field thrown also writes. Index 0 gives {0xba, 0xc0}, which shares its 0xc0
// with row 0 of kThrown.
void down(GameObject* o) { enemy_act_down_motion(o, &kind_record(kDown, enemy_of(o)->act_index)); }
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
// Slot 8 has its own shared step but uses the same record as held, so a change to kHeld affects
// both.
void held2(GameObject* o) { enemy_act_held2(o, &kHeld); }
void down_hit(GameObject* o) { em08::down_hit(o, kDownHit); }

void thrown(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The side is fixed on step 0. Asking again on later runs could swap the record in mid-throw
  // once the attacker or the enemy has moved. An attacker ahead gives row 0, otherwise row 1.
  if (o->step == 0) e->act_index = act::attacker_ahead(o) ? 0 : 1;
  enemy_act_thrown(o, &kind_record(kThrown, e->act_index));
}

// Makes no test of the attack id: every hit with this code goes to the shared choice between the
// part-fly and limb deaths.
void special(GameObject* o) { em08::part_fly_or_limb(o, kDeaths); }

void attr(GameObject* o) {
  // attr_death both tests the class and runs the matching death, so it is called on every run;
  // false means that it did nothing and the knockdown has to play.
  if (!em08::attr_death(o, kDeaths)) knockdown(o);
}

}  // namespace

// Slot 19 flinches too: em09 has no reaction of its own for being pinned down.
const EnemyStep Em09Reactions[32] = {
    flinch, knockdown, knockdown, down,   knockdown, flinch, held,   thrown,
    held2,  down_hit,  flinch,    flinch, attr,      special, flinch, flinch,
    flinch, flinch,    flinch,    flinch, flinch,    flinch, flinch, flinch,
    flinch, flinch,    flinch,    flinch, flinch,    flinch, flinch, flinch,
};
