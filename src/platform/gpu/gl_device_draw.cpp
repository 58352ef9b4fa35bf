// The OpenGL device's clears and draws: from vertex and index buffers, and from user memory
// through the device's own streaming buffers.
#include "platform/gpu/gl_device.h"

#include <algorithm>
#include <cstring>

namespace gpu::gl {
namespace {

// There is no default case, so a compiler that warns about switches can point out an enumerator
// left out here.
GLenum gl_primitive(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::PointList:
      return GL_POINTS;
    case PrimitiveType::LineList:
      return GL_LINES;
    case PrimitiveType::LineStrip:
      return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
      return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
      return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
      return GL_TRIANGLE_FAN;
  }
  return 0;
}

// Largest of n 16-bit indices, or 0 when n is 0; indices 4, 9, 2 give 9. The bytes are copied out
// one index at a time because the pointer need not be aligned for uint16_t.
uint32_t max_index(const uint8_t* bytes, uint32_t n) {
  uint32_t top = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t v;
    std::memcpy(&v, bytes + size_t(i) * 2, 2);
    top = std::max<uint32_t>(top, v);
  }
  return top;
}

// Sets the clear values of the buffers flags name and opens their write masks; their bits.
GLbitfield set_clear_values(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  GLbitfield bits = 0;
  if (flags & clear::kTarget) {
    bits |= GL_COLOR_BUFFER_BIT;
    // glClear obeys the write masks, so a mask left closed by an earlier draw would keep the old
    // contents. The masks stay open afterwards, which is why the caller must mark the applied
    // states stale.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour is a 0xAARRGGBB word: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255,
    // about 0.5.
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
  }
  if (flags & clear::kZBuffer) {
    bits |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
  }
  if (flags & clear::kStencil) {
    bits |= GL_STENCIL_BUFFER_BIT;
    glStencilMask(0xFF);
    glClearStencil(GLint(stencil & 0xFF));
  }
  return bits;
}

// Clears the viewport, or each of the rects within it.
// Returns the pixels cleared.
uint64_t clear_rects(const Viewport& vp, uint32_t count, const Rect* rects, GLbitfield bits) {
  uint64_t pixels = 0;
  // Rects are cut to the viewport. With a 640 by 480 viewport at the origin, a rect of left 600,
  // top -10, right 700, bottom 20 becomes 600, 0, 640, 20 and counts 800 pixels.
  const Rect whole{int32_t(vp.x), int32_t(vp.y), int32_t(vp.x + vp.width),
                   int32_t(vp.y + vp.height)};
  glEnable(GL_SCISSOR_TEST);
  // A count of 0 still runs one pass, which leaves r as the whole viewport and does not read
  // rects.
  for (uint32_t i = 0; i < std::max(count, 1u); ++i) {
    Rect r = whole;
    if (count > 0) {
      r.left = std::max(r.left, rects[i].left);
      r.top = std::max(r.top, rects[i].top);
      r.right = std::min(r.right, rects[i].right);
      r.bottom = std::min(r.bottom, rects[i].bottom);
    }
    // A rect outside the viewport ends up with its edges crossed. glScissor rejects a negative
    // size and would keep the previous rectangle, so the clear would hit the wrong area.
    if (r.left >= r.right || r.top >= r.bottom) continue;
    // The top goes in without a flip because our framebuffers store the top row first.
    glScissor(r.left, r.top, r.width(), r.height());
    if (rasterising()) glClear(bits);
    // Overlapping rects are counted once for each rect, matching the work done rather than the
    // area covered.
    pixels += uint64_t(r.width()) * uint64_t(r.height());
  }
  glDisable(GL_SCISSOR_TEST);
  return pixels;
}

}  // namespace

bool GlDevice::clear_allowed(uint32_t count, const Rect* rects, uint32_t flags) const {
  // At least one of the low three flag bits must be set and no higher bit may be.
  if ((count > 0 && !rects) || (flags & 7) == 0 || (flags & ~7u)) return false;
  if ((flags & (clear::kZBuffer | clear::kStencil)) && !depth_) return false;
  // Relies on the test before it: a stencil clear without a depth surface has already been
  // refused, so depth_ can be read here.
  if ((flags & clear::kStencil) && format_stencil_bits(depth_->desc().format) == 0) return false;
  return true;
}

HResult GlDevice::clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                        uint32_t stencil) {
  if (!clear_allowed(count, rects, flags)) return kInvalidCall;
  if (!bind_targets()) return kInvalidCall;
  // Arguments are evaluated before the call, so the clear values and open masks are in place when
  // clear_rects issues its first glClear.
  copied_pixels_ += clear_rects(state_.viewport, count, rects, set_clear_values(flags, color, z, stencil));
  applied_valid_ = false;  // the masks above changed
  return kOk;
}

HResult GlDevice::draw_primitive(PrimitiveType type, uint32_t start, uint32_t prims) {
  const uint32_t n = primitive_vertex_count(type, prims);
  if (!state_.stream || prims == 0) return kInvalidCall;
  auto* vb = static_cast<GlVertexBuffer*>(state_.stream);
  // The check counts from the stream offset, not from start: start 6 with 3 vertices needs 9
  // vertices to fit.
  if (!stream_fits(vb->length(), start + n)) return kInvalidCall;
  HResult r = prepare_draw(vb->buffer().name(), state_.stream_offset, state_.stream_stride);
  if (failed(r)) return r;
  if (rasterising()) glDrawArrays(gl_primitive(type), GLint(start), GLsizei(n));
  return kOk;
}

// The caller's minimum index and vertex count are ignored. The real range comes from scanning the
// indices, which costs time proportional to their number on each draw.
HResult GlDevice::draw_indexed_primitive(PrimitiveType type, int32_t base_vertex, uint32_t,
                                         uint32_t, uint32_t start_index, uint32_t prims) {
  const uint32_t n = primitive_vertex_count(type, prims);
  if (!state_.stream || !state_.indices || prims == 0 || base_vertex < 0) return kInvalidCall;
  auto* vb = static_cast<GlVertexBuffer*>(state_.stream);
  auto* ib = static_cast<GlIndexBuffer*>(state_.indices);
  const std::vector<uint8_t>& index_bytes = ib->buffer().bytes();
  // Two bytes per index, added in size_t so that a large start cannot wrap on a 64-bit build. It
  // must come before max_index, which reads those bytes.
  if ((size_t(start_index) + n) * 2 > index_bytes.size()) return kInvalidCall;
  const uint32_t top = max_index(index_bytes.data() + size_t(start_index) * 2, n);
  // With base vertex 100 and a highest index of 23, vertex 123 is the last one read, so 124 must
  // fit. Negative bases were refused above, which keeps the cast exact.
  if (!stream_fits(vb->length(), uint32_t(base_vertex) + top + 1)) return kInvalidCall;
  HResult r = prepare_draw(vb->buffer().name(), state_.stream_offset, state_.stream_stride);
  if (failed(r)) return r;
  // The element buffer binding belongs to the bound vertex array object, so it is made after
  // prepare_draw and right before the draw that reads it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->buffer().name());
  if (rasterising())
    glDrawElementsBaseVertex(gl_primitive(type), GLsizei(n), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(start_index) * 2),
                             base_vertex);
  return kOk;
}

HResult GlDevice::draw_primitive_up(PrimitiveType type, uint32_t prims, const void* vertices,
                                    uint32_t stride) {
  const uint32_t n = primitive_vertex_count(type, prims);
  if (!vertices || prims == 0 || stride == 0) return kInvalidCall;
  glBindBuffer(GL_ARRAY_BUFFER, up_vertices_);
  // Giving the buffer new storage on each draw lets the driver keep the old storage for draws
  // still in flight instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n) * stride, vertices, GL_STREAM_DRAW);
  HResult r = prepare_draw(up_vertices_, 0, stride);
  // unset_user_streams stands first in the condition so that the streams are unset even when
  // nothing is rasterised.
  if (unset_user_streams(r) && rasterising()) glDrawArrays(gl_primitive(type), 0, GLsizei(n));
  return r;
}

HResult GlDevice::draw_indexed_primitive_up(PrimitiveType type, uint32_t min_index,
                                            uint32_t num_vertices, uint32_t prims,
                                            const void* indices, Format index_format,
                                            const void* vertices, uint32_t stride) {
  const uint32_t n = primitive_vertex_count(type, prims);
  if (!vertices || !indices || prims == 0 || stride == 0 || num_vertices == 0 ||
      index_format != Format::Index16)
    return kInvalidCall;
  // Indices count from the start of the vertex memory, so everything before min_index is uploaded
  // too. A minimum of 4 with 8 vertices uploads 12, and an index of 12 is refused.
  const uint32_t count = min_index + num_vertices;
  if (max_index(static_cast<const uint8_t*>(indices), n) >= count) return kInvalidCall;
  glBindBuffer(GL_ARRAY_BUFFER, up_vertices_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * stride, vertices, GL_STREAM_DRAW);
  HResult r = prepare_draw(up_vertices_, 0, stride);
  if (unset_user_streams(r)) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, up_indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(n) * 2, indices, GL_STREAM_DRAW);
    // With an element buffer bound, the null pointer means byte offset 0 in it.
    if (rasterising()) glDrawElements(gl_primitive(type), GLsizei(n), GL_UNSIGNED_SHORT, nullptr);
  }
  return r;
}

// The user-memory draws unset stream 0 and the indices whatever the outcome.
bool GlDevice::unset_user_streams(HResult r) {
  state_.stream = nullptr;
  state_.indices = nullptr;
  return !failed(r);
}

// True when the last of `vertices` vertices ends inside the bound stream.
bool GlDevice::stream_fits(uint32_t length, uint32_t vertices) const {
  const uint32_t stride = state_.stream_stride;
  // Refusing zero vertices also keeps vertices - 1 below from wrapping round.
  if (stride == 0 || vertices == 0) return false;
  uint32_t last_end = 0;
  for (const VertexElement& e : elements())
    last_end = std::max<uint32_t>(last_end, e.offset + decl_type_size(e.type));
  // The last vertex needs only its declared elements, not a full stride. With stride 32, elements
  // ending at byte 24 and offset 0, three vertices need 2 * 32 + 24 = 88 bytes, not 96. The sum is
  // 64-bit so that large counts do not wrap.
  return uint64_t(state_.stream_offset) + uint64_t(vertices - 1) * stride + last_end <= length;
}

}  // namespace gpu::gl
