// A stage slot's frame: group matrices, then per part culling, depth, program mode and TEX1,
// the part chains into the slot's list (or, sorted, into the draw lists), the header at the
// head and the list linked at the slot's layer.
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "diag/dbg_output.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_model_frame.h"
#include "game/stage/stage_model_words.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

using namespace model_words;
using namespace stage_words;
using namespace stage_frame;

namespace {

constexpr uint32_t kOwnPacketBytes = 320;
constexpr uint32_t kSortedChainBytes = 80;
constexpr uint32_t kUnpackMatrices = 0x6c0803f0;  // V4-32, 8 quadwords to 0x3F0
constexpr uint32_t kWorkMatricesOffset = 16;

DmaTag* tag_at(uint32_t a) { return emu::to_ptr<DmaTag>(a); }

// v x a x b: a first.
Mat4 then(const Mat4& a, const Mat4& b) {
  Mat4 out;
  Vu0MultiplyMatrix(out, b, a);
  return out;
}

int32_t depth_of(const ModelPartRecord* r, const Mat4& world_to_screen) {
  Vec4 v;
  Vu0ApplyMatrix(v, world_to_screen, Vec4{r->centre[0], r->centre[1], r->centre[2], 1.0f});
  const float z = v.w != 0.0f ? v.z / v.w : v.z;
  if (!(z > 0.0f)) return 0;
  return z >= 65535.0f ? 65535 : int32_t(z);
}

// The sorted destination by the record's flags: draw list 1 or 2, else the 2D primitive list
// with its state reset behind.
void sorted_insert(uint32_t record_flags, DmaTag* first, DmaTag* closing, int32_t z) {
  ViewObject* v = view_object();
  if (record_flags & kStageRecList1) {
    if (v) draw_list1_insert(&v->draw_lists, first, closing, z);
  } else if (record_flags & kStageRecList2) {
    if (v) draw_list2_insert(&v->draw_lists, first, closing, z);
  } else {
    prim_list_insert_model(first, closing, z);
  }
}

// The part's own matrices for the frame, or false when it has none to draw with.
bool own_matrices(StageModel* sm, uint32_t i, ModelPart* part, const ViewMatrices& vm) {
  const ModelPartNode* node = model_part_list_find(part, 3);
  if (node == nullptr) return false;
  Mat4* work = emu::to_ptr<Mat4>(emu::to_addr(node) + kWorkMatricesOffset);
  const uint32_t mask = model_part_record(part)->groups;
  int32_t g = -1;
  for (int32_t bit = 31; bit >= 0 && mask != 0; --bit)
    if (mask & (1u << bit)) {
      g = bit;
      break;
    }
  if (g >= 0 && uint32_t(g) < sm->group_count && (sm->active_groups & (1u << g))) {
    work[0] = emu::to_ptr<Mat4>(sm->group_screen)[g];
    work[1] = emu::to_ptr<Mat4>(sm->group_clip)[g];
    return true;
  }
  const auto* r = emu::to_ptr<const StagePartMatrix>(sm->bound_list);
  for (uint32_t k = 0; r != nullptr && k < sm->bound_count; ++k) {
    if (r[k].part != i) continue;
    work[0] = then(r[k].matrix, vm.world_to_screen);
    work[1] = then(r[k].matrix, vm.clip);
    return true;
  }
  return false;
}

// The 320-byte packet: the part's clip and world-to-screen matrices, the part chain, then the
// view's restored. Null when the arena has no room.
DmaTag* own_packet(ModelPart* part, uint32_t b, const Mat4* work, const ViewMatrices& vm,
                   DmaTag** closing) {
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kOwnPacketBytes));
  if (p == nullptr) return nullptr;
  const uint32_t a = emu::to_addr(p);
  uint32_t* q = words(a);
  tag(q, kCnt, 8, 0, kNop, kUnpackMatrices);
  std::memcpy(q + 4, &work[1], sizeof(Mat4));
  std::memcpy(q + 20, &work[0], sizeof(Mat4));
  tag(q + 36, kNext, 0, a + 10 * kQw, kNop, kNop);
  tag(q + 40, kCnt, 8, 0, kNop, kUnpackMatrices);
  std::memcpy(q + 44, &vm.clip, sizeof(Mat4));
  std::memcpy(q + 60, &vm.world_to_screen, sizeof(Mat4));
  tag(q + 76, kEnd, 0, 0, kNop, kNop);
  const ModelPartChain& c = part->chain[b];
  sys_dma_chain_insert(tag_at(a + 9 * kQw), tag_at(c.chain_start), tag_at(c.chain_start + 4 * kQw));
  *closing = tag_at(a + 19 * kQw);
  return tag_at(a);
}

}  // namespace

uint32_t model_part_sorted_chain(Model* model, uint32_t out, ModelPart* part, uint32_t b) {
  const ModelBufferPointers& fb = model->buffer[b & 1];
  const ModelPartChain& c = part->chain[b & 1];
  uint32_t* q = words(out);
  tag(q, kRef, 3, fb.header_gif, kNop, direct(3));
  tag(q + 4, kRef, 8, fb.light_colour, kStcycl44, kUnpackLights);
  tag(q + 8, kRef, 7, part->material, kFlushe, direct(4));
  const uint32_t* program = words(c.program_slot);
  quad(q + 12, program[0], program[1], 0, 0);
  tag(q + 16, kNext, 0, c.call_tag, kNop, kNop);
  return out + kSortedChainBytes;
}

void scr_slot_draw(int32_t slot_index) {
  StageSlot* slot = stage_slot(uint32_t(slot_index));
  StageModel* sm = scr_slot_model(uint32_t(slot_index));
  if (slot == nullptr || sm == nullptr) return;
  Model* m = &sm->base;
  model_select_frame_buffer(m);
  if (sys_skip_draw() || (g_System.state_a & kStageOff)) return;
  ViewObject* view = view_object();
  if (view == nullptr) return;
  const ViewMatrices& vm = view->matrices;
  const uint32_t b = g_System.buffer_index & 1;
  const uint32_t lights = slot_lights(slot, m);
  Mat4* gs = emu::to_ptr<Mat4>(sm->group_screen);
  Mat4* gc = emu::to_ptr<Mat4>(sm->group_clip);
  const Mat4* gm = emu::to_ptr<Mat4>(sm->group_matrices);
  for (uint32_t g = 0; g < sm->group_count; ++g) {
    if (!(sm->active_groups & (1u << g))) continue;
    gs[g] = then(gm[g], vm.world_to_screen);
    gc[g] = then(gm[g], vm.clip);
  }
  DmaTag* head = reinterpret_cast<DmaTag*>(slot->tags[b]);
  for (uint32_t i = 0; i < m->part_count; ++i) {
    ModelPart* part = model_part(m, i);
    if (part->flags & kPartHidden) continue;
    const ModelPartRecord* r = model_part_record(part);
    if (!(part->flags & (kStagePartOwnTransform | kStagePartNoCull)) && part_outside(part))
      continue;
    const int32_t z = depth_of(r, vm.world_to_screen);
    const uint32_t mode = part_program_mode(m, b, lights, part);
    part->variant = uint8_t(mode);
    const ModelPartChain& c = part->chain[b];
    copy_symbol(words(c.program_slot), scr_program_block(m, mode));
    if (part->flags & kStagePartTex1) part_tex1(part);
    DmaTag* start = tag_at(c.chain_start);
    DmaTag* end = tag_at(c.chain_start + 4 * kQw);
    // The part chain's next tag leads to its own end tag unless a packet links it elsewhere.
    set_addr(words(c.next_tag), c.chain_start + 4 * kQw);
    if ((part->flags & kStagePartOwnTransform) && own_matrices(sm, i, part, vm)) {
      const Mat4* work =
          emu::to_ptr<Mat4>(emu::to_addr(model_part_list_find(part, 3)) + kWorkMatricesOffset);
      DmaTag* closing = nullptr;
      DmaTag* first = own_packet(part, b, work, vm, &closing);
      if (first != nullptr) {
        if (r->flags & kStageRecAlpha)
          sorted_insert(r->flags, first, closing, z);
        else
          sys_dma_chain_insert(head, first, closing);
        continue;
      }
      DbgReportOnce(kScrModule, kLineArenaFull);  // drawn as a plain part
    } else if (part->flags & kPartAlphaBlend) {
      auto* p = static_cast<uint8_t*>(sys_packet_alloc(kSortedChainBytes));
      if (p != nullptr) {
        const uint32_t a = emu::to_addr(p);
        model_part_sorted_chain(m, a, part, b);
        sorted_insert(r->flags, tag_at(a), end, z);
        continue;
      }
      DbgReportOnce(kScrModule, kLineArenaFull);
    }
    sys_dma_chain_insert(head, start, end);
  }
  sys_dma_chain_insert(head, tag_at(m->buffer[b].header_ref), tag_at(m->buffer[b].end_tag));
  ot_link_chain(head, head + (kStageSlotTags - 1), slot->layer);
}
