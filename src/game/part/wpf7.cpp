// em34's burrowing creature (kind 0xf7): it digs up where it was put down (or first runs
// underground along its yaw), plays its own motions to strike, and sinks back or dies.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpf7_wpf8.h"
#include "game/sound/sound_services.h"

namespace {

// Drives a burrowing creature through a small state machine. creature_init seats it on the ground,
// hidden, and picks the first state; then creature_main looks at the summoner, advances the
// motion, handles blows, runs the state and finally poses the model and works the attack window.
// In the states that use it, step 0 is the set-up, and go_state returns to it. States communicate
// with the end of the frame through CreatureWork, whose row, body and window are read only after
// the state has run, so a change counts in the same frame.
constexpr const char* kModule = "game\\part\\wpf7";

// Rows 0 and 1 strike as it breaks the ground, 2 and 3 are its two attacks.
constexpr AttackRecord kCreatureTable[] = {
    {0, 2, 180, 8, 10, 5, 5, 2, 1, 0x1b003402, 0x8, 16},
    {1, 2, 180, 6, 10, 4, 4, 2, 1, 0x1b003402, 0x8, 16},
    {2, 4, 210, 6, 10, 4, 4, 2, 1, 0x1b003402, 0x10, 16},
    {3, 6, 210, 6, 10, 4, 4, 2, 1, 0x1b003402, 0x10, 16},
    kAttackEnd,
};

struct CreatureWork {
  uint8_t row;     // attack row of the window
  uint8_t body;    // volume 1 on
  uint8_t window;  // attack window on
  uint8_t spare;
  uint16_t timer0;  // the digging countdown
  uint16_t spare2;
};
static_assert(sizeof(CreatureWork) <= kBurrowerPartWork);

enum State : uint8_t {
  kEmerge = 0,
  kTravel = 1,
  kAttackA = 2,
  kAttackB = 3,
  kStand = 7,
  kSubmerge = 8,
  kDie = 9,
};

constexpr float kCull = 30.0f;
constexpr uint16_t kDigFrames = 40;
constexpr uint32_t kWindowMask = 0x80000000;
constexpr uint32_t kNearKey = 0x80;  // its own key that marks em34 when it stands close
constexpr float kNearReach = 300.0f;
constexpr uint32_t kCriticalFlag = 0x1000;
constexpr uint32_t kBackwards = 0x80, kRootMotion = 0x40;

constexpr uint32_t kEmergeSound = 0x18003402, kStrikeSound = 0x15003402, kSinkSound = 0x19003402,
                   kHitSound = 0x1e003402, kCriticalSound = 0x1c003402;

constexpr uint32_t kFxCategory = 0x40200;
constexpr uint32_t kDebrisColour = 0x78141921;
constexpr uint8_t kDebrisList = 11, kDebrisMask = 1;
constexpr float kDust = 20.0f;
constexpr float kAheadX = 230.0f, kAheadZ = 220.0f, kProbeUp = 160.0f, kStepUp = 5.0f;
constexpr uint32_t kProbeMask = 1;

// Start codes on the creature's own bank: motion | blend << 8 | first frame << 16.
constexpr uint32_t kMotionEmerge = 0x500, kMotionRise = 0x501, kMotionStand = 0x502,
                   kMotionAttackA = 0x504, kMotionAttackB = 0x505, kMotionDie = 0xa03,
                   kMotionRiseEnd = 0x170a01, kMotionSink = 0x1b0a00;

CreatureWork* work(GameObject* o) { return wpen::work_of<CreatureWork>(o, kModule); }
float rnd() { return float(rand_real2()); }

MotionController* controller(GameObject* o) { return o->motion_links.motion_current.get(); }
MotionControllerLayers* layers(GameObject* o) {
  // Only a controller of kind 1 has layers; the test guards the cast, and callers treat null as a
  // plain controller.
  MotionController* c = controller(o);
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}
void motion_play(GameObject* o, uint32_t code, uint32_t flags = 0) {
  if (MotionController* c = controller(o)) motion_ops(c).start(c, c->motion_bank[0], code, flags);
}
int32_t motion_frame(GameObject* o) {
  if (MotionControllerLayers* l = layers(o)) return motion_get_frame(l, 0);
  const MotionController* c = controller(o);
  // With no controller the frame reads as 0, so the sounds and sparks tied to later frames stay
  // silent.
  return c != nullptr ? c->frame : 0;
}
uint32_t own_keys(GameObject* o) { return part_motion_flags(controller(o)); }

void sound(GameObject* o, uint32_t id, const Vec4& at) {
  se_request(id, int32_t(emu::to_addr(o)), &at, 0, 0, 0, 0);
}
void spark(const Vec4& at, uint32_t type) { fx12_spawn_spark(&at, type, 0); }
void debris(const Vec4& at, float lead, float speed, uint8_t pieces) {
  const Vec4 up{0, 1, 0, 0};
  fx08_spawn_debris(&at, &up, kDebrisColour, lead, speed, 1, kFxCategory, pieces, kDebrisList,
                    kDebrisMask, 0);
}
void small_debris(const Vec4& at) { debris(at, 3.0f, 3.5f, 60); }
// The ground breaking open: the large burst and its spark.
void break_ground(const Vec4& at) {
  debris(at, 4.0f, 5.5f, 80);
  spark(at, 2);
}

void part0_shown(GameObject* o, bool on) {
  Model* m = o->model.get();
  if (m == nullptr || m->part_count == 0) return;
  ModelPart* part = model_part(m, 0);
  if (on)
    part->flags &= ~kPartHidden;
  else
    part->flags |= kPartHidden;
}

void go_state(PartObject* p, uint8_t s) {
  // From inside a state the new set-up runs on the next frame. The hit check and the summoner
  // check come before state_step, so a change made there is set up in the same frame.
  p->state = s;
  p->step = 0;
}

// The point `ahead` along the yaw (x and z), at the creature's height.
Vec4 ahead_point(const GameObject* o, float ahead_x, float ahead_z) {
  const int32_t yaw = o->angles.y & 0xfff;
  return Vec4{o->position.x + ahead_x * calc_sin(yaw), o->position.y,
              o->position.z + ahead_z * calc_cos(yaw), 1.0f};
}

void turn_to_player(GameObject* o, int32_t step) {
  if (const GameObject* pl = obj_player())
    obj_turn_toward_point(o, pl->position.x, pl->position.z, step);
}

// The countdown of the digging: dust every tenth frame; true once it is done.
bool dig_step(PartObject* p, const Vec4& at, bool jitter, bool debris_every_fourth) {
  CreatureWork* w = work(p);
  // From 40, the first 40 calls return false and the next returns true. Sparks fall at counts 30,
  // 20, 10 and 0; with debris on multiples of four, only 20 and 0 also throw debris.
  if (w->timer0 == 0) return true;
  --w->timer0;
  if (w->timer0 % 10 == 0) {
    const Vec4 d = jitter ? Vec4{at.x + kDust * rnd(), at.y, at.z + kDust * rnd(), 1.0f} : at;
    spark(d, 1);
    if (!debris_every_fourth || w->timer0 % 4 == 0) small_debris(d);
  }
  return false;
}

void rise(PartObject* p, const Vec4& at, uint8_t row, uint32_t motion) {
  break_ground(at);
  // The row is chosen before the motion starts, since the attack window reads both once the state
  // step is over.
  work(p)->row = row;
  part0_shown(p, true);
  motion_play(p, motion);
}

void sound_at_frame(PartObject* p, int32_t frame, uint32_t id) {
  // An exact match, so the sound plays once per pass of the motion but is skipped if the motion
  // steps over that frame.
  if (motion_frame(p) == frame) sound(p, id, p->position);
}

void emerge_step(PartObject* p, bool ended) {
  if (p->step == 0) {
    if (!dig_step(p, p->position, true, true)) return;
    rise(p, p->position, 0, kMotionEmerge);
    p->step = 1;
    return;
  }
  sound_at_frame(p, 3, kEmergeSound);
  if (ended) go_state(p, kStand);
}

// Ends the creature when the way ahead has no ground, rises more than a step or is walled off;
// otherwise it settles on the ground there.
bool travel_probe(PartObject* p) {
  Vec4 probe = ahead_point(p, kAheadX, kAheadZ);
  probe.y += kProbeUp;
  float ground = 0.0f;
  // Only a rise is limited: from height 0, ground at 6 is refused, while ground far below is
  // accepted. The probe starts 160 up so that higher ground ahead can still be found.
  if (!wpen::ground_height(probe, &ground) || ground > p->position.y + kStepUp) return false;
  Vec4 hit{}, normal{};
  if (part_segment_hit(p->position, Vec4{probe.x, ground, probe.z, 1.0f}, kProbeMask, &hit,
                       &normal))
    return false;
  // Only the height is taken over; x and z stay where they were, and the burst is placed ahead by
  // travel_step.
  p->position.y = ground;
  return true;
}

void travel_step(PartObject* p, bool ended) {
  if (p->step == 0) {
    if (!travel_probe(p)) {
      part_go_routine(p, kRoutineEnd);
      return;
    }
    p->step = 1;
  }
  if (p->step == 1) {
    turn_to_player(p, 1);
    // Recomputed on each digging frame, because the slow turn toward the player swings the point
    // ahead around with the yaw.
    const Vec4 at = ahead_point(p, kAheadX, kAheadX);
    if (!dig_step(p, at, false, false)) return;
    rise(p, at, 1, kMotionRise);
    p->step = 2;
    return;
  }
  sound_at_frame(p, 2, kEmergeSound);
  if (ended) {
    motion_play(p, kMotionRiseEnd, kRootMotion);
    // A creature that travelled strikes once as it rises and then sinks; it never passes through
    // the standing state and its two attacks.
    go_state(p, kSubmerge);
  }
}

void attack_step(PartObject* p, bool ended, uint8_t row, uint32_t motion, int32_t frame) {
  if (p->step == 0) {
    work(p)->row = row;
    motion_play(p, motion);
    p->step = 1;
    // Returns at once because the ended flag was read before this motion started and still
    // describes the previous one.
    return;
  }
  sound_at_frame(p, frame, kStrikeSound);
  if (ended) go_state(p, kSubmerge);
}

void stand_step(PartObject* p, bool ended) {
  CreatureWork* w = work(p);
  if (p->step == 0) {
    motion_play(p, kMotionStand);
    // The body volume is on only while the creature stands; leaving this state, dying or taking a
    // blow turns it off again.
    w->body = 1;
    p->step = 1;
  }
  turn_to_player(p, 2);
  const GameObject* pl = obj_player();
  // A player nearer than 200 cuts the standing short, but not before frame 30 of its motion.
  const bool close =
      pl != nullptr && wpen::distance(pl->position, p->position) < 200.0f && motion_frame(p) > 29;
  if (ended || close) {
    // An even draw decides between the two attacks.
    go_state(p, (rand_int32() & 1) ? kAttackB : kAttackA);
    w->body = 0;
  }
}

void submerge_step(PartObject* p, bool ended) {
  if (p->step == 0) {
    // Plays motion 0, the same one it emerged with, backwards from frame 27 (0x1b) with a blend of
    // 10.
    motion_play(p, kMotionSink, kBackwards | kRootMotion);
    collision_spheres_clear(p);
    // Nothing turns the window on again; sinking leads only to the end of the part, unless a blow
    // or the summoner's fate intervenes.
    work(p)->window = 0;
    p->step = 1;
    return;
  }
  sound_at_frame(p, 11, kSinkSound);
  if (ended) {
    part0_shown(p, false);
    part_go_routine(p, kRoutineEnd);
  }
}

void die_step(PartObject* p, bool ended) {
  if (p->step == 0) {
    motion_play(p, kMotionDie);
    work(p)->body = 0;
    p->step = 1;
    return;
  }
  if (motion_frame(p) == 109) {
    // The sound comes from joint 3, while the spark stays at the creature's position on the
    // ground.
    sound(p, kSinkSound, wpen::joint_point(p, 3));
    spark(p->position, 2);
  }
  if (ended) {
    part0_shown(p, false);
    part_go_routine(p, kRoutineEnd);
  }
}

void state_step(PartObject* p, bool ended) {
  switch (p->state) {
    case kEmerge:
    // These three values have no name in State, yet they run the emerging state, so they must not
    // be reused for a new state without changing this.
    case 4:
    case 5:
    case 6:
      return emerge_step(p, ended);
    case kTravel:
      return travel_step(p, ended);
    case kAttackA:
      return attack_step(p, ended, 2, kMotionAttackA, 28);
    case kAttackB:
      return attack_step(p, ended, 3, kMotionAttackB, 43);
    case kStand:
      return stand_step(p, ended);
    case kSubmerge:
      return submerge_step(p, ended);
    case kDie:
      return die_step(p, ended);
    default:
      return;
  }
}

// What its summoner is doing: gone or ending, it is forgotten; close while the creature's key
// is up, it is marked; dead in its reaction, the creature dies with it.
void summoner_step(PartObject* p) {
  GameObject* parent = part_owner_checked(p);
  // A summoner on its way out is treated like a missing one, so the tests below never read from
  // it.
  if (parent != nullptr && (parent->routine == kRoutineEnd || parent->routine == kRoutineFree))
    parent = nullptr;
  if (parent == nullptr) {
    // The owner is set to the creature itself instead of being cleared, and it carries on alone.
    p->owner = p;
    return;
  }
  const float dx = parent->position.x - p->position.x, dz = parent->position.z - p->position.z;
  // Compares squares on the ground plane, so height does not matter and no root is needed. With dx
  // 180 and dz 240 the sum is exactly 90000, which is not less, and the summoner is not marked.
  if ((own_keys(p) & kNearKey) && dx * dx + dz * dz < kNearReach * kNearReach)
    if (uint8_t* w = parent->extra_work.get()) w[kBurrowerSummonerByte] = 1;
  // The class test must stay first: a part has no hp, and the cast would read something else.
  const bool dead = parent->class_id != 4 && static_cast<ActorObject*>(parent)->hp < 0;
  // A creature still travelling or already sinking is left to finish, and a dying one is left out
  // because go_state would restart its motion.
  if (parent->state == 3 && dead && p->state != kTravel && p->state != kSubmerge &&
      p->state != kDie)
    go_state(p, kDie);
}

Vec4 hit_point(const PartObject* p) {
  const HitVolume* own = p->last_hit.own_volume.get();
  // Without a recorded contact the sound is placed at the creature itself.
  if (own == nullptr || own->record_count == 0) return p->position;
  const Vec4& c = own->contact_points[0];
  return Vec4{c.x, c.y, c.z, 1.0f};
}

void creature_init(PartObject* p) {
  CreatureWork* w = work(p);
  p->flags |= kObjVisible | kObjCameraTest;
  Model* m = p->model.get();
  if (m != nullptr) {
    m->bound_radius = kCull;
    // Holds the address of the root's translation row, so the bounds follow the creature whenever
    // pose_step writes that row.
    m->bound_centre = emu::to_addr(&m->root.row[3]);
  }
  if (MotionController* c = controller(p); c != nullptr && m != nullptr) {
    motion_bind_model(c, m, 0);
    if (c->kind == 1)
      motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, uint32_t(-1), uint32_t(-1),
                           uint32_t(-1));
    motion_set_joint_masks(c, 0x1ff, 0, 0xfffffe01, 0);
    c->flags |= 0x20;
  }
  // Volume 0 sits on joint 3 with radius 70, and the smaller volume 1 on joint 1. Volume 1 starts
  // switched off and is later driven by the body flag.
  part_volume_setup(p, {0, 1, 2, {0, 0, 0, 1}, 70, {0, 0, 0, 1}, 70, 2, 2}, part_joint_frame(p, 3));
  part_volume_setup(p, {1, 1, 1, {0, 10, 0, 1}, 30, {0, 10, 0, 1}, 30, 0, 0},
                    part_joint_frame(p, 1));
  part_volume_set(p, 1, false);
  p->target_class = 3;
  Vec4 size{40, 180, 0, 1};
  collision_sphere_add(p, &size, nullptr, nullptr);
  *w = CreatureWork{0, 0, 1, 0, kDigFrames, 0};
  p->attack_table = part_table_copy(kCreatureTable);
  part0_shown(p, false);
  float ground = 0.0f;
  // With no ground below there is nothing to dig out of, so the part ends before its hooks are
  // registered.
  if (!wpen::ground_height(p->position, &ground)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->position.y = ground;
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->hit_reaction = obj_code_register(wpf7_hit_reaction);
  // Only a parameter of exactly 1 selects the underground run; any other value makes it dig up on
  // the spot.
  const uint8_t first = p->parameter == 1 ? kTravel : kEmerge;
  part_go_routine(p, kRoutineMain);
  go_state(p, first);
}

void pose_step(PartObject* p) {
  MotionController* c = controller(p);
  if (Model* m = p->model.get()) {
    // The rotation goes in first and the translation row after it, so the position is not lost to
    // the matrix build.
    calc_rot_matrix_xyz(m->root, p->angles);
    m->root.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1.0f};
  }
  if (c == nullptr) return;
  const MotionOps& ops = motion_ops(c);
  // Gets the address of the position, as the layer sampling does below, so the motion can move the
  // creature itself. The root was built above, so such movement would show there on the next
  // frame.
  ops.step(c, &p->position);
  if (MotionControllerLayers* l = layers(p)) {
    motion_layers_write_pose(l);
    motion_layers_blend(l);
    motion_layers_sample(l, &p->position);
  }
  ops.blend_step(c);
}

void creature_main(PartObject* p) {
  summoner_step(p);
  // A motion that cannot play counts as ended, so that no state waits for it for ever.
  bool ended = true;
  if (MotionController* c = controller(p)) {
    motion_ops(c).begin_frame(c);
    // Any of the three flags will do. Reaching the start matters for the sinking motion, which
    // runs backwards and would not end on its last step.
    ended =
        (motion_ops(c).keep(c, 0) & (kLayerLastStep | kLayerReachedStart | kLayerNoMotion)) != 0;
  }
  // Comes before the state step, so a blow taken starts the dying state in this very frame.
  wpf7_hit_check(p);
  state_step(p, ended);
  // A state may have ended the part, in which case it must not be posed or given an attack window
  // any more.
  if (p->routine != kRoutineMain) return;
  pose_step(p);
  const CreatureWork* w = work(p);
  // The window opens on key bits of the creature's own motion, not the summoner's, so its strikes
  // do not depend on a live summoner.
  if (w->window) part_hit_window(p, own_keys(p), kWindowMask, p->attack_table.get(), w->row);
  part_volume_set(p, 1, w->body != 0);
  collision_object_resolve(p);
  p->hit_reaction = obj_code_register(wpf7_hit_reaction);
}

}  // namespace

void wpf7_run(GameObject* part) { part_kind_step(part, creature_init, creature_main); }

void wpf7_hit_check(PartObject* p) {
  if (p->hits_taken == 0) return;
  const uint32_t flags = p->last_hit.attack_flags;
  // The flag only changes the sound; any blow, however weak, sends the creature into its dying
  // state.
  sound(p, (flags & kCriticalFlag) ? kCriticalSound : kHitSound, wpen::joint_point(p, 2));
  pad_vibrate_preset(0, 3);
  collision_spheres_clear(p);
  work(p)->body = 0;
  // All bits set means the attack brings no sound of its own; otherwise that sound is played as
  // well, at the point of contact.
  if (p->last_hit.param20 != uint32_t(-1)) sound(p, p->last_hit.param20, hit_point(p));
  // A blow while it dies lets the dying motion run on.
  if (p->state != kDie) go_state(p, kDie);
}

void wpf7_hit_reaction(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (part_hit_first(p) == nullptr) obj_hit_receive(p);
}
