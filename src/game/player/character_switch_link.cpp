// The installed link to the layers above and the part helpers the appearance code shares.
#include "class/c_model.h"
#include "class/c_pause.h"
#include "game/object/game_object.h"
#include "game/player/character_switch.h"
#include "game/player/character_switch_detail.h"
#include "game/player/player_state_words.h"

namespace {
// Callbacks from the layers above. The helpers here test a callback before calling it, so an entry
// left null falls back to 0.
CharacterSwitchLink g_link;
}  // namespace

void pl_switch_link_install(const CharacterSwitchLink& link) { g_link = link; }
const CharacterSwitchLink& pl_switch_link() { return g_link; }

// Without a variant_of callback the result is 0, the variant for which pl00_post_frame runs the
// grip twirl.
uint8_t pl_switch_variant(const GameObject* object) {
  return g_link.variant_of ? g_link.variant_of(object, 255) : 0;
}
uint8_t pl_switch_option(int32_t n) { return g_link.option_byte ? g_link.option_byte(n) : 0; }

void pl_part_show(Model* model, uint32_t i, bool show) {
  // Out-of-range indices are ignored, so callers can pass fixed part numbers to models with fewer
  // parts.
  if (model == nullptr || i >= model->part_count) return;
  ModelPart* p = model_part(model, i);
  if (show)
    p->flags &= ~kPartHidden;
  else
    p->flags |= kPartHidden;
}

bool pl_in_event() { return (state_word_a() & kPlStateAEventRuns) != 0; }

SequencePlayer* pl_face_sequence(GameObject* player) {
  if (player == nullptr || player->kind != 0 || player->sequence.get() == nullptr) return nullptr;
  // The face player sits directly behind the object's main SequencePlayer in memory.
  return emu::to_ptr<SequencePlayer>(player->sequence.addr + kSequencePlayerBytes);
}
