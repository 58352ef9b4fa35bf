/*
 * Remembers the states, targets, buffers and effect parameters last sent, so that a setter given
 * the same value again returns without a call to the device or effect. A remembered value counts
 * only while its known flag is set; attach and reset clear the flags, which forces the next set
 * through. Parameter and texture changes also raise changed, the sign that the effect needs
 * commit_changes before a draw. State set past this class makes the record wrong until it is
 * forgotten or restored.
 */
#include <cstring>

#include "emu/render/gs_renderer.h"

// The reset is needed because values set while there was no device were recorded but not sent.
void RenderStateCache::attach(gpu::Device* device, gpu::Effect* effect) {
  device_ = device;
  effect_ = effect;
  reset();
}

void RenderStateCache::reset() {
  rs_known_.fill(false);
  target_known_ = depth_known_ = stream_known_ = indices_known_ = false;
  params_.clear();
  params_known_.clear();
  textures_.clear();
  textures_known_.clear();
}

// A later resource could get the same address as one that is gone, and the setters would then take
// it for the one already bound and skip the call.
void RenderStateCache::forget(const void* resource) {
  if (!resource) return;
  if (target_ == resource) {
    target_ = nullptr;
    target_known_ = false;
  }
  if (depth_ == resource) {
    depth_ = nullptr;
    depth_known_ = false;
  }
  // The effect has unbound the texture: null is what it holds now.
  for (gpu::Texture*& t : textures_)
    if (t == resource) t = nullptr;
  if (stream_ == resource) {
    stream_ = nullptr;
    stream_known_ = false;
  }
  if (indices_ == resource) {
    indices_ = nullptr;
    indices_known_ = false;
  }
}

void RenderStateCache::render_state(gpu::RenderState s, uint32_t v) {
  const uint32_t i = uint32_t(s);
  if (rs_known_[i] && rs_[i] == v) return;
  rs_known_[i] = true;
  rs_[i] = v;
  if (device_) device_->set_render_state(s, v);
}

// Recorded only on success, so a refused target is tried again at the next call. Null changes
// nothing.
void RenderStateCache::render_target(gpu::Surface* s) {
  if (target_known_ && target_ == s) return;
  if (device_ && s && device_->set_render_target(0, s) >= 0) {
    target_known_ = true;
    target_ = s;
  }
}

// Unlike in render_target, null is a value here: it is recorded and passed on.
void RenderStateCache::depth(gpu::Surface* s) {
  if (depth_known_ && depth_ == s) return;
  depth_known_ = true;
  depth_ = s;
  if (device_) device_->set_depth_stencil_surface(s);
}

// The handle is the index, so handle 7 grows the arrays to 8 slots. A negative handle is ignored.
void RenderStateCache::texture(gpu::ParamHandle p, gpu::Texture* t) {
  if (p < 0) return;
  if (size_t(p) >= textures_.size()) {
    textures_.resize(size_t(p) + 1, nullptr);
    textures_known_.resize(size_t(p) + 1, false);
  }
  if (textures_known_[p] && textures_[p] == t) return;
  textures_known_[p] = true;
  textures_[p] = t;
  if (effect_) effect_->set_texture(p, t);
  changed = true;
}

gpu::Texture* RenderStateCache::texture(gpu::ParamHandle p) const {
  return p >= 0 && size_t(p) < textures_.size() ? textures_[p] : nullptr;
}

void RenderStateCache::values(gpu::ParamHandle p, gpu::ParamType type, const float* v,
                              uint32_t count) {
  if (p < 0) return;
  if (size_t(p) >= params_.size()) {
    params_.resize(size_t(p) + 1);
    params_known_.resize(size_t(p) + 1, false);
  }
  std::vector<float>& cached = params_[p];
  // Compared byte for byte, so that a NaN or -0 is a change too.
  if (params_known_[p] && cached.size() == count &&
      std::memcmp(cached.data(), v, count * sizeof(float)) == 0)
    return;
  params_known_[p] = true;
  cached.assign(v, v + count);
  if (effect_) {
    switch (type) {
      case gpu::ParamType::Int:
        effect_->set_int(p, int32_t(v[0]));
        break;
      case gpu::ParamType::Float:
        effect_->set_float(p, v[0]);
        break;
      case gpu::ParamType::Bool:
        effect_->set_bool(p, v[0] != 0);
        break;
      case gpu::ParamType::Vector:
        effect_->set_vector(p, v);
        break;
      case gpu::ParamType::Matrix:
        // A count of 48 goes out as an array of 48 / 16 = 3 matrices.
        if (count == 16)
          effect_->set_matrix(p, v);
        else
          effect_->set_matrix_array(p, v, count / 16);
        break;
      case gpu::ParamType::Texture:
        break;
    }
  }
  changed = true;
}

// The value travels as a float, which holds whole numbers exactly up to 16777216.
void RenderStateCache::set_int(gpu::ParamHandle p, int32_t v) {
  const float f = float(v);
  values(p, gpu::ParamType::Int, &f, 1);
}
void RenderStateCache::set_float(gpu::ParamHandle p, float v) {
  values(p, gpu::ParamType::Float, &v, 1);
}
void RenderStateCache::set_matrix(gpu::ParamHandle p, const float m[16]) {
  values(p, gpu::ParamType::Matrix, m, 16);
}
void RenderStateCache::set_vector(gpu::ParamHandle p, const float v[4]) {
  values(p, gpu::ParamType::Vector, v, 4);
}

void RenderStateCache::stream(gpu::VertexBuffer* vb, uint32_t stride) {
  if (stream_known_ && stream_ == vb && stream_stride_ == stride) return;
  stream_known_ = true;
  stream_ = vb;
  stream_stride_ = stride;
  if (device_) device_->set_stream_source(0, vb, 0, stride);
}

void RenderStateCache::indices(gpu::IndexBuffer* ib) {
  if (indices_known_ && indices_ == ib) return;
  indices_known_ = true;
  indices_ = ib;
  if (device_) device_->set_indices(ib);
}
