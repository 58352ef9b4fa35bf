// Kind sb06's body: its init and main, the presence rules, the hover point at its target, its
// flight, the idle and follow states, its colours and its LIGHT GLARE module.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_pause.h"
#include "game/flow/progress.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_motion.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"
#include "game/player/sb06.h"
#include "game/player/sb06_world.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_work.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// Init stores these bits as the whole work word, and the dismissal step of sb06_st_follow ORs the
// same bits back in, so a change here alters both a fresh body and a dismissed one.
constexpr uint32_t kWorkStart = 0x58;
constexpr uint32_t kCollideStill = 3;
constexpr uint32_t kHitStateIdle = 2;
constexpr uint16_t kObjKindFlags = 0x40;
constexpr uint16_t kObjInitShown = kObjVisible | kObjCameraTest;
constexpr uint32_t kPlayerJoint = 13;
constexpr uint32_t kMotionFlags = 0x52;
constexpr uint32_t kMaskA = 0x1ff, kMaskB = 0x7ffe01;
constexpr uint32_t kNoLayer = 0xff;
constexpr uint32_t kGiftsHiddenFlag = 6;
constexpr uint32_t kPresentFlag = 274;
constexpr uint32_t kSysPresent = 0x4000;
constexpr uint32_t kSysEvent = 0x40000000;
constexpr uint32_t kChallengeMode = 0x1000;
constexpr uint16_t kNoCompanionArea = 0x111;
constexpr uint8_t kNoCompanionCharacter = 3;
// Phase units of the bob, counted down by sb06_move. From 4095 in steps of 60 the phase reaches 15
// after 68 steps, and the next step goes below zero and restarts it, so one bob lasts 69 frames.
constexpr uint16_t kBobStep = 60, kBobStart = 0xfff;
constexpr float kFlatAngle = 651.8986f;
constexpr uint32_t kMotionNear = 0x800, kMotionFar = 0x801, kMotionDeliver = 0x802;
constexpr uint32_t kMoveBlend = 80;
constexpr uint32_t kDeliverSound = 0x2d00050f;
constexpr float kArrive = 25.0f, kDeliverReach = 50.0f;
constexpr uint32_t kGlareKind = 13, kGlarePriority = 1;
constexpr uint32_t kFollowerKind = 4;
constexpr uint32_t kFreezeHidden = 0x40, kEventHidden = 0x800;

GameObject* player() { return obj_player(); }

// Without a player this gives 0xff, which equals none of the character numbers tested in this
// file, so callers can compare the result without a null check of their own.
uint8_t character_byte() {
  const GameObject* p = player();
  return p ? p->kind : 0xff;
}

Vec4 joint_of(GameObject* o, uint32_t joint) { return sb06_joint(o, joint); }
Vec4 hover_at(GameObject* o, const HoverPoint& h) { return sb06_hover_at(o, h); }

// The module is made late in sb06_main and may be missing for many frames, so a null link is a
// normal case and is skipped.
void glare_enable(Sb06Work* k, uint8_t on) {
  if (LightGlareModule* g = k->glare.get()) g->enable = on;
}

void set_shown(GameObject* o, bool shown) {
  o->flags = shown ? uint16_t(o->flags | kObjVisible) : uint16_t(o->flags & ~kObjVisible);
}

// The player's mode as the glare reads it: 0 in the challenge mode and for characters 3 and 5+.
uint8_t mode_byte() {
  const uint8_t c = character_byte();
  if ((state_word_a() & kChallengeMode) || !(c == 0 || c == 1 || c == 2 || c == 4)) return 0;
  return sb06_mode();
}

bool present() {
  // Flag 274 or the system bit is enough to allow the body; the tests after it can still rule it
  // out. A missing player reads as character 0xff and passes the character tests, so it does not
  // hide the body by itself.
  const uint32_t sys = state_word_a();
  if (!game_flag_test(kPresentFlag) && !(sys & kSysPresent)) return false;
  if (character_byte() == kNoCompanionCharacter) return false;
  if (area_current_code() == kNoCompanionArea) return false;
  if (character_byte() == 2) {
    // Each pair of flags is a span for character 2: the first flag opens it and the second closes
    // it. With 304 set and 315 clear the body is absent; once 315 is set as well, this pair no
    // longer keeps it away.
    if (game_flag_test(304) && !game_flag_test(315)) return false;
    if (game_flag_test(353) && !game_flag_test(342)) return false;
  }
  return true;
}

void motion_start(GameObject* o, uint32_t id, uint32_t blend) {
  pl_motion_start(o, id, blend, 0, 0);
}

void body_setup(SbWork* w) {
  CharacterBlock* b = sb_block(w);
  b->collide_flags = kCollideStill;
  b->hit_state = kHitStateIdle;
  w->busy = 0;
  w->flags = uint16_t((w->flags & ~kObjKindFlags) | kObjInitShown);
  w->sb.kind_mark = 0;
  w->sb.use_home = 0;
  MotionController* c = w->motion_links.motion.get();
  Model* m = w->model.get();
  // The collision, visibility and mark fields above are already in place, so a body without a
  // motion controller still works; the rest of the setup needs the controller.
  if (c == nullptr) return;
  if (m) motion_bind_model(c, m, 0);
  if (MotionControllerLayers* l = pl_layers(w))
    motion_layers_assign(l, 0, kNoLayer, kNoLayer, kNoLayer);
  motion_set_joint_masks(c, kMaskA, 0, kMaskB, 0);
  c->flags |= kMotionFlags;
  motion_start(w, 0, 64);
}

// Cuts a heal short when a system event hides the body, because the order's own last step will not
// run while sb06_main returns early. It undoes the same work flags and fields as that step does.
void end_heal(GameObject* o, Sb06Work* k) {
  k->work_flags &= ~(kSb06NoBob | kSb06Moving);
  k->healing = 0;
  k->move_mode = 0;
  o->destination.y = 0.0f;
  o->second_vector.y = 0.0f;
  k->follow_target = nullptr;
  // This bit has to go before sb06_follow_reset is called: with it still set, the reset would
  // leave the heal order's state word in place.
  sb06_player_fields().flags &= uint8_t(~kSb06OrderRuns);
  sb06_player_fields().order_target = nullptr;
  sb06_follow_reset(o);
}

// The follower behaviour of variants 1 and 2 of kind 6.
void follower_frame(SbWork* w) {
  if (w->state == 0) {
    uint16_t& t = sb06_timer(w);
    if (t != 0) {
      --t;
      // sb06_main has already shown the body this frame when its mark is 0, so the bit must be
      // cleared again on each waiting frame.
      set_shown(w, false);
      return;
    }
    w->state = 1;
  }
  if (GameObject* a = w->sb.ally.get()) {
    w->position = a->position;
    w->angles = a->angles;
  }
}

// The low byte of the state word is the state and the next byte the sub state, so 0x0101 runs the
// follow and 0x0502 runs order 5. Pairs without a case do nothing, and the body then just keeps
// its movement settings.
void state_handler(GameObject* o) {
  switch (o->state) {
    case 0:
      if (o->sub_state == 0)
        sb06_st_idle(o);
      else if (o->sub_state == 2)
        sb06_st_follow(o);
      break;
    case 1:
      if (o->sub_state == 1) sb06_st_follow(o);
      break;
    case 2:
      sb06_order_step(o);
      break;
    default:
      break;
  }
}

float target_dist(GameObject* o) { return sb_of(o)->target_distance; }

// Far from its target and not delivering, the body may turn 512 units a frame, an eighth of a
// turn; within 100 units or while delivering it gets 16, so that it does not jerk beside the
// player.
int32_t turn_step_of(GameObject* o) {
  return (!(sb06_player_fields().flags & kSb06Delivering) && target_dist(o) > 100.0f) ? 512 : 16;
}

void move_toward(GameObject* o, Sb06Work* k, float speed, bool flat) {
  Vec4 d{k->follow_point.x - o->position.x, k->follow_point.y - o->position.y,
         k->follow_point.z - o->position.z, 0.0f};
  // The length includes height even for a flat move, so a flat move covers less ground than the
  // speed. For an offset of 3 across and 4 up at speed 5, the body moves 3 across and stays at its
  // height.
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Already on the point: there is no direction, and the divisions below would be by zero.
  if (len <= 0.0f) return;
  o->position.x += d.x / len * speed;
  o->position.z += d.z / len * speed;
  if (!flat) o->position.y += d.y / len * speed;
}

}  // namespace

// Takes the translation row of the joint's world matrix, and falls back to the object's position
// when there is no model or no matrix for that joint, so callers get a usable point either way.
Vec4 sb06_joint(GameObject* o, uint32_t joint) {
  const Model* m = o->model.get();
  const Mat4* j = m ? model_world_matrix(m, joint) : nullptr;
  return j ? j->row[3] : o->position;
}

// Turns the offset by the object's heading only; pitch and roll are ignored and the height is
// added as it stands. At heading 1024 the sine is 1 and the cosine 0, so an offset along z lands
// on x, and one along x lands on minus z.
Vec4 sb06_hover_at(GameObject* o, const HoverPoint& h) {
  Vec4 p = sb06_joint(o, h.joint);
  const float s = calc_sin(o->angles.y), c = calc_cos(o->angles.y);
  p.x += h.x * c + h.z * s;
  p.y += h.y;
  p.z += h.z * c - h.x * s;
  return p;
}

// Null for a missing object or one without a work block. sb06_main stops on null, and the state,
// move and idle functions it then runs use the result untested, so a new caller of those has to
// check first.
Sb06Work* sb06_work(GameObject* o) {
  return o && o->extra_work ? emu::to_ptr<Sb06Work>(o->extra_work.addr) : nullptr;
}

// The step bytes and timers live in general object and character fields. Other code that writes
// parameter, step, move_timer or run_turn_latch on this object therefore changes the running state
// or order.
uint8_t& sb06_step(GameObject* o) { return o->parameter; }
uint8_t& sb06_step2(GameObject* o) { return o->step; }
uint16_t& sb06_timer(GameObject* o) { return pl_block_of(o)->move_timer; }
uint16_t& sb06_timer_b(GameObject* o) { return pl_block_of(o)->run_turn_latch; }

// Mode 0 is plain cruise speed. Otherwise the speed is a sixteenth of the distance, with the
// limits halved from mode 2 up. With init's values in mode 1, distance 80 gives 5, distance 4 is
// raised to 0.375, and distance 200 gives 12.5, which is over 10.5 and drops to the cruise speed
// of 10.
float sb06_speed(const Sb06Work& k, uint8_t speed_mode, float target_dist) {
  if (speed_mode == 0) return k.cruise_speed;
  const float h = speed_mode >= 2 ? 0.5f : 1.0f;
  const float s = target_dist / 16.0f;
  if (k.min_speed * h > s) return k.min_speed * h;
  if (s > k.max_speed * h) return k.cruise_speed * h;
  return s;
}

void sb06_init(GameObject* o) {
  SbWork* w = sb_of(o);
  body_setup(w);
  w->frame_hook = obj_code_register(sb06_frame_hook);
  Sb06Work* k = sb06_work(w);
  if (k == nullptr) return;
  pl_state_word_set(w, 0);
  k->work_flags = kWorkStart;
  k->follow_target = player();
  k->move_mode = k->speed_mode = 0;
  k->act_frames = 0;
  k->found_object = nullptr;
  k->bob_phase = kBobStart;
  k->spot_sound = 0;
  k->glare = nullptr;
  k->gifts_at_start = 0;
  if (GameObject* p = player()) w->position = joint_of(p, kPlayerJoint);
  k->follow_point = w->position;
  // This points into the work block, so later writes to follow_point are seen through it without
  // being passed on. The block must live as long as the pointer is used.
  w->target_point = &k->follow_point;
  // Variant 0 alone owns the shared globals, the speeds and the followers. Letting another variant
  // go on would replace the live pointer and create more followers.
  if (w->sub != 0) return;
  Sb06Globals& g = sb06_globals();
  g.live = w;
  k->default_velocity = Vec4{0.0f, 0.0f, 10.0f, 0.0f};
  k->min_speed = 0.375f;
  k->max_speed = 10.5f;
  k->near_dist = 50.0f;
  k->cruise_speed = 10.0f;
  k->local_velocity = k->default_velocity;
  for (uint8_t v = 0; v < 3; ++v) {
    SbCreateParams p{};
    p.kind = kFollowerKind;
    p.weapon = v;
    GameObject* f = sb_create(&p);
    // A failed creation skips that one follower; the others are still made, each with its index as
    // the starting timer.
    if (f == nullptr) continue;
    sb_of(f)->sb.ally = w;
    sb06_timer(f) = v;
  }
  g.spot_trigger = nullptr;
  g.pickup = nullptr;
  g.dismiss = 0;
  // Cleared before the follow reset below, which reads the order bit from this byte; a bit left
  // over from earlier would keep the body out of the follow state.
  sb06_player_fields().flags = 0;
  bool gifts = false;
  // One row with a flag number is enough for gifts to be pending. The reset then enters the follow
  // state, whose first step sees the pending bit and starts the delivery.
  for (const Sb06GiftRow& r : g.gifts) gifts = gifts || r.flag != 0;
  if (gifts) {
    k->work_flags |= kSb06GiftsPending;
    k->gifts_at_start = 1;
    // With gifts pending but hidden, init ends before the follow reset, so the state word stays 0.
    // Mark 2 keeps the body out of sight, since sb06_main shows it again only at mark 0 or when
    // forced.
    if (game_flag_test(kGiftsHiddenFlag)) {
      set_shown(w, false);
      w->sb.kind_mark = 2;
      g.interact_wait = 0;
      return;
    }
    sb06_follow_reset(w);
  }
  if (game_flag_test(kGiftsHiddenFlag)) {
    set_shown(w, false);
    w->sb.kind_mark = 2;
  }
  g.interact_wait = 0;
}

// Visibility is settled first, and a hidden body can return before any logic runs. After that the
// order matters: the pre-step picks targets and the hover point, the state may replace that point,
// the move uses it, and the glare is placed last on the moved body.
void sb06_main(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb06Work* k = sb06_work(w);
  Sb06Globals& g = sb06_globals();
  if (k == nullptr) return;
  if (!present()) {
    set_shown(w, false);
    // The heal and the automatic attack both test this pointer, so clearing it also stops them
    // while the body is away.
    g.live = nullptr;
    glare_enable(k, 0);
    return;
  }
  // A forced show skips the event test and the marks, but not the presence rules above.
  if (sb06_player_fields().force_show == 0) {
    if (state_word_a() & kSysEvent) {
      set_shown(w, false);
      g.live = nullptr;
      glare_enable(k, 0);
      // Mark 1 means hidden by the event and to be brought back after it. Only mark 0 is replaced,
      // so a body hidden for another reason with mark 2 stays hidden when the event ends.
      if (w->sb.kind_mark == 0) w->sb.kind_mark = 1;
      if (k->healing) end_heal(w, k);
      return;
    }
    if (w->sb.kind_mark == 1) {
      if (GameObject* p = player()) {
        const uint8_t row = character_byte();
        // The player may have been moved during the event, so the body is put straight at its
        // hover point instead of flying in from where it was left. A character past the table uses
        // row 0.
        w->position = hover_at(p, kHoverPointTable[row < kHoverRows ? row : 0]);
        k->follow_point = p->position;
      }
      w->sb.kind_mark = 0;
      k->follow_target = player();
    }
    if (w->sb.kind_mark == 0) {
      set_shown(w, true);
      glare_enable(k, 1);
    } else if (w->sb.kind_mark == 2) {
      glare_enable(k, 0);
    }
  } else {
    set_shown(w, true);
    glare_enable(k, 1);
  }
  g.live = w;
  if (w->sub == 1 || w->sub == 2) return follower_frame(w);
  if (w->sub != 0) return;
  // Saved before the move, because move mode 4 takes its heading from the difference between the
  // two positions.
  w->prev_position = w->position;
  w->target_point = &k->follow_point;
  sb06_pre_step(w);
  // The range band is refreshed only while the body is free; during an order it keeps its last
  // value. A distance of exactly near_dist counts as far.
  if (w->busy == 0) {
    k->range_band = k->near_dist > w->target_distance ? 1 : 2;
    sb06_idle_check(w);
  }
  // A busy value above 1 stops both the state and the movement, while the pre-step and the glare
  // still run.
  if (w->busy <= 1) {
    state_handler(w);
    sb06_move(w);
  }
  if (k->glare == nullptr) sb06_glare_create(w);
  if (LightGlareModule* m = k->glare.get()) sb06_glare_fill_frame(w, *m);
}

void sb06_idle_check(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  // A pending order that finds the body free in another state sends it back to idle first. The
  // movement settings are left alone on that frame.
  if ((k->work_flags & kSb06OrderPending) && o->state != 0) {
    o->state = 0;
    o->sub_state = 0;
    return;
  }
  k->work_flags |= kSb06Moving;
  k->move_mode = 0;
}

void sb06_hover_point(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  // At the fixed spot the point belongs to the visit order, and following the player would
  // overwrite it.
  if (k == nullptr || k->at_spot) return;
  GameObject* p = player();
  GameObject* t = p;
  // Both bits are needed before a locked target replaces the player as the thing to hover at. The
  // target is also noted in the player's fields as the order target.
  if ((k->work_flags & (kSb06AutoArmed | kSb06Reset)) == (kSb06AutoArmed | kSb06Reset) && p) {
    GameObject* locked = pl_block_of(p)->lockon_target.get();
    if (locked && obj_is_valid(locked)) {
      t = locked;
      sb06_player_fields().order_target = locked;
    }
  }
  // A target that is ending or freed must not be hovered at, so the player takes its place.
  if (t && (t->routine == kRoutineEnd || t->routine == kRoutineFree)) t = p;
  if (t == nullptr) return;
  if (t->class_id == 5) {
    k->follow_point = t->model ? hover_at(t, sb06_stage_hover(t->kind)) : t->position;
    return;
  }
  if (t->class_id == 6 && t->kind == 160) {
    k->follow_point = hover_at(t, kHoverPoint160);
    return;
  }
  // In the other modes, such as 1 for a visit, the order supplies the point itself and it must
  // survive this function.
  if (k->move_mode != 0 && k->move_mode != 2 && k->move_mode != 4) return;
  // The table holds the player characters first and locked targets after them: the player as
  // character 2 uses row 2, and a locked target of kind 17 uses row 20. Rows below 3 therefore
  // mean the player.
  const uint32_t row = t == p ? character_byte() : uint32_t(t->kind) + 3;
  // A locked target of a kind past the table hovers at its position, as one without a model.
  if (t->model == nullptr || row >= kHoverRows) {
    k->follow_point = t->position;
    return;
  }
  const HoverPoint* h = &kHoverPointTable[row];
  if (k->healing && row < 3)
    h = &kHoverPointRestTable[row];
  else if (row == 0 && t == p && sb06_world().variant_of(t, 0) == 2)
    h = &kHoverPointAlt;
  k->follow_point = hover_at(t, *h);
}

void sb06_move(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  if (!(k->work_flags & kSb06NoBob)) {
    // The sine is added to the height each frame, so it acts as a speed and not as an offset. This
    // comes before the moving test, so a body told to stay still bobs as well.
    o->position.y += calc_sin(k->bob_phase);
    // The phase counts down as a signed step, so 0 - 60 wraps to the start again.
    const int32_t next = int32_t(k->bob_phase) - kBobStep;
    k->bob_phase = next < 0 ? kBobStart : uint16_t(next);
  }
  if (!(k->work_flags & kSb06Moving)) return;
  if (sb06_player_fields().flags & kSb06Delivering) k->speed_mode = 2;
  const float speed = sb06_speed(*k, k->speed_mode, target_dist(o));
  k->local_velocity.z = speed;
  SbWork* w = sb_of(o);
  switch (k->move_mode) {
    case 0:
      angle_step_toward(o->angles.y, w->sb.goal_angle, turn_step_of(o));
      move_toward(o, k, speed, false);
      break;
    // Flies where the nose points: pitch and yaw turn toward the point by limited steps, then the
    // local velocity is turned by pitch and by yaw. The path curves, unlike the straight line of
    // the other modes. With pitch 0, yaw 1024 and velocity 10 along z, the body moves 10 along x.
    case 1: {
      const Vec4 d{k->follow_point.x - o->position.x, k->follow_point.y - o->position.y,
                   k->follow_point.z - o->position.z, 0.0f};
      const uint32_t a = calc_vec_to_angles(d);
      // The packed result holds the pitch in its low half and the yaw in its high half; 12 bits of
      // each are kept.
      k->aim_pitch = uint16_t(a & 0xfff);
      k->aim_yaw = uint16_t((a >> 16) & 0xfff);
      angle_step_toward(o->angles.x, k->aim_pitch, 48);
      angle_step_toward(o->angles.y, k->aim_yaw, 64);
      const Vec4& v = k->local_velocity;
      const float sx = calc_sin(o->angles.x), cx = calc_cos(o->angles.x);
      const float sy = calc_sin(o->angles.y), cy = calc_cos(o->angles.y);
      const float y1 = v.y * cx - v.z * sx, z1 = v.y * sx + v.z * cx;
      o->position.x += v.x * cy + z1 * sy;
      o->position.y += y1;
      o->position.z += z1 * cy - v.x * sy;
      break;
    }
    case 2:
      angle_step_toward(o->angles.y, w->sb.goal_angle, 30);
      move_toward(o, k, speed, false);
      break;
    case 4: {
      move_toward(o, k, speed, true);
      const float a =
          std::atan2(o->position.x - o->prev_position.x, o->position.z - o->prev_position.z);
      // Faces the way the body really moved this frame. A move along minus x gives about -1024,
      // which the mask turns into 3072.
      w->sb.goal_angle = uint16_t(int32_t(a * kFlatAngle) & 0xfff);
      angle_step_toward(o->angles.y, w->sb.goal_angle, 64);
      break;
    }
    default:
      break;
  }
  // Set after the movement, so it counts from the next frame. While the body is free,
  // sb06_idle_check normally puts the mode back to 0 before the next move. Mode 4 is spared so
  // that circling goes on near the target.
  if (k->range_band == 1 && k->move_mode != 4) k->move_mode = 2;
  // A delivery started its own motion in the follow state, and the near and far motions would
  // replace it.
  if (!(sb06_player_fields().flags & kSb06Delivering))
    motion_start(o, k->range_band == 1 ? kMotionNear : kMotionFar, kMoveBlend);
}

void sb06_st_idle(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  // While act 2 circles, move mode 4 sets the heading from the path, so this turn is left out.
  if (!((k->work_flags & kSb06ActRunning) && k->act == 2)) {
    if (obj_turn_step_to_point(o, k->follow_point.x, k->follow_point.z, 1024) != 0 &&
        target_dist(o) > 30.0f)
      o->angles.y = int16_t(o->angles.y - 0x800);
  }
  uint16_t& tb = sb06_timer_b(o);
  if (sb06_step(o) == 0) {
    sb06_step(o) = 1;
    // Stops the move for the first idle frame only: from the next frame on sb06_idle_check sets
    // the bit again, because busy is now 0.
    k->work_flags &= ~kSb06Moving;
    k->speed_mode = 1;
    k->act_frames = 0;
    sb_of(o)->busy = 0;
    tb = 0;
  }
  GameObject* t = k->follow_target.get();
  bool face = true;
  if (k->work_flags & kSb06ActRunning) {
    face = false;
    if (k->act == 1) {
      ++tb;
      if (tb < 20) {
        if (GameObject* f = k->found_object.get()) {
          k->saved_target = k->follow_target;
          k->follow_target = f;
          k->follow_point = f->position;
        }
      } else {
        GameObject* s = k->saved_target.get();
        if (s && obj_is_valid(s)) {
          k->follow_target = s;
          k->follow_point = s == player()
                                ? hover_at(s, kHoverPointTable[std::min<uint32_t>(s->kind, 55)])
                                : s->position;
        }
        if (tb > 40) tb = 0;
      }
      face = true;
      t = k->follow_target.get();
    } else if (k->act == 2) {
      k->move_mode = 4;
      // The hover point is worked out anew each frame before this runs, so the offset does not add
      // up and the goal runs on a circle of radius 100. At 48 units a frame one round takes about
      // 85 frames.
      k->follow_point.x += calc_sin(tb) * 100.0f;
      k->follow_point.z += calc_cos(tb) * 100.0f;
      tb = uint16_t((tb + 48) & 0xfff);
    }
  }
  if (face && t) angle_step_toward(o->angles.y, t->angles.y, 30);
  const uint16_t was = k->act_frames;
  k->act_frames = uint16_t(k->act_frames + 1);
  // The counter also runs while no act does, so an act can end early. One picked when the counter
  // stands at 200 gets at most 102 more calls before its bit is cleared.
  if (was > 300) {
    k->work_flags &= ~kSb06ActRunning;
    k->act_frames = 0;
  }
}

void sb06_st_follow(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  Sb06Globals& g = sb06_globals();
  Sb06PlayerFields& pf = sb06_player_fields();
  // The request is used up here and takes effect in this same call, whatever step the follow was
  // in.
  if (g.dismiss) {
    g.dismiss = 0;
    sb06_step(o) = 3;
  }
  switch (sb06_step(o)) {
    case 0:
      // The follow is only entered through its state word, which has cleared step2 already.
      sb06_step(o) = 1;
      sb_of(o)->busy = 1;
      k->follow_target = player();
      // With nothing to bring, the body simply follows in step 1. A spot trigger, a carried pickup
      // or pending gifts turn the follow into a delivery in step 2.
      if (g.spot_trigger == nullptr && !(k->work_flags & (kSb06Carrying | kSb06GiftsPending)))
        break;
      sb06_step(o) = 2;
      k->speed_mode = 2;
      pf.flags |= kSb06Delivering;
      motion_start(o, kMotionDeliver, kMoveBlend);
      if (k->work_flags & kSb06GiftsPending) k->work_flags |= kSb06AutoArmed;
      // A carried pickup exists already. Otherwise pending gifts create a whole set, and a spot
      // trigger creates one pickup, which is kept in the globals for sb06_interact.
      if (!(k->work_flags & kSb06Carrying)) {
        if (k->work_flags & kSb06GiftsPending)
          sb06_world().a3_create_set(o);
        else
          g.pickup = sb06_world().a3_create_owned(o);
      }
      break;
    case 1:
      if (calc_vec_distance(o->position, k->follow_point) < kArrive) {
        // Freeing the body lets the idle check and the range band run again. The step stays at 1,
        // so this repeats on each frame spent near the point.
        sb_of(o)->busy = 0;
        pf.flags |= kSb06Arrived;
        k->work_flags = (k->work_flags & ~kSb06OrderPending) | 0x18;
        g.dismiss = 0;
      }
      break;
    case 2:
      if (sb06_step2(o) == 0) {
        GameObject* p = player();
        if (p) {
          const float dx = p->position.x - o->position.x, dz = p->position.z - o->position.z;
          if (std::sqrt(dx * dx + dz * dz) < kDeliverReach) {
            // Set even when the flag keeps the sound quiet, so the test runs until the first
            // approach and the sound cannot repeat.
            sb06_step2(o) = 1;
            if (!game_flag_test(kGiftsHiddenFlag)) {
              const Vec4 root = joint_of(o, 0);
              se_request(kDeliverSound, 0, &root, 0, 0, 0, 0);
            }
          }
        }
      }
      break;
    case 3:
      sb_of(o)->busy = 0;
      k->work_flags = (k->work_flags & ~0x21u) | kWorkStart;
      // Done after the start bits are put back, so these two end up clear whatever those bits
      // hold; otherwise the next follow would begin another delivery.
      k->work_flags &= ~(kSb06Carrying | kSb06GiftsPending);
      break;
    default:
      break;
  }
}

void sb06_follow_reset(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  if (k == nullptr) return;
  k->work_flags |= 0x14;
  k->move_mode = k->speed_mode = 0;
  k->local_velocity = k->default_velocity;
  Sb06PlayerFields& pf = sb06_player_fields();
  // Read before the flags are wiped. While an order runs its state word is kept; if not, 0x0101
  // restarts the follow from step 0. A caller that wants to end an order has to clear the bit
  // first.
  const bool running = (pf.flags & kSb06OrderRuns) != 0;
  pf.flags = 0;
  if (!running) pl_state_word_set(o, 0x0101);
}

void sb06_order_prepare(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  Sb06PlayerFields& pf = sb06_player_fields();
  sb_of(o)->busy = 1;
  pf.flags &= uint8_t(~kSb06Arrived);
  if (!(pf.flags & kSb06OrderRuns))
    k->work_flags = (k->work_flags & ~kSb06AutoOrder) | kSb06OrderPending;
  // At the fixed spot the rest counters are kept, so a heal in progress does not have to wait
  // again.
  if (!k->at_spot) {
    k->rest_frames = 0;
    k->heal_accum = 0;
  }
}

// The caller must have written sub_state: it is carried into the new word, and the bytes above it
// become zero. Sub state 5 gives 0x0502.
void sb06_order_start(GameObject* o) {
  sb06_order_prepare(o);
  pl_state_word_set(o, 2u | uint32_t(o->sub_state) << 8);
}

void sb06_colour_update(GameObject* o) {
  const uint8_t c = character_byte();
  // Only this copy is forced to 0; the mode itself stays as it was and comes back when the
  // conditions allow it. A mode past the table also uses row 0.
  uint32_t index = sb06_mode();
  if ((state_word_a() & kChallengeMode) || !(c == 0 || c == 1 || c == 2 || c == 4)) index = 0;
  if (index >= kSb06Modes) index = 0;
  const Sb06Colours& row = kSb06ColourTable[index];
  Sb06PlayerFields& pf = sb06_player_fields();
  std::copy(row.glare, row.glare + 3, pf.glare_rgb);
  std::copy(row.glare2, row.glare2 + 3, pf.glare_rgb2);
  std::copy(row.body, row.body + 3, pf.body_rgb);
  if (Model* m = o->model.get(); m && m->part_count > 1)
    model_part_set_colour(m, 1, row.body[0], row.body[1], row.body[2]);
}

// Packs the first colour byte lowest and the alpha at the top. Bright adds 64 to each colour and
// stops at 255, so 200, 10, 0 becomes 255, 74, 64 and the word 0xc0404aff.
uint32_t sb06_glare_colour(const uint8_t rgb[3], bool bright) {
  const uint32_t add = bright ? 64 : 0;
  uint32_t word = (bright ? 0xc0u : 0x80u) << 24;
  for (uint32_t i = 0; i < 3; ++i) word |= std::min<uint32_t>(rgb[i] + add, 255) << (8 * i);
  return word;
}

void sb06_glare_fill_new(LightGlareModule& g) {
  // Off at first: sb06_main enables the glare before it creates the module, so a new module lights
  // up on the next frame at the earliest.
  g.enable = 0;
  g.size = 22.0f;
  g.ray_a = 0;
  g.ray_b = 128;
  g.fade_a = 0;
  g.fade_b = 255;
  g.word54 = 2;
  g.rays = 18;
  g.word60 = 52;
  g.blend[0] = 0.18f;
  g.blend[1] = 0.5f;
  g.blend[2] = 0.15f;
  g.blend[3] = 0.2f;
}

void sb06_glare_fill_frame(GameObject* o, LightGlareModule& g) {
  const Sb06Work* k = sb06_work(o);
  const Sb06PlayerFields& pf = sb06_player_fields();
  const bool bright = k && k->glow == 1;
  // A hidden body leaves the glare at its last position.
  if (o->flags & kObjVisible) g.position = joint_of(o, 0);
  g.colour = sb06_glare_colour(pf.glare_rgb, bright);
  g.colour2 = uint32_t(pf.glare_rgb2[2]) << 16 | uint32_t(pf.glare_rgb2[1]) << 8 | pf.glare_rgb2[0];
  if (bright) {
    g.size = 32.0f;
    g.blend[0] = 0.06f;
    g.blend[1] = 0.17f;
    g.blend[2] = 6.09f;
    g.blend[3] = 4.69f;
  } else {
    // The module keeps its values between frames, so the normal look must be written back after a
    // bright one. These numbers repeat those of sb06_glare_fill_new and should change together
    // with them.
    g.size = 22.0f;
    g.rays = 18;
    g.blend[0] = 0.18f;
    g.blend[1] = 0.5f;
    g.blend[2] = 0.15f;
    g.blend[3] = 0.2f;
  }
  g.mode = mode_byte() == 8 ? 2 : 0;
}

void sb06_glare_create(GameObject* o) {
  Sb06Work* k = sb06_work(o);
  // A full module list leaves sb06 without glare; it asks again next frame.
  ScreenEffectModule* m = screfc_add_module(kGlareKind, kGlarePriority);
  if (m == nullptr) return;
  LightGlareModule* g = light_glare_of(m);
  sb06_glare_fill_new(*g);
  k->glare = g;
}

// Hides the body and its glare for as long as either condition holds. The mark is not touched, so
// sb06_main shows the body again by itself once it runs with mark 0.
void sb06_frame_hook(GameObject* o) {
  if ((state_word_b() & kFreezeHidden) || (pause_source(kPauseE) & kEventHidden)) {
    if (Sb06Work* k = sb06_work(o)) glare_enable(k, 0);
    set_shown(o, false);
  }
}
