// em0d's think routines: the wait before the fight, the hidden start, the main think while it is
// plated and the think of the bare machine.
#include "game/enemy/core/enemy_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/special/em0d.h"

namespace em0d {

namespace {

// Picks em0d's next action by storing a state, sub state and parameter on the object. think_wait
// holds in the rest area; otherwise both starting routines store the same opening and switch to
// think 1. think_main and think_bare run down tests in order of priority, where the first match
// stores and returns, so moving a test changes the odds of those below it. Both answer a burst of
// hits counted in Em0dWork, then clear or lower the count.
constexpr int32_t kFacingStep = 0x200, kHitTurn = 0x155, kNearTurn = 0x71, kWideOff = 0x471;

void store(EnemyObject* e, uint8_t state, uint8_t sub, uint8_t param) {
  enemy_state_set(e, state, sub, param);
}
bool was(const EnemyObject* e, uint8_t state, uint8_t sub, uint8_t param) {
  return e->state == state && e->sub_state == sub && e->parameter == param;
}
// Zero is taken to mean that the target angle lies within step; otherwise the sign tells the side
// to turn to.
int32_t turn(const EnemyObject* e, int32_t step) { return obj_turn_step(e, e->target_angle, step); }
bool reaches(const EnemyObject* e, int32_t step) { return turn(e, step) == 0; }

void close_strike(EnemyObject* e) {
  if (reaches(e, kNearTurn))
    store(e, 2, 1, 0);
  else
    store(e, 2, 0, 6);
}

void window_clear(Em0dWork* w) {
  w->hit_window = 0;
  w->hit_burst = 0;
}

void volume_flags_clear(EnemyObject* e, uint32_t i) {
  if (i < e->hit_volume_count)
    if (HitVolume* v = e->hit_volumes[i].get()) v->flags = 0;
}

}  // namespace

void think_wait(EnemyObject* e) {
  if (area_is(kAreaRest)) {
    // The sub state is the low four bits of the spawn mode, so 0x23 gives 3. The think is left
    // unchanged here.
    store(e, 4, uint8_t(e->spawn_mode & 0xf), 0);
    return;
  }
  store(e, 2, 3, 0);
  enemy_think_set(e, 1);
}

void think_hidden(EnemyObject* e) {
  target_set(e, obj_player());
  store(e, 2, 3, 0);
  enemy_think_set(e, 1);
  e->no_hit_frames = 150;
}

void think_main(EnemyObject* e) {
  Em0dWork* w = em0d_work(e);
  if (w == nullptr) return;
  if (e->timer_vol4 != 0) {
    store(e, 0, 0, 0);
    return;
  }
  // The break waits while timer_vol4 runs, as that test comes first. The flag is cleared here so
  // that the break is handled once.
  if (w->final_break) {
    store(e, 0, 0, 6);
    volume_flags_clear(e, 1);
    volume_flags_clear(e, 2);
    e->no_hit_frames = 120;
    w->final_break = 0;
    final_break_row(e);
    return;
  }
  if (w->armour_left < 0 && w->armour_right < 0) {
    store(e, 1, 0, 2);
    enemy_think_set(e, 1, 1);
    e->no_hit_frames = 120;
    return;
  }
  // With the target within kHitTurn the answer is 2/1/0; otherwise the sign of the turn picks
  // parameter 0 or 1 of 2/0. Clearing the window keeps the same burst from being answered twice.
  if (w->hit_burst >= 3) {
    const int32_t t = turn(e, kHitTurn);
    store(e, 2, t == 0 ? 1 : 0, t == 0 ? 0 : t > 0 ? 0 : 1);
    window_clear(w);
    return;
  }
  const float d = e->target_distance;
  const bool after_walk = was(e, 1, 0, 11);
  // One run in 16 at difficulty 0, one in 8 above it. After the walk 1/0/11 the roll is skipped,
  // so it cannot replace the walk's follow-up below.
  if (!after_walk && (rnd() & (difficulty() == 0 ? 15u : 7u)) == 0) {
    store(e, 2, 7, 0);
    return;
  }
  const bool facing = reaches(e, kFacingStep);
  if (d > 1500.0f) {
    switch (rnd() & 3) {
      case 0:
        store(e, 0, 0, 0);
        break;
      case 1:
        store(e, 2, 4, 0);
        break;
      default:
        store(e, 2, 7, 0);
        break;
    }
    return;
  }
  if (after_walk) {
    if (d < 400.0f && facing)
      close_strike(e);
    else
      store(e, 2, 2, 0);
    return;
  }
  if (facing && (rnd() & 7) == 0) {
    store(e, 2, 3, 0);
    return;
  }
  if (d < 700.0f && facing && (rnd() & 3) == 0) {
    store(e, 2, 2, 0);
    return;
  }
  if (d < 250.0f && facing && (rnd() & 1)) {
    switch (rnd() & 3) {
      case 0:
        store(e, 2, 0, 0);
        break;
      case 1:
        store(e, 2, 0, 1);
        break;
      default:
        close_strike(e);
        break;
    }
    return;
  }
  if (d < 800.0f && (rnd() & 7) == 0) {
    store(e, 2, 8, 0);
    return;
  }
  if (!reaches(e, kWideOff) && (rnd() & 15) == 0) {
    store(e, 0, 0, 5);
    return;
  }
  if ((!facing || (d > 300.0f && d < 1000.0f)) && (rnd() & 3) == 0) {
    store(e, 1, 0, 11);
    return;
  }
  switch (rnd() & 3) {
    case 0:
      store(e, 0, 0, 0);
      break;
    case 1:
      store(e, 2, 7, 0);
      break;
    case 2:
      store(e, 2, 4, 0);
      break;
    default:
      if (difficulty() >= 2)
        store(e, 2, 8, 0);
      else
        store(e, 0, 0, 0);
      break;
  }
}

void think_bare(EnemyObject* e) {
  Em0dWork* w = em0d_work(e);
  if (w == nullptr) return;
  // Adds 0, 70, 140 or 210 to the distance limits below. With 140, a distance of 600 falls in
  // class 3, since the class 2 limit has moved from 500 to 640.
  const float j = float(rnd() & 3) * 70.0f;
  const int32_t s = turn(e, 1);
  const auto side_walk = [&] { store(e, 1, 0, s >= 0 ? 6 : 7); };
  if ((e->state == 2 && e->sub_state == 6) || e->timer_vol4 != 0) {
    store(e, 0, 0, 3);
    return;
  }
  if (w->hit_burst >= 2) {
    switch (rnd() & 3) {
      case 0:
        store(e, 2, 0, (rnd() & 1) ? 3 : 2);
        window_clear(w);
        break;
      case 1:
        side_walk();
        // The burst is lowered, not cleared: from 2 it falls to 1, so a single further hit reaches
        // the limit again.
        --w->hit_burst;
        e->no_hit_frames = 20;
        break;
      default:
        store(e, 2, 6, 0);
        window_clear(w);
        break;
    }
    return;
  }
  const float d = e->target_distance;
  int cls = 4;
  if (!reaches(e, kFacingStep))
    cls = 5;
  else if (d >= j + 1000.0f)
    cls = 1;
  else if (d >= j + 500.0f)
    cls = 2;
  else if (d >= j + 300.0f)
    cls = 3;
  // Makes classes 1 to 3 alternate: after state 2 they store a movement or a rest, otherwise state
  // 2. Classes 4 and 5 ignore it.
  const bool last_attack = e->state == 2;
  switch (cls) {
    case 1:
      if (last_attack)
        store(e, 1, 0, 5);
      else
        store(e, 2, 6, 0);
      break;
    case 2:
      if (!last_attack)
        store(e, 2, 5, 0);
      else if (s == 0)
        store(e, 1, 0, 5);
      else
        store(e, 1, 0, s > 0 ? 7 : 6);
      break;
    case 3:
      if (last_attack) {
        store(e, 0, 0, 3);
        break;
      }
      switch (rnd() & 3) {
        case 0:
          store(e, 2, 0, 7);
          break;
        case 1:
          store(e, 2, 5, 0);
          break;
        default:
          store(e, 2, 6, 0);
          break;
      }
      break;
    case 4:
      switch (rnd() & 3) {
        case 0:
          store(e, 2, 0, 4);
          break;
        case 1:
          store(e, 2, 0, 5);
          break;
        case 2:
          store(e, 1, 0, 7);
          break;
        default:
          store(e, 1, 0, 6);
          break;
      }
      break;
    default:
      side_walk();
      break;
  }
}

}  // namespace em0d
