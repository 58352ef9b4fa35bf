// The player's per-frame step: the input copy, the routine table and what the model does after
// the routine (matrices, lighting, secondary motion, drawing). The player is in no object list,
// so the game flow calls this right before the object classes.
#include "class/c_cloth.h"
#include "class/c_jiggle.h"
#include "class/c_model.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_pchain.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "class/c_trail.h"
#include "game/object/obj_look_at.h"
#include "game/object/object_class.h"
#include "game/object/object_shared.h"
#include "game/player/pl_hit.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_state_words.h"
#include "game/player/weapon_part.h"
#include "game/stage/lighting.h"
#include "game/stage/scene.h"
#include "game/stage/shadow.h"

namespace {

PlModeRequest g_mode_request = nullptr;

constexpr int32_t kModeGameOver = 1;
constexpr uint16_t kRoutineEndFlags = 0x0018;

bool drawing_off() { return (state_word_0() & kState0NoDrawing) != 0; }

void copy_input(CharacterBlock* b) {
  // The readiness bits speak for this frame only: the character's frame sets them again, and a
  // frame that does not run it (an event holds the player) leaves none standing.
  b->char_state &= uint8_t(~(kCharExamine | kCharMayAct));
  if ((state_word_b() & kPlPauseInput) || b->pad_port >= kPadViewCount) {
    b->input_held = b->input_pressed = b->input_released = b->input_analog_changed = 0;
    for (uint8_t& a : b->analog) a = 0x80;
    return;
  }
  PadInput* pad = &g_Pad.views[b->pad_port];
  // The game's button words (the start-up's button map): the player's states test their bits
  // (0x2000 attack, 0x8000-0x40000 the digital directions), not the raw pad's.
  b->input_held = pad->game_held;
  b->input_pressed = pad->game_pressed;
  b->input_released = pad->game_released;
  b->input_analog_changed = pad_analog_changed(pad) ? 1 : 0;
  b->analog[0] = pad->right_x;
  b->analog[1] = pad->right_y;
  b->analog[2] = pad->left_x;
  b->analog[3] = pad->left_y;
}

void run_routine(GameObject* player, CharacterBlock* b) {
  player->prev_frame_flags = player->frame_flags;
  player->frame_flags = 0;
  if (b->player_flags & kPlFirstFramePending) {
    b->player_flags &= ~kPlFirstFramePending;
    player->frame_flags |= kPlFrameFirst;
  }
  if (b->player_flags & kPlRestartPending) {
    b->player_flags &= ~kPlRestartPending;
    player->frame_flags |= kPlFrameRestart;
  }
  if (player->routine < 5) kPlRoutines[player->routine](player);
  obj_look_at_update(player);
}

void draw(GameObject* player, Model* m) {
  const bool visible = (player->flags & kObjVisible) != 0;
  if ((state_word_b() & kPlPauseDrawing) || !visible) return;
  obj_look_at_apply(player);
  if (!drawing_off()) model_draw(m, nullptr);
  if ((player->flags & kObjCastsShadow) && player->shadow_records && scrfx_pass_a_mode() == 0)
    shadow_update(player);
  if (player->cloth && !(player->flags & kObjPhysicsStopped)) cloth_write_all(player->cloth.get());
  if (player->cloth) cloth_emit_all(player->cloth.get());
}

}  // namespace

void pl_mode_request_install(PlModeRequest request) { g_mode_request = request; }

void pl_routine_init(GameObject*) {}

void pl_routine_end(GameObject* player) {
  // Hidden, but still stepped: the free routine that follows is what reports the end of the
  // life to the game flow.
  player->flags = (player->flags & kObjActive) | kRoutineEndFlags;
  player->routine = kRoutineFree;
  player->state = 0;
}

void pl_routine_free(GameObject*) {
  if (g_mode_request) g_mode_request(kModeGameOver);
}

const PlRoutine kPlRoutines[5] = {pl_routine_init, pl_main, pl_routine_end, pl_routine_free,
                                  [](GameObject* p) { obj_model_step(p); }};

void pl_step(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  copy_input(b);

  Model* m = player->model.get();
  if (m) model_select_frame_buffer(m);
  if (state_word_a() & kPlStateAEventRuns) {
    b->hit_stop = 0;
    b->hit_stop_prev = 0;
    obj_push_stop(player);
  }

  const bool active = (player->flags & kObjActive) != 0;
  if (!(state_word_b() & kPlPausePlayer) && active) run_routine(player, b);

  const bool visible = (player->flags & kObjVisible) != 0;
  if (m && visible) {
    model_compute_world_matrices(m, player->position, player->angles);
    light_apply_to_object(m);
    if (!drawing_off()) jiggle_update(player->jiggle.get(), player->class_id, player->kind);
  }
  if (player->flags & kObjActive) {
    pl_hit_volumes_frame(player);
    if (b->player_flags2 & kPl2WeaponResync) pl_weapon_resync(player);
  }
  if (m == nullptr) return;

  if (player->sequence && visible && !(m->flags & kModelFlagHidden))
    seq_frame_update(player->sequence.get());
  const bool held = (player->flags & kObjPhysicsStopped) != 0;
  if (player->point_chains) pchain_simulate(player->point_chains.get(), held ? 1 : 0);

  if (player->kind == 0 || player->kind == 4) {
    if (!drawing_off()) {
      ribbon_update_all();
      if (!(state_word_b() & kPlPauseDrawing)) ribbon_draw_all();
    }
  }
  draw(player, m);
}
