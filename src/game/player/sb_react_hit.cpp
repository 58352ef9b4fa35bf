// A companion's received hit: the guard decision by kind, then either the guarded branch (the
// guard state word, sparks) or the damage, the struck effects and sounds and the reaction state
// word; last the family-5 hit effect.
#include <algorithm>

#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx16.h"
#include "game/effect2/fx19.h"
#include "game/effect2/fx23.h"
#include "game/effect2/fx25.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_hit_record.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_react.h"
#include "game/player/sb_work.h"
#include "game/stage/area_state.h"

namespace {

// Resolves one received hit. sb_hit_react asks guard_decision first and then takes exactly one
// branch: guarded sets a guard state word, while unguarded takes the damage from hp and picks a
// reaction state word. Each branch raises its own count of hits in a row and guarded clears the
// other's, which feeds the counter chances. The stagger sum is shared: guard_decision may clear
// it, and either branch spends it to make a hit count as heavier once it passes the limit.
constexpr uint32_t kAtkStrike = 0x1, kAtkSecond = 0x2, kAtkCapped = 0x4;
constexpr uint32_t kAtkSetTimed = 0x10000;
constexpr uint32_t kAtkEffect4 = 0x1000, kAtkEffect1 = 0x4000, kAtkEffect5 = 0x2000000,
                   kAtkEffect6 = 0x100000;
constexpr uint32_t kAtkHiTimesHits = 0x4;
constexpr uint32_t kVolTimed = 0x100000, kVolBlown = 0x200000;
constexpr uint32_t kHitStateAirborne = 0x1, kHitStateDown = 0x2, kHitStateHeld = 0x20;
constexpr uint32_t kHitStateGuardClear = 0x30;
constexpr uint32_t kPl2Guard = 0x2;
constexpr uint32_t kSys0SecondForm = 0x10;
constexpr uint16_t kStaggerLimit = 620;
constexpr uint16_t kHitFlagFrames = 60;
constexpr uint8_t kCountMax = 31;
constexpr uint8_t kStStunned = 19, kStGuard = 9, kStReact = 10;
constexpr uint8_t kPartClass = 4;
constexpr uint16_t kDownFrames = 60;
constexpr int32_t kHpMaxShare = 7;

// Guard masks of the duel opponent by difficulty: plain hits and strikes, area 0x504 and others.
constexpr uint32_t kPlainMask[2][4] = {{0xfffff, 0x3fffff, 0x7fffff, 0xffffff},
                                       {0x3fff, 0x3ffff, 0x3fffff, 0xfffffff}};
// The set bits out of 32 are the chance to guard: at the lowest index 16 in 32 in area 0x504 and 8
// in 32 elsewhere.
constexpr uint32_t kStrikeMask[2][4] = {{0xffff, 0xfffff, 0xffffff, 0xfffffff},
                                        {0xff, 0xffff, 0xfffff, 0xffffff}};

// The reaction kind the attacking companion's hit kind gives a kind-0 character.
struct Override {
  uint16_t key;
  uint8_t reaction;
};
// Searched from the top until a key equals the attacker's action code; the 0xff row closes the
// table and must stay last. Code 93, for example, gives reaction 2.
constexpr Override kSb00Overrides[] = {
    {89, 1},  {90, 1},  {91, 1},  {92, 1},   {93, 2},   {20, 1},   {21, 15}, {74, 16},
    {75, 2},  {82, 15}, {33, 3},  {117, 13}, {118, 13}, {119, 13}, {34, 2},  {22, 1},
    {23, 15}, {24, 15}, {25, 15}, {26, 1},   {27, 1},   {28, 1},   {29, 1},  {30, 16},
    {31, 15}, {32, 15}, {35, 15}, {36, 15},  {37, 15},  {38, 1},   {39, 15}, {0xff, 0},
};

// One row choice for both guard mask tables and for the orb rows of sb_hit_orbs.
uint32_t area_row() { return area_current_code() == kSbDuelArea ? 0 : 1; }

GameObject* valid(GameObject* o) { return o && obj_is_valid(o) ? o : nullptr; }

// The middle of the struck volume, used to place sounds and sparks. Without a volume of its own
// the object's position has to do.
Vec4 struck_centre(GameObject* o) {
  const HitVolume* v = o->last_hit.own_volume.get();
  if (v == nullptr) return o->position;
  return Vec4{(v->world_start.x + v->world_end.x) * 0.5f,
              (v->world_start.y + v->world_end.y) * 0.5f,
              (v->world_start.z + v->world_end.z) * 0.5f, 1.0f};
}

void sound_at_struck(GameObject* o, uint32_t id) {
  const Vec4 c = struck_centre(o);
  se_request(id, 0, &c, 0, 0, 0, 0);
}

void hit_sound(GameObject* o) {
  const int32_t s = pl_hit::sound(o);
  if (s != pl_hit::kNoSound) sound_at_struck(o, uint32_t(s));
}

// The duel opponent's sounds of a hit by a weapon part.
void part_sounds(GameObject* o) {
  GameObject* part = valid(pl_hit::part(o));
  if (!sb_is_duel(o) || part == nullptr || part->class_id != kPartClass) return;
  const uint32_t lo = pl_hit::attr_lo(o);
  if (lo & kAtkEffect4) {
    sound_at_struck(o, 0x15000301);
  } else if (pl_hit::sound(o) != pl_hit::kNoSound) {
    sound_at_struck(o, (lo & kAtkEffect1) ? 0xd002804 : 0x9002804);
  }
}

void struck_effect(GameObject* o, uint8_t sub) {
  constexpr uint8_t kFx16Levels[8] = {0x40, 0, 1, 2, 3, 4, 5, 0x80};
  if (sub <= 7) {
    fx16_spawn_struck(o, 0, kFx16Levels[sub]);
    return;
  }
  if (sub == 9) {
    fx09_spawn_joint_a(o, 0, 0);
    return;
  }
  if (sub == 11) return fx19_spawn_struck(o, 0x40);
  // The three runs of four each map to levels 0 to 3: 14, 18 and 24 all give level 2.
  if ((sub >= 12 && sub <= 19) || (sub >= 22 && sub <= 25))
    return fx19_spawn_struck(o, uint8_t((sub - (sub >= 22 ? 22 : sub >= 16 ? 16 : 12))));
  if (sub == 20 || sub == 26) return fx19_spawn_struck(o, 4);
  if (sub == 21 || sub == 27) return fx19_spawn_struck(o, 5);
  // Continues the levels after 4 and 5: 28 gives 6 and 30 gives 8.
  if (sub >= 28 && sub <= 30) return fx19_spawn_struck(o, uint8_t(sub - 22));
  if (sub == 31) return fx19_spawn_struck(o, 0x80);
  if (sub >= 43 && sub <= 55) {
    // Three groups of plain hits, each closed by its heavy one.
    const uint8_t level = sub <= 46 ? 0 : sub <= 50 ? 1 : 2;
    const bool heavy = sub == 46 || sub == 50 || sub == 55;
    fx25_spawn_struck(o, heavy ? 1 : 0, level);
    return;
  }
  if (sub == 57) {
    fx09_spawn_joint_b(o, 2, 0);
    return;
  }
  if (sub == 107) {
    fx23_spawn_struck(o);
    fx09_spawn_joint_b(o, 2, 0);
  }
}

// Answers whether the hit is guarded, but also has side effects: it clears the stagger sum for the
// duel opponent and for second-type hits, and may knock out orbs. The duel opponent cannot guard
// while reacting (state 10) and keeps guarding once in state 9; only outside these two states is a
// chance drawn.
bool guard_decision(SbWork* w, CharacterBlock* b) {
  const uint32_t lo = pl_hit::attr_lo(w);
  const uint32_t d = pl_hit_difficulty();
  uint16_t& stagger = pl_hit::stagger_accum(w);
  const bool duel = sb_is_duel(w);
  if (!(lo & (kAtkStrike | kAtkSecond))) {
    if (duel) {
      stagger = 0;
      if (w->state == kStReact) return false;
      if (w->state == kStGuard) return true;
      // The draw comes first, so the generator steps even when reaction 9 forces the guard anyway.
      return sb_mask_chance(kPlainMask[area_row()][d]) || pl_hit::reaction(w) == 9;
    }
    // Kinds 0 and 2 decide anew, and both a fresh decision (1) and one still running (2) count as
    // a guard. The other kinds need the guard flag already up and an attack that can be guarded.
    if (w->kind == 0 || w->kind == 2) return sb_guard_decide(w) != 0;
    return (b->player_flags2 & kPl2Guard) && !(lo & kAtkUnguardable);
  }
  if ((lo & kAtkStrike) && duel) {
    w->sb.react_flag_b = 1;
    stagger = 0;
    if (w->state == kStReact) return false;
    if (w->state == kStGuard) return true;
    // Drawn before the orbs, which use the same generator; swapping the two would change both
    // results.
    const bool g = sb_mask_chance(kStrikeMask[area_row()][d]);
    sb_hit_orbs(w, 0, area_row());
    return g;
  }
  if (lo & kAtkSecond) {
    stagger = 0;
    if (duel) sb_hit_orbs(w, 0, area_row());
  }
  return false;
}

void guarded(SbWork* w, CharacterBlock* b) {
  b->hit_state &= ~kHitStateGuardClear;
  w->sb.evade_count = 0;
  w->sb.stance_flag = 0;
  b->act.trail_kind = 0;
  const uint32_t lo = pl_hit::attr_lo(w);
  uint32_t f = lo;
  uint16_t& stagger = pl_hit::stagger_accum(w);
  // A full stagger sum raises the hit by one weight, plain to heavy or heavy to crushing, and is
  // then spent. A hit that is already crushing leaves the sum alone.
  if (stagger > kStaggerLimit && !(f & kAtkCrushing)) {
    stagger = 0;
    f |= (f & kAtkHeavy) ? kAtkCrushing : kAtkHeavy;
  }
  uint32_t word;
  if (sb_is_duel(w)) {
    const uint8_t r = pl_hit::reaction(w);
    word = (lo & kAtkEffect4) ? 0x109 : (r == 1 || r == 2) ? 0x309 : 0x109;
  } else {
    // State 9 is in the low byte and its sub-state above it: plain hits recoil (1), heavy ones
    // push (3) and crushing ones take the second push (4). The duel opponent goes by the reaction
    // kind instead and does not reach 4.
    word = !(f & (kAtkHeavy | kAtkCrushing)) ? 0x109 : (f & kAtkCrushing) ? 0x409 : 0x309;
  }
  fx00_spawn_sparks(struck_centre(w));
  // Replaces the chosen guard word with state 2; the sparks and the guard count remain.
  if (w->sb.hit_no_react) word = 2;
  pl_state_word_set(w, word);
  // Capped at 31, the last row that sb_counter_mask has, so a long run does not wrap back to row
  // 0.
  w->sb.guard_count = uint8_t(std::min<int32_t>(kCountMax, w->sb.guard_count + 1));
}

// The reaction kind after the stagger rules and the kind's overrides; false: no reaction.
bool reaction_kind(SbWork* w, uint8_t& r) {
  r = pl_hit::reaction(w);
  uint16_t& stagger = pl_hit::stagger_accum(w);
  if (stagger > kStaggerLimit) {
    // Only reactions 0 and 1 are raised, to 1 and 2, and only then is the sum spent; for other
    // kinds it stays over the limit.
    if (r == 0 || r == 1) {
      r = uint8_t(r + 1);
      stagger = 0;
    }
  } else if (pl_hit::attr_lo(w) & kAtkNoReactionBelowLimit) {
    return false;
  }
  // Comes after the stagger step, so the duel opponent is held to reaction 1 even when the sum has
  // just raised it to 2.
  if (sb_is_duel(w) && (r == 2 || r == 15)) r = 1;
  if (w->kind == 0) {
    GameObject* part = valid(pl_hit::part(w));
    GameObject* parent = part ? valid(part->owner.get()) : nullptr;
    if (parent && parent->class_id == kSbClass) {
      const uint8_t key = static_cast<ActorObject*>(parent)->action_code;
      for (const Override& row : kSb00Overrides) {
        if (row.key == 0xff) break;
        if (row.key == key) {
          r = row.reaction;
          break;
        }
      }
    }
  }
  return true;
}

// Maps the reaction kind to a word with state 10 in the low byte and the sub-state above it, so
// 0x20a is sub-state 2. The numbers do not run in parallel: kind 6 leads to sub-state 4 and kind
// 10 to 7. Kinds 15 and 16 also depend on the character, and kind 16 sets no word for characters
// outside 0 to 4.
void reaction_word(SbWork* w, uint8_t r, int32_t d) {
  switch (r) {
    case 1:
      return pl_state_word_set(w, 0x10a);
    case 2:
      pl_recovery_time(w, d);
      return pl_state_word_set(w, 0x20a);
    case 5:
      w->sb.down_timer = kDownFrames;
      return pl_state_word_set(w, 0x50a);
    case 6:
      // The volume flag is set along with the word for this reaction only.
      hit_volume_set_flags(w, kVolBlown);
      return pl_state_word_set(w, 0x40a);
    case 7:
      return pl_state_word_set(w, 0x60a);
    case 8:
      return pl_state_word_set(w, 0x80a);
    case 10:
      return pl_state_word_set(w, 0x70a);
    case 15:
      pl_recovery_time(w, d);
      return pl_state_word_set(w, w->kind == 3 ? 0x20a : 0x40a);
    case 16:
      if (w->kind == 0 || w->kind == 1 || w->kind == 4) return pl_state_word_set(w, 0x50a);
      if (w->kind == 2) {
        pl_recovery_time(w, d);
        return pl_state_word_set(w, 0x40a);
      }
      if (w->kind == 3) return pl_state_word_set(w, 0x20a);
      return;
    default:
      return pl_state_word_set(w, 0x00a);
  }
}

void hit_effect(SbWork* w) {
  if (w->kind == 5) return;
  const uint32_t lo = pl_hit::attr_lo(w);
  // The tests below run in order of priority and the first match wins, so an attribute hides a
  // killing blow. With no match the effect is 0, which is still spawned; only -1 suppresses it.
  int32_t e = 0;
  if (lo & kAtkNoEffectA)
    e = -1;
  else if (lo & kAtkEffect4)
    e = 4;
  else if (lo & kAtkEffect5)
    e = 5;
  else if (lo & kAtkBlowAway)
    e = 7;
  else if (lo & kAtkEffect6)
    e = 6;
  else if (lo & kAtkEffect1)
    e = 1;
  else if (w->hp < 0)
    e = 2;
  // Second-type hits show no effect unless bit 0x10 of state word 0 is set.
  if (e < 0 || ((lo & kAtkSecond) && !(state_word_0() & kSys0SecondForm))) return;
  const uint32_t alt = w->effect_params[2] & 0x3f, main = w->effect_params[3] & 0x3f;
  // Packs the effect number from bit 16, the direction from bit 8 and the character's own
  // parameter in the low six bits. Effect 1 with direction 2 and parameter 5 gives 0x98285. Effect
  // 4 carries no direction and takes the other parameter.
  const uint32_t p = e == 4 ? 0xc0080 | alt
                            : 0x88080 | uint32_t(e & 7) << 16 | (pl_hit::dir(w) & 0xfu) << 8 | main;
  fx05_spawn_on_hit(w, pl_hit::part(w), p);
}

void unguarded(SbWork* w, CharacterBlock* b) {
  const uint32_t lo = pl_hit::attr_lo(w);
  // Worked out before hp is lowered, because a capped attack is limited by the hp still left.
  const int32_t d = sb_damage_amount(w);
  w->sb.evade_count = uint8_t(std::min<int32_t>(kCountMax, w->sb.evade_count + 1));
  w->hp -= d;
  if (!(lo & (kAtkStrike | kAtkSecond)) && w->sb.stance_flag) {
    // A hit taken in the stance only rocks the character.
    if (b->hit_state & kHitStateHeld)
      b->hit_state &= ~kHitStateHeld;
    else
      hit_sound(w);
    part_sounds(w);
    // This early way out sets no state word and leaves guard_count and the stagger sum untouched.
    b->hit_stop = pl_hit::stop_frames(w);
    return hit_effect(w);
  }
  w->sb.guard_count = 0;
  w->sb.stance_flag = 0;
  b->act.trail_kind = 0;
  if (pl_hit::hit_class(w) == 0) {
    if (lo & kAtkStrike) {
      struck_effect(w, pl_hit::sub(w));
    } else if (lo & kAtkSecond) {
      fx08_spawn_impact_group(pl_joint_point(w, 0), obj_player(), 0x400,
                              uint32_t(pl_hit::dir(w)) << 16 | 0xb);
    }
  }
  hit_sound(w);
  part_sounds(w);
  // A character in state 19 gets sub-state 3 directly, past the stagger rules and overrides of
  // reaction_kind.
  if (w->state == kStStunned) {
    pl_state_word_set(w, 0x30a);
    return hit_effect(w);
  }
  uint8_t r = 0;
  // A hit without reaction also skips the hit effect; its damage, sounds and struck effect have
  // already been applied.
  if (!reaction_kind(w, r)) return;
  reaction_word(w, r, d);
  hit_effect(w);
}

}  // namespace

// The steps build on each other in this order. Damage 10 on an airborne or downed character is 30,
// and with two hits taken and the multiplying attribute 60, which the cap then cuts to the
// remaining hp. The second-type attribute comes last and replaces all of it with a seventh of the
// maximum, so 700 gives 100 whatever the cap said.
int32_t sb_damage_amount(GameObject* o) {
  SbWork* w = sb_of(o);
  const CharacterBlock* b = sb_block(w);
  const uint32_t lo = pl_hit::attr_lo(w);
  int32_t d = pl_hit::damage(w);
  if (b->hit_state & (kHitStateAirborne | kHitStateDown)) d *= 3;
  if (pl_hit::attr_hi(w) & kAtkHiTimesHits) d *= int8_t(w->hits_taken);
  if (lo & kAtkCapped) d = std::min(d, w->hp);
  if (lo & kAtkSecond) d = w->hp_max / kHpMaxShare;
  return d;
}

void sb_hit_react(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  const bool g = guard_decision(w, b);
  // Set before the test below, so a timed flag that this very hit raises on the first volume
  // already starts the 60-frame timer. This happens for guarded and unguarded hits alike.
  if (pl_hit::attr_lo(w) & kAtkSetTimed) hit_volume_set_flags(w, kVolTimed);
  if (const HitVolume* v = w->hit_volumes[0].get(); v && (v->flags & kVolTimed))
    w->sb.hit_flag_timer = kHitFlagFrames;
  if (g)
    guarded(w, b);
  else
    unguarded(w, b);
}
