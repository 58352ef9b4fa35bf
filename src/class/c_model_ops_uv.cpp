// UV scroll: a part's per-frame-buffer texture coordinates are the chunk's plus an offset, so
// they never drift; the vertex manager drops its prepared form of each rewritten strip.
#include "class/c_model_ops_words.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"

using namespace model_ops;

void model_packet_set_uv_offset(Model* /*model*/, StripDescriptor* destination,
                                const StripDescriptor* base, uint32_t u, uint32_t v) {
  if (destination == nullptr || base == nullptr) {
    DbgReportOnce(kModule, kLineBadScroll);
    return;
  }
  // Rewriting the base's own array would add the offset to every model that shares the chunk,
  // again on every call.
  if (destination->texcoords == base->texcoords) {
    DbgReportOnce(kModule, kLineScrollOwnCoords);
    return;
  }
  const uint32_t n = destination->vertex_count < base->vertex_count ? destination->vertex_count
                                                                    : base->vertex_count;
  uint16_t* out = at<uint16_t>(destination->texcoords);
  const uint16_t* in = at<const uint16_t>(base->texcoords);
  for (uint32_t k = 0; k < n; ++k) {
    out[2 * k] = uint16_t(in[2 * k] + u);
    out[2 * k + 1] = uint16_t(in[2 * k + 1] + v);
  }
  PktQueueRenderCommand(kRenderLayer, kRenderRemoveStripBlock, emu::to_addr(destination), 0, 0);
}

void model_part_scroll_uv(Model* model, uint32_t i, uint32_t du, uint32_t dv, uint32_t b) {
  ModelPart* part = part_or_report(model, i);
  if (part == nullptr) return;
  if (b > 1) {
    DbgReportOnce(kModule, kLineBadBuffer);
    return;
  }
  for (uint32_t s = 0; s < part->strip_count; ++s)
    model_packet_set_uv_offset(model, model_strip(part, s, b), chunk_strip(part, s), du, dv);
}

uint32_t model_part_rebuild(Model* model, uint32_t i, uint32_t buffer) {
  ModelPart* part = part_or_report(model, i);
  if (part == nullptr) return buffer;
  uint32_t end = buffer != 0 ? buffer : g_System.resident_top;
  model_part_own_descriptors(part, &end);
  for (uint32_t s = 0; s < part->strip_count; ++s) model_strip_own_texcoords(part, s, &end);
  if (buffer == 0) sys_set_resident_top(end);
  const ModelBase& ops =
      g_ModelClasses[model->class_index < kModelClassCount ? model->class_index : 0];
  if (ops.refresh_buffer) {
    ops.refresh_buffer(model, 0);
    ops.refresh_buffer(model, 1);
  }
  return end;
}
