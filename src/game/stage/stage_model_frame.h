#pragma once
// What a stage slot's frame, its mirror pass and single-part draws share: the slot's lights,
// the part lit test, program modes, TEX1 and culling.
#include <cstdint>

#include "game/stage/stage_model.h"

struct ModelPartRecord;

namespace stage_frame {

// SystemObject state word A: the stage is not drawn (in-area modes and puzzle screens).
inline constexpr uint32_t kStageOff = 0x80000000u;

// The slot's dynamic lights into the current buffer's two light matrices; the count is kept in
// the slot and returned.
uint32_t slot_lights(StageSlot* slot, Model* model);
// Program mode of a part: 5 for never-culled parts, else the program bit; OR 2 when one of the
// slot's lights reaches it.
uint32_t part_program_mode(const Model* model, uint32_t b, uint32_t lights, const ModelPart* part);
// TEX1 of every packet of the part rebuilt from its record.
void part_tex1(const ModelPart* part);
// True when the part's bounding sphere lies wholly outside the clip planes.
bool part_outside(const ModelPart* part);

}  // namespace stage_frame
