// em08's reactions (state 3): the shared steps with em08's records. Codes 32-35 have no slot and
// take the dispatcher's fallback.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em08_common.h"
#include "game/enemy/kinds/em08_internal.h"
#include "game/enemy/core/kind_common.h"

namespace {

// The four rows differ in their first value, 0x80 to 0x83, and row 1 alone has 0x88 where the
// others have 0x84. em08::flinch gets the whole table and picks the row itself; knockback always
// takes row 0.
constexpr ActFlinch kFlinch[4] = {{0x80, 2, 30, 0x84, 0, 0, 10, 4},
                                  {0x81, 2, 30, 0x88, 0, 0, 10, 4},
                                  {0x82, 2, 30, 0x84, 0, 0, 10, 4},
                                  {0x83, 2, 30, 0x84, 0, 0, 10, 4}};
constexpr ActKnockdown kKnockdown[2] = {{0x84, 0, 0xc0, 30, 10, 4}, {0x88, 1, 0xc1, 30, 10, 4}};
constexpr ActDownMotion kDown[2] = {{0xba, 0xc0, 30}, {0xbb, 0xc1, 30}};
constexpr ActFlinchTurn kFlinchTurn{0x81, 15};
constexpr ActReactTurn kReactTurn{{0x84, 0x84, 8, 0x81}};
constexpr ActHeld kHeld{0x8e, 0x81, 300};
constexpr ActThrown kThrown[3] = {{0xad, 0xc0}, {0xae, 0xc0}, {0xaf, 0xc0}};
constexpr DeathPartRow kNoRow{0xff, {0xff, 0xff}};
constexpr ActLimbDeath kLimb{0x84, 0x18, 0x07, kNoRow, kNoRow, 0xba};
constexpr ActPartFlyDeath kPartFly{0x80, 5, 0, 6.0f, -0.93f, 0x18, 0x07, kNoRow, kNoRow};
constexpr ActDeathMotion kDeathMotion{0x8e, 2, 0, 35};
constexpr ActSwept kSwept{0x84, 2, 0, 10};
constexpr ActStagger kStagger{0x8e, 0x80};
constexpr em08::DownHit kDownHit{kKnockdown, kFlinch, kStagger};
constexpr em08::Deaths kDeaths{kSwept, kPartFly, kLimb};

constexpr uint8_t kThrownA = 0x63, kThrownB = 0x64;
constexpr uint8_t kPartFlyA = 0x71, kPartFlyB = 0x99;

void flinch(GameObject* o) { em08::flinch(o, kFlinch); }
void knockdown(GameObject* o) { em08::knockdown(o, kKnockdown); }
// The row comes from act_index, which is read on each run and not set here, so the step that ran
// before decides which of the two motions plays.
void down(GameObject* o) { enemy_act_down_motion(o, &kind_record(kDown, enemy_of(o)->act_index)); }
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
void down_hit(GameObject* o) { em08::down_hit(o, kDownHit); }
void knockback(GameObject* o) { enemy_act_flinch(o, &kFlinch[0]); }
void flinch_turn(GameObject* o) { enemy_act_flinch_turn(o, &kFlinchTurn); }
void react_turn(GameObject* o) { enemy_act_react_turn(o, &kReactTurn); }
void down_rise(GameObject* o) { enemy_act_down_rise(o); }

void thrown(GameObject* o) {
  // The row is chosen on step 0 only and kept in parameter, which later runs read back, so a new
  // hit record cannot switch motions halfway through. Attack id 0x64 gives parameter 1 and row
  // {0xae, 0xc0}; an id that is neither 0x63 nor 0x64 gives row 2.
  if (o->step == 0) {
    const uint8_t id = hit_attack_id(o);
    o->parameter = id == kThrownA ? 0 : id == kThrownB ? 1 : 2;
  }
  enemy_act_thrown(o, &kind_record(kThrown, o->parameter));
}

// Attack ids 0x71 and 0x99 go to the shared part-fly or limb death; any other id splits the body,
// using the same kLimb record that kDeaths carries.
void special(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  if (id == kPartFlyA || id == kPartFlyB)
    em08::part_fly_or_limb(o, kDeaths);
  else
    enemy_act_split_death(o, &kLimb);
}

// Classes 1 and 8 are taken out before attr_death is asked, so they get the death motion. When
// attr_death returns false it has not handled the class, and the hit ends as a plain knockdown.
void attr(GameObject* o) {
  const uint8_t c = hit_attr_class(o);
  if (c == 1 || c == 8)
    enemy_act_death_motion(o, &kDeathMotion);
  else if (!em08::attr_death(o, kDeaths))
    knockdown(o);
}

}  // namespace

// The reaction code is the index, so position is what matters: code 12 runs attr, 13 special and
// 19 down_rise. Unused codes must keep a flinch entry, or the later ones would shift.
const EnemyStep Em08Reactions[32] = {
    flinch, knockdown, knockdown,  down,   knockdown,  flinch,  held,   thrown,
    flinch, down_hit,  knockback,  flinch_turn, attr,  special, react_turn, flinch,
    flinch, flinch,    flinch,     down_rise,   flinch, flinch, flinch, flinch,
    flinch, flinch,    flinch,     flinch,      flinch, flinch, flinch, flinch,
};
