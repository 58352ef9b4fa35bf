#pragma once
// The effect: one technique of one pass whose vertex and pixel programs are chosen from two
// arrays by two integer parameters, and named parameters that the programs read.
//
// Programs are GLSL 3.30 bodies. A vertex program defines `vec4 vs_main()` returning the
// Direct3D clip position; a pixel program defines `vec4 ps_main()` returning the colour. The
// layer adds the rest: `#version`, every parameter as a uniform of its own name (textures through
// their samplers, named as in the description), matrix arrays in a std140 uniform block,
// `VDR3_COLOR_INTERP` (`flat` or `smooth` by the shade mode; declare the colour varying with it),
// and the epilogues that turn Direct3D clip space into OpenGL's (half-pixel shift, rows top
// first, depth 0..1) and run the alpha test. Vertex inputs are named by declaration usage:
// a_position (POSITION and POSITIONT), a_blendweight, a_blendindices, a_normal, a_color0,
// a_color1, a_texcoord0 .. a_texcoord7, a_tangent, a_binormal. A D3DCOLOR arrives as (r, g, b, a)
// of its 0xAARRGGBB word. Pre-transformed vertices (POSITIONT) skip vertex processing, as in
// Direct3D: the vertex program runs for its other outputs only (so it must declare a_position)
// and the vertex lands at its own screen position.
//
// Matrices are taken as given (Direct3D's rows); in GLSL `m * v` is the row-vector product
// v x M, and m[i] is row i.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu_types.h"

namespace gpu {

class Texture;

enum class ParamType : uint32_t { Texture, Float, Bool, Int, Vector, Matrix };

struct ParamDesc {
  std::string name;
  ParamType type = ParamType::Float;
  uint32_t count = 1;           // elements; matrices above 1 live in a uniform block
  std::vector<float> defaults;  // per element: 1 value, 4 for a vector, 16 for a matrix
};

struct SamplerDesc {
  std::string name;     // the GLSL sampler2D uniform
  std::string texture;  // the texture parameter it samples
  TexFilter min_filter = TexFilter::Linear, mag_filter = TexFilter::Linear;
  TexFilter mip_filter = TexFilter::None;
  TexAddress address_u = TexAddress::Clamp, address_v = TexAddress::Clamp;
  // When named, an Int parameter holding the TexAddress value overrides the constant.
  std::string address_u_param, address_v_param;
};

struct EffectDesc {
  std::string technique = "WithTex";
  std::string pass = "P0";
  std::vector<ParamDesc> params;
  std::vector<SamplerDesc> samplers;  // sampler i uses texture stage i
  std::vector<std::string> vertex_programs;
  std::vector<std::string> pixel_programs;
  std::string vertex_select = "g_iVertexShader";  // Int parameters choosing the programs
  std::string pixel_select = "g_iPixelShader";
};

using ParamHandle = int32_t;
inline constexpr ParamHandle kNoParam = -1;

class Effect {
 public:
  virtual ~Effect() = default;

  virtual HResult set_technique(const char* name) = 0;
  // save_state: capture the device state at begin and apply it at end.
  virtual HResult begin(uint32_t* passes, bool save_state) = 0;
  // Sets the pass's textures, sampler states and the selected programs on the device.
  virtual HResult begin_pass(uint32_t pass) = 0;
  // Inside a pass, parameter changes reach the device only here.
  virtual HResult commit_changes() = 0;
  virtual HResult end_pass() = 0;
  virtual HResult end() = 0;
  virtual HResult on_lost_device() = 0;
  virtual HResult on_reset_device() = 0;

  virtual ParamHandle parameter_by_name(const char* name) const = 0;
  virtual HResult set_texture(ParamHandle p, Texture* texture) = 0;
  virtual HResult set_float(ParamHandle p, float value) = 0;
  virtual HResult set_bool(ParamHandle p, bool value) = 0;
  virtual HResult set_int(ParamHandle p, int32_t value) = 0;
  virtual HResult set_vector(ParamHandle p, const float value[4]) = 0;
  virtual HResult set_matrix(ParamHandle p, const float value[16]) = 0;
  // count matrices from the first element.
  virtual HResult set_matrix_array(ParamHandle p, const float* values, uint32_t count) = 0;

  virtual Texture* get_texture(ParamHandle p) const = 0;
  // The parameter's current values (floats; ints and bools as their numbers), empty if none.
  virtual std::vector<float> get_values(ParamHandle p) const = 0;

  // By name, as the port sets most parameters.
  HResult set_texture(const char* name, Texture* t) {
    return set_texture(parameter_by_name(name), t);
  }
  HResult set_float(const char* name, float v) { return set_float(parameter_by_name(name), v); }
  HResult set_bool(const char* name, bool v) { return set_bool(parameter_by_name(name), v); }
  HResult set_int(const char* name, int32_t v) { return set_int(parameter_by_name(name), v); }
  HResult set_vector(const char* name, const float v[4]) {
    return set_vector(parameter_by_name(name), v);
  }
  HResult set_matrix(const char* name, const float v[16]) {
    return set_matrix(parameter_by_name(name), v);
  }
  HResult set_matrix_array(const char* name, const float* v, uint32_t count) {
    return set_matrix_array(parameter_by_name(name), v, count);
  }
};

}  // namespace gpu
