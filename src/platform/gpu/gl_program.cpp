// GLSL program building: the common prelude and epilogues, and the effect's program cache.
#include <cstring>

#include "platform/gpu/gl_internal.h"

namespace gpu::gl {
namespace {

// Vertex input names by location; the device binds declaration elements to these locations.
constexpr const char* kAttributes[] = {
    "a_position",  "a_blendweight", "a_blendindices", "a_normal",    "a_color0",    "a_color1",
    "a_texcoord0", "a_texcoord1",   "a_texcoord2",    "a_texcoord3", "a_texcoord4", "a_texcoord5",
    "a_texcoord6", "a_texcoord7",   "a_tangent",      "a_binormal"};

// GLSL wants #version ahead of everything but comments and blanks, so stage_text puts this text
// first. build_program passes the same flat value for both stages, so a varying declared with
// VDR3_COLOR_INTERP is qualified alike on either side.
std::string header(bool flat) {
  return std::string("#version 330 core\n#define VDR3_COLOR_INTERP ") + (flat ? "flat" : "smooth") +
         "\n";
}

// Direct3D clip space to OpenGL's: rows are stored top first, so y is negated; the half-pixel
// shift puts Direct3D's pixel centres (integer screen coordinates) on OpenGL's (half-integers);
// without clip control, depth 0..1 is stretched to OpenGL's -1..1.
constexpr const char* kVertexUniforms = R"(
uniform vec2 vdr3_pixel;
uniform bool vdr3_depth_fix;
// A pre-transformed vertex (x, y in pixels, z, rhw) in Direct3D clip space; rhw gives w so that
// texture coordinates interpolate with perspective.
vec4 vdr3_screen_to_clip(vec4 s) {
  float w = s.w > 0.0 ? 1.0 / s.w : 1.0;
  vec2 ndc = vec2(s.x * 2.0 * vdr3_pixel.x - 1.0, 1.0 - s.y * 2.0 * vdr3_pixel.y);
  return vec4(ndc * w, s.z * w, w);
}
)";
// The program places its vertices, or (pre-transformed vertices) runs for its outputs only.
constexpr const char* kVertexPlaced = R"(
void main() {
  vec4 p = vs_main();
)";
// The result of vs_main is dropped and the position comes from a_position, which the effect's own
// text must declare as a vec4. With vdr3_pixel.x at 1/800, an x of 400 gives 400 * 2 / 800 - 1 =
// 0, the middle of the target.
constexpr const char* kVertexPretransformed = R"(
void main() {
  vs_main();
  vec4 p = vdr3_screen_to_clip(a_position);
)";
// Closes the main that either opening above began with p in Direct3D clip space. The shift is
// multiplied by w so that it survives the perspective divide, and it is half a pixel because clip
// space spans 2 across the target. The depth line maps z = 0 to -w and z = w to w.
constexpr const char* kVertexEpilogue = R"(
  p.y = -p.y;
  p.xy += vdr3_pixel * p.w;
  if (vdr3_depth_fix) p.z = 2.0 * p.z - p.w;
  gl_Position = p;
}
)";

// The alpha test compares the colour's alpha as an 8-bit value with the reference.
constexpr const char* kPixelUniforms = R"(
uniform int vdr3_alpha_func;
uniform float vdr3_alpha_ref;
out vec4 vdr3_frag;
)";
// The function numbers are those of Cmp, with 0 for no test and 8 (always) falling to the default.
// The reference is on the 0..255 scale: an alpha of 0.5 becomes floor(127.5 + 0.5) = 128 before it
// is compared, which makes the equality cases exact.
constexpr const char* kPixelEpilogue = R"(
void main() {
  vec4 c = ps_main();
  if (vdr3_alpha_func != 0) {
    float a = floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5);
    bool pass;
    switch (vdr3_alpha_func) {
      case 1: pass = false; break;
      case 2: pass = a < vdr3_alpha_ref; break;
      case 3: pass = a == vdr3_alpha_ref; break;
      case 4: pass = a <= vdr3_alpha_ref; break;
      case 5: pass = a > vdr3_alpha_ref; break;
      case 6: pass = a != vdr3_alpha_ref; break;
      case 7: pass = a >= vdr3_alpha_ref; break;
      default: pass = true; break;
    }
    if (!pass) discard;
  }
  vdr3_frag = c;
}
)";

// Returns a shader that the caller must delete, or 0 after appending the driver's message to log,
// which may be null.
GLuint compile(GLenum stage, const std::string& text, std::string* log) {
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (log) {
      GLint len = 0;
      glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
      // The reported length includes the closing null and is 0 when there is no message, hence the
      // minimum of 1. Appending through c_str() leaves the null out of the log.
      std::string text_log(size_t(std::max(len, 1)), '\0');
      glGetShaderInfoLog(s, len, nullptr, text_log.data());
      *log += text_log.c_str();
    }
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The body must define vs_main or ps_main, which the epilogue calls. The #line directive restarts
// the numbering, so a driver's message counts lines from the start of the body and not from the
// generated text above it.
std::string stage_text(const std::string& prelude, const std::string& body, bool pixel, bool flat,
                       bool pretransformed = false) {
  // The vertex epilogue is two pieces, an opening that sets p and the shared ending. A pixel stage
  // ignores pretransformed.
  const std::string epilogue =
      pixel ? kPixelEpilogue
            : std::string(pretransformed ? kVertexPretransformed : kVertexPlaced) + kVertexEpilogue;
  return header(flat) + (pixel ? kPixelUniforms : kVertexUniforms) + prelude + "\n#line 1\n" +
         body + epilogue;
}

// Declares the effect's parameters as uniforms for both stages. Only matrix arrays go into uniform
// blocks; their numbers count such arrays alone, in the order of desc.params. The constructor
// fills blocks_ in that same order, so vdr3_block0 belongs to blocks_[0]; change one loop and the
// other must follow.
std::string build_prelude(const EffectDesc& desc) {
  std::string out;
  uint32_t block = 0;
  for (const ParamDesc& p : desc.params) {
    const std::string array = p.count > 1 ? "[" + std::to_string(p.count) + "]" : "";
    switch (p.type) {
      // A texture parameter has no uniform of its own; shaders read textures through the samplers
      // declared after this loop.
      case ParamType::Texture:
        break;
      case ParamType::Float:
        out += "uniform float " + p.name + array + ";\n";
        break;
      case ParamType::Bool:
        out += "uniform bool " + p.name + array + ";\n";
        break;
      case ParamType::Int:
        out += "uniform int " + p.name + array + ";\n";
        break;
      case ParamType::Vector:
        out += "uniform vec4 " + p.name + array + ";\n";
        break;
      case ParamType::Matrix:
        if (p.count > 1)
          out += "layout(std140) uniform vdr3_block" + std::to_string(block++) + " { mat4 " +
                 p.name + array + "; };\n";
        else
          out += "uniform mat4 " + p.name + ";\n";
        break;
    }
  }
  for (const SamplerDesc& s : desc.samplers) out += "uniform sampler2D " + s.name + ";\n";
  return out;
}

}  // namespace

// Compiles one stage by itself, with smooth colours and the ordinary vertex ending. Nothing is
// linked, so a mismatch between the two stages shows up only in build_program.
bool check_stage(const std::string& prelude, const std::string& body, bool pixel,
                 std::string* log) {
  GLuint s = compile(pixel ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER,
                     stage_text(prelude, body, pixel, false), log);
  if (s) glDeleteShader(s);
  return s != 0;
}

GLuint build_program(const std::string& prelude, const std::string& vs_body,
                     const std::string& ps_body, bool flat, bool pretransformed, std::string* log) {
  GLuint vs =
      compile(GL_VERTEX_SHADER, stage_text(prelude, vs_body, false, flat, pretransformed), log);
  GLuint ps = compile(GL_FRAGMENT_SHADER, stage_text(prelude, ps_body, true, flat), log);
  // Both stages are compiled before this test, so the log holds the messages of both when both
  // fail.
  if (!vs || !ps) {
    if (vs) glDeleteShader(vs);
    if (ps) glDeleteShader(ps);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, ps);
  // Attribute and output locations take effect at the next link, so they must be set before
  // glLinkProgram. Names that a shader does not use are ignored.
  for (GLuint i = 0; i < sizeof(kAttributes) / sizeof(kAttributes[0]); ++i)
    glBindAttribLocation(p, i, kAttributes[i]);
  glBindFragDataLocation(p, 0, "vdr3_frag");
  glLinkProgram(p);
  // A shader that is still attached is only marked here, and goes when its program is deleted.
  glDeleteShader(vs);
  glDeleteShader(ps);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (log) {
      GLint len = 0;
      glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
      std::string text(size_t(std::max(len, 1)), '\0');
      glGetProgramInfoLog(p, len, nullptr, text.data());
      *log += text.c_str();
    }
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Needs a linked program. A uniform that the linker dropped gets location -1, which the glUniform
// calls ignore.
void fill_common_uniforms(Program* p) {
  p->pixel = glGetUniformLocation(p->name, "vdr3_pixel");
  p->depth_fix = glGetUniformLocation(p->name, "vdr3_depth_fix");
  p->alpha_func = glGetUniformLocation(p->name, "vdr3_alpha_func");
  p->alpha_ref = glGetUniformLocation(p->name, "vdr3_alpha_ref");
}

// ---------------------------------------------------------------------------------------------

GlEffect::GlEffect(BasicDevice* device, std::shared_ptr<Context> ctx, const EffectDesc& desc)
    : EffectCore(device, desc), ctx_(std::move(ctx)), prelude_(build_prelude(desc)) {
  for (size_t i = 0; i < desc_.params.size(); ++i) {
    const ParamDesc& p = desc_.params[i];
    if (p.type == ParamType::Matrix && p.count > 1) {
      GLuint b = 0;
      glGenBuffers(1, &b);
      glBindBuffer(GL_UNIFORM_BUFFER, b);
      // A mat4 takes 64 bytes in std140 (16 floats), so an array of 3 needs 192. The contents are
      // undefined until prepare writes them.
      glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(p.count) * 64, nullptr, GL_DYNAMIC_DRAW);
      blocks_.push_back(b);
      block_params_.push_back(ParamHandle(i));
    }
  }
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// ctx_ is a member and is released after this body, so the effect still holds its context during
// the deletes.
GlEffect::~GlEffect() {
  for (auto& [key, p] : programs_)
    if (p.name) glDeleteProgram(p.name);
  if (!blocks_.empty()) glDeleteBuffers(GLsizei(blocks_.size()), blocks_.data());
}

// Builds a program on its first use and finds it in programs_ afterwards. A failed build is stored
// too, with name 0, so it is not compiled again at each request; the caller gets null then, as for
// an index out of range.
Program* GlEffect::program(int vs, int ps, bool flat, bool pretransformed) const {
  if (vs < 0 || ps < 0 || size_t(vs) >= desc_.vertex_programs.size() ||
      size_t(ps) >= desc_.pixel_programs.size())
    return nullptr;
  // Vertex index from bit 16, pixel index from bit 2, then the two flags: vs 1, ps 2 with both
  // flags gives 65536 + 8 + 2 + 1 = 65547. Keys stay distinct while pixel indices are below 16384.
  const uint32_t key =
      uint32_t(vs) << 16 | uint32_t(ps) << 2 | (pretransformed ? 2 : 0) | (flat ? 1 : 0);
  auto it = programs_.find(key);
  if (it == programs_.end()) {
    Program p;
    std::string log;
    p.name = build_program(prelude_, desc_.vertex_programs[vs], desc_.pixel_programs[ps], flat,
                           pretransformed, &log);
    if (p.name) {
      fill_common_uniforms(&p);
      // One entry for each parameter, textures included, so that prepare can use the same index
      // for desc_.params, committed_ and this list. -1 marks what is not set by a glUniform call.
      for (const ParamDesc& d : desc_.params)
        p.params.push_back(d.type == ParamType::Texture ||
                                   (d.type == ParamType::Matrix && d.count > 1)
                               ? -1
                               : glGetUniformLocation(p.name, d.name.c_str()));
      // glUniform1i writes to the current program, so this one is made current first and stays so.
      // Sampler i reads texture unit i; the program keeps that value, so it is set just once.
      glUseProgram(p.name);
      for (size_t i = 0; i < desc_.samplers.size(); ++i) {
        GLint loc = glGetUniformLocation(p.name, desc_.samplers[i].name.c_str());
        if (loc >= 0) glUniform1i(loc, GLint(i));
      }
      // Block b reads binding point b, the one to which prepare binds blocks_[b].
      for (size_t b = 0; b < blocks_.size(); ++b) {
        GLuint index = glGetUniformBlockIndex(p.name, ("vdr3_block" + std::to_string(b)).c_str());
        if (index != GL_INVALID_INDEX) glUniformBlockBinding(p.name, index, GLuint(b));
      }
    }
    it = programs_.emplace(key, std::move(p)).first;
  }
  return it->second.name ? &it->second : nullptr;
}

// Brings the committed values to the GPU; p must be the current program, since the glUniform calls
// write there. The block buffers are shared by the effect's programs and written once per commit,
// while plain uniforms belong to a program and are tracked by its own uploaded serial. Three
// programs used after one commit mean one buffer upload and three rounds of uniforms.
void GlEffect::prepare(Program* p) const {
  if (blocks_uploaded_ != commit_serial_) {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      const std::vector<float>& v = committed_[block_params_[b]];
      glBindBuffer(GL_UNIFORM_BUFFER, blocks_[b]);
      glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(v.size() * sizeof(float)), v.data());
    }
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    blocks_uploaded_ = commit_serial_;
  }
  // Binding points belong to the context and another effect may have taken them, so they are bound
  // again even when no value changed.
  for (size_t b = 0; b < blocks_.size(); ++b)
    glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(b), blocks_[b]);
  if (p->uploaded == commit_serial_) return;
  p->uploaded = commit_serial_;
  for (size_t i = 0; i < desc_.params.size(); ++i) {
    const GLint loc = p->params[i];
    if (loc < 0) continue;
    const ParamDesc& d = desc_.params[i];
    const std::vector<float>& v = committed_[i];
    const GLsizei n = GLsizei(d.count);
    switch (d.type) {
      case ParamType::Float:
        glUniform1fv(loc, n, v.data());
        break;
      // Committed values are floats, and GLSL bool and int uniforms are set from integers here.
      // The conversion drops the fraction, so 2.7 becomes 2.
      case ParamType::Bool:
      case ParamType::Int: {
        std::vector<GLint> ints(v.begin(), v.end());
        glUniform1iv(loc, n, ints.data());
        break;
      }
      case ParamType::Vector:
        glUniform4fv(loc, n, v.data());
        break;
      // Only single matrices get here, as arrays have location -1. GL_FALSE takes the floats
      // column by column, which is also the default layout of the blocks, so both kinds are stored
      // alike.
      case ParamType::Matrix:
        glUniformMatrix4fv(loc, n, GL_FALSE, v.data());
        break;
      case ParamType::Texture:
        break;
    }
  }
}

}  // namespace gpu::gl
