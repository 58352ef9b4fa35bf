// The frame routines of the four character types (type 4 runs type 0's): hit reaction and death
// first, then the current state's choice and step, the foot phase and the busy flag.
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"

namespace {

constexpr uint8_t kFootLeadRight = 8;
constexpr uint8_t kFootLeadLeft = 4;
constexpr uint32_t kFrameFootA = 0x20000000;
constexpr uint32_t kFrameFootB = 0x10000000;
constexpr uint8_t kShootingWeapon = 23;
constexpr int32_t kIdleMotion = 48;
constexpr int32_t kIdleMotionOwn = 0x100 | 48;

// A state past the type's rows (an area script may write any word) runs as idle-return.
constexpr PlayerStateRow kUnknownStateRow = {kPlChoiceNone, kPlStepIdleReturn, 0};

const PlayerStateRow& current_row(const PlayerStateTable& t, const GameObject* player) {
  if (player->state < t.count) return t.rows[player->state];
  DbgReportOnce("pl_frame", __LINE__);
  return kUnknownStateRow;
}

int32_t run(PlStateFn fn, GameObject* player) { return fn ? fn(player) : 0; }

const CharacterTypeRoutines* routines_of(const GameObject* player) {
  return pl_type_routines(player->kind);
}

// Answers true when the hit reaction or the death check took the frame.
bool preempted(GameObject* player) {
  if (pl_damage_react(player) != 0 || pl_death_check(player, 1) == 1) {
    pl_action_reset(player);
    return true;
  }
  return false;
}

// What the map triggers ask of the player before they let it open, use or examine: whether it
// may act (it is free this frame) and whether it asked to examine (the act button went down
// while it was free). Busy or held, it neither acts nor examines.
void publish_readiness(CharacterBlock* b, bool free) {
  uint8_t s = uint8_t(b->char_state & ~(kCharExamine | kCharMayAct));
  if (free) {
    s |= kCharMayAct;
    if (b->input_pressed & kPadActButton) s |= kCharExamine;
  }
  b->char_state = s;
}

void frame(GameObject* player, int32_t type) {
  PlayerStateTable table;
  pl_state_table_build(type, &table);
  CharacterBlock* b = pl_block_of(player);
  const CharacterTypeRoutines* r = routines_of(player);
  if (type == 3 && r && r->frame_input) r->frame_input(player);

  if (!preempted(player)) {
    if (type == 0 && (b->player_flags & kPlForcedRequest)) {
      b->player_flags &= ~kPlForcedRequest;
      pl_state_word_set(player, kPlStForced);
      pl_action_reset(player);
    }
    if (run(pl_choice_routine(current_row(table, player).choice), player) == 1)
      pl_action_reset(player);
  }
  if (run(pl_step_routine(current_row(table, player).step), player) == 1) pl_action_reset(player);

  b->foot_phase_prev = b->foot_phase;
  b->foot_phase = pl_foot_phase_update(player, b->foot_phase, kFootLeadRight, kFootLeadLeft);
  const bool free = (b->player_flags2 & kPl2CountsFree) || current_row(table, player).free;
  pl_set_busy_flag(player, free);
  publish_readiness(b, free && player->routine == kRoutineMain);
  if (r && r->frame_tail) r->frame_tail(player);
}

}  // namespace

void pl00_frame(GameObject* player) {
  if (player) frame(player, 0);
}
void pl01_frame(GameObject* player) {
  if (player) frame(player, 1);
}
void pl02_frame(GameObject* player) {
  if (player) frame(player, 2);
}
void pl03_frame(GameObject* player) {
  if (player) frame(player, 3);
}

void pl_type_frame(GameObject* player) {
  if (player == nullptr) return;
  switch (player->kind) {
    case 1:
      pl01_frame(player);
      break;
    case 2:
      pl02_frame(player);
      break;
    case 3:
      pl03_frame(player);
      break;
    default:
      pl00_frame(player);
      break;
  }
}

int32_t pl_death_check(GameObject* player, int32_t honour_timer) {
  if (player == nullptr || pl_actor(player)->hp >= 0) return 0;
  if (honour_timer && pl_block_of(player)->invuln_timer != 0) return 0;
  pl_state_word_set(player, kPlStDying);
  return 1;
}

uint8_t pl_foot_phase_update(GameObject* player, uint8_t current, uint8_t a, uint8_t b) {
  const MotionController* c = player ? player->motion_links.motion.get() : nullptr;
  if (c == nullptr) return current;
  if (c->event & kFrameFootA) return a;
  if (c->event & kFrameFootB) return b;
  return current;
}

int32_t pl_st_no_choice(GameObject*) { return 0; }

int32_t pl_st_idle_return(GameObject* player) {
  pl_state_word_set(player, 0);
  return 1;
}

int32_t pl_st1_step(GameObject* player) {
  if (pl_block_of(player)->weapon_kind == kShootingWeapon)
    return run(pl_step_routine(kPlStepPl02St1), player);
  return pl_st1_stand_step(player);
}

int32_t pl_idle_motion(GameObject* player) {
  const uint8_t w = pl_block_of(player)->weapon_kind;
  const bool own = (player->kind == 0 && (w == 2 || w == 3)) || (player->kind == 1 && w == 18) ||
                   (player->kind == 4 && (w == 57 || w == 58));
  return own ? kIdleMotionOwn : kIdleMotion;
}

int32_t pl_default_motion(GameObject* player) { return pl_idle_motion(player); }
