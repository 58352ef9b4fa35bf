#include "game/camera/trigger_view.h"

#include "class/c_pause.h"
#include "emu/memory/console_memory.h"
#include "game/camera/camera.h"
#include "game/effect/effect_services.h"
#include "game/flow/state_words.h"

namespace {
// The camera-cut bit of state word A; the game state machine clears it.
constexpr uint32_t kViewCut = kSAFilterPassOff;
constexpr uint32_t kViewMode = 3;
}  // namespace

Camera* cam_trigger_saved() {
  static Camera* saved = nullptr;
  static uint32_t generation = 0;
  if (saved == nullptr || generation != emu::console_static_generation()) {
    saved = emu::console_static<Camera>(1);
    generation = emu::console_static_generation();
  }
  return saved;
}

void cam_trigger_view(TriggerList* list, const TriggerView* view) {
  Camera* camera = cam_game_camera();
  if (view == nullptr || camera == nullptr) return;
  state_word_a() |= kViewCut;
  // A second view while one is shown keeps the game camera saved by the first.
  if (!list->view_shown) cam_copy(cam_trigger_saved(), camera);
  list->view_shown = 1;
  camera->eye.x = view->eye[0];
  camera->eye.y = view->eye[1];
  camera->eye.z = view->eye[2];
  camera->pitch = view->pitch;
  camera->yaw = view->yaw;
  camera->roll = view->roll;
  camera->focal_length = view->focal;
  cam_set_mode(camera, kViewMode);
}

void cam_trigger_view_end(TriggerList* list) {
  if (!list->view_shown) return;
  list->view_shown = 0;
  if (Camera* camera = cam_game_camera()) cam_copy(camera, cam_trigger_saved());
  pause_source_clear(kPauseV, kTriggerViewPauseBits);
  g_EffectManager.hidden_categories &= ~kTriggerViewHiddenEffects;
}
