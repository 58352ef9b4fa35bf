#include "game/area/ascr_stage2.h"

#include "game/area/ascr_setup.h"
#include "class/c_model.h"
#include "game/record/game_record.h"
#include "game/stage/stage_model.h"

namespace {
// The records' contents belong to the family-31 effects, which are not built: zero for now.
constexpr Family31Path kPaths[kFamily31PathCount + 1] = {};
constexpr uint8_t kPassiveRoutine = 4;
}  // namespace

uint32_t ascr_family31_paths() { return ascr_console_table(kPaths); }

void ascr_player_passive() {
  CharacterObject& p = game_player();
  p.routine = kPassiveRoutine;
  p.state = 0;
  p.sub_state = 0;
  p.parameter = 0;
  p.step = 0;
}

void ascr_stage_part_unflag(uint32_t slot, uint32_t part, uint32_t bits) {
  StageModel* model = scr_slot_model(slot);
  if (!model || part >= model->base.part_count) return;
  if (ModelPart* p = model_part(&model->base, part)) p->flags &= ~bits;
}
