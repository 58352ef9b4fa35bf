// The per-batch projection and the micro-program draws.
#include <cstring>

#include "diag/dbg_output.h"
#include "emu/gif/gif.h"
#include "emu/gs/vertex_manager.h"
#include "emu/memory/console_memory.h"
#include "emu/render/gs_renderer.h"
#include "emu/render/gs_to_gpu.h"
#include "emu/render/render_effect.h"
#include "emu/vif/vif1.h"

namespace {
constexpr const char* kModule = "render";
}  // namespace

namespace {

// Reinterprets the bits of a VU word; a numeric conversion would give a different value.
float as_float(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}
// The modulo wraps an offset such as tops + 1022 back to the start of VU1 data memory instead of
// reading past its end.
const uint32_t* vu_qw(uint32_t qw) { return EmuVu1().data[qw % kVu1Quadwords]; }
// Reads four consecutive quadwords as the rows of a matrix. Each row wraps separately, so a matrix
// may straddle the end of VU memory.
void vu_matrix(uint32_t qw, float out[16]) {
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t c = 0; c < 4; ++c) out[r * 4 + c] = as_float(vu_qw(qw + r)[c]);
}
// With row vectors, a is applied before b. The output is written while the inputs are still being
// read, so out must not be the same array as a or b.
void mat_mul(const float a[16], const float b[16], float out[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = s;
    }
}
// Translate by (tx, ty), then scale by (sx, sy, sz), for row vectors.
void adjust(float tx, float ty, float sx, float sy, float sz, float out[16]) {
  const float m[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, tx * sx, ty * sy, 0, 1};
  std::memcpy(out, m, sizeof(m));
}

// What a micro-program number stands for on the GPU side: the effect's vertex program, the vertex
// layout, and the culling that replaces the micro program's own variant.
struct MicroProgram {
  int vertex_program;
  MicroKind kind;
  gpu::Cull cull;
};

// Several micro programs share a vertex program and differ in culling, as 0, 1 and 9 do. On
// failure *out is left untouched and the report has already been made.
bool micro_program(int program, MicroProgram* out) {
  using gpu::Cull;
  switch (program) {
    case 0:
    case 2:
      *out = {4, MicroKind::Stage, Cull::None};
      return true;
    case 1:
      *out = {4, MicroKind::Stage, Cull::CW};
      return true;
    case 9:
      *out = {4, MicroKind::Stage, Cull::CCW};
      return true;
    case 3:
    case 4:
      *out = {5, MicroKind::Stage, Cull::None};
      return true;
    case 11:
      *out = {11, MicroKind::Stage, Cull::None};
      return true;
    case 12:
    case 13:
    case 22:
      *out = {6, MicroKind::Object, Cull::None};
      return true;
    case 14:
      *out = {6, MicroKind::Object, Cull::CW};
      return true;
    case 20:
      *out = {8, MicroKind::Object, Cull::None};
      return true;
    case 21:
      *out = {9, MicroKind::Object, Cull::None};
      return true;
    case 26:
    case 27:
      *out = {10, MicroKind::Object, Cull::None};
      return true;
    case 29: {
      // Program 29 takes its variant from a selector word in the current VU buffer. Selectors 3
      // and 4 have no vertex program, so 2 gives 14 while 5 gives 15.
      static constexpr int kGrid[9] = {12, 13, 14, -1, -1, 15, 16, 17, 18};
      const uint32_t sel = vu_qw(EmuVu1().tops + 1022u)[0];
      if (sel > 8 || kGrid[sel] < 0) {
        DbgPrintf("error = %d\n", int(sel));
        DbgReportOnce(kModule, 4041);
        return false;
      }
      *out = {kGrid[sel], MicroKind::Grid, Cull::None};
      return true;
    }
    default:
      DbgReportOnce(kModule, 4010);
      return false;
  }
}

// Looks up a prepared record by the addresses of the captured streams. Stage draws are keyed by
// their colour stream and object draws by their bone and packed streams, with 0 in the places the
// other kind uses. Grids have no prepared form; a null result sends the draw to the array path.
const VtxDrawInfo* find_prepared(MicroKind kind) {
  if (!g_vertex_manager || kind == MicroKind::Grid) return nullptr;
  const VuCapture& cap = EmuVu1().capture;
  if (kind == MicroKind::Stage)
    return g_vertex_manager->VtxFindBlock(cap.at1_v3, cap.at2_v3, cap.at3_v2, cap.at4_v4b, 0, 0);
  return g_vertex_manager->VtxFindBlock(cap.at1_v3, cap.at2_v3, cap.at3_v2, 0, cap.at649_s8,
                                        cap.at4_v4p);
}

template <typename T>
bool read_at(uint32_t base, uint32_t index, uint32_t size, T* out) {
  // size is the distance between elements in the stream, while sizeof(T) is what gets copied. When
  // the base is zero or the range is invalid, *out keeps the caller's initial value, so a missing
  // stream reads as zeros in write_micro_arrays.
  const uint32_t at = base + index * size;
  if (!base || !emu::mem_range_ok(at, sizeof(T))) return false;
  std::memcpy(out, emu::to_ptr<uint8_t>(at), sizeof(T));
  return true;
}

}  // namespace

int GsRenderer::RenderBatchProjection(RenderBatch& batch) {
  // These defaults stay in force when RenderTargetSize fails: the problem is reported and the
  // batch is still projected as full size.
  uint32_t w = 512, h = 224;
  int line = 0;
  if (!RenderTargetSize(batch.state.frame, &w, &h, &line)) {
    if (line == 193)
      DbgReportOnce(kModule, 193);
    else
      DbgReportOnce(kModule, 198);
  }
  // XYOFFSET holds OFX in its low 16 bits and OFY from bit 32, both in sixteenths of a pixel.
  const float ofx = float(batch.state.xyoffset & 0xffff);
  const float ofy = float((batch.state.xyoffset >> 32) & 0xffff);
  const float fw = float(w), fh = float(h);
  const int v = batch.state.vertex_program;
  if (v >= 0 && v <= 2) {
    // Sprite vertices are in sixteenths of a pixel too, so 8 * fw is half the target's width in
    // those units. With fw = 512, x = ofx gives -1 and x = ofx + 8192 gives 1. Y is negated
    // because GS rows run downwards.
    const float m[16] = {1 / (8 * fw),
                         0,
                         0,
                         0,
                         0,
                         -1 / (8 * fh),
                         0,
                         0,
                         0,
                         0,
                         1 / 65536.0f,
                         0,
                         -ofx / (8 * fw) - 1,
                         1 + ofy / (8 * fh),
                         0,
                         1};
    cache_.set_matrix(handles_.mat_sprite_projection, m);
    return 0;
  }
  float a[16], adj[16];
  // The micro programs' matrices work in whole pixels, so the offset is divided by 16 here. For a
  // 512-wide target, x = ofx / 16 maps to (-256) * 2 / 512 = -1.
  adjust(-ofx / 16 - fw / 2, -ofy / 16 - fh / 2, 2 / fw, -2 / fh, 1 / 65536.0f, adj);
  const EmuVu1Memory& vu = EmuVu1();
  // The grid programs keep their matrices near the end of the buffer at tops, whereas the other
  // micro programs use the block at itop. Their values go straight to the effect by name, and the
  // first failing call ends the function with its result.
  if (v >= 12 && v <= 18) {
    float b[16], wv[16], tex[16];
    vu_matrix(vu.tops + 1012u, a);
    vu_matrix(vu.tops + 1016u, b);
    mat_mul(a, b, wv);
    vu_matrix(vu.tops + 964u, tex);
    float scale[4], trans[4];
    for (int i = 0; i < 4; ++i) {
      scale[i] = as_float(vu_qw(vu.tops + 1020u)[i]);
      trans[i] = as_float(vu_qw(vu.tops + 1021u)[i]);
    }
    if (!effect_) return gpu::kFail;
    gpu::HResult r;
    if ((r = effect_->set_matrix("matWaterWorldView", wv)) < 0) return r;
    if ((r = effect_->set_matrix("matWaterAdjust", adj)) < 0) return r;
    if ((r = effect_->set_vector("vecWaterScale", scale)) < 0) return r;
    if ((r = effect_->set_vector("vecWaterTrans", trans)) < 0) return r;
    return effect_->set_matrix("matWaterTexture", tex);
  }
  float world[16];
  vu_matrix(vu.itop + 6u, a);
  // The adjustment comes second, since the VU matrix has to bring the vertex into GS screen space
  // before it can be shifted and scaled to clip space.
  mat_mul(a, adj, world);
  cache_.set_matrix(handles_.mat_world, world);
  return 0;
}

// Sets up batch_ and uploads the shader constants found in VU memory at this moment. The batch's
// primitive and vertex counts are not reset here, so a batch with content has to be flushed first.
// add_to_next_batch passes program 0 and puts the culling back afterwards.
void GsRenderer::start_micro_batch(const GsDrawState& state, int program, MicroKind kind) {
  MicroProgram mp{};
  micro_program(program, &mp);
  const EmuVu1Memory& vu = EmuVu1();
  VuCapture& cap = EmuVu1().capture;
  // The state has to be stored before RenderBatchProjection, which reads the frame, the offset and
  // the vertex program from it.
  batch_.state = state;
  kick_in_batch_ = false;
  batch_scale_state_ = -1;
  batch_.cull = mp.cull;
  batch_.vertex_program = state.vertex_program;
  batch_.micro_kind = kind;
  RenderBatchProjection(batch_);
  const int v = state.vertex_program;
  if ((v == 6 || v == 8 || v == 9) && cap.matrices && cap.matrix_count) {
    // The count is limited to what the effect's array holds, and a matrix takes 64 bytes of
    // console memory.
    const uint32_t count = std::min<uint32_t>(cap.matrix_count, kLocalMatrixCount);
    std::vector<float> m(count * 16);
    if (emu::mem_range_ok(cap.matrices, count * 64)) {
      std::memcpy(m.data(), emu::to_ptr<uint8_t>(cap.matrices), count * 64);
      // The comparison saves an upload when the matrices are the same as the last ones. It covers
      // the count as well, because vectors of different length are unequal.
      if (m != last_local_matrices_) {
        if (effect_) effect_->set_matrix_array(handles_.local_matrices, m.data(), count);
        last_local_matrices_ = std::move(m);
      }
    }
    // Marks the captured matrices as consumed, so a later batch keeps the uploaded ones until a
    // new count is captured.
    cap.matrix_count = 0;
  }
  if (v == 8) {
    const uint32_t* q = vu_qw(vu.itop);
    const float r[4] = {as_float(q[0]) / 256, as_float(q[1]) / 256, as_float(q[3]) / 256, 0};
    if (effect_) effect_->set_vector("p_vRefractionParam", r);
  }
  // Word 0 at itop is taken as a signed integer here, not as float bits, so 128 gives 0.5.
  cache_.set_float(handles_.p_id, float(int32_t(vu_qw(vu.itop)[0])) / 256);
  if (v == 5 || v == 6 || v == 8 || v == 9 || v == 10) {
    float color[16], vec[16];
    // The quadword at itop + 1 scales the light colours by column: a colour of 1.0 with a scale of
    // 128.0 gives 0.5. Negative products become 0, so a light cannot darken.
    const uint32_t* k = vu_qw(vu.itop + 1u);
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 4; ++c)
        color[r * 4 + c] =
            std::max(as_float(vu_qw(vu.itop + 10u + r)[c]) * as_float(k[c]) / 256, 0.0f);
    vu_matrix(vu.itop + 14u, vec);
    cache_.set_matrix(handles_.light_color, color);
    cache_.set_matrix(handles_.light_vector, vec);
  }
  // The shadow program's constants lie below itop: four integer alphas at itop - 2 and the
  // projection in the four quadwords from itop - 6.
  if (v == 11) {
    float alpha[4], proj[16];
    for (int i = 0; i < 4; ++i) alpha[i] = float(vu_qw(vu.itop - 2u)[i]) / 256;
    vu_matrix(vu.itop - 6u, proj);
    cache_.set_vector(handles_.shadow_alpha, alpha);
    cache_.set_matrix(handles_.shadow_projection, proj);
  }
  const DeclId decl = kind == MicroKind::Stage    ? DeclId::Stage
                      : kind == MicroKind::Object ? DeclId::Object
                                                  : DeclId::Grid;
  batch_.decl = decls_[size_t(decl)].get();
  // The strides match the layouts in write_micro_arrays: 36 is position, normal, colour and
  // texture coordinates, and 24 is five floats and a colour. Stage and object batches start out as
  // prepared-buffer batches, and switch_to_arrays changes that when no record is found.
  batch_.stride = kind == MicroKind::Stage ? 36 : kind == MicroKind::Object ? 76 : 24;
  batch_.kind = kind == MicroKind::Stage    ? BatchKind::StageBuffer
                : kind == MicroKind::Object ? BatchKind::ObjectBuffer
                                            : BatchKind::MicroArrays;
  // The batch has just taken the current constant blocks, so a change seen before now is no
  // reason for the next draw to start another batch.
  cap.changed = false;
  batch_empty_ = false;
}

int GsRenderer::RenderRunMicroProgram(int program) {
  if (frame_skipped_ || model_reload_) return gpu::kFail;
  MicroProgram mp{};
  if (!micro_program(program, &mp)) return gpu::kFail;
  const GsDrawState state = RenderBuildState(EmuGsRegisters(), mp.vertex_program);
  // The low 15 bits of the first word are the vertex count; bit 15 is a separate flag in a GIF tag
  // and is masked off.
  const uint32_t n = vu_qw(EmuVu1().tops)[0] & 0x7fff;
  const VuCapture& cap = EmuVu1().capture;

  if (!batch_empty_) {
    // Joining needs more than 64 KB of vertex space left, equal state, the same kind and no
    // constant change since the batch began. Any constant change matters because one batch is
    // drawn with one set of constants.
    const bool same = kBatchVertexBytes - batch_.vertex_bytes > 0x10000 && state == batch_.state &&
                      !cap.changed && batch_.micro_kind == mp.kind;
    if (same && mp.kind == MicroKind::Grid) return RenderMicroDrawAdd(batch_, n);
    const VtxDrawInfo* rec = find_prepared(mp.kind);
    if (same && rec) {
      if (rec->source_count != n) {
        DbgReportOnce(kModule, 4116);
        return gpu::kFail;
      }
      const bool same_buffers = rec->record &&
                                batch_.vertex_buffer == rec->record->vertex_buffer.get() &&
                                batch_.index_buffer == rec->record->index_buffer.get();
      // An index range can be extended only at its ends. A batch starting at index 300 with 100
      // triangles ends at 600, so a record starting at 600 follows it, and one covering 0 to 300
      // precedes it.
      const bool follows = batch_.first_index + 3 * batch_.primitive_count == rec->first_index;
      const bool precedes = rec->first_index + 3 * rec->triangle_count == batch_.first_index;
      if (same_buffers && (follows || precedes)) {
        // The vertex range becomes the union of both: 40 to 60 joined with 60 to 90 gives
        // min_index 40 and a count of 50.
        const uint32_t lo = std::min(batch_.min_index, rec->first_vertex);
        const uint32_t hi =
            std::max(batch_.min_index + batch_.vertex_count, rec->first_vertex + rec->vertex_count);
        if (precedes) batch_.first_index = rec->first_index;
        batch_.primitive_count += rec->triangle_count;
        batch_.min_index = lo;
        batch_.vertex_count = hi - lo;
        ++(mp.kind == MicroKind::Stage ? stats_.stage_draws : stats_.object_draws);
        return 0;
      }
    } else if (rec && rec->source_count != n) {
      // Returning before the flush leaves the pending batch as it was, still open for the next
      // draw.
      DbgReportOnce(kModule, 4162);
      return gpu::kFail;
    }
    // A matching batch arrives here when the draw has no prepared record or its range does not
    // adjoin, and is flushed as Kind. Full also covers a constant or kind change with equal state.
    flush(same                       ? FlushReason::Kind
          : !(state == batch_.state) ? GsStateDifference(state, batch_.state)
                                     : FlushReason::Full);
  }
  start_micro_batch(state, program, mp.kind);
  return RenderMicroDrawAdd(batch_, n);
}

namespace {

// Micro-program draws are triangle strips with STQ coordinates; false after the report.
bool micro_draw_drawable(GsPrim prim, uint32_t n, MicroKind kind) {
  if (prim.prim() != GsPrimType::TriangleStrip) {
    DbgReportOnce(kModule, 3713);
    return false;
  }
  if (prim.fst()) {
    DbgReportOnce(kModule, 3718);
    return false;
  }
  if (!prim.tme()) {
    DbgReportOnce(kModule, 3721);
    return false;
  }
  // The size calculation in RenderMicroDrawAdd uses n - 1 for grids, which would wrap around for
  // zero vertices.
  if (n == 0) {
    DbgReportOnce(kModule, 3729);
    return false;
  }
  if (kind != MicroKind::Stage && kind != MicroKind::Object && kind != MicroKind::Grid) {
    DbgReportOnce(kModule, 3909);
    return false;
  }
  return true;
}

}  // namespace

// Tries the prepared record first. Otherwise the order is to switch the batch to arrays, check the
// space and then write, so a draw that does not fit leaves no partial vertices behind.
int GsRenderer::RenderMicroDrawAdd(RenderBatch& batch, uint32_t n) {
  const MicroKind kind = batch.micro_kind;
  if (!micro_draw_drawable(batch.state.prim, n, kind)) return gpu::kFail;
  if (const VtxDrawInfo* rec = find_prepared(kind); rec && rec->record)
    return add_prepared_draw(batch, *rec, n);

  // No prepared buffers: the vertices from the captured streams, checked against the batch
  // memory before anything is written.
  const VuCapture& cap = EmuVu1().capture;
  MicroArraySize size;
  size.rows = kind == MicroKind::Grid ? std::min(cap.list_count, kVuCaptureListSize) : 1;
  size.stride = kind == MicroKind::Stage ? 36 : kind == MicroKind::Object ? 76 : 24;
  size.vertices = n * size.rows;
  // An upper bound for strips, since vertex flags can suppress triangles: 10 vertices reserve 24
  // indices. A grid of 3 rows of 5 needs 2 * 4 * 6 = 48, and the test on rows keeps rows - 1 from
  // wrapping when no list was captured.
  size.indices = kind == MicroKind::Grid ? (size.rows ? (size.rows - 1) * (n - 1) * 6 : 0)
                                         : (n >= 2 ? 3 * (n - 2) : 0);
  if (!switch_to_arrays(batch, size.stride)) return gpu::kFail;
  if (!fits(size.vertices, size.indices, size.stride))
    return add_to_next_batch(batch, n, size.stride);
  write_micro_arrays(batch, n, size);
  return 0;
}

// The draw from the vertex manager's buffers: a batch holds one such draw on its own.
int GsRenderer::add_prepared_draw(RenderBatch& batch, const VtxDrawInfo& rec, uint32_t n) {
  const MicroKind kind = batch.micro_kind;
  if (rec.source_count != n) {
    if (kind == MicroKind::Stage) {
      DbgPrintf("Hit NG %d\n", int(n));
      DbgReportOnce(kModule, 3812);
    } else {
      DbgPrintf("Hit NG %d %d\n", int(n), int(rec.source_count));
      DbgReportOnce(kModule, 3748);
    }
    return gpu::kFail;
  }
  // Adjoining ranges are merged in RenderRunMicroProgram without coming here; this assignment
  // would overwrite a range already held.
  if (batch.primitive_count) {
    DbgReportOnce(kModule, 3816);
    return gpu::kFail;
  }
  batch.kind = kind == MicroKind::Stage ? BatchKind::StageBuffer : BatchKind::ObjectBuffer;
  batch.primitive_count = rec.triangle_count;
  batch.vertex_count = rec.vertex_count;
  batch.first_index = rec.first_index;
  batch.min_index = rec.first_vertex;
  // The batch borrows these pointers from the record, so the buffers have to outlive the batch's
  // use of them.
  batch.vertex_buffer = rec.record->vertex_buffer.get();
  batch.index_buffer = rec.record->index_buffer.get();
  ++(kind == MicroKind::Stage ? stats_.stage_draws : stats_.object_draws);
  return 0;
}

// A batch started for prepared buffers takes arrays only while it has drawn nothing.
bool GsRenderer::switch_to_arrays(RenderBatch& batch, uint32_t stride) {
  if (batch.kind != BatchKind::StageBuffer && batch.kind != BatchKind::ObjectBuffer) return true;
  if (batch.primitive_count) {
    DbgReportOnce(kModule, 3816);
    return false;
  }
  batch.kind = BatchKind::MicroArrays;
  batch.stride = stride;
  return true;
}

// A draw the batch memory cannot take after what the batch holds goes into a new batch of the
// same state; one that does not fit an empty batch is dropped.
int GsRenderer::add_to_next_batch(RenderBatch& batch, uint32_t n, uint32_t stride) {
  if (batch.primitive_count) {
    // The copy is needed because batch may refer to batch_ itself, which the flush and the restart
    // overwrite.
    const RenderBatch keep = batch;
    flush(FlushReason::Full);
    start_micro_batch(keep.state, 0, keep.micro_kind);
    // Program 0 set the culling to None in the restart, so the original value is put back before
    // the draw is added.
    batch_.cull = keep.cull;
    batch_.kind = BatchKind::MicroArrays;
    batch_.stride = stride;
    // The retry starts from an empty batch; a draw that still does not fit takes the drop path
    // below instead of flushing again.
    return RenderMicroDrawAdd(batch_, n);
  }
  DbgReportOnce(kModule, 3924);
  ++stats_.dropped;
  return gpu::kFail;
}

// The captured streams as vertices of the kind's declaration, with strip triangles (stage and
// object draws, by each vertex's flag) or the quads between grid rows.
void GsRenderer::write_micro_arrays(RenderBatch& batch, uint32_t n, const MicroArraySize& size) {
  const VuCapture& cap = EmuVu1().capture;
  const MicroKind kind = batch.micro_kind;
  const uint32_t rows = size.rows, stride = size.stride;
  uint8_t* out = vertices_.data() + batch.vertex_bytes;
  uint16_t* idx = indices_.data() + batch.index_count;
  // Vertices already in the batch shift the new indices, since the draws share one vertex array.
  const uint32_t h = batch.vertex_count;
  // Clears what the loops leave unwritten, such as the bytes from 40 to 75 of an object vertex.
  std::memset(out, 0, size_t(size.vertices) * stride);
  // The flag selects the winding, and other values suppress the triangle. With h = 100 and j = 5,
  // flag 0 gives 104, 103, 105 and flag 1 gives 103, 104, 105.
  auto strip_triangle = [&](uint32_t j, uint32_t flag) {
    if (j < 2) return;
    if (flag == 0) {
      *idx++ = uint16_t(h + j - 1), *idx++ = uint16_t(h + j - 2), *idx++ = uint16_t(h + j);
    } else if (flag == 1) {
      *idx++ = uint16_t(h + j - 2), *idx++ = uint16_t(h + j - 1), *idx++ = uint16_t(h + j);
    } else {
      return;
    }
    ++batch.primitive_count;
  };
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t j = 0; j < n; ++j) {
      uint8_t* v = out + size_t(r * n + j) * stride;
      if (kind == MicroKind::Grid) {
        // x and z are 16-bit values of the V4-16 stream (8 bytes an element).
        int16_t h4[4] = {};
        int32_t y = 0;
        float ex = 0, ey = 0;
        uint32_t rgba = 0;
        read_at(cap.list_v4h[r], j, 8, &h4);
        read_at(cap.list_s32[r], j, 4, &y);
        read_at(cap.list_x[r], j, 4, &ex);
        read_at(cap.list_y[r], j, 4, &ey);
        read_at(cap.list_v4b[r], j, 4, &rgba);
        const float pos[5] = {float(h4[0]), float(y), float(h4[2]), ex, ey};
        std::memcpy(v, pos, 20);
        std::memcpy(v + 20, &rgba, 4);
        continue;
      }
      float pos[3] = {}, nrm[3] = {};
      // Unsigned, as the vertex manager reads the same stream into its prepared records: a
      // strip must look the same whether it is found prepared or not.
      uint16_t uv[2] = {};
      read_at(cap.at1_v3, j, 12, &pos);
      read_at(cap.at2_v3, j, 12, &nrm);
      read_at(cap.at3_v2, j, 4, &uv);
      const float tex[2] = {float(uv[0]), float(uv[1])};
      if (kind == MicroKind::Stage) {
        uint32_t rgba = 0;
        read_at(cap.at4_v4b, j, 4, &rgba);
        std::memcpy(v, pos, 12);
        std::memcpy(v + 12, nrm, 12);
        std::memcpy(v + 24, &rgba, 4);
        std::memcpy(v + 28, tex, 8);
        // The top byte of the colour word doubles as the strip flag and also stays in the vertex
        // colour.
        strip_triangle(j, rgba >> 24);
      } else {
        uint16_t packed = 0;
        uint8_t pair[2] = {};
        read_at(cap.at4_v4p, j, 2, &packed);
        read_at(cap.at649_s8, j, 2, &pair);
        // The packed value holds the weight in bits 0 to 4 and the strip flag in bits 10 to 14:
        // 0x041f gives weight 1.0 and flag 1.
        const float weight = float(packed & 31) / 31;
        // The stream's bone values are divided by four to give matrix indices, so 8 selects matrix
        // 2.
        const uint8_t bones[4] = {uint8_t(pair[0] >> 2), uint8_t(pair[1] >> 2), 0, 0};
        std::memcpy(v, pos, 12);
        std::memcpy(v + 12, &weight, 4);
        std::memcpy(v + 16, bones, 4);
        std::memcpy(v + 20, nrm, 12);
        std::memcpy(v + 32, tex, 8);
        strip_triangle(j, (packed >> 10) & 31);
      }
    }
  }
  if (kind == MicroKind::Grid) {
    for (uint32_t r = 0; r + 1 < rows; ++r)
      for (uint32_t j = 0; j + 1 < n; ++j) {
        // a and b are the same column in neighbouring rows. With h = 0 and n = 4 the first quad is
        // 0, 4, 1 and 1, 4, 5. A single row or column produces no quads.
        const uint32_t a = h + r * n + j, b = h + (r + 1) * n + j;
        const uint16_t q[6] = {uint16_t(a),     uint16_t(b), uint16_t(a + 1),
                               uint16_t(a + 1), uint16_t(b), uint16_t(b + 1)};
        std::memcpy(idx, q, sizeof(q));
        idx += 6;
        batch.primitive_count += 2;
      }
  }
  batch.vertex_count += size.vertices;
  batch.vertex_bytes += size.vertices * stride;
  // Taken from the write pointer rather than from size.indices, because suppressed strip triangles
  // leave part of the reserved space unused.
  batch.index_count = uint32_t(idx - indices_.data());
}
