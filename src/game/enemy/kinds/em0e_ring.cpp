// em0e's orb ring: raising and summoning it, its per-frame step through the ring modes (orbit,
// gather, spread, trap, release, capture) and the catch of the player.
#include <cmath>

#include "base/calc.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em0e_internal.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"

namespace {

using namespace em0e;

// Raises em0e's orbs and moves them through the ring modes. ring_step first updates the centre,
// then runs one mode function, which writes the positions in w.ring_slot. A ring normally goes
// from orbit through gather and spread to trapping or capturing, then release and idle;
// ring_summon moves it from orbit to gather, while ring_raise leaves it orbiting. The mode, phase,
// timer and centre are shared through Em0eWork, and a mode change has to go through ring_mode_set
// so that the phase restarts at 0.
constexpr uint32_t kFullTurn = 4096;
constexpr uint16_t kOrbJoint = 0x8000 | 12;
constexpr float kRingHeight = 100.0f;
constexpr uint32_t kPlayerCaught = 0x40000;
constexpr uint32_t kSoundFlag = 4;
constexpr uint32_t kRingSounds[4] = {0x28000e02, 0x29000e02, 0x2d000e02, 0x2e000e02};
constexpr uint32_t kSoundTrapped = 0x30000e02, kSoundCaptured = 0x2a000e02;

Vec4 centre_of(const Em0eWork& w) {
  return Vec4{w.ring_centre[0], w.ring_centre[1], w.ring_centre[2], 1.0f};
}
void centre_set(Em0eWork& w, const Vec4& v) {
  w.ring_centre[0] = v.x;
  w.ring_centre[1] = v.y;
  w.ring_centre[2] = v.z;
  w.ring_centre[3] = 1.0f;
}

// The height comes from the player's position plus 100 rather than from the joint, so the motion
// of the joint does not lift or lower the ring. Without a player the old centre stays.
void centre_on_player(Em0eWork& w) {
  GameObject* p = obj_player();
  if (p == nullptr) return;
  Vec4 c = player_joint(p, kPlayerRingJoint);
  c.y = p->position.y + kRingHeight;
  centre_set(w, c);
}

// orb k's position: the centre + (0, 0, radius) turned by the angle.
void place(Em0eWork& w, uint32_t k, const Vec4& centre, int32_t angle, float radius) {
  Vec4 at = centre;
  obj_offset_rotated(at, Vec4{0.0f, 0.0f, radius, 1.0f}, angle);
  EmRingSlot& s = w.ring_slot[k];
  s.position[0] = at.x;
  s.position[1] = at.y;
  s.position[2] = at.z;
  s.position[3] = 1.0f;
}

// Has to follow place, which rewrites the height this adds to.
void bob(EmRingSlot& s) { s.position[1] += calc_sin(s.spin_angle) * 20.0f; }

// Acts only when the orb count differs from orb_count_prev, and a zero count returns before the
// division. Three orbs get the angles 0, 1365 and 2730. It leaves orb_count_prev alone.
void respace(Em0eWork& w, bool spin_too) {
  if (w.orb_count == 0 || w.orb_count == w.orb_count_prev) return;
  for (uint32_t k = 0; k < w.orb_count; ++k) {
    w.ring_slot[k].base_angle = uint16_t(k * (kFullTurn / w.orb_count));
    if (spin_too) w.ring_slot[k].spin_angle = w.ring_slot[k].base_angle;
  }
}

float player_distance_at_centre(const Em0eWork& w, GameObject* p) {
  const Vec4 j = player_joint(p, kPlayerRingJoint);
  const float dx = j.x - w.ring_centre[0], dz = j.z - w.ring_centre[2];
  return std::sqrt(dx * dx + dz * dz);
}

void ring_orbit(EnemyObject* e, Em0eWork& w) {
  const Model* m = e->model.get();
  const Vec4 origin =
      m != nullptr ? Vec4{m->root.row[3].x, m->root.row[3].y, m->root.row[3].z, 1.0f}
                   : e->position;
  for (uint32_t k = 0; k < w.orb_count; ++k) {
    EmRingSlot& s = w.ring_slot[k];
    // Only spin_angle moves, so the orbs rise and fall without circling; 32 a call makes one bob
    // in 128 calls. The 16-bit wrap is harmless because 65536 is a whole number of 4096 turns.
    s.spin_angle = uint16_t(s.spin_angle - 32);
    place(w, k, origin, s.base_angle, 60.0f);
    bob(s);
  }
}

void ring_gather(EnemyObject* e, Em0eWork& w) {
  constexpr float kNear = 13.0f;
  if (w.ring_phase <= 1) {
    const Vec4 c = centre_of(w);
    // The angle to the centre plus half a turn points from the centre back at the enemy, so the
    // orbs gather 150 units from the centre on the enemy's side.
    w.ring_dir = uint16_t(obj_angle_to_point(e, c.x, c.z) + act::kHalfTurn) & 0xfff;
    Vec4 target = c;
    obj_offset_rotated(target, Vec4{0.0f, 0.0f, 150.0f, 1.0f}, w.ring_dir);
    bool all_near = true;
    for (uint32_t k = 0; k < w.orb_count; ++k) {
      EmRingSlot& s = w.ring_slot[k];
      s.position[0] = target.x;
      s.position[1] = target.y;
      s.position[2] = target.z;
      // Child k is taken as orb k, and an empty child slot counts as near, so a lost orb can't
      // hold up the gathering.
      GameObject* orb = e->children[k].get();
      if (orb != nullptr && calc_vec_distance(orb->position, target) > kNear) all_near = false;
    }
    // Phase 0 passes to 1 even when all the orbs are near, so the distance is tested on at least
    // two calls.
    if (w.ring_phase == 1 && all_near) {
      w.ring_phase = 2;
      w.ring_timer = 15;
    } else {
      w.ring_phase = 1;
    }
    return;
  }
  // The same 150 as the gathering distance, so with base angles of 0 the spread begins at the
  // gathering point.
  w.ring_radius = 150.0f;
  w.ring_speed = 1.0f;
  ring_mode_set(w, kRingSpread);
}

void ring_spread(EnemyObject* e, Em0eWork& w) {
  const Vec4 c = centre_of(w);
  const bool trap = w.ring_type == kRingTrap;
  if (w.ring_phase == 0) {
    for (uint32_t k = 0; k < w.orb_count; ++k) w.ring_slot[k].base_angle = 0;
    w.ring_timer = 60;
    w.ring_spin = 68;
    se_request(trap ? kRingSounds[2] : kRingSounds[0], 0, &w.ring_centre, kSoundFlag, 0, 0, 0);
    w.ring_phase = 1;
  } else {
    respace(w, false);
    if (--w.ring_timer <= 0) {
      // The closing modes place orbs by base_angle alone, so ring_dir is folded in here; otherwise
      // the ring would jump round by that angle.
      for (uint32_t k = 0; k < w.orb_count; ++k) w.ring_slot[k].base_angle += w.ring_dir;
      e->signal_flags |= kEm0eSpreadDone;
      se_request(trap ? kRingSounds[3] : kRingSounds[1], 0, &w.ring_centre, kSoundFlag, 0, 0, 0);
      ring_mode_set(w, trap ? kRingTrapping : kRingCapturing);
      return;
    }
  }
  const int32_t turn_every = w.orb_count != 0 ? 60 / w.orb_count : 60;
  for (uint32_t k = 0; k < w.orb_count; ++k) {
    EmRingSlot& s = w.ring_slot[k];
    // Orbs start turning one after another, the highest index first, which fans them out. With
    // four orbs turn_every is 15: orb 3 turns while the timer runs from 44 to 1, 44 x 68 = 2992,
    // close to its even place at 3072, and orb 0 stays put.
    if (w.ring_timer < int32_t(k) * turn_every) s.base_angle = uint16_t(s.base_angle + w.ring_spin);
    place(w, k, c, s.base_angle + w.ring_dir, w.ring_radius);
  }
}

// The closing ring's orbs: spun, placed and bobbing.
void closing_orbs(Em0eWork& w) {
  respace(w, true);
  const Vec4 c = centre_of(w);
  for (uint32_t k = 0; k < w.orb_count; ++k) {
    EmRingSlot& s = w.ring_slot[k];
    // 68 a call takes about 60 calls for a full turn. spin_angle is not advanced here, so bob
    // gives each orb a steady height offset.
    s.base_angle = uint16_t((s.base_angle + w.ring_spin) & 0xfff);
    place(w, k, c, s.base_angle, w.ring_radius);
    bob(s);
  }
}

// The player inside the closing ring: the ring closes on him.
void catch_inside(EnemyObject* e, Em0eWork& w) {
  // Runs on each call of the closing phase until the ring has shut, so a caught player is followed
  // while he stays inside the radius. The centre takes the joint's height as well, and the equal
  // spin angles bring all the orbs to one level.
  GameObject* p = obj_player();
  if (p == nullptr || player_distance_at_centre(w, p) > w.ring_radius) return;
  Vec4 j = player_joint(p, kPlayerRingJoint);
  centre_set(w, j);
  for (uint32_t k = 0; k < w.orb_count; ++k) w.ring_slot[k].spin_angle = 2304;
  pl_block_of(p)->player_flags2 |= kPlayerCaught;
  e->signal_flags |= kEm0eCaught;
}

void closing_start(Em0eWork& w, int16_t timer) {
  w.ring_radius = 150.0f;
  w.ring_spin = 68;
  // The speed starts outward, so the ring widens before it shuts. In the trap, losing 3.6 a call,
  // the radius goes 172.4, 191.2 and on to a peak of 231.2 at the seventh call, and falls below 0
  // at the nineteenth.
  w.ring_speed = 26.0f;
  w.ring_timer = timer;
  w.ring_phase = 1;
}

void ring_trap(EnemyObject* e, Em0eWork& w) {
  switch (w.ring_phase) {
    case 0:
      // Waits 120, 140, 160 or 180 calls before closing, drawn at random.
      closing_start(w, int16_t(120 + 20 * (rnd() & 3)));
      break;
    case 1:
      if (--w.ring_timer <= 0) w.ring_phase = 2;
      break;
    case 2:
      w.ring_speed -= 3.6f;
      w.ring_radius += w.ring_speed;
      if (w.ring_radius < 0.0f) {
        w.ring_radius = 0.0f;
        w.ring_phase = 3;
        w.ring_timer = 7;
        se_request(kSoundTrapped, 0, &w.ring_centre, 0, 0, 0, 0);
      } else {
        catch_inside(e, w);
      }
      break;
    default:
      if (--w.ring_timer <= 0) ring_mode_set(w, kRingRelease);
      break;
  }
  closing_orbs(w);
}

void ring_capture(EnemyObject* e, Em0eWork& w) {
  GameObject* p = obj_player();
  switch (w.ring_phase) {
    case 0:
      closing_start(w, 180);
      break;
    case 1:
      if (--w.ring_timer <= 0) w.ring_phase = 2;
      break;
    case 2:
      w.ring_speed -= 4.2f;
      w.ring_radius += w.ring_speed;
      if (w.ring_radius >= 25.0f) {
        catch_inside(e, w);
        break;
      }
      w.ring_radius = 25.0f;
      w.ring_phase = 3;
      se_request(kSoundCaptured, 0, &w.ring_centre, 0, 0, 0, 0);
      // Once the ring is shut at 25, the player has to be inside and fit to be held, or the ring
      // lingers for 7 calls and is released. If the hold fails to begin, phase 3 notices on the
      // next call and ends the ring the same way after 3.
      if (p == nullptr || player_distance_at_centre(w, p) > w.ring_radius ||
          !em0e_capture_test(e)) {
        w.ring_phase = 4;
        w.ring_timer = 7;
      } else if (pl_interact_begin(p, e, em0e_drain_record(), true)) {
        se_request(kSoundHold, 0, &w.ring_centre, 0, 0, 0, 0);
      }
      break;
    case 3:
      // The hold lasts as long as the player's interaction with this enemy and record does; until
      // then the centre is pinned to his joint.
      if (p != nullptr && pl_interact_is(p, e, em0e_drain_record())) {
        Vec4 j = player_joint(p, kPlayerRingJoint);
        centre_set(w, j);
      } else {
        w.ring_phase = 4;
        w.ring_timer = 3;
        se_stop(kSoundHold, 0);
      }
      break;
    default:
      if (--w.ring_timer <= 0) ring_mode_set(w, kRingRelease);
      break;
  }
  closing_orbs(w);
}

void ring_release(EnemyObject* e, Em0eWork& w) {
  // Only waits: nothing here removes the orbs. The mode turns idle once none of them can be found,
  // and em0e_orbs_create refuses to make a new ring before that.
  for (uint32_t k = 0; k < w.orb_count; ++k)
    if (part_find(e, kEm0eOrbPart, k) != nullptr) return;
  ring_mode_set(w, kRingIdle);
  for (uint32_t id : kRingSounds) se_stop(id, 0);
}

// The centre follows the player: on him in modes 0-2 (and a capture ring's spread), drawn
// toward him in the closing modes.
void ring_centre(EnemyObject* e, Em0eWork& w) {
  switch (w.ring_mode) {
    case kRingIdle:
    case kRingOrbit:
    case kRingGather:
      centre_on_player(w);
      break;
    case kRingSpread:
      // A trap ring's centre stays where the gathering left it during the spread.
      if (w.ring_type == kRingCapture) centre_on_player(w);
      break;
    case kRingTrapping:
    case kRingCapturing: {
      GameObject* p = obj_player();
      if (p == nullptr) break;
      const float step = w.ring_mode == kRingTrapping ? 3.0f : 2.6f;
      const Vec4 j = player_joint(p, kPlayerRingJoint);
      const float dx = j.x - w.ring_centre[0], dz = j.z - w.ring_centre[2];
      const float d = std::sqrt(dx * dx + dz * dz);
      if (d < 0.5f) break;
      // Moves at most one step a call and lands exactly when nearer than that: 30 units away with
      // a step of 3 gives t = 0.1. The height is left alone.
      const float t = d > step ? step / d : 1.0f;
      w.ring_centre[0] += dx * t;
      w.ring_centre[2] += dz * t;
      break;
    }
    default:
      break;
  }
  (void)e;
  // A ring of fewer than three orbs is given up in any mode. This comes before the mode switch in
  // ring_step, so the release runs in the same call.
  if (w.ring_mode != kRingIdle && w.orb_count < 3) ring_mode_set(w, kRingRelease);
}

}  // namespace

namespace em0e {

Vec4 player_joint(GameObject* player, uint16_t joint) {
  Vec4 at = player->position;
  if (player->model.get() != nullptr) joint_world_position(player, uint16_t(0x8000 | joint), &at);
  return at;
}

void ring_mode_set(Em0eWork& w, uint8_t mode) {
  w.ring_mode = mode;
  w.ring_phase = w.ring_phase2 = 0;
}

void teleport_away(EnemyObject* e) {
  // Joins the teleport at its fade out, skipping the opening motion and the stun wait, so the fade
  // level and the sound of step 0 are supplied here. Parameter 255 falls in the group whose place
  // is drawn at random.
  enemy_state_set(e, kStateSpecial, 2, 255);
  e->step = 2;
  e->target_level = 0;
  e->turn_count = 128;
  se_request(kSoundTeleport, 0, &e->position, 0, 0, 0, 0);
}

void ring_step(EnemyObject* e) {
  Em0eWork& w = work(e);
  ring_centre(e, w);
  switch (w.ring_mode) {
    case kRingOrbit:
      ring_orbit(e, w);
      break;
    case kRingGather:
      ring_gather(e, w);
      break;
    case kRingSpread:
      ring_spread(e, w);
      break;
    case kRingTrapping:
      ring_trap(e, w);
      break;
    case kRingRelease:
      ring_release(e, w);
      break;
    case kRingCapturing:
      ring_capture(e, w);
      break;
    default:
      break;
  }
  for (uint32_t id : kRingSounds) se_request(id, 0, &w.ring_centre, kSoundFlag, 0, 0, 0);
  // Comes after the requests above, which would otherwise start the sounds again on the enemy's
  // last steps.
  if (e->routine == kRoutineEnd || e->routine == kRoutineFree) {
    se_stop(kSoundHold, 0);
    for (uint32_t id : kRingSounds) se_stop(id, 0);
  }
}

namespace {

// The motion of a summon, with the orbs made on its frame 33.
bool make_ring(EnemyObject* e, Em0eWork& w, uint8_t type) {
  // A failure means that a ring is still active or an orb could not be made. The enemy has then
  // already been switched to another state, so a caller has to leave its step and busy alone.
  if (em0e_orbs_create(e) != 0) {
    teleport_away(e);
    return false;
  }
  ring_mode_set(w, kRingOrbit);
  w.ring_type = type;
  em0e_fx_ring(e, type);
  return true;
}

void face_while_steering(EnemyObject* e) {
  if (act::motion_keys(e) & act::kKeySteer) obj_turn_toward(e, e->target_angle, 32);
}

}  // namespace

// With no orbs it plays the raising motion and then the throwing one; with orbs already out it
// goes straight to step 3. Step 3 falls through so that the motion's end clears busy there too,
// while an end during steps 1 and 2 is ignored.
void ring_summon(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em0eWork& w = work(e);
  face_while_steering(e);
  if (e->step == 0) {
    e->busy = 1;
    e->target_level = act::kTargetStanding;
    if (w.orb_count == 0) {
      act::motion_start(e, 0x53, 3, 0, act::kModeRoot);
      e->hit_state = 0;
      e->step = 1;
    } else {
      act::motion_start(e, 0x52, 3, 0, act::kModeRoot);
      e->hit_state = act::kHsAttack;
      e->step = 3;
    }
    return;
  }
  const bool ended = act::motion_advance(e);
  const int32_t frame = act::motion_frame(e);
  switch (e->step) {
    case 1:
      if (frame > 33 && make_ring(e, w, e->sub_state != 0 ? kRingTrap : kRingCapture))
        e->step = 2;
      break;
    case 2:
      if (frame > 55) {
        act::motion_start(e, 0x52, 8, 20, act::kModeRoot);
        e->hit_state = act::kHsAttack;
        e->step = 3;
      }
      break;
    case 3:
      if (frame > 40) {
        ring_mode_set(w, kRingGather);
        centre_on_player(w);
        e->step = 4;
      }
      [[fallthrough]];
    default:
      if (ended) e->busy = 0;
      break;
  }
}

void ring_raise(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em0eWork& w = work(e);
  if (e->step == 0) {
    e->busy = 1;
    e->target_level = act::kTargetStanding;
    // Orbs already out leave nothing to do: busy drops at once and step 3 makes later calls
    // return.
    if (w.orb_count != 0) {
      e->busy = 0;
      e->step = 3;
      return;
    }
    act::motion_start(e, 0x53, 3, 0, act::kModeRoot);
    e->step = 1;
    return;
  }
  if (e->step == 3) return;
  const bool ended = act::motion_advance(e);
  if (e->step == 1 && act::motion_frame(e) > 33) {
    if (!make_ring(e, w, e->sub_state != 0 ? kRingTrap : kRingCapture)) return;
    e->step = 2;
  }
  if (ended) e->busy = 0;
}

}  // namespace em0e

int32_t em0e_orbs_create(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em0eWork& w = work(e);
  if (w.ring_mode != kRingIdle) return 1;
  // Set before the parts are made, and taken back to 0 if one of them fails, so the ring is either
  // complete or absent.
  w.orb_count = w.orb_count_prev = kEm0eOrbs;
  for (uint32_t i = 0; i < kEm0eOrbs; ++i)
    w.ring_slot[i].base_angle = w.ring_slot[i].spin_angle = uint16_t(i * (kFullTurn / kEm0eOrbs));
  Vec4 at = e->position;
  if (e->model.get() != nullptr) joint_world_position(e, kOrbJoint, &at);
  for (uint32_t i = 0; i < kEm0eOrbs; ++i) {
    GameObject* orb = enemy_part_create(e, kEm0eOrbPart, 0);
    if (orb == nullptr) {
      for (uint32_t k = 0; k < i; ++k) part_remove(e, kEm0eOrbPart, k);
      w.orb_count = w.orb_count_prev = 0;
      return 1;
    }
    // The key doubles as the slot index; ring_release and the clean-up above look the orbs up by
    // it.
    static_cast<PartObject*>(orb)->part_key = uint8_t(i);
    orb->position = at;
  }
  return 0;
}

bool em0e_capture_test(GameObject* o) {
  constexpr uint32_t kHitStateDown = 0x3;
  constexpr int32_t kStateThrown = 7;
  GameObject* t = enemy_of(o)->target.get();
  // The class is checked before the cast below, and the kind has to be below the number of drain
  // rows. Zero hp still passes; only negative hp fails.
  if (t == nullptr || t->class_id != 0 || t->kind >= em0e_drain_rows()) return false;
  const ActorObject* p = static_cast<const ActorObject*>(t);
  return p->hp >= 0 && !(pl_block_of(t)->hit_state & kHitStateDown) &&
         pl_state_query(t, 0) != kStateThrown;
}
