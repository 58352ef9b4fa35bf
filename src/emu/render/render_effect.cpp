/*
 * Assembles shader source text and the tables that go with it into one effect description. Each
 * vertex or pixel program is a short body string joined to a shared prelude, and its place in the
 * finished list is the number that selects it. The bodies use uniforms and samplers without
 * declaring them, so the names registered in RenderEffectDesc must match the text exactly. Vertex
 * and pixel bodies meet only through the shared varyings, and what a varying holds depends on the
 * vertex program: v_tex1 is a second coordinate set in one and a normal in others.
 */
#include "emu/render/render_effect.h"

#include <string>

namespace {

using gpu::ParamDesc;
using gpu::ParamType;
using gpu::SamplerDesc;
using gpu::TexAddress;
using gpu::TexFilter;

// Every vertex program writes the same varyings so that any pair links: the colour in the GS
// channel order R, G, B, A and texture coordinates 0-5.
constexpr const char* kVertexCommon = R"(
VDR3_COLOR_INTERP out vec4 v_color;
out vec4 v_tex0;
out vec4 v_tex1;
out vec4 v_tex2;
out vec4 v_tex4;
out vec4 v_tex5;
in vec4 a_position;
in vec4 a_color0;
in vec4 a_texcoord0;
in vec4 a_texcoord1;
in vec4 a_normal;
in float a_blendweight;
in vec4 a_blendindices;
// The Direct3D colour declaration of a GS RGBA word exchanges R and B.
vec4 gs_color() { return a_color0.bgra; }
void clear_outputs() {
  v_color = vec4(0.0);
  v_tex0 = vec4(0.0);
  v_tex1 = vec4(0.0);
  v_tex2 = vec4(0.0);
  v_tex4 = vec4(0.0);
  v_tex5 = vec4(0.0);
}
mat4 blended() {
  int i0 = int(a_blendindices.x + 0.5);
  int i1 = int(a_blendindices.y + 0.5);
  return a_blendweight * g_LocalMatrixArray[i0] + (1.0 - a_blendweight) * g_LocalMatrixArray[i1];
}
vec3 directional_light(vec3 n) {
  return (LightColorMatrix * vec4(max(mat3(LightVectorMatrix) * n, 0.0), 1.0)).rgb;
}
// Grid programs: the clamped height, the view position q and the element e.
vec4 grid_local() {
  return vec4(a_position.x, min(max(a_position.y, vecWaterScale.z), vecWaterTrans.z),
              a_position.z, 1.0);
}
)";

// normal_light needs the tangent frame in v_tex4, v_tex5 and v_tex1, which only kVs7 writes in
// full. Its first clamp halves the cosine and the leading 2.0 restores it, so 0.6 stays 0.6. The
// second factor fades a light out by the unperturbed normal: it is full from a cosine of 0.25 and
// zero at 0, so bumps cannot catch light from behind the surface.
constexpr const char* kPixelCommon = R"(
VDR3_COLOR_INTERP in vec4 v_color;
in vec4 v_tex0;
in vec4 v_tex1;
in vec4 v_tex2;
in vec4 v_tex4;
in vec4 v_tex5;
vec4 tex0() { return texture(Samp0, v_tex0.xy); }
vec4 tex1_at(float x) { return texture(Samp1, vec2(x, x)); }
// The light of a normal-mapped texel.
vec4 normal_light() {
  vec4 N = texture(NormalMapSampler, v_tex0.xy);
  vec3 m = 2.0 * N.rgb - 1.0;
  vec3 n = normalize(m.x * v_tex4.xyz + m.y * v_tex5.xyz + m.z * v_tex1.xyz);
  mat3 lv = mat3(LightVectorMatrix);
  vec3 h = 2.0 * clamp(0.5 * (lv * n), 0.0, 1.0) * clamp(4.0 * (lv * v_tex1.xyz), 0.0, 1.0);
  return N.a * (LightColorMatrix * vec4(h, 1.0));
}
)";

// The body must end with its own return. Clearing first means a varying the body leaves alone
// reads as zero in the pixel program.
std::string vs(const char* body) {
  return std::string(kVertexCommon) + "vec4 vs_main() {\n  clear_outputs();\n" + body + "}\n";
}
// Bodies can rely on t and c being set, and must not declare those names again.
std::string ps(const char* body) {
  return std::string(kPixelCommon) + "vec4 ps_main() {\n  vec4 t = tex0();\n  vec4 c = v_color;\n" +
         body + "}\n";
}

// GS primitives: positions in GS units, W the vertex's Q.
constexpr const char* kVs0 = R"(
  vec3 r = (matSpriteProjection * vec4(a_position.xyz, 1.0)).xyz;
  v_color = gs_color();
  v_tex0 = a_texcoord0;
  return vec4(r, 1.0) / a_position.w;
)";
// As in kVs0, dividing by Q makes the clip W equal 1/Q. The hardware's divide then gives back r,
// while the varyings are interpolated with weight Q: for Q = 0.5 the output is (2r, 2). The second
// coordinate set feeds pixel program 29.
constexpr const char* kVs1 = R"(
  vec3 r = (matSpriteProjection * vec4(a_position.xyz, 1.0)).xyz;
  v_color = gs_color();
  v_tex0 = a_texcoord0;
  v_tex1 = a_texcoord1;
  return vec4(r, 1.0) / a_position.w;
)";
// Here the position's W goes through the matrix as a normal homogeneous coordinate, not as Q.
constexpr const char* kVs2 = R"(
  v_color = vec4(1.0);
  v_tex0 = a_texcoord0;
  return matSpriteProjection * a_position;
)";
// W is fixed at 1, so the colour varies linearly across the screen and the input W is ignored.
constexpr const char* kVs3 = R"(
  v_color = gs_color();
  return vec4((matSpriteProjection * vec4(a_position.xyz, 1.0)).xyz, 1.0);
)";
// The matWorld result is the clip position, so that matrix has to include the projection. The
// vertex's own alpha is dropped in favour of p_ID.
constexpr const char* kVs4 = R"(
  v_color = vec4(gs_color().rgb, p_ID);
  v_tex0 = vec4(a_texcoord0.xy * TexScale, 0.0, 0.0);
  return matWorld * vec4(a_position.xyz, 1.0);
)";
// Three point lights: columns 0-2 hold their positions, column 3 the shared distance factor in w
// and one offset per light in xyz. With factor -0.01 and offset -1, a vertex 5 units away gets
// -0.25 + 1 = 0.75 and one 10 units away gets 0. The light is clamped before the vertex colour is
// added.
constexpr const char* kVs5 = R"(
  vec3 i;
  for (int j = 0; j < 3; ++j) {
    float d = distance(a_position.xyz, LightVectorMatrix[j].xyz);
    i[j] = max(d * d * LightVectorMatrix[3].w - LightVectorMatrix[3][j], 0.0);
  }
  vec3 light = clamp(mat3(LightColorMatrix) * i, 0.0, 1.0);
  v_color = vec4(gs_color().rgb + light, p_ID);
  v_tex0 = vec4(a_texcoord0.xy * TexScale, 0.0, 0.0);
  return matWorld * vec4(a_position.xyz, 1.0);
)";
// The normal is not normalized after blending, so any scale in the bone matrices also changes the
// brightness.
constexpr const char* kVs6 = R"(
  mat4 b = blended();
  vec4 p = b * vec4(a_position.xyz, 1.0);
  vec3 n = mat3(b) * a_normal.xyz;
  v_color = vec4(directional_light(n), p_ID);
  v_tex0 = vec4(a_texcoord0.xy * TexScale, 0.0, 0.0);
  v_tex1 = vec4(n, 0.0);
  return matWorld * p;
)";
// The tangent is the object vertex's texture coordinate 1.
constexpr const char* kVs7 = R"(
  mat4 b = blended();
  vec4 p = b * vec4(a_position.xyz, 1.0);
  vec3 n = mat3(b) * a_normal.xyz;
  vec3 t = mat3(b) * a_texcoord1.xyz;
  v_color = vec4(0.0, 0.0, 0.0, 0.5);
  v_tex0 = vec4(a_texcoord0.xy * TexScale, 0.0, 0.0);
  v_tex1 = vec4(n, 0.0);
  v_tex4 = vec4(t, 0.0);
  v_tex5 = vec4(cross(n, t), 0.0);
  return matWorld * p;
)";
// The texture is looked up by screen position, shifted by the normal, instead of by the model's
// coordinates. With x/w = 0.5, scale 0.5, n.x = 0.2 and strength 0.1 the result is 0.25 + 0.02 =
// 0.27.
constexpr const char* kVs8 = R"(
  mat4 b = blended();
  vec4 p = b * vec4(a_position.xyz, 1.0);
  vec3 n = mat3(b) * a_normal.xyz;
  vec4 clip = matWorld * p;
  v_color = vec4(directional_light(n), 0.5);
  v_tex0 = vec4(clip.xy / clip.w * p_vRefractionParam.xy + n.xy * p_vRefractionParam.z, 0.0, 0.0);
  v_tex1 = vec4(n, 0.0);
  return clip;
)";
// The constant colour cancels the pixel programs' scaling: in program 2, 4 x 0.25 leaves the texel
// unchanged and 2 x 0.5 gives alpha 1.
constexpr const char* kVs9 = R"(
  mat4 b = blended();
  v_color = vec4(0.25, 0.25, 0.25, 0.5);
  v_tex0 = vec4(a_texcoord0.xy * TexScale, 0.0, 0.0);
  return matWorld * (b * vec4(a_position.xyz, 1.0));
)";
// Unlike directional_light, this applies the fourth column of LightVectorMatrix, which shifts each
// cosine before the clamp: -0.2 with a shift of 0.5 lights at 0.3 instead of 0.
constexpr const char* kVs10 = R"(
  vec3 n = a_normal.xyz;
  vec3 d = max((LightVectorMatrix * vec4(n, 1.0)).xyz, 0.0);
  v_color = vec4((LightColorMatrix * vec4(d, 1.0)).rgb, p_ID);
  v_tex0 = vec4(a_texcoord0.xy * TexScale, 0.0, 0.0);
  v_tex1 = vec4(n, 0.0);
  return matWorld * vec4(a_position.xyz, 1.0);
)";
// v_tex0 is divided by W per vertex and v_tex2 is not. Pixel programs 22 and 23 sample with
// v_tex2.xy directly, so the two sets agree where s.w is 1.
constexpr const char* kVs11 = R"(
  vec4 s = ShadowProjectionMatrix * vec4(a_position.xyz, 1.0);
  v_color = vec4(gs_color().rgb, 3.0 * ShadowAlpha.w);
  v_tex0 = vec4(s.x / s.w, 2.0 * s.y / s.w, 0.0, 0.0);
  v_tex2 = vec4(s.x, 2.0 * s.y, s.z, s.w);
  return matWorld * vec4(a_position.xyz, 1.0);
)";
// Shared start of the grid programs, whose tails depend on the names local, q and e. The normal
// attribute carries the element here, not a direction. A tail may overwrite the colour.
constexpr const char* kVsGridHead = R"(
  vec4 local = grid_local();
  vec4 q = matWaterWorldView * local;
  vec2 e = a_normal.xy;
  v_color = gs_color();
)";
// Turns GS screen coordinates into texture coordinates around the centre 2048: x = 1792 gives 0,
// 2048 gives 0.5 and 2304 gives 1. The element's offset is added before the divide by W, so it
// shrinks with distance.
constexpr const char* kVs12 = R"(
  v_tex0 = vec4(((q.x + 4.0 * e.x * vecWaterScale.w) / q.w - 2048.0) / 512.0 + 0.5,
                ((q.y + 4.0 * e.y * vecWaterScale.w) / q.w - 2048.0) / 224.0 + 0.5, 0.0, 0.0);
  return matWaterAdjust * q;
)";
// An element of 0 samples the middle of the texture; with vecWaterTrans.w = 0.5, -1 and 1 reach
// its edges.
constexpr const char* kVs13 = R"(
  v_tex0 = vec4(e * vecWaterTrans.w + 0.5, 0.0, 0.0);
  return matWaterAdjust * q;
)";
// Subtracting a whole 8 does not change the texel under wrap addressing; local.x = 50 with a zero
// element gives 8.5 - 8 = 0.5.
constexpr const char* kVs14 = R"(
  v_color = gs_color() + vec4(0.5, 0.75, 1.0, 0.0) * e.x;
  v_tex0 = vec4(e * (vecWaterScale.xy + vecWaterScale.w) + 0.17 * local.xz - 8.0, 0.0, 0.0);
  return matWaterAdjust * q;
)";
// Differs from kVs14 only in the colour weights, each 1.0 larger.
constexpr const char* kVs15 = R"(
  v_color = gs_color() + vec4(1.5, 1.75, 2.0, 0.0) * e.x;
  v_tex0 = vec4(e * (vecWaterScale.xy + vecWaterScale.w) + 0.17 * local.xz - 8.0, 0.0, 0.0);
  return matWaterAdjust * q;
)";
// The colour can only darken from 0.5: d.x + d.y = -1600 gives (128 - 32) / 256 = 0.375, and
// positive sums stay at 0.5. Alpha is held between 1/256 and 0.5.
constexpr const char* kVs16 = R"(
  vec2 d = e * vecWaterScale.w;
  float rgb = min(128.0 + 0.02 * (d.x + d.y), 128.0) / 256.0;
  float a = min(max(-0.003 * 0.02 * d.x * 0.02 * (d.y - d.x), 1.0), 128.0) / 256.0;
  v_color = vec4(rgb, rgb, rgb, a);
  v_tex0 = vec4((q.xy + d) / q.w * vecWaterScale.xy + vecWaterTrans.xy, 0.0, 0.0);
  return matWaterAdjust * q;
)";
constexpr const char* kVs18 = R"(
  v_tex0 = vec4((matWaterTexture * local).xy + e * vecWaterTrans.w, 0.0, 0.0);
  return matWaterAdjust * q;
)";
// Takes positions already in clip space. The colour stays zero, so it suits pixel programs that do
// not multiply by c, such as 17 or 20.
constexpr const char* kVs19 = R"(
  v_tex0 = a_texcoord0;
  return vec4(a_position.xyz, 1.0);
)";

// The index is the program number, so entries with equal text keep their own slots. The factors
// make 0.5 count as full: 4 x 0.5 x 0.5 = 1. The 1/512 added to lookups is half a texel of a
// 256-wide table, which moves the sample from a texel's edge to its centre.
const char* const kPixelBodies[kPixelProgramCount] = {
    /* 0 */ "  return 4.0 * t * c;\n",
    /* 1 */ "  return vec4(4.0 * t.rgb * c.rgb, p_ID);\n",
    /* 2 */ "  return vec4(4.0 * t.rgb * c.rgb, 2.0 * c.a);\n",
    /* 3 */ "  return vec4(4.0 * t.rgb * c.rgb, p_ID);\n",
    /* 4 */ "  return vec4(4.0 * t.rgb * c.rgb, 2.0 * t.a * c.a);\n",
    /* 5 */ "  return vec4(4.0 * t.rgb * normal_light().rgb, 2.0 * c.a);\n",
    /* 6 */ "  return vec4(4.0 * t.rgb * normal_light().rgb, p_ID);\n",
    /* 7 */ "  return vec4(4.0 * t.rgb * c.rgb, 2.0 * t.a * p_FIX);\n",
    /* 8 */ "  return vec4(4.0 * t.rgb * c.rgb, p_FIX);\n",
    /* 9 */ "  return vec4(2.0 * t.rgb * c.rgb, p_FIX);\n",
    /* 10 */ "  return vec4(t.rgb, p_FIX);\n",
    /* 11 */ "  return 2.0 * c;\n",
    /* 12 */ "  return 2.0 * c;\n",
    /* 13 */ "  return vec4(2.0 * c.rgb, p_FIX);\n",
    /* 14 */ "  return vec4(4.0 * t.rgb * c.rgb, 1.33333 * t.a * c.a);\n",
    /* 15 */ "  return vec4(2.0 * c.rgb, c.a);\n",
    /* 16 */ "  return 2.0 * t * c;\n",
    /* 17 */ "  return t;\n",
    /* 18 */ "  return vec4(2.0 * t.rgb * c.rgb + 2.0 * c.a, t.a + 2.0 * c.a);\n",
    /* 19 */ "  return vec4(2.0 * t.rgb * c.rgb, 2.0 * c.a);\n",
    /* 20 */ "  return vec4(t.rgb, 1.0);\n",
    /* 21 */ "  return vec4(2.0 * t.rgb * c.rgb + 2.0 * c.a, t.a);\n",
    /* 22 */
    "  vec4 s = texture(Samp0, v_tex2.xy);\n"
    "  return vec4(2.0 * (1.0 - clamp(s.rgb, 0.0, 1.0)) * c.rgb, c.a);\n",
    /* 23 */ "  vec4 s = texture(Samp0, v_tex2.xy);\n  return 4.0 * s * c;\n",
    /* 24 */ "  return vec4(t.g);\n",
    /* 25 */ "  float r = tex1_at(t.g / 2.0 + 1.0 / 512.0).r;\n  return 2.0 * t * r;\n",
    /* 26 */
    "  vec4 P = tex1_at(t.g / 2.0);\n"
    "  vec4 b = texture(Samp2, v_tex0.xy);\n"
    "  return vec4(b.rgb * (2.0 * P.rgb + 1.0), 1.0);\n",
    /* 27 */
    "  float k = texture(Samp1, v_tex0.xy).b;\n"
    "  return vec4(2.0 * texture(Samp0, vec2(k + 1.0 / 512.0)).a);\n",
    /* 28 */ "  return vec4(2.0 * tex1_at(t.g + 1.0 / 512.0).a);\n",
    /* 29 */
    "  vec4 m = texture(SampMulti, v_tex1.xy);\n"
    "  return vec4(2.0 * m.rgb * c.rgb, 2.0 * t.a);\n",
    /* 30 */ "  return tex1_at(t.g / 2.0 + 1.0 / 512.0);\n",
    /* 31 */ "  return vec4(t.a, t.a, t.a, t.a);\n",
};

ParamDesc param(const char* name, ParamType type, uint32_t count = 1,
                std::vector<float> defaults = {}) {
  return ParamDesc{name, type, count, std::move(defaults)};
}

// The name must be the one the program text samples from, and texture the name of a Texture
// parameter.
SamplerDesc sampler(const char* name, const char* texture, TexFilter min, TexFilter mag,
                    TexFilter mip, TexAddress u, TexAddress v, const char* u_param = "",
                    const char* v_param = "") {
  SamplerDesc s;
  s.name = name;
  s.texture = texture;
  s.min_filter = min;
  s.mag_filter = mag;
  s.mip_filter = mip;
  s.address_u = u;
  s.address_v = v;
  s.address_u_param = u_param;
  s.address_v_param = v_param;
  return s;
}

}  // namespace

gpu::EffectDesc RenderEffectDesc() {
  gpu::EffectDesc d;
  for (const char* t : {"Tex0", "Tex1", "Tex2", "TexMulti", "NormalMap"})
    d.params.push_back(param(t, ParamType::Texture));
  d.params.push_back(param("p_FIX", ParamType::Float));
  d.params.push_back(param("p_ID", ParamType::Float));
  d.params.push_back(param("p_bBump", ParamType::Bool));
  d.params.push_back(param("g_AddressU", ParamType::Int, 1, {1}));
  d.params.push_back(param("g_AddressV", ParamType::Int, 1, {1}));
  for (const char* m :
       {"matWorld", "matSpriteProjection", "LightColorMatrix", "LightVectorMatrix",
        "ShadowProjectionMatrix", "matWaterWorldView", "matWaterAdjust", "matWaterTexture"})
    d.params.push_back(param(m, ParamType::Matrix));
  for (const char* v : {"ShadowAlpha", "p_vRefractionParam", "vecWaterScale", "vecWaterTrans"})
    d.params.push_back(param(v, ParamType::Vector));
  // The blend indices are used unchecked in the vertex programs, so vertex data must keep them
  // within 0-49.
  d.params.push_back(param("g_LocalMatrixArray", ParamType::Matrix, kLocalMatrixCount));
  d.params.push_back(param("TexScale", ParamType::Float, 1, {kTexScale}));
  d.params.push_back(param("g_iVertexShader", ParamType::Int));
  d.params.push_back(param("g_iPixelShader", ParamType::Int));

  using F = TexFilter;
  using A = TexAddress;
  // Samp1 and Samp2 use point filtering and clamping, so a table lookup returns one exact entry
  // and never mixes neighbours or wraps round.
  d.samplers = {
      sampler("Samp0", "Tex0", F::Linear, F::Linear, F::Linear, A::Wrap, A::Wrap, "g_AddressU",
              "g_AddressV"),
      sampler("Samp1", "Tex1", F::Point, F::Point, F::None, A::Clamp, A::Clamp),
      sampler("Samp2", "Tex2", F::Point, F::Point, F::None, A::Clamp, A::Clamp),
      sampler("NormalMapSampler", "NormalMap", F::Linear, F::Linear, F::Linear, A::Wrap, A::Wrap),
      sampler("SampMulti", "TexMulti", F::Linear, F::Linear, F::None, A::Clamp, A::Clamp),
  };

  const char* const grid_head = kVsGridHead;
  // The head must come first because the tails use its variables. vs copies the text, so the
  // temporary string may end with the call.
  auto grid = [&](const char* tail) { return vs((std::string(grid_head) + tail).c_str()); };
  // Order is the g_iVertexShader value. Slot 17 reuses kVs12, which is why no kVs17 exists;
  // inserting an entry would renumber those after it.
  d.vertex_programs = {vs(kVs0),    vs(kVs1),    vs(kVs2),    vs(kVs3),    vs(kVs4),
                       vs(kVs5),    vs(kVs6),    vs(kVs7),    vs(kVs8),    vs(kVs9),
                       vs(kVs10),   vs(kVs11),   grid(kVs12), grid(kVs13), grid(kVs14),
                       grid(kVs15), grid(kVs16), grid(kVs12), grid(kVs18), vs(kVs19)};
  for (const char* body : kPixelBodies) d.pixel_programs.push_back(ps(body));
  return d;
}
