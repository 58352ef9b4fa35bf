// The per-frame target choice of a companion: the follow point, then the nearest enemy it may
// take (or a flying one it faces), and whether it may engage it now.
#include "game/player/sb_target.h"
#include "class/c_model.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/player_state_words.h"
#include "game/player/sb_work.h"
#include "game/player/sb_world.h"

namespace {

constexpr uint8_t kAimJointKind = 15, kAimJoint = 7;
constexpr uint8_t kAimRaisedKind = 37;
constexpr float kAimRaise = 30.0f;
constexpr int32_t kFaceStep = 512;
constexpr uint32_t kSetCountRule = 0x200;  // state word A: the last enemies of a set wait
constexpr int32_t kSetLastEnemies = 2;

void aim_at(SbWork* w, const Vec4& p) {
  w->sb.goal_angle = uint16_t(obj_angle_to_point(w, p.x, p.z));
}

void route_toward(SbWork* w, GameObject* goal) {
  const Vec4* p = sb_zone_route_next(w, goal);
  w->target_point = const_cast<Vec4*>(p);
  if (p) aim_at(w, *p);
  w->sb.routing = 1;
  w->target = nullptr;
}

// The zone router takes an object: the home point is routed to through a scratch record that
// holds only its position.
GameObject* home_object(SbWork* w) {
  static GameObject* scratch = nullptr;
  static uint32_t generation = 0;
  if (scratch == nullptr || generation != emu::console_static_generation()) {
    scratch = emu::console_static<GameObject>(1);
    generation = emu::console_static_generation();
  }
  if (scratch) scratch->position = w->sb.home_point;
  return scratch;
}

void follow_point_direct(SbWork* w, GameObject* player) {
  w->target = player;
  w->target_point = w->sb.use_home ? &w->sb.home_point : &player->position;
}

void follow_point(SbWork* w, GameObject* player) {
  w->target = player;
  const Vec4& goal = w->sb.use_home ? w->sb.home_point : sb_eye_point(player);
  w->sb.routing = 0;
  if (!sb_line_clear(w, goal)) {
    GameObject* to = w->sb.use_home ? home_object(w) : player;
    if (to) route_toward(w, to);
  } else {
    follow_point_direct(w, player);
  }
  if (const Vec4* t = w->target_point.get()) aim_at(w, *t);
  w->sb.player_dist = sb_distance(player, w);
  w->sb.enemy_ready = 0;
}

bool throttled(SbWork* w) {
  GameObject* e = w->sb.enemy.get();
  if (e == nullptr || e->routine == kRoutineMain) {
    const uint16_t before = w->sb.retarget_count++;
    if (before < kSbRetargetFrames) return true;
  }
  w->sb.retarget_count = 0;
  w->sb.ally = nullptr;
  return false;
}

GameObject* sb03_candidate() {
  GameObject* found = nullptr;
  sb_for_each_in(kSbClass, [&](GameObject* c) {
    if (c->kind == 3 && c->sub == 1) found = c;
    return found != nullptr;
  });
  return found;
}

// The nearest enemy within engage range, or the last flying target in view. With one enemy
// near the player, distances and the flying test are the player's, and kind 38 stays out as it
// does everywhere else.
GameObject* scan(SbWork* w, GameObject* player) {
  GameObject* best = nullptr;
  float best_d = w->sb.engage_range;
  const bool lone = w->sb.lone_enemy == 1;
  sb_for_each_in(kSbEnemyClass, [&](GameObject* e) {
    if (!sb_enemy_live(e) || e->kind == kSbKindNeverConsidered) return false;
    if (lone) {
      const float d = sb_distance(e, player);
      if (e->kind != kSbKindNeverChosen && (sb_air_target_test(player, e) || d < best_d)) {
        best = e;
        best_d = d;
      }
    } else {
      const float d = sb_distance(e, w);
      if (sb_air_target_test(w, e) || (d < best_d && !sb_enemy_excluded(w, e))) {
        best = e;
        best_d = d;
      }
    }
    return false;
  });
  return best;
}

Vec4 aim_point(GameObject* c) {
  const uint32_t joint = c->kind == kAimJointKind ? kAimJoint : 0;
  const Mat4* j = model_world_matrix(c->model.get(), joint);
  Vec4 p = j ? j->row[3] : c->position;
  p.w = 1.0f;
  if (c->kind == kAimRaisedKind) p.y += kAimRaise;
  return p;
}

uint8_t ready_by_kind(SbWork* w, GameObject* c) {
  switch (w->kind) {
    case 0:
    case 2:
      return (state_word_a() & kSetCountRule) && sb_world().enemies_left &&
                     sb_world().enemies_left() < kSetLastEnemies
                 ? 0
                 : 1;
    case 5:
      return 1;
    default:
      return obj_turn_step(w, w->sb.goal_angle, kFaceStep) == 0 ? 1 : 0;
  }
  (void)c;
}

void take(SbWork* w, GameObject* c) {
  w->target = c;
  w->target_point = &c->position;
  aim_at(w, c->position);
}

}  // namespace

void sb_target_update(GameObject* o) {
  SbWork* w = sb_of(o);
  GameObject* player = obj_player();
  if (player == nullptr) return;
  if (w->sb.targeting_off) {
    w->sb.player_dist = sb_distance(player, w);
    return;
  }
  if (throttled(w)) return;
  follow_point(w, player);

  GameObject* c = sb03_candidate();
  if (c == nullptr) c = scan(w, player);
  w->sb.enemy = c;
  if (c == nullptr) return;
  const Vec4 aim = aim_point(c);
  const float d = sb_distance(c, w);
  if (d >= kSbAimLimit) return;

  aim_at(w, c->position);
  w->sb.enemy_ready = ready_by_kind(w, c);
  if (sb_air_target_test(w, c)) {
    take(w, c);
    w->sb.enemy_ready = 1;
    return;
  }
  if (!w->sb.engaged) {
    if (!sb_line_clear(w, aim) || d > kSbViewLimit) w->sb.enemy_ready = 0;
    w->sb.enemy = nullptr;
    return;
  }
  take(w, c);
  if (sb_line_clear(w, aim)) {
    w->sb.routing = 0;
    return;
  }
  w->sb.enemy = nullptr;
  w->sb.enemy_ready = 0;
  if (w->sb.routing) {
    route_toward(w, c);
  } else {
    follow_point_direct(w, player);
    if (const Vec4* t = w->target_point.get()) aim_at(w, *t);
  }
}
