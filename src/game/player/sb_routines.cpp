// The class-1 dispatcher and the routines around the main: init, end, the two-frame free and
// the release hook.
#include "game/player/sb06.h"
#include "game/player/sb_routines.h"

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "game/object/hit_volume.h"
#include "game/object/object_class.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/sb_work.h"
#include "game/player/sb_world.h"
#include "game/stage/shadow.h"

namespace {

// Runs a companion's life from set-up to removal through a routine number that indexes a table.
// The dispatcher calls the current routine and then turns pending player flags into view flags for
// the frame. Init hands over to main, or to the passive routine when an event holds the object;
// end only rewinds the state so that free can take it away over two calls. The release hook
// repeats free's clean-up for an object removed by another path.
constexpr uint32_t kFreezeCompanionHooks = 0x400000;
constexpr uint32_t kModelFlagSetUp = 0x20;
constexpr uint32_t kGroupParked = 1;  // hidden from the first frame
constexpr uint16_t kRemoving = kObjTakenAway | kObjHidden;

using SbRoutine = void (*)(GameObject* o);
// Indexed by the object's routine field, so the order must match the kRoutine values; the last
// entry only steps the model.
constexpr SbRoutine kSbRoutines[5] = {sb_routine_init, sb_routine_main, sb_routine_end,
                                      sb_routine_free, obj_model_step};

// Runs after kind_init, so values that it put in these fields are lost. With no enemy and a zero
// count, sb_target_update lets kSbRetargetFrames calls pass before its first choice.
void clear_targeting(SbTail& t) {
  t.retarget_count = 0;
  t.targeting_off = 0;
  t.enemy = nullptr;
  t.guard_count = 0;
  t.evade_count = 0;
  t.hit_no_react = 0;
  t.chance_tick = 0;
  t.kind_word = 0;
  t.kind_timer = 0;
  t.prefer_kind = 0;
  t.prefer_on = 0;
  t.kind_value = 0.0f;
  t.no_air_timer = 0;
  t.react_flag_a = 0;
  t.react_flag_b = 0;
  t.part_hit = 0;
  t.near_enemies = 0;
  t.lone_enemy = 0;
  t.hit_flag_timer = 0;
}

void sb_dispatch(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->routine < 5) kSbRoutines[w->routine](w);
  CharacterBlock* b = sb_block(w);
  // Tested after the routine has run, so a request it raises takes effect in the same call. Each
  // pending bit is cleared as it is passed on and acts once.
  if (b->player_flags & kPlFirstFramePending) {
    b->player_flags &= ~kPlFirstFramePending;
    w->frame_flags |= kSbViewFirst;
  }
  if (b->player_flags & kPlRestartPending) {
    b->player_flags &= ~kPlRestartPending;
    w->frame_flags |= kSbViewRestart;
  }
  // Nothing is cleared here, so the restart flag is raised on every call while the event holds the
  // object.
  if (w->flags & kObjEventHeld) w->frame_flags |= kSbViewRestart;
}

void remove_trigger(SbWork* w) {
  // The node's record belongs to the trigger code; the character keeps only its address.
  if (const uint32_t node = w->interaction_point.addr) {
    if (sb_world().trigger_remove)
      sb_world().trigger_remove(reinterpret_cast<TriggerNode*>(emu::to_ptr<uint8_t>(node)));
    w->interaction_point.addr = 0;
  }
}

}  // namespace

void sb_routine_dispatch(GameObject* o) {
  if (o != nullptr) sb_dispatch(o);
}

void sb_routine_init(GameObject* o) {
  SbWork* w = sb_of(o);
  w->frame_flags = kSbViewFirst;
  obj_code_call(w->sb.kind_init, w);
  // Set after kind_init, so code run from there can still see the init routine, which type_reset
  // in sb_shared.cpp tests for.
  w->routine = kRoutineMain;
  clear_targeting(w->sb);
  // Kind 0 keeps the range it already has.
  if (w->kind != 0) w->sb.engage_range = kSbEngageRange;
  if (w->flags & kObjEventHeld) {
    w->routine = kRoutinePassive;
    obj_model_step(w);
  }
  Model* m = w->model.get();
  if (ShadowRecord* s = w->shadow_records.get()) {
    shadow_off(s);
    shadow_set_mode(s, 1);
  }
  if (m) model_hide_group(m, kGroupParked);
  if (GameObject* player = obj_player()) {
    w->target = player;
    // Holds the address of the player's position, so the point moves with the player.
    w->target_point = &player->position;
  }
  if (m) {
    // The centre is the address of the root joint's translation row, so the bound follows the
    // model without being updated.
    if (Mat4* j = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&j->row[3]);
    m->bound_radius = kSbModelRadius;
    m->flags |= kModelFlagSetUp;
  }
  w->attack_level = kSbAttackLevel;
  w->sb.first_frame = 1;
  // A hook that is already in place, such as one from kind_init, is kept.
  if (w->post_hook == 0) w->post_hook = obj_code_register(sb_lockon_hook);
}

void sb_lockon_hook(GameObject* o) {
  if (state_word_b() & kFreezeCompanionHooks) return;
  pl_lockon_update(o);
}

void sb_routine_end(GameObject* o) {
  o->routine = kRoutineFree;
  // State must be 0 here, because free takes that as its first call.
  o->state = o->sub_state = o->parameter = o->step = 0;
}

// The first call withdraws the object from targeting and hides it; the next one detaches what
// still refers to it, which has to come before obj_destroy.
void sb_routine_free(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->state == 0) {
    target_candidate_remove(w);
    w->flags |= kRemoving;
    w->state = 1;
    return;
  }
  hit_volume_detach_all(w);
  remove_trigger(w);
  sb06_forget_object(o);
  obj_destroy(w);
}

void sb_unlink_hook(GameObject* o) {
  if (o == nullptr) return;
  SbWork* w = sb_of(o);
  hit_volume_detach_all(w);
  remove_trigger(w);
  sb06_forget_object(o);
}

void sb_class_install() {
  obj_class_ops_install(kSbClass, ObjectClassOps{sb_routine_dispatch, sb_unlink_hook});
}
