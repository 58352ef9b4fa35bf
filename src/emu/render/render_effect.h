#pragma once
// The effect every GS and micro-program draw goes through: technique "WithTex", pass "P0",
// 20 vertex programs and 32 pixel programs chosen by g_iVertexShader and g_iPixelShader.
#include "platform/gpu/effect.h"

inline constexpr int kVertexProgramCount = 20;
inline constexpr int kPixelProgramCount = 32;
// TexScale keeps its default: texture coordinates of model data are 4.12 fixed point.
inline constexpr float kTexScale = 1.0f / 4096.0f;
inline constexpr uint32_t kLocalMatrixCount = 50;

gpu::EffectDesc RenderEffectDesc();
