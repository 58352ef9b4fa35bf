// The OpenGL device's states: the render targets it draws into, and the state pushed to OpenGL
// before a draw (framebuffer, render states, viewport, program and its uniforms, textures and
// samplers, vertex attributes). States live in the state store until a draw needs them.
#include "platform/gpu/gl_device.h"

#include <algorithm>

namespace gpu::gl {
namespace {

using RenderStates = std::array<uint32_t, kRenderStateCount>;

// Turns stored Direct3D-style state into OpenGL calls at the moment a draw needs it. The two
// target setters check and record their surfaces, and prepare_draw then runs the pipeline: it
// reads the vertex elements, picks a program that suits them, binds targets, applies render
// states, sets uniforms, and binds textures and attributes. Several steps compare against a record
// of what OpenGL was last given (bound_, applied_, stage_samplers_ and the context's stage arrays)
// and skip work that would change nothing. Those records are true only while nothing else alters
// the same OpenGL state without invalidating them.
uint32_t at(const RenderStates& rs, RenderState s) { return rs[uint32_t(s)]; }

// Relies on both enumerations running in the same order without gaps, with Cmp::Never at 1. For
// example, 4 gives GL_NEVER + 3, which is GL_LEQUAL. A value outside the range passes every
// fragment.
GLenum gl_cmp(uint32_t v) {
  return v >= uint32_t(Cmp::Never) && v <= uint32_t(Cmp::Always) ? GL_NEVER + (v - 1) : GL_ALWAYS;
}

// Direct3D's and OpenGL's factor values don't line up, so each is mapped by name. An unlisted
// value falls out of the switch and becomes GL_ONE.
GLenum gl_blend(uint32_t v) {
  switch (Blend(v)) {
    case Blend::Zero:
      return GL_ZERO;
    case Blend::One:
      return GL_ONE;
    case Blend::SrcColor:
      return GL_SRC_COLOR;
    case Blend::InvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
      return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
      return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
      return GL_DST_COLOR;
    case Blend::InvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
  }
  return GL_ONE;
}

GLenum gl_blend_op(uint32_t v) {
  switch (BlendOp(v)) {
    case BlendOp::Add:
      return GL_FUNC_ADD;
    case BlendOp::Subtract:
      return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
      return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
      return GL_MIN;
    case BlendOp::Max:
      return GL_MAX;
  }
  return GL_FUNC_ADD;
}

GLint gl_address(uint32_t v) {
  switch (TexAddress(v)) {
    case TexAddress::Mirror:
      return GL_MIRRORED_REPEAT;
    case TexAddress::Clamp:
      return GL_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

// These numbers must agree with the locations the programs' inputs are linked to. Position and
// PositionT share location 0, since a program reads one or the other as its position. Usage
// indices spread colours from 4 and texture coordinates from 6, so TexCoord 2 lands on 8.
GLuint attribute_location(const VertexElement& e) {
  switch (e.usage) {
    case DeclUsage::Position:
    case DeclUsage::PositionT:
      return 0;
    case DeclUsage::BlendWeight:
      return 1;
    case DeclUsage::BlendIndices:
      return 2;
    case DeclUsage::Normal:
      return 3;
    case DeclUsage::Color:
      return 4 + e.usage_index;
    case DeclUsage::TexCoord:
      return 6 + e.usage_index;
    case DeclUsage::Tangent:
      return 14;
    case DeclUsage::Binormal:
      return 15;
  }
  return 0;
}
// Bounds the used[] table and the loop in bind_attributes; it must stay one above the highest
// location attribute_location gives out.
constexpr GLuint kAttributeCount = 16;

// The fixed pipeline: pre-transformed vertices (placed by the epilogue), stage 0 of the texture
// stages.
constexpr const char* kFixedVertex = R"(
in vec4 a_position;
in vec4 a_color0;
in vec2 a_texcoord0;
VDR3_COLOR_INTERP out vec4 v_color;
out vec2 v_uv;
vec4 vs_main() {
  v_color = a_color0;
  v_uv = a_texcoord0;
  return a_position;
}
)";

constexpr const char* kFixedPixel = R"(
VDR3_COLOR_INTERP in vec4 v_color;
in vec2 v_uv;
uniform sampler2D ff_tex;
uniform bool ff_has_tex;
uniform ivec3 ff_color;  // operation, argument 1, argument 2
uniform ivec3 ff_alpha;
vec4 ff_arg(int a, vec4 t) { return a == 2 ? t : v_color; }
vec4 ps_main() {
  // An empty stage reads white, so modulation shows the vertex colour.
  vec4 t = ff_has_tex ? texture(ff_tex, v_uv) : vec4(1.0);
  vec3 c1 = ff_arg(ff_color.y, t).rgb, c2 = ff_arg(ff_color.z, t).rgb;
  float a1 = ff_arg(ff_alpha.y, t).a, a2 = ff_arg(ff_alpha.z, t).a;
  vec3 rgb = v_color.rgb;
  float a = v_color.a;
  if (ff_color.x == 2) rgb = c1; else if (ff_color.x == 3) rgb = c2;
  else if (ff_color.x == 4) rgb = c1 * c2; else if (ff_color.x == 5) rgb = min(2.0 * c1 * c2, 1.0);
  if (ff_color.x != 1) {
    if (ff_alpha.x == 2) a = a1; else if (ff_alpha.x == 3) a = a2;
    else if (ff_alpha.x == 4) a = a1 * a2; else if (ff_alpha.x == 5) a = min(2.0 * a1 * a2, 1.0);
  }
  return vec4(rgb, a);
}
)";

// The render-state rules, each on its own: depth, blending, culling, colour mask, multisampling
// and fill mode.
void apply_depth(const RenderStates& rs, bool has_depth) {
  // Testing needs both the state and a depth surface.
  if (at(rs, RenderState::ZEnable) != 0 && has_depth) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(gl_cmp(at(rs, RenderState::ZFunc)));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // OpenGL writes no depth while the depth test is disabled, so this mask matters only when the
  // branch above enabled it.
  glDepthMask(at(rs, RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
}

void apply_blend(const RenderStates& rs) {
  // Factors and equations are left as they were here; nothing reads them while blending is off,
  // and the next enabling call sets them all again.
  if (!at(rs, RenderState::AlphaBlendEnable)) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  const bool separate = at(rs, RenderState::SeparateAlphaBlendEnable) != 0;
  const uint32_t src = at(rs, RenderState::SrcBlend), dst = at(rs, RenderState::DestBlend);
  const uint32_t op = at(rs, RenderState::BlendOp);
  // Without separate alpha blending, the colour factors serve alpha too, so the alpha states can
  // hold anything.
  glBlendFuncSeparate(gl_blend(src), gl_blend(dst),
                      gl_blend(separate ? at(rs, RenderState::SrcBlendAlpha) : src),
                      gl_blend(separate ? at(rs, RenderState::DestBlendAlpha) : dst));
  glBlendEquationSeparate(gl_blend_op(op),
                          gl_blend_op(separate ? at(rs, RenderState::BlendOpAlpha) : op));
}

void apply_cull(const RenderStates& rs) {
  switch (Cull(at(rs, RenderState::CullMode))) {
    case Cull::CW:  // clockwise on screen is OpenGL's front with rows top down
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      break;
    case Cull::CCW:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
    default:
      glDisable(GL_CULL_FACE);
      break;
  }
}

void apply_color_mask(const RenderStates& rs) {
  const uint32_t mask = at(rs, RenderState::ColorWriteEnable);
  glColorMask(mask & color_write::kRed ? GL_TRUE : GL_FALSE,
              mask & color_write::kGreen ? GL_TRUE : GL_FALSE,
              mask & color_write::kBlue ? GL_TRUE : GL_FALSE,
              mask & color_write::kAlpha ? GL_TRUE : GL_FALSE);
}

void apply_multisample(const RenderStates& rs) {
  if (at(rs, RenderState::MultisampleAntialias))
    glEnable(GL_MULTISAMPLE);
  else
    glDisable(GL_MULTISAMPLE);
}

void apply_fill(const RenderStates& rs) {
  const uint32_t fill = at(rs, RenderState::FillMode);
  // Core profile OpenGL takes polygon modes for both faces together only. Any value other than
  // Point or Wireframe fills.
  glPolygonMode(GL_FRONT_AND_BACK, fill == uint32_t(Fill::Point)       ? GL_POINT
                                   : fill == uint32_t(Fill::Wireframe) ? GL_LINE
                                                                       : GL_FILL);
}

using SamplerStates = std::array<uint32_t, kSamplerStateCount>;

// The sampler states OpenGL's sampler objects take, packed as the cache's key.
uint32_t sampler_key(const SamplerStates& ss) {
  // Each filter gets two bits and each address mode three, so the fields never overlap. With min
  // 2, mag 2, mip 1, u 1 and v 1 the key is 2 + 8 + 16 + 64 + 512 = 602. Any further state that
  // create_sampler comes to read must be added here as well, or two different settings would share
  // one sampler object.
  const uint32_t min = ss[uint32_t(SamplerState::MinFilter)];
  const uint32_t mag = ss[uint32_t(SamplerState::MagFilter)];
  const uint32_t mip = ss[uint32_t(SamplerState::MipFilter)];
  const uint32_t u = ss[uint32_t(SamplerState::AddressU)];
  const uint32_t v = ss[uint32_t(SamplerState::AddressV)];
  return (min & 3) | (mag & 3) << 2 | (mip & 3) << 4 | (u & 7) << 6 | (v & 7) << 9;
}

GLuint create_sampler(const SamplerStates& ss) {
  const uint32_t min = ss[uint32_t(SamplerState::MinFilter)];
  const uint32_t mag = ss[uint32_t(SamplerState::MagFilter)];
  const uint32_t mip = ss[uint32_t(SamplerState::MipFilter)];
  GLuint s = 0;
  glGenSamplers(1, &s);
  const bool lin = min == uint32_t(TexFilter::Linear);
  // OpenGL folds the mip filter into the minification filter. Linear minification with Point
  // between levels becomes GL_LINEAR_MIPMAP_NEAREST; a mip filter that is neither Point nor Linear
  // keeps the plain filter, which samples the base level only.
  GLint min_gl = lin ? GL_LINEAR : GL_NEAREST;
  if (mip == uint32_t(TexFilter::Point))
    min_gl = lin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip == uint32_t(TexFilter::Linear))
    min_gl = lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, min_gl);
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                      mag == uint32_t(TexFilter::Linear) ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, gl_address(ss[uint32_t(SamplerState::AddressU)]));
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, gl_address(ss[uint32_t(SamplerState::AddressV)]));
  return s;
}

void point_attribute(const VertexElement& e, GLuint loc, uint32_t stride, const void* ptr) {
  switch (e.type) {
    case DeclType::Float1:
    case DeclType::Float2:
    case DeclType::Float3:
    case DeclType::Float4:
      // The float types are numbered from 0 in order of size, so the type plus one is the
      // component count: Float3 is 2 and gives 3.
      glVertexAttribPointer(loc, GLint(uint32_t(e.type) + 1), GL_FLOAT, GL_FALSE, GLsizei(stride),
                            ptr);
      break;
    // GL_BGRA stands in the place of the component count, and OpenGL accepts it only with
    // normalised data.
    case DeclType::D3DColor:
      // BGRA byte order: the program reads (r, g, b, a) of the 0xAARRGGBB word.
      glVertexAttribPointer(loc, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr);
      break;
    case DeclType::UByte4:
      glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_FALSE, GLsizei(stride), ptr);
      break;
    case DeclType::UByte4N:
      glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr);
      break;
    case DeclType::Short2:
      glVertexAttribPointer(loc, 2, GL_SHORT, GL_FALSE, GLsizei(stride), ptr);
      break;
  }
}

// Points the declaration's elements into the vertex buffer; the other inputs read constants.
void bind_attributes(const std::vector<VertexElement>& elems, GLuint vertex_buffer, uint32_t offset,
                     uint32_t stride) {
  // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the time of the
  // call, so this must precede the loop.
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
  bool used[kAttributeCount] = {};
  for (const VertexElement& e : elems) {
    const GLuint loc = attribute_location(e);
    used[loc] = true;
    glEnableVertexAttribArray(loc);
    // With a buffer bound, the pointer argument is read as a byte offset into it: a draw offset of
    // 64 and an element at 12 give 76.
    point_attribute(e, loc, stride, reinterpret_cast<const void*>(uintptr_t(offset + e.offset)));
  }
  // Attribute arrays stay enabled from one draw to the next, so those this layout lacks must be
  // switched off, or they would go on reading an earlier buffer.
  for (GLuint loc = 0; loc < kAttributeCount; ++loc) {
    if (used[loc]) continue;
    glDisableVertexAttribArray(loc);
    // A missing colour is white, as Direct3D's default diffuse.
    if (loc == 4 || loc == 5)
      glVertexAttrib4f(loc, 1.0f, 1.0f, 1.0f, 1.0f);
    else
      glVertexAttrib4f(loc, 0.0f, 0.0f, 0.0f, 1.0f);
  }
}

}  // namespace

// Target 0 can't be cleared, while the others accept null. A surface must be attachable, writable
// and of a colour format, and a refused call leaves the state as it was.
HResult GlDevice::set_render_target(uint32_t index, Surface* surface) {
  if (index >= targets_.size() || (index == 0 && !surface)) return kInvalidCall;
  if (surface) {
    auto* a = dynamic_cast<Attachable*>(surface);
    const SurfaceDesc d = surface->desc();
    if (!a || !a->writable() || !is_color(d.format)) return kInvalidCall;
  }
  targets_[index] = surface;
  // A new main target resets the viewport to its full size and a depth range of 0 to 1, so a
  // caller wanting a smaller viewport has to set it afterwards.
  if (index == 0) state_.viewport = {0, 0, surface->desc().width, surface->desc().height, 0, 1};
  state_changed();
  return kOk;
}

// Null is accepted and means drawing without depth.
HResult GlDevice::set_depth_stencil_surface(Surface* surface) {
  if (surface && (!dynamic_cast<Attachable*>(surface) || !format_is_depth(surface->desc().format)))
    return kInvalidCall;
  depth_ = surface;
  state_changed();
  return kOk;
}

// An explicit declaration wins over the vertex format code. The result is a copy, so it stays
// valid if the state changes.
std::vector<VertexElement> GlDevice::elements() const {
  if (state_.decl) {
    auto e = state_.decl->elements();
    return {e.begin(), e.end()};
  }
  return fvf_elements(state_.fvf);
}

// Attaches surfaces only when the colour and depth pair differs from the last one. Completeness is
// remembered with the pair, so an incomplete pair fails again on each draw without a new check.
bool GlDevice::bind_targets() {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  Surface* color = targets_[0];
  if (!color) return false;
  if (bound_.color != color || bound_.depth != depth_) {
    dynamic_cast<Attachable*>(color)->attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    // Clears both depth and stencil first. Otherwise, moving from a depth-stencil surface to a
    // depth-only one would leave the old stencil attached beside the new depth.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (depth_) {
      const bool stencil = format_stencil_bits(depth_->desc().format) != 0;
      dynamic_cast<Attachable*>(depth_)->attach(
          GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    bound_ = {color, depth_, glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE};
  }
  return bound_.complete;
}

// One sampler object per distinct sampler setting, made on first use. Each stage remembers its
// last answer, so a steady state costs no map search.
GLuint GlDevice::sampler(uint32_t stage) {
  const uint32_t key = sampler_key(state_.sampler[stage]);
  StageSampler& memo = stage_samplers_[stage];
  // A key of 0 is possible, so a nonzero name, not the key, tells that the memo has been filled.
  if (memo.name && memo.key == key) return memo.name;
  auto it = samplers_.find(key);
  if (it == samplers_.end())
    it = samplers_.emplace(key, create_sampler(state_.sampler[stage])).first;
  memo = {key, it->second};
  return it->second;
}

void GlDevice::apply_render_states() {
  // Compares the whole array, so a change to any render state reapplies all six groups. Clearing
  // applied_valid_ forces the same.
  if (applied_valid_ && applied_ == state_.render) return;
  const RenderStates& rs = state_.render;
  apply_depth(rs, depth_ != nullptr);
  apply_blend(rs);
  apply_cull(rs);
  apply_color_mask(rs);
  apply_multisample(rs);
  apply_fill(rs);
  applied_ = state_.render;
  applied_valid_ = true;
}

// Flat and smooth shading need separate programs, because interpolation is fixed in the shader
// source. Each is built on first use. One failed build sets fixed_failed_, after which neither
// variant is tried again, though one already built still serves.
Program* GlDevice::fixed_program(bool flat) {
  Program& p = fixed_[flat ? 1 : 0];
  if (!p.name && !fixed_failed_) {
    std::string log;
    p.name = build_program("", kFixedVertex, kFixedPixel, flat, true, &log);
    fixed_failed_ = p.name == 0;
    if (p.name) {
      fill_common_uniforms(&p);
      // The order is a contract with set_fixed_uniforms, which reads these locations as params 0,
      // 1 and 2.
      p.params = {glGetUniformLocation(p.name, "ff_has_tex"),
                  glGetUniformLocation(p.name, "ff_color"),
                  glGetUniformLocation(p.name, "ff_alpha")};
      // glUniform calls act on the current program, so it is made current first. The sampler's
      // unit never changes, so setting it once is enough.
      glUseProgram(p.name);
      glUniform1i(glGetUniformLocation(p.name, "ff_tex"), 0);
    }
  }
  return p.name ? &p : nullptr;
}

// The program for the bound shaders (a pair of one effect's), or the fixed pipeline's when none
// is bound; *effect stays null for the fixed pipeline.
HResult GlDevice::select_program(const std::vector<VertexElement>& elems, Program** program,
                                 const GlEffect** effect) {
  const bool flat = state_.render[uint32_t(RenderState::ShadeMode)] == uint32_t(Shade::Flat);
  const bool pretransformed = std::any_of(elems.begin(), elems.end(), [](const VertexElement& e) {
    return e.usage == DeclUsage::PositionT;
  });
  // Both shaders or neither: a lone shader, or two from different effects, is refused because
  // programs are linked as pairs within one effect.
  if (state_.vertex_shader || state_.pixel_shader) {
    if (!state_.vertex_shader || !state_.pixel_shader ||
        state_.vertex_shader->effect() != state_.pixel_shader->effect())
      return kInvalidCall;
    *effect = dynamic_cast<const GlEffect*>(state_.vertex_shader->effect());
    if (!*effect) return kInvalidCall;
    *program = (*effect)->program(state_.vertex_shader->index(), state_.pixel_shader->index(), flat,
                                  pretransformed);
  } else {
    // Without programs only pre-transformed vertices can be drawn.
    if (!pretransformed) return kInvalidCall;
    *program = fixed_program(flat);
  }
  // A program that could not be built gives kFail, which keeps it distinct from the kInvalidCall
  // of a wrong combination of states.
  return *program ? kOk : kFail;
}

// The viewport, then the program with the uniforms every program has (from the epilogues).
void GlDevice::use_program(const Program& program) {
  const Viewport& vp = state_.viewport;
  glViewport(GLint(vp.x), GLint(vp.y), GLsizei(vp.width), GLsizei(vp.height));
  glDepthRange(vp.min_z, vp.max_z);
  // Must come before the uniforms here and those prepare_draw sets next, as they all go to the
  // current program.
  glUseProgram(program.name);
  glUniform2f(program.pixel, 1.0f / float(vp.width), 1.0f / float(vp.height));
  glUniform1i(program.depth_fix, ctx_->clip_control ? 0 : 1);
  const bool alpha_test = state_.render[uint32_t(RenderState::AlphaTestEnable)] != 0;
  // 0 turns the shader's alpha test off. The reference keeps only its low byte, so 0x180 is
  // compared as 128.
  glUniform1i(program.alpha_func,
              alpha_test ? GLint(state_.render[uint32_t(RenderState::AlphaFunc)]) : 0);
  glUniform1f(program.alpha_ref, float(state_.render[uint32_t(RenderState::AlphaRef)] & 0xFF));
}

// The fixed pipeline reads texture stage 0's operations.
void GlDevice::set_fixed_uniforms(const Program& program) {
  const auto& st = state_.stage[0];
  glUniform1i(program.params[0], state_.textures[0] ? 1 : 0);
  glUniform3i(program.params[1], GLint(st[uint32_t(TextureStageState::ColorOp)]),
              GLint(st[uint32_t(TextureStageState::ColorArg1)]),
              GLint(st[uint32_t(TextureStageState::ColorArg2)]));
  glUniform3i(program.params[2], GLint(st[uint32_t(TextureStageState::AlphaOp)]),
              GLint(st[uint32_t(TextureStageState::AlphaArg1)]),
              GLint(st[uint32_t(TextureStageState::AlphaArg2)]));
}

void GlDevice::bind_textures() {
  const bool known = ctx_->stages_known;
  bool unit_moved = false;
  for (uint32_t i = 0; i < kMaxStages; ++i) {
    auto* t = static_cast<GlTexture*>(state_.textures[i]);
    // Name 0 unbinds the unit, so a stage without a texture doesn't keep the previous one.
    const GLuint name = t ? t->name() : 0;
    if (!known || ctx_->stage_texture[i] != name) {
      glActiveTexture(GL_TEXTURE0 + i);
      glBindTexture(GL_TEXTURE_2D, name);
      ctx_->stage_texture[i] = name;
      unit_moved = unit_moved || i != 0;
    }
    const GLuint s = sampler(i);
    if (!known || ctx_->stage_sampler[i] != s) {
      // Takes the unit number directly, so unlike the texture bind it needs no change of active
      // unit.
      glBindSampler(i, s);
      ctx_->stage_sampler[i] = s;
    }
  }
  // Texture uploads bind on the active unit and count on it being unit 0.
  if (unit_moved || !known) glActiveTexture(GL_TEXTURE0);
  ctx_->stages_known = true;
}

// Failing checks on the scene, the elements and the program come before any target is bound. On
// success all the state for the draw call is in place, except an index buffer, which this doesn't
// touch.
HResult GlDevice::prepare_draw(GLuint vertex_buffer, uint32_t offset, uint32_t stride) {
  if (!in_scene_) return kInvalidCall;
  const std::vector<VertexElement> elems = elements();
  if (elems.empty()) return kInvalidCall;
  Program* program = nullptr;
  const GlEffect* effect = nullptr;
  if (HResult r = select_program(elems, &program, &effect); failed(r)) return r;
  if (!bind_targets()) return kInvalidCall;
  apply_render_states();
  use_program(*program);
  if (effect)
    effect->prepare(program);
  else
    set_fixed_uniforms(*program);
  bind_textures();
  bind_attributes(elems, vertex_buffer, offset, stride);
  return kOk;
}

}  // namespace gpu::gl
