#pragma once
// Projectors and shadow casters: a texture thrown onto the stage geometry from a point in space,
// either a fixed picture (light pools, window patterns) or a shadow picture drawn each frame
// into an off-screen caster target; and the receiver models, copies of the area's stage models
// whose parts are drawn again with the projected texture in force.
#include <cstdint>

#include "class/c_model.h"
#include "sdk/vu0_types.h"

struct DmaTag;
struct PacketBuilder;
struct TextureRecord;

// The model class index of receiver models in g_ModelClasses.
inline constexpr uint32_t kModelClassReceiver = 2;

// What one projector set-up leaves for its pass: the frustum planes the receiver parts are
// culled by, and the two packets the pass calls (console addresses, both ended by a return tag).
struct ProjectorPass {
  Mat4 clip;  // columns: the projector's four side planes
  uint32_t packet[2];
};

// Projector record uploaded to VU1 1000-1004: world to projector texture space, then colour.
struct alignas(16) ProjectorRecord {
  Mat4 matrix;
  uint32_t colour[4];  // R, G, B, A
};
static_assert(sizeof(ProjectorRecord) == 80);

// A copy of a stage model whose parts receive a projection. Slot i shadows stage model i.
struct alignas(16) SceneReceiverModel {
  Model base;
  uint32_t enabled;  // 0: the slot draws nothing
  uint32_t twin;     // console address of the StageModel it copies, 0 = none
};

// The stage-data callback: receiver key (the drawing pass), stage model (0 the first, 1 the
// second) and part index -> 0 skip, 1 test the bounds only, -1 as without a callback, anything
// else draw untested.
using ReceiverPartCallback = int32_t (*)(uint32_t key, uint32_t model, uint32_t part);

// What a receiver draw reads of its scene.
struct ReceiverDrawContext {
  const ProjectorPass* pass;  // the projector frustum of the current item
  uint32_t restricted;        // the receiver restriction word
  ReceiverPartCallback callback;
  uint32_t key;    // the item's receiver key
  uint32_t model;  // the receiver's slot: the stage model it shadows
};

// ---- Projector and caster set-up (per drawing item, per frame; frame packet arena) ----
// Look-at matrix of the projector (position moved by 1 in x when straight above its target).
void projector_look_at(Mat4& out, const Vec4& position, const Vec4& target);
// Perspective of (fov radians, aspect, near, far, offset x, offset y, width, height).
void projector_perspective(Mat4& out, float fov, float aspect, float n, float f, float ox, float oy,
                           float w, float h);
// The projector clip matrix: frustum planes of width factor k, applied after look_at.
void projector_clip_matrix(Mat4& out, const Mat4& look_at, float k);
// 1 when the sphere (centre xyz, radius w) lies wholly outside one of the pass's planes.
int32_t projector_sphere_outside(const Mat4& clip, const Vec4& sphere);
// Type 2: a fixed picture. colour is the item's colour word (bytes R, G, B, A).
// False when the frame arena is full (the pass is left untouched then).
bool projector_setup(ProjectorPass* out, const Vec4& position, const Vec4& target, float fov,
                     uint32_t colour);
// Types 3 to 10: a shadow caster seen from the light (fov in degrees).
bool projector_caster_setup(ProjectorPass* out, const Vec4& light, const Vec4& target,
                            float fov_degrees, float strength, uint32_t colour);
// Field of view (degrees) of a caster by its object class and kind bytes, in the current area.
float projector_caster_fov(uint32_t object_class, uint32_t kind);

// ---- Caster-target packets (built once per area into the area's block) ----
// Per frame buffer: begin A (no alpha test) and B, end C (softened target) and D.
struct CasterTargetPackets {
  uint32_t begin_a[2];
  uint32_t begin_b[2];
  uint32_t end_c[2];
  uint32_t end_d[2];
};
// Builds the eight packets from buffer (rounded up to 16); returns the end of what it used.
// view_packets: console addresses of the two frame buffers' ViewPacket records, whose clip and
// world-to-screen matrices the end packets upload.
uint32_t caster_target_packets_build(CasterTargetPackets* out, uint32_t buffer,
                                     const uint32_t view_packets[2]);

// ---- Receiver models ----
// Builds receiver storage on the stage model's chunk and texture record into buffer; returns
// the end of the buffer used. *restricted becomes 1 when a part carries group flag 0x800.
// twin is the stage model whose hidden parts the receiver leaves out (null: none).
uint32_t receiver_construct(SceneReceiverModel* receiver, const Model* twin, uint32_t chunk,
                            TextureRecord* textures, uint32_t buffer, uint32_t* restricted);
// Marks the slot as drawing nothing.
void receiver_disable(SceneReceiverModel* receiver);
// Appends call tags of the receiver's visible parts to the chain being built.
void receiver_draw(SceneReceiverModel* receiver, PacketBuilder* b, const ReceiverDrawContext& ctx);
// The class's two operations.
uint32_t receiver_layout(Model* model, uint32_t buffer);
void receiver_refresh_buffer(Model* model, uint32_t n);
