// The view object's fog colour word into the stage slots' header packets.
#include "game/stage/fog_view.h"

#include "class/c_system.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_model_words.h"
#include "game/stage/view.h"

using namespace model_words;

namespace {

constexpr uint32_t kFogcolWord = 4;  // the header GS packet's first A+D value

void set_fog(int32_t slot, uint32_t b) {
  StageModel* sm = scr_slot_model(uint32_t(slot));
  const ViewObject* view = view_object();
  if (sm == nullptr || view == nullptr || sm->base.buffer[b].header_gif == 0) return;
  uint32_t* q = words(sm->base.buffer[b].header_gif) + kFogcolWord;
  q[0] = view->fog_colour;
  q[1] = 0;
}

}  // namespace

void scr_set_fog_colour(int32_t slot) { set_fog(slot, g_System.buffer_index & 1); }

void scr_set_fog_colour_both(int32_t slot) {
  set_fog(slot, 0);
  set_fog(slot, 1);
}
