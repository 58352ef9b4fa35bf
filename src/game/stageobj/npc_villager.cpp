// The villagers of stage 9 (room character 0x17): placed while their met flag is clear, they mark
// themselves met, cower and flee from enemies, talk once no enemy is left, and can be killed,
// after which their death message can still be read.
#include "game/stageobj/npc_villager.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/flow/trigger_records.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/npc_fight_steps.h"
#include "game/stageobj/npc_fighters.h"
#include "game/stageobj/npc_figures.h"
#include "game/stageobj/npc_talkers.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "game/trigger/triggers.h"

using npcfight::motion_ended;
using npcfight::rnd;

namespace {

constexpr uint16_t kVillagerFlags = 0x46;
constexpr uint32_t kNoSpherePush = 0x2;
constexpr uint32_t kSphere8 = 0x8;
constexpr float kVolumeRadius = 30.0f;
constexpr Vec4 kVolumeFrom{0.0f, 0.0f, 0.0f, 1.0f}, kVolumeTo{0.0f, 0.0f, 10.0f, 1.0f};
constexpr uint32_t kBodyStrikeKind = 4, kVolumeFlags = 0x80000000;
constexpr uint8_t kFighterClass = 3;
constexpr uint32_t kEnemies = 2;
constexpr uint32_t kBlend = 10, kPlay = 0x50, kPlayOnce = 0x10;
constexpr uint32_t kVoiceJoint = 11;
constexpr uint32_t kEffectWord = 0x880;

// The think modes, held in the think's mode field. kThinkArea is both the start and the bridge:
// its sub 0 meets the player, kSubDead binds the death message and kSubTalker binds the talk
// before kThinkTalk takes over.
enum : uint8_t { kThinkFlee = 1, kThinkCalm = 2, kThinkArea = 3, kThinkTalk = 4 };
constexpr uint8_t kSubDead = 10, kSubTalker = 11;
// The action states that run_action plays. The think picks them through say, so a new value needs
// a case there as well.
enum : uint8_t { kStand, kCower, kHurt = 3, kDown = 5, kTalkStand = 6 };

// ---- Its tables.
struct HitPointRow {
  uint16_t area;
  uint8_t variant;
  int16_t hp;
};
// Area and variant must both match. Variant 2 in 0x904 gets 250, while a pair with no row, such as
// variant 0 in 0x903, keeps kOtherHitPoints and falls to a single point of damage.
constexpr HitPointRow kVillagerHitPoints[] = {{0x903, 1, 250}, {0x904, 1, 200}, {0x904, 2, 250},
                                              {0x906, 1, 250}, {0x906, 2, 250}, {0x90c, 1, 250}};
constexpr int16_t kOtherHitPoints = 1;

// Both voice tables are indexed by look_of, which stays within 0 to 2.
constexpr uint32_t kHurtVoice[3] = {0x21fe1703, 0x21fe1703, 0x35fe1703};
constexpr uint32_t kDeathVoice[3] = {0x1efe1703, 0x1efe1703, 0x42fe1703};

// The cower motions' key sounds: {sub-state, variant 2?, sound, frame}.
struct KeySound {
  uint8_t sub;
  bool third_look;
  uint32_t sound;
  uint16_t frame;
};
// Sub-states 0 and 1 have no row and so make no key sound.
constexpr KeySound kKeySounds[] = {{2, false, 0x29fe1703, 15}, {2, true, 0x3cfe1703, 2},
                                   {3, false, 0x25fe1703, 60}, {3, true, 0x39fe1703, 58},
                                   {4, false, 0x28fe1703, 2},  {4, true, 0x3cfe1703, 2},
                                   {5, false, 0x2afe1703, 13}, {5, true, 0x3dfe1703, 8},
                                   {6, false, 0x28fe1703, 21}, {6, true, 0x3cfe1703, 17}};

// The area's messages: talk, after the first talk (and its flag), death.
struct TalkRecord {
  uint16_t area;
  uint8_t variant;  // 0xff any
  uint8_t by_flag;  // 0 none, 1 flag 341 clear, 2 flag 341 set
  uint16_t talk, after, death;
  uint32_t after_flag;
};
constexpr uint32_t kSecondVisit = 341;
// The first matching row wins. Area 0x906 has two rows that differ only by flag 341, so its
// messages depend on that flag, while 0x904 has one row for each of variants 1 and 2.
constexpr TalkRecord kTalkRecords[] = {
    {0x903, 0xff, 0, 0, 1, 2, 1431},    {0x904, 1, 0, 7, 8, 11, 1429},
    {0x904, 2, 0, 9, 10, 12, 1430},     {0x906, 0xff, 1, 8, 9, 12, 1427},
    {0x906, 0xff, 2, 10, 11, 13, 1428}, {0x90c, 0xff, 0, 2, 3, 4, 1432},
};
constexpr int32_t kTalkType = 12, kDeathType = 2;
struct Square {
  Vec4 corners[4];
};
SobjConsoleCopy<Square> g_zone{
    Square{{{-100, 0, -100, 1}, {100, 0, -100, 1}, {100, 0, 100, 1}, {-100, 0, 100, 1}}}};

// The met flags by area.
constexpr uint32_t kMet903 = 1481, kMet904 = 1482, kMet906 = 1483, kMet906b = 1484, kMet90c = 1496;

// ---- Actions.
constexpr uint16_t kStandMotions[3] = {7, 8, 9};
// The table size is also the modulus in run_action, so change both together. Sub-state 3, used by
// calm_down, gives motion 5.
constexpr uint16_t kCowerMotions[7] = {1, 3, 2, 5, 0, 14, 15};
constexpr uint16_t kHurtMotions[5] = {10, 11, 12, 13, 15};
constexpr uint16_t kDownMotion = 13;
constexpr uint32_t kDownFrom = 4;
constexpr uint16_t kTalkMotion = 0x1003;
constexpr int32_t kTurnRate = 40;

// ---- Flee.
constexpr float kLoseTarget = 350.0f, kFarFrom = 300.0f, kNear = 170.0f, kWallBehind = 150.0f;
constexpr uint8_t kWallCounts = 4;

ActorObject* villager_of(GameObject* o) { return static_cast<ActorObject*>(o); }
// Its work: the talkers' stand point and yaw, then its think.
struct VillagerWork {
  TalkerWork talk;
  FighterThink think;
};
// The collision body starts at kFighterBodyOffset in the same extra work, so a larger VillagerWork
// would overlap it.
static_assert(sizeof(VillagerWork) <= kFighterBodyOffset);
// Without work the caller gets one shared dummy, cleared again on each call. Callers need no null
// test, but what they write there does not last to the next call.
FighterThink& th(GameObject* o) {
  static FighterThink none;
  if (TalkerWork* w = npc_talker_work(o)) return reinterpret_cast<VillagerWork*>(w)->think;
  none = FighterThink{};
  return none;
}
// Clearing param and word matters as much as the mode: flee and the death step use param as a
// first-pass latch, flee counts walls in word, and talk_stand keeps its open-talk mark there.
void think_set(GameObject* o, uint8_t mode, uint8_t sub = 0) {
  FighterThink& t = th(o);
  t.mode = mode;
  t.sub = sub;
  t.param = t.word = 0;
}
// Variants above 2 fall back to look 0, which keeps the index inside the three-entry voice and
// stand tables.
uint8_t look_of(const GameObject* o) { return o->sub > 2 ? 0 : o->sub; }
uint8_t& talk_byte(GameObject* o) { return static_cast<ActorObject*>(o)->think_state; }
bool enemy_exists() { return obj_count(kEnemies, kObjMatchAny, kObjMatchAny) != 0; }

// Rows with by_flag 0 match whatever flag 341 says. The result is null where no row fits, for
// instance in area 0x908, so callers must test it.
const TalkRecord* talk_record(const GameObject* o) {
  const uint16_t area = g_AreaState.area;
  const uint8_t by = game_flag_test(kSecondVisit) ? 2 : 1;
  for (const TalkRecord& r : kTalkRecords)
    if (r.area == area && (r.variant == 0xff || r.variant == o->sub) &&
        (r.by_flag == 0 || r.by_flag == by))
      return &r;
  return nullptr;
}

// Gives the translation row of the joint's world matrix, or the object's own position when there
// is no model or no matrix, so a sound has a place either way.
const void* at_joint(const GameObject* o, uint32_t j) {
  const Model* m = o->model.get();
  const Mat4* w = m != nullptr ? model_world_matrix(m, j) : nullptr;
  return w != nullptr ? static_cast<const void*>(&w->row[3]) : &o->position;
}

// The message key is written first, so it changes even when the zone or the trigger cannot be had.
// An object that already has an interaction point skips trigger_add; this lets the later message
// replace the earlier one on the same trigger.
void bind_trigger(GameObject* o, int32_t type, uint16_t message) {
  auto* a = static_cast<ActorObject*>(o);
  a->trigger_keys[0] = message;
  Square* zone = g_zone.get();
  if (zone == nullptr) return;
  if (a->interaction_point.get() == nullptr && trigger_add(&g_MapTriggers, o, 0, 0, 0) == nullptr)
    return;
  trigger_attach(type, o, emu::to_addr(zone->corners), 0);
}

void volume_on(GameObject* o, bool on) {
  if (on)
    hit_volume_activate_all(o);
  else
    hit_volume_deactivate_all(o);
}

void say(GameObject* o, uint8_t state, uint8_t sub = 0) { npcfight::say(o, state, sub); }

// Ends the flight. This frame plays cower sub-state 3; the next think finds kSubTalker in
// think_area and binds the talk. Since the mode is no longer kThinkFlee, npc17_main does not call
// this again.
void calm_down(ActorObject* e) {
  think_set(e, kThinkArea, kSubTalker);
  say(e, kCower, 3);
  volume_on(e, false);
  e->target_class = 0;
}

// Compares the motion's present frame with the rows for this sub-state and look. Look 0 in
// sub-state 3 sounds at frame 60, look 2 at frame 58; look 1 shares the rows of look 0.
void key_sounds(ActorObject* e) {
  const MotionController* c = npcfight::controller(e);
  if (c == nullptr) return;
  const int32_t frame = npcfight::motion_frame(e);
  const bool third = look_of(e) == 2;
  for (const KeySound& k : kKeySounds)
    if (k.sub == e->sub_state && k.third_look == third && frame == k.frame)
      se_request(k.sound, int32_t(emu::to_addr(e)), at_joint(e, kVoiceJoint), 0, 0, 0, 0);
}

void talk_stand(ActorObject* e) {
  TalkerWork* w = npc_talker_work(e);
  uint8_t& talk = talk_byte(e);
  if (e->step == 0) {
    npcfight::play(e, kTalkMotion, kBlend, kPlayOnce);
    e->step = 1;
  }
  // At the motion's end the x and z from set-up are put back, undoing the ground covered in
  // flight; height and yaw stay as they are.
  if (motion_ended(e)) {
    if (w != nullptr) {
      e->position.x = w->stand_x;
      e->position.z = w->stand_z;
    }
    npcfight::play(e, kTalkMotion, kBlend, kPlay);
  }
  // Talk byte 1 is a request to talk. The villager turns toward the player by kTurnRate a frame
  // and answers ready only when the turn returns 0, or at once when there is no player.
  if (talk == 1) {
    const GameObject* p = obj_player();
    if (p == nullptr || obj_turn_toward_point(e, p->position.x, p->position.z, kTurnRate) == 0) {
      talk = kTalkReady;
      th(e).word = 1;  // a talk is open
    }
    return;
  }
  // A talk byte back at 0 with word still 1 means the open talk has closed. Word is cleared first
  // so that the closing is handled once.
  if (talk != 0 || th(e).word == 0) return;
  th(e).word = 0;
  const TalkRecord* r = talk_record(e);
  // The first close sets the record's flag and binds the after message. Later closes find the flag
  // set and leave the binding alone.
  if (r == nullptr || game_flag_test(r->after_flag)) return;
  game_flag_set(r->after_flag);
  bind_trigger(e, kTalkType, r->after);
}

// Runs each frame after the think, so a state chosen by say is played in the same frame. The
// modulo on sub_state keeps each lookup inside its motion table.
void run_action(ActorObject* e) {
  switch (e->state) {
    case kStand:
      npcfight::once(e, kStandMotions[e->sub_state % 3], kBlend, kPlay);
      return;
    case kCower:
      key_sounds(e);
      npcfight::once(e, kCowerMotions[e->sub_state % 7], kBlend, kPlay);
      return;
    case kHurt:
      npcfight::once(e, kHurtMotions[e->sub_state % 5], kBlend);
      return;
    case kDown:
      // Its think binds the death message while the fall plays; down, it is busy for good.
      if (e->step == 0) {
        npcfight::motion_start(e, kDownMotion, kBlend, kDownFrom, kPlay);
        e->step = 1;
      } else if (e->step == 1 && motion_ended(e)) {
        e->busy = 1;
        e->step = 2;
      }
      // A fallen villager accepts the request at once, without turning to the player as talk_stand
      // does.
      if (talk_byte(e) == 1) talk_byte(e) = kTalkReady;
      return;
    case kTalkStand:
      talk_stand(e);
      return;
    default:
      return;
  }
}

// Returns 1 when the frame went to a hit, which makes npc17_main skip the think. The count is
// cleared whole and only last_hit is applied, so several hits in one frame cost the damage of one.
int32_t take_hits(ActorObject* e) {
  if (e->hits_taken == 0) return 0;
  e->hits_taken = 0;
  const uint32_t quadrant = e->last_hit.direction_class;
  // The low four bits of the direction go into the effect word: direction 2 gives 0x882, shifted
  // to 0x88200.
  fx05_spawn_on_hit(e, e->last_hit.attacker.get(), ((quadrant & 0xf) | kEffectWord) << 8);
  e->hp -= e->last_hit.damage;
  // A param20 of -1 means that the hit brings no sound of its own.
  if (const int32_t se = int32_t(e->last_hit.param20); se != -1)
    se_request(uint32_t(se), 0, &e->last_hit.attacker_position, 0, 0, 0, 0);
  if (e->hp < 1) {
    se_request(kDeathVoice[look_of(e)], int32_t(emu::to_addr(e)), at_joint(e, kVoiceJoint), 0, 0, 0,
               0);
    volume_on(e, false);
    e->target_class = 0;
    think_set(e, kThinkArea, kSubDead);
    // Busy must be clear here: the next think has to reach kSubDead and bind the death message
    // before the end of the fall sets busy for good.
    e->busy = 0;
    say(e, kDown);
    return 1;
  }
  target_retaliate(e);
  se_request(kHurtVoice[look_of(e)], int32_t(emu::to_addr(e)), at_joint(e, kVoiceJoint), 0, 0, 0,
             0);
  // The draws give sub-state 0 about half the time and 2 or 4 about a quarter each, which are
  // motions 10, 12 and 15.
  say(e, kHurt, (rnd() & 1) ? 0 : ((rnd() & 1) ? 2 : 4));
  return 1;
}

// Picks the next cower motion from the enemy's distance and any wall behind. The first pass after
// think_set only starts sub-state 0; choosing begins with the next one.
void flee(ActorObject* e) {
  if (th(e).param == 0) {
    th(e).param = 1;
    say(e, kCower, 0);
    return;
  }
  const GameObject* t = e->target.get();
  if (t == nullptr || !obj_is_valid(t) || e->target_distance > kLoseTarget)
    target_select(e, kEnemies);
  uint8_t sub = e->sub_state;
  // Yaw runs 4096 to the turn, so adding 2048 looks straight back: yaw 3000 gives 5048, masked to
  // 952.
  const int32_t behind = (e->angles.y + 2048) & 0xfff;
  const float d = e->target_distance;
  if (d < kNear) {
    sub = (rnd() & 1) ? 4 : 5;
  } else if (th(e).word < kWallCounts && npcfight::wall_along(e->position, behind, kWallBehind)) {
    ++th(e).word;
    if (d >= kFarFrom || (rnd() & 1)) sub = 0;
  } else if (d >= kFarFrom) {
    sub = 0;
  } else if ((rnd() & 7) < 5) {
    sub = 2;
  }
  say(e, kCower, sub);
}

// Marks the area's met flag, then starts the flight. Area 0x90c skips the flight and its volume
// and goes straight to the talk on the next think.
void meet(ActorObject* e) {
  const uint16_t area = g_AreaState.area;
  uint32_t met = 0;
  switch (area) {
    case 0x903:
      met = kMet903;
      break;
    case 0x904:
      met = kMet904;
      break;
    case 0x906:
      met = kMet906;
      // With flag 341 set, this area marks its second met flag besides the first.
      if (game_flag_test(kSecondVisit)) game_flag_set(kMet906b);
      break;
    case 0x90c:
      met = kMet90c;
      break;
    default:
      break;
  }
  if (met != 0 && !game_flag_test(met)) game_flag_set(met);
  if (area == 0x90c) {
    th(e).sub = kSubTalker;
    return;
  }
  volume_on(e, true);
  e->actor_flag_word &= ~kNoSpherePush;
  e->target_class = kFighterClass;
  think_set(e, kThinkFlee);
  say(e, kCower, 0);
}

void think_area(ActorObject* e) {
  switch (th(e).sub) {
    case 0:
      switch (g_AreaState.area) {
        case 0x903:
        case 0x904:
        case 0x906:
        case 0x90c:
          meet(e);
          return;
        case 0x908:
          say(e, kStand, look_of(e));
          e->target_class = 0;
          return;
        default:
          return;
      }
    case kSubDead:
      // Param is the latch that binds the death message once.
      if (th(e).param != 0) return;
      th(e).param = 1;
      if (const TalkRecord* r = talk_record(e)) bind_trigger(e, kDeathType, r->death);
      target_update(e);
      return;
    case kSubTalker:
      if (const TalkRecord* r = talk_record(e)) bind_trigger(e, kTalkType, r->talk);
      target_update(e);
      // The mode changes after the binding, and the cleared word tells talk_stand that no talk is
      // open yet.
      think_set(e, kThinkTalk);
      say(e, kTalkStand);
      return;
    default:
      return;
  }
}

void think(ActorObject* e) {
  switch (th(e).mode) {
    case kThinkFlee:
      flee(e);
      return;
    case kThinkCalm:
      calm_down(e);
      return;
    case kThinkArea:
      think_area(e);
      return;
    case kThinkTalk:
      if (e->state != kTalkStand) say(e, kTalkStand);
      return;
    default:
      return;
  }
}

// Parts 0 to 3 belong to look 0, part 9 to look 1, part 10 to look 2, and part 11 to both of the
// latter. Parts 4 to 8 are left alone, and a number past the model's part count is skipped.
void show_looks(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  auto show = [m](uint32_t p, bool shown) {
    if (p >= m->part_count) return;
    if (shown)
      model_part(m, p)->flags &= ~kPartHidden;
    else
      model_part(m, p)->flags |= kPartHidden;
  };
  const uint8_t look = look_of(o);
  for (uint32_t p = 0; p < 4; ++p) show(p, look == 0);
  show(9, look == 1);
  show(10, look == 2);
  show(11, look != 0);
}

}  // namespace

void npc17_init(GameObject* o) {
  ActorObject* e = villager_of(o);
  o->flags |= kVillagerFlags;
  e->actor_flag_word = kNoSpherePush;
  o->frame_hook = obj_code_register(npc17_frame);
  npc_character_collision(o, kStandardCollisionMask, kStandardSphere, kFighterBodyOffset);
  o->sphere_flags |= kSphere8;
  if (o->hit_volume_count != 0) {
    const Model* m = o->model.get();
    hit_volume_setup(o, 0, 2, 1, m != nullptr ? model_world_matrix(m, 0) : nullptr, kVolumeRadius,
                     &kVolumeFrom, kVolumeRadius, &kVolumeTo, kBodyStrikeKind, kVolumeFlags);
    // The volume is set up but stays inactive until meet turns it on.
    hit_volume_deactivate_all(o);
  }
  o->target_class = kFighterClass;
  show_looks(o);
  // Sub 0 of this mode makes the first free think run the area's meeting.
  think_set(e, kThinkArea);
  o->countdown = 0;
  e->busy = 0;
  int16_t hp = kOtherHitPoints;
  for (const HitPointRow& r : kVillagerHitPoints)
    if (r.area == g_AreaState.area && r.variant == o->sub) hp = r.hp;
  e->hp_max = e->hp = hp;
  if (TalkerWork* w = npc_talker_work(o)) {
    w->stand_yaw = o->angles.y;
    w->stand_x = o->position.x;
    w->stand_z = o->position.z;
  }
}

// Hits come first, and a hit takes the place of the think for that frame. The push and the action
// run in either case.
void npc17_main(GameObject* o) {
  ActorObject* e = villager_of(o);
  target_check(o);
  const bool hit = take_hits(e) != 0;
  if (!hit) {
    const bool scene = (state_word_a() & kSAEventRuns) != 0;
    // calm_down does not wait for busy, so it cuts a running motion short once the last enemy is
    // gone. A running scene event holds it back.
    if (!scene && !enemy_exists() && th(e).mode == kThinkFlee)
      calm_down(e);
    else if (e->busy == 0)
      think(e);
  }
  obj_push_step(o);
  run_action(e);
}

void npc17_frame(GameObject* o) {
  if (o->countdown != 0)
    hit_volume_disable_all(o);
  else
    hit_volume_enable_all(o);
  hit_volume_update(o);
}
