// em2b's hit handling: its weapon's clash with the player's, the guard and its break, the
// deflect and the counter it leads into, life-costing hits and the reaction's next state.
#include "base/rand.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/pl00_boost.h"
#include "game/player/player_object.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/special/em2b.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint16_t kAreaLone = 0x02c, kAreaArena = 0x102;
constexpr uint32_t kHitGuarded = 0x1, kHitLife = 0x2, kHitMetal = 0x1000;
constexpr uint32_t kPl2Reeling = 0x8;  // of the player's second flag word
constexpr uint32_t kSoundGuard = 0x1a002b02, kSoundMetal = 0x25002b02;
// Counting stops at this many hits, so hits_taken can't wrap and the last guard level stays.
constexpr uint8_t kHitsCounted = 60;
constexpr uint8_t kGuardTimer = 180;
// Angles here run 0x1000 to a turn, so 0x3b6 (950 of 4096) is about 83 degrees to either side.
constexpr int32_t kFrontLimit = 0x3b6;
constexpr int32_t kHitTurn = 0x100;
constexpr uint32_t kVoiceJoint = 12;
// The guard-break chance by guard level: the bit rand_int32() & 31 of the mask.
constexpr uint32_t kBreakMasks[5] = {0x00000008, 0x0000000f, 0x0000ffff, 0x00ffffff, 0x0fffffff};
// The attack ids that a guard answers with the guard push.
constexpr uint8_t kPushIds[] = {7, 9, 10, 31, 46, 50, 55};

constexpr uint8_t kReactPlain = 0, kReactHeavy = 13, kReactRecoil = 32, kReactGuard = 33,
                  kReactDeflect = 34, kReactBreak = 35, kReactPush = 36, kReactDeath = 37;

// kPlain adds the hit's own sound and the voice; kFrontGuard and kMove skip enemy_take_hit and the
// reaction picked in step 4.
enum class Outcome { kGuarded, kPlain, kFrontGuard, kMove };

// The class test comes before pl_block_of, so the block is read only for classes 0 and 1; a null
// player counts as not special.
bool player_special(GameObject* pl) {
  return pl != nullptr && pl->class_id <= 1 && (pl_block_of(pl)->player_flags & kPlSpecialMode);
}

void sound_at(uint32_t id, GameObject* param, const Vec4& at) {
  se_request(id, int32_t(emu::to_addr(param)), &at, 0, 0, 0, 0);
}
// The object's sub goes above the low 16 bits: a sub of 0x25 gives 0x252b02.
uint32_t clash_sound(const GameObject* e) { return uint32_t(e->sub) << 16 | 0x2b02; }

Vec4 struck_point(EnemyObject* e) {
  const HitVolume* v = e->last_hit.own_volume.get();
  return v != nullptr ? v->world_start : e->position;
}

// hit_stop is cleared because the standard dispatch idles state 3 while it is non-zero, which
// would hold the recoil back.
void recoil(EnemyObject* e) {
  e->hit_stop = 0;
  enemy_state_set(e, 3, kReactRecoil, 0);
  e->think_sub = 0;
}

// The weapon's strike of this frame; true when it throws em2b back and the frame ends there.
bool weapon_report(EnemyObject* e) {
  PartObject* w = part_find(e, kEm2bWeapon, 0);
  if (w == nullptr || w->hits_dealt == 0) return false;
  GameObject* pl = obj_player();
  if (player_special(pl)) {
    recoil(e);
    return true;
  }
  // The deflect mark is tested before the guard mark, so a volume carrying both can throw em2b
  // back. The throw needs the player itself as the struck object, of class 0 and reeling;
  // otherwise only the clash is heard.
  if (w->struck_volume_flags & kEm2bDeflectMark) {
    sound_at(clash_sound(e), e, w->contact_point);
    GameObject* struck = w->struck.get();
    if (struck != nullptr && struck == pl && struck->class_id == 0 &&
        (pl_block_of(pl)->player_flags2 & kPl2Reeling)) {
      recoil(e);
      return true;
    }
  } else if (w->struck_volume_flags & kEm2bGuardMark) {
    sound_at(clash_sound(e), e, w->contact_point);
  }
  // Frames that end here go on to the hits em2b itself took.
  return false;
}

// The level rises only as the new count lands on 10, 20, 30 or 60, so hits 30 to 59 all stay at
// level 3.
void count_hit(Em2bWork& w) {
  if (w.hits_taken >= kHitsCounted) return;
  switch (++w.hits_taken) {
    case 10:
      w.guard_level = 1;
      break;
    case 20:
      w.guard_level = 2;
      break;
    case 30:
      w.guard_level = 3;
      break;
    case kHitsCounted:
      w.guard_level = 4;
      break;
    default:
      break;
  }
}

bool guard_push_id(uint8_t id) {
  for (uint8_t k : kPushIds)
    if (k == id) return true;
  return false;
}

}  // namespace

// Classifies the hit into a reaction and an outcome first, then applies damage and sound, and
// stores the state last, so that death can override the reaction. Used as a KindProgram hit
// handler, its 1 makes kind_program_run skip think for the frame.
int32_t em2b_hit_handler(EnemyObject* e) {
  // 1.
  if (weapon_report(e)) return 1;
  // 2.
  if (e->hits_taken == 0) return 0;
  // 3.
  Em2bWork& w = em2b_work();
  e->busy = 1;
  // Counted before the guard is looked at, so guarded hits raise the guard level too.
  count_hit(w);

  // 4.
  uint8_t reaction = kReactPlain;
  bool damage = false;
  Outcome outcome = Outcome::kGuarded;
  const uint32_t flags = hit_flags(e);
  HitVolume* v0 = e->hit_volume_count > 0 ? e->hit_volumes[0].get() : nullptr;
  const Vec4 at = struck_point(e);
  // Tested ahead of the guard, so a guard doesn't stop a life-costing hit. The first sense bit
  // found turns the yaw by a quarter (0x400) or a half (0x800), and the mask wraps it: 0xe00 +
  // 0x400 becomes 0x200.
  if (flags & kHitLife) {
    // The yaw jumps toward the target's side as the last senses saw it.
    if (w.sense_flags & 0x1000)
      e->angles.y = int16_t((e->angles.y + 0x400) & 0xfff);
    else if (w.sense_flags & 0x2000)
      e->angles.y = int16_t((e->angles.y - 0x400) & 0xfff);
    else if (w.sense_flags & 0x800)
      e->angles.y = int16_t((e->angles.y + 0x800) & 0xfff);
    // In special mode the lives hold until special_hits runs out, then all go at once: with
    // special_hits at 2, the third such hit sets lives to 0.
    if (player_special(obj_player())) {
      if (w.special_hits > 0)
        --w.special_hits;
      else
        w.lives = 0;
    } else if (w.lives > 0) {
      --w.lives;
    }
    reaction = kReactHeavy;
    e->think_sub = 0;
    outcome = Outcome::kPlain;
  } else if (v0 != nullptr && (v0->flags & kEm2bGuardMark)) {
    if (!(flags & (kHitGuarded | kHitMetal))) {
      fx00_spawn_sparks(at);
      sound_at(kSoundGuard, e, at);
      // guard_break was drawn at an earlier guarded hit, so a break is settled before the blow
      // that shows it.
      if (w.guard_break == 1) {
        e->hit_stop = 0;
        pl_set_flag_800(obj_player());
        v0->flags &= ~kEm2bDeflectMark;
        w.guard_timer = 0;
        reaction = kReactBreak;
        e->think_sub = 0;
      } else if (v0->flags & kEm2bDeflectMark) {
        // The mark left by an earlier guarded hit turns this one into a deflect, unless the break
        // came first.
        reaction = kReactDeflect;
        e->think_sub = 0;
        // For a non-negative draw this is 2, 3 or 4.
        e->think_param = uint8_t(2 + rand_int32() % 3);
      } else {
        w.guard_timer = kGuardTimer;
        reaction = kReactGuard;
        e->think_sub = 1;
        e->think_param = 0;
      }
      // Sets up a deflect for the next guarded hit; after a break the mark stays off, so the guard
      // starts again from the plain reaction.
      if (reaction != kReactBreak) v0->flags |= kEm2bDeflectMark;
      // Draws the break for the next hit; the chances by level are 1, 4, 16, 24 and 28 in 32. At
      // level 2 a draw of 9 finds a set bit and 20 a clear one. Levels past 4 use the last mask.
      w.guard_break =
          (kBreakMasks[w.guard_level < 5 ? w.guard_level : 4] >> (rand_int32() & 31)) & 1;
    } else if (flags & kHitGuarded) {
      // A hit already flagged as guarded leaves both the deflect mark and the drawn break as they
      // were.
      fx00_spawn_sparks(at);
      sound_at(kSoundGuard, e, at);
      if (guard_push_id(hit_attack_id(e))) {
        reaction = kReactPush;
        e->think_sub = 0;
      } else {
        w.guard_timer = kGuardTimer;
        reaction = kReactGuard;
        e->think_sub = 1;
      }
    } else {
      sound_at(kSoundMetal, e, at);
      sound_at(clash_sound(e), e, at);
      reaction = kReactGuard;
      e->think_sub = 1;
    }
  } else {
    // A hit past the guard drops the mark, so the next guarded hit can't deflect at once.
    if (v0 != nullptr) v0->flags &= ~kEm2bDeflectMark;
    reaction = kReactPlain;
    e->think_sub = 0;
    outcome = Outcome::kPlain;
    damage = true;
    if (e->state == 3) {
      // Already reeling: no damage; a blow from the front is guarded, any other only moves it.
      damage = false;
      // The offset wraps, so the front is 0 to 0x3b6 and 0xc4a to 0xfff: 0x300 is guarded, 0x800
      // only moves it.
      const int32_t off = w.target_offset;
      outcome =
          off <= kFrontLimit || off >= 0x1000 - kFrontLimit ? Outcome::kFrontGuard : Outcome::kMove;
    }
  }

  // 5.
  if (outcome != Outcome::kFrontGuard && outcome != Outcome::kMove) {
    enemy_take_hit(e, damage ? 1 : 0);
    const bool guarding =
        reaction == kReactGuard || reaction == kReactBreak || reaction == kReactPush;
    if (Em2bLayout* l = em2b_layout(e)) l->untrackable = guarding ? 1 : 0;
    if (guarding) e->timer_a = e->timer_b = e->timer_c = 0;
    if (outcome == Outcome::kPlain) {
      // An id of -1 means the hit brings no sound of its own.
      const int32_t id = int32_t(e->last_hit.param20);
      if (id != -1) sound_at(uint32_t(id), e, at);
      enemy_se_hit(e);
      enemy_se_voice(e, kVoiceJoint);
    }
    // hp is refilled after each damaging hit, so the death below hangs on lives alone.
    if (damage) e->hp = kEm2bHp;
  }

  // 6.
  const uint16_t area = area_current_code();
  // In the two excepted areas em2b keeps reacting with no lives left; elsewhere death replaces
  // whatever reaction was chosen.
  if (w.lives == 0 && area != kAreaLone && area != kAreaArena) {
    enemy_state_set(e, 3, kReactDeath, 0);
  } else {
    switch (outcome) {
      case Outcome::kFrontGuard:
        // This outcome skipped step 5, so its guard sound is played here.
        sound_at(kSoundGuard, e, at);
        enemy_state_set(e, 3, kReactGuard, hit_side(e));
        break;
      case Outcome::kMove:
        enemy_state_set(e, 1, 0, 6);
        break;
      default:
        enemy_state_set(e, 3, reaction, hit_side(e));
        break;
    }
  }

  // 7.
  int32_t a =
      obj_angle_to_point(e, e->last_hit.attacker_position.x, e->last_hit.attacker_position.z);
  // A non-zero hit_side aims half a turn round, away from the attacker: 0x300 becomes 0xb00.
  if (hit_side(e) != 0) a = (a - 0x800) & 0xfff;
  obj_turn_toward(e, a, kHitTurn);
  return 1;
}
