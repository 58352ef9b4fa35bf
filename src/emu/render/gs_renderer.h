#pragma once
// The render manager: GS hand-overs and micro-program draws batched into as few draw calls as
// possible, each batch translated into device state and effect parameters when it is flushed.
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "emu/gs/device_object.h"
#include "emu/gs/render_manager.h"
#include "emu/render/gs_draw_state.h"
#include "emu/render/gs_to_gpu.h"
#include "emu/render/renderer_target_view.h"
#include "platform/gpu/device.h"
#include "platform/gpu/effect.h"

struct VtxDrawInfo;

// The batch memory: vertices and 16-bit indices in system memory.
inline constexpr uint32_t kBatchVertexBytes = 0x380000;
inline constexpr uint32_t kBatchIndexCount = 0x80000 / 2;
inline constexpr uint32_t kBatchVertexLimit = 0x10000;  // addressable by 16-bit indices
// Indices past the end of the index area that a writer's last wide stores may reach.
inline constexpr uint32_t kBatchIndexSlack = 24;
// Bytes past the end of the vertex area that a writer's last wide store may reach.
inline constexpr uint32_t kBatchVertexSlack = 16;

enum class BatchKind : uint8_t { None, GsPrimitives, MicroArrays, StageBuffer, ObjectBuffer };
enum class MicroKind : uint8_t { Stage, Object, Grid, None };

struct RenderBatch {
  GsDrawState state;
  gpu::VertexDeclaration* decl = nullptr;
  uint32_t stride = 0;
  gpu::Cull cull = gpu::Cull::None;
  uint32_t primitive_count = 0, vertex_count = 0, first_index = 0, min_index = 0;
  uint32_t vertex_bytes = 0;                        // write position in the vertex area
  uint32_t index_count = 0;                         // write position in the index area
  int32_t vertex_program = -1, pixel_program = -1;  // as translated at the flush
  BatchKind kind = BatchKind::None;
  bool texture_flag = false;    // the texture cache's noOpaquePair
  bool target_texture = false;  // the texture is a render target
  bool z_write = true;
  MicroKind micro_kind = MicroKind::None;
  gpu::VertexBuffer* vertex_buffer = nullptr;
  gpu::IndexBuffer* index_buffer = nullptr;
};

// For tests and benchmarks: nothing decides by these.
struct RenderStats {
  uint64_t frames = 0;
  uint64_t draws = 0;                                 // draw calls made
  uint64_t stage_draws = 0, object_draws = 0;         // micro-program draws merged or started
  uint64_t dropped = 0;                               // hand-overs or draws that could not be drawn
  std::array<uint64_t, kFlushReasonCount> flushes{};  // batches with vertices, by reason
  uint64_t batches() const {
    uint64_t n = 0;
    for (uint64_t f : flushes) n += f;
    return n;
  }
};

// The last value given to each device state and effect parameter: setters reach the device or
// the effect only on a change.
class RenderStateCache {
 public:
  void attach(gpu::Device* device, gpu::Effect* effect);
  void reset();  // forgets everything cached
  void render_state(gpu::RenderState s, uint32_t v);
  template <typename E>
  void render_state(gpu::RenderState s, E v) {
    render_state(s, uint32_t(v));
  }
  void render_target(gpu::Surface* s);
  void depth(gpu::Surface* s);
  void texture(gpu::ParamHandle p, gpu::Texture* t);
  gpu::Texture* texture(gpu::ParamHandle p) const;
  void values(gpu::ParamHandle p, gpu::ParamType type, const float* v, uint32_t count);
  void set_int(gpu::ParamHandle p, int32_t v);
  void set_float(gpu::ParamHandle p, float v);
  void set_matrix(gpu::ParamHandle p, const float m[16]);
  void set_vector(gpu::ParamHandle p, const float v[4]);
  void stream(gpu::VertexBuffer* vb, uint32_t stride);
  void indices(gpu::IndexBuffer* ib);
  // After a user-memory draw, which leaves stream 0 and the indices unset on the device.
  void forget_stream() { stream_known_ = indices_known_ = false; }
  // A resource went: the device and the effect have already dropped it, so must the cache, or a
  // later resource at the same address would be taken for it.
  void forget(const void* resource);
  bool changed = false;

 private:
  gpu::Device* device_ = nullptr;
  gpu::Effect* effect_ = nullptr;
  std::array<uint32_t, gpu::kRenderStateCount> rs_{};
  std::array<bool, gpu::kRenderStateCount> rs_known_{};
  gpu::Surface* target_ = nullptr;
  gpu::Surface* depth_ = nullptr;
  bool target_known_ = false, depth_known_ = false;
  std::vector<std::vector<float>> params_;
  std::vector<bool> params_known_;
  std::vector<gpu::Texture*> textures_;
  std::vector<bool> textures_known_;
  gpu::VertexBuffer* stream_ = nullptr;
  uint32_t stream_stride_ = 0;
  bool stream_known_ = false;
  gpu::IndexBuffer* indices_ = nullptr;
  bool indices_known_ = false;
};

// Handles of the parameters the renderer sets on every batch.
struct RenderEffectHandles {
  gpu::ParamHandle tex0, tex1, tex2, normal_map, tex_multi, p_fix, p_id, address_u, address_v,
      vertex_shader, pixel_shader, mat_world, mat_sprite_projection, light_vector, light_color,
      shadow_projection, shadow_alpha, local_matrices, p_bump;
};

// A texture whose pixels must outlive the device: saved to memory when the device is destroyed,
// made again in the managed pool when the next one is created.
struct RenderTextureKeeper {
  std::unique_ptr<gpu::Texture>* variable = nullptr;  // the owner's; read and replaced here
  gpu::SurfaceDesc desc;                              // level 0 as it was saved
  std::vector<uint8_t> backup;  // rows of the format's own row size, in row order
  bool has_backup = false;
};

// The screen-quad vertex (XYZRHW | DIFFUSE | TEX1).
struct RenderQuadVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(RenderQuadVertex) == 28);

// The four corners of a quad drawn as a fan; only the right and bottom edges move in by half a
// pixel.
std::array<RenderQuadVertex, 4> RenderQuadVertices(float x, float y, float w, float h);

class GsRenderer : public RenderManager, public DeviceObject, public gpu::ResourceWatcher {
 public:
  explicit GsRenderer(RenderTargetSet* targets);
  ~GsRenderer() override;

  // DeviceObject.
  void Destroy() override;
  gpu::HResult OnDeviceCreated(gpu::Device* device) override {
    return RenderOnCreateDevice(device);
  }
  gpu::HResult OnDeviceReset() override { return RenderOnResetDevice(); }
  gpu::HResult OnDeviceLost() override { return RenderOnLostDevice(); }
  gpu::HResult OnDeviceDestroyed() override { return RenderOnDestroyDevice(); }

  // gpu::ResourceWatcher: the texture cache and the vertex manager destroy textures and buffers
  // inside a frame; the state cache and the pending batch must not keep them.
  void resource_destroyed(const void* resource) override;

  // The device's life: effect, declarations and kept textures follow creation and destruction;
  // the two state blocks follow reset and loss.
  gpu::HResult RenderOnCreateDevice(gpu::Device* device);
  gpu::HResult RenderOnResetDevice();
  gpu::HResult RenderOnLostDevice();
  gpu::HResult RenderOnDestroyDevice();

  // Registers a texture variable whose texture is kept across devices. Returns 0.
  int RenderKeepTexture(std::unique_ptr<gpu::Texture>* variable);
  gpu::HResult RenderKeeperSave(RenderTextureKeeper& keeper);
  gpu::HResult RenderKeeperRestore(RenderTextureKeeper& keeper, gpu::Device* device);
  std::vector<RenderTextureKeeper>& keepers() { return keepers_; }

  // The two state blocks made at reset: the saved device state, and the quad state.
  void RenderSaveDeviceState();
  void RenderRestoreDeviceState();
  void RenderApplyQuadState();

  // A textured screen quad inside the quad state the caller applied (movie frames).
  int RenderDrawTexturedQuad(float x, float y, float w, float h, gpu::Texture* texture);
  // The same with the device state saved and restored around it (render command 3).
  int RenderDrawTexturedQuadSaved(float x, float y, float w, float h, gpu::Texture* texture);
  // The surface the current TEX0 names copied to the target the current FRAME names (render
  // commands 13 and 15).
  int RenderCopyTextureToFrame(gpu::TexFilter filter);
  // A quad drawn through the effect into Block32Target (render command 16).
  int RenderDrawEffectQuad(float x, float y, float w, float h, gpu::Texture* texture);

  // RenderManager.
  int RenderKickPrimitive(const GsVertex* list, int count, int mode) override;
  // Untextured and UV lines and triangles written straight from the pairs.
  int RenderKickPairs(const uint8_t* pairs, int count, const GsVertex& first, int mode) override;
  // UV sprite runs written straight from the packets' items.
  int RenderKickSprites(const GsVertex* list, int count, const uint8_t* const* packets,
                        int packet_count, int mode) override;
  void RenderBreakBatch() override;
  void RenderTextureFlush() override {}
  int RenderRunMicroProgram(int program) override;
  bool RenderFrameSkipped() const override { return frame_skipped_; }
  void RenderSetAntialias(bool on) override;
  void RenderDeviceCommand(uint32_t command, uint32_t p, uint32_t a1, uint32_t a2) override;

  gpu::HResult RenderBeginFrame();
  gpu::HResult RenderEndFrame();
  bool batch_empty() const { return batch_empty_; }

  // Set by the frame pacing (a late frame is walked, not drawn) and by the player's model
  // loading (micro-program draws fail while it is set).
  void set_frame_skipped(bool on) { frame_skipped_ = on; }
  void set_model_reload(bool on) { model_reload_ = on; }

  gpu::Effect* effect() const { return effect_.get(); }
  gpu::Texture* memory_picture() const { return memory_picture_.get(); }
  // The memory picture of render command 2, for RenderKeepTexture.
  std::unique_ptr<gpu::Texture>* memory_picture_variable() { return &memory_picture_; }
  const RenderBatch& batch() const { return batch_; }
  const RenderStats& stats() const { return stats_; }
  void clear_stats() { stats_ = {}; }

  // The translations, reachable for tests.
  int RenderApplyGsState(RenderBatch& batch);
  // type is the hand-over's own PRIM type: one batch holds every type of its class.
  int RenderAddPrimitive(RenderBatch& batch, GsPrimType type, int count, const GsVertex* list);
  int RenderSelectTarget(GsFrame frame, gpu::Surface** out);
  int RenderBatchProjection(RenderBatch& batch);

 private:
  // The rules of RenderApplyGsState, in the order it applies them. A rule that returns false has
  // made its report: the batch cannot be drawn.
  void apply_shading(GsPrim prim);
  bool select_depth_surface(GsZbuf zbuf, const DepthMapping& depth, gpu::Surface** out);
  bool bind_target_and_depth(gpu::Surface* target, const DepthMapping& depth,
                             gpu::Surface* depth_surface);
  void apply_depth_states(RenderBatch& batch, const DepthMapping& depth);
  void apply_cull(gpu::Cull cull);
  bool apply_colour_mask(GsFrame frame);
  bool apply_alpha_test(GsTest test, GsTex0 tex0);
  bool refuse_destination_alpha_test(GsTest test);
  void apply_addressing(uint64_t clamp);
  void bind_texture(RenderBatch& batch);
  struct BlendChoice {
    bool on = false;             // PRIM ABE, before the drawing mode has its say
    int32_t pixel_program = -1;  // a program the combination needs, -1 for none
  };
  bool apply_blend(const RenderBatch& batch, BlendChoice* out);
  bool choose_programs(const RenderBatch& batch, const BlendChoice& blend, ProgramSelection* out);
  void enable_blending(bool on);
  void bind_drawing_mode_textures(const GsDrawState& s);

  // The stages of RenderAddPrimitive.
  struct TexelScale {
    float e, f;  // GS texel units x 16 to coordinates, across and down
    float c;     // STQ's T is stretched by it on a row target
  };
  bool texel_scale(GsTex0 tex0, TexelScale* out);
  // A hand-over's type and the Direct3D vertices and indices it becomes.
  struct Handover {
    GsPrimType type;
    uint32_t nv, ni;
  };
  // The current batch made ready for a hand-over of count vertices: flushed and started as the
  // registers ask. 0 when the hand-over goes in, failure (reported) when it cannot.
  int ready_handover(const GsRegisterFile& regs, uint32_t count, int mode, Handover* h);
  // The rest of ready_handover when the registers changed or the batch must be flushed or
  // started: vp is the hand-over's vertex program, same_inputs whether the registers are those
  // of the hand-over before.
  int ready_batch(const GsRegisterFile& regs, int32_t vp, bool same_inputs, uint32_t count,
                  Handover* h);
  // 0 when the type is drawable and the batch has room, failure (reported) otherwise.
  int handover_room(const RenderBatch& batch, GsPrimType type, uint32_t nv, uint32_t ni);
  // The current batch's texel scale; false (counted dropped) when its texture cannot be drawn.
  bool batch_texel_scale(TexelScale* out);
  int add_handover(RenderBatch& batch, GsPrimType type, uint32_t n, const GsVertex* list,
                   uint32_t nv, uint32_t ni);
  // The rest of add_handover once the type is drawable and the batch has room.
  int add_fitting(RenderBatch& batch, GsPrimType type, uint32_t n, const GsVertex* list,
                  uint32_t nv, uint32_t ni);
  void add_sprites(RenderBatch& batch, uint32_t n, const GsVertex* list, const TexelScale& scale);
  // add_sprites of n records from list and then of the packets' records, when the batch draws
  // UV texels at exact scales; false, with nothing written, otherwise.
  bool add_sprite_packets(RenderBatch& batch, uint32_t n, const GsVertex* list,
                          const uint8_t* const* packets, uint32_t packet_count,
                          const TexelScale& scale);
  void add_vertices(RenderBatch& batch, uint32_t n, const GsVertex* list, const TexelScale& scale);
  // current: the colour register.
  void add_pair_vertices(const uint8_t* pairs, uint32_t n, const GsVertex& first, uint32_t current,
                         const TexelScale& scale);
  void add_indices(RenderBatch& batch, GsPrimType type, uint32_t n, uint32_t first);

  // The stages of RenderMicroDrawAdd.
  struct MicroArraySize {
    uint32_t rows, stride, vertices, indices;
  };
  int add_prepared_draw(RenderBatch& batch, const VtxDrawInfo& rec, uint32_t n);
  bool switch_to_arrays(RenderBatch& batch, uint32_t stride);
  int add_to_next_batch(RenderBatch& batch, uint32_t n, uint32_t stride);
  void write_micro_arrays(RenderBatch& batch, uint32_t n, const MicroArraySize& size);

  void reset_batch();
  void flush(FlushReason reason);
  void RenderFlushBatch(RenderBatch& batch);
  int RenderDrawBatch(RenderBatch& batch);
  void RenderResetStateCache();
  int RenderMicroDrawAdd(RenderBatch& batch, uint32_t n);
  void start_micro_batch(const GsDrawState& state, int program, MicroKind kind);
  bool fits(uint32_t vertices, uint32_t indices, uint32_t stride) const;
  void RenderSetEffectHandles();
  void draw_quad(float x, float y, float w, float h);
  uint8_t* vertex_at(uint32_t byte) { return vertices_.data() + byte; }

  RenderTargetSet* targets_;
  gpu::Device* device_ = nullptr;
  std::unique_ptr<gpu::Effect> effect_;
  std::array<std::unique_ptr<gpu::VertexDeclaration>, size_t(DeclId::Count)> decls_;
  RenderEffectHandles handles_{};
  RenderStateCache cache_;
  RenderBatch batch_;
  bool batch_empty_ = true;
  bool break_pending_ = false;
  // The registers the last hand-over's drawing state was built from, and that state: a run of
  // hand-overs under unchanged registers (a sprite list rewriting the same TEX0) builds and
  // compares it once. kick_in_batch_ says the last hand-over went into the current batch, whose
  // state is then equal to it.
  struct StateInputs {
    uint64_t words[13];
    int64_t vertex_program;
    static StateInputs of(const GsRegisterFile& regs, int32_t vertex_program);
    // Equality with the registers as they stand, read in place and without a branch a word: a
    // hand-over compares them every time.
    bool same_as(const GsRegisterFile& regs, int32_t vertex_program) const;
  };
  StateInputs kick_inputs_{};
  GsDrawState kick_state_;
  bool kick_inputs_valid_ = false;
  bool kick_in_batch_ = false;
  // The current batch's texel scale, taken at its first hand-over (its TEX0 is the batch's);
  // -1 not taken yet, 0 the batch's texture cannot be drawn, 1 taken.
  TexelScale batch_scale_{};
  int8_t batch_scale_state_ = -1;
  bool frame_skipped_ = false;
  bool model_reload_ = false;
  std::vector<uint8_t> vertices_;
  std::vector<uint16_t> indices_;
  std::vector<float> last_local_matrices_;
  std::unique_ptr<gpu::Texture> memory_picture_;
  std::unique_ptr<gpu::StateBlock> saved_state_, quad_state_;
  std::vector<RenderTextureKeeper> keepers_;
  RenderStats stats_;
  // Last, so that it goes first: the members above may destroy resources as they go.
  std::unique_ptr<gpu::ResourceWatch> watch_;
};

// Null when the batch memory cannot be had.
std::unique_ptr<GsRenderer> CreateRenderManager(RenderTargetSet* targets);
