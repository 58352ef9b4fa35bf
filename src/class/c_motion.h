#pragma once
// Motion controllers: a game object's player of motions from its motion banks onto the joints
// of its model. Controllers live in the object's console memory and read their banks there in
// place; every pointer field holds a console address, and the class and callback words are
// indexes into tables of functions.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct Model;
struct PostureBlock;
struct GroundContactBlock;

// Controller flags.
inline constexpr uint32_t kMotionSkipBlend = 0x1;
inline constexpr uint32_t kMotionLimbMotionHeights = 0x2;
inline constexpr uint32_t kMotionLimbFloorFromPlane = 0x4;
inline constexpr uint32_t kMotionNoLiftLimit = 0x8;
inline constexpr uint32_t kMotionPostureHeld = 0x10;
inline constexpr uint32_t kMotionPosturePlaneHeights = 0x20;
inline constexpr uint32_t kMotionPostureActive = 0x80;
inline constexpr uint32_t kMotionGroundContact = 0x100;
inline constexpr uint32_t kMotionBoneAttached = 0x1800;

// Status bits.
inline constexpr uint32_t kMotionStatusAdvance = 0x8;
inline constexpr uint32_t kMotionStatusHold = 0x10;
inline constexpr uint32_t kMotionStatusRootMotion = 0x40;

// Channel flags of a motion record.
inline constexpr uint8_t kChannelRoot = 0x1;
inline constexpr uint8_t kChannelRotation = 0x2;
inline constexpr uint8_t kChannelTranslation = 0x4;
inline constexpr uint8_t kChannelAttached = 0x8;
inline constexpr uint8_t kChannelJointRecord = 0x10;
inline constexpr uint8_t kChannelScale = 0x20;

// Joint flags the controllers read and write.
inline constexpr uint16_t kJointNotBlended = 0x1;
inline constexpr uint16_t kJointMaskB = 0x2;
inline constexpr uint16_t kJointMaskA = 0x4;
inline constexpr uint16_t kJointLayerDriven = 0x8;
inline constexpr uint16_t kJointLocked = 0x10;

// The six operation tables, in table order (not the kind number).
enum MotionClass : uint32_t {
  kMotionClassBase = 0,
  kMotionClassLayers = 1,
  kMotionClassQuat = 2,
  kMotionClassMtx = 3,
  kMotionClassDelta = 4,
  kMotionClassSub = 5,
  kMotionClassCount = 6,
};

// Fields common to every kind (208 bytes). Vectors are float arrays: the kinds that start on a
// 4-byte boundary keep them at 4-byte alignment.
struct MotionController {
  uint32_t class_index;
  uint32_t spare04[3];
  float root_step[4];       // root translation of the last step
  float plane[4];           // normal x, 1 / normal y, normal z, d
  uint32_t motion_bank[4];  // console addresses of the object's banks (the set's data slots)
  int32_t plane_valid;      // -1 none, 0 valid
  uint32_t flags;
  emu::cptr<Model> model;
  emu::cptr<Model> attached;  // whose joints channels with flag 0x8 drive
  emu::cptr<PostureBlock> posture;
  emu::cptr<GroundContactBlock> ground;
  emu::cptr<Model> other;  // the other model of an attachment
  float attach_offset[3];
  int16_t attach_angles[3];
  uint8_t attach_bone;
  uint8_t attach_joint;
  float scale;
  uint32_t spare6c;
  uint32_t callback[3];  // start, sample, blend: indexes into the layered controller's tables
  uint32_t callback_user[3];
  uint32_t bank;         // current bank
  uint32_t record;       // current motion record
  uint32_t flag_bytes;   // channel flags
  uint32_t joint_bytes;  // channel joints
  uint32_t offsets;      // channel (or frame) offset table
  uint32_t events;       // event table
  float blend_total;
  float blend_remaining;
  uint32_t status;
  uint32_t event;
  uint32_t prev_event;
  uint32_t event_mask;
  uint32_t state;  // 0 running, 1 last frame reached or wrapped
  int32_t frame;
  uint16_t last_frame;
  uint8_t motion;  // current motion number
  uint8_t prev_motion;
  uint8_t channel_count;
  uint8_t joint_offset;  // of the attached model
  uint8_t kind;
  uint8_t spare_c7;
};
static_assert(sizeof(MotionController) == 208);
static_assert(alignof(MotionController) == 4);

// Kind 2: per-frame quaternions and vectors (224 bytes).
struct MotionControllerQuat : MotionController {
  float last_root[4];
};
static_assert(sizeof(MotionControllerQuat) == 224);

inline constexpr uint32_t kMotionCursors = 64;

// Kind 3: delta-coded streams (480 bytes).
struct MotionControllerDelta : MotionController {
  uint32_t cursor[kMotionCursors];  // console addresses in the channels' streams
  float rotation_scale;
  float translation_scale;
  uint8_t first_frame;  // 1 = the next decoded frame is raw
  uint8_t spare[7];
};
static_assert(sizeof(MotionControllerDelta) == 480);

// Kind 4: the secondary controller, played once (496 bytes).
struct MotionControllerSub : MotionControllerDelta {
  uint8_t zeroed[16];
};
static_assert(sizeof(MotionControllerSub) == 496);

// Kind 1: the layered controller (512 bytes, layers and joint records placed after it).
struct MotionLayer;
struct alignas(16) MotionControllerLayers : MotionController {
  Mat4 track_root[4];
  uint8_t spare16[16];
  emu::cptr<MotionLayer> layers;
  uint32_t joint_templates;  // 144-byte joint-record templates
  emu::cptr<MotionLayer> eval_layer;
  int32_t eval_position;  // 24.8
  float eval_time;        // eval_position / 256
  float lift_limit;
  uint8_t layer_count;
  uint8_t record_count;
  uint8_t pose_slot;
  uint8_t pivot_joint;  // 255 = none
  uint8_t track[4];     // layer index, bit 7 set = none
};
static_assert(sizeof(MotionControllerLayers) == 512);

// One layer of the layered controller (784 bytes).
inline constexpr uint32_t kLayerChannels = 64;
struct MotionLayer {
  float root_last[4];         // root sample at the last frame
  float root_prev[4];         // previous root sample
  float root_delta[4];        // root delta of the last step
  float root_delta_start[4];  // kept for layer flag 0x100
  uint32_t channel_data[kLayerChannels];
  uint16_t cursor[kLayerChannels][3];  // the last key index found, per component
  uint32_t joint_records;              // record count x 256 bytes
  uint32_t record;
  uint32_t flag_bytes;
  uint32_t joint_bytes;
  uint32_t events;
  uint32_t flags;
  uint32_t state;
  uint8_t root_channel;  // bit 7 set: none
  uint8_t motion;
  uint8_t channel_count;
  uint8_t spare;
  int32_t position;      // 24.8
  int32_t end_position;  // 24.8
  int32_t speed;         // 8.8
  float last_frame;
  int32_t shown_frame;
  float blend_total;
  float blend_remaining;
  uint32_t event;
  uint32_t event2;
  uint32_t bank;
  uint8_t spare_end[8];
};
static_assert(sizeof(MotionLayer) == 784);

// 40 bytes.
struct PostureBlock {
  float target_side, target_front;
  float side, front;
  float start_side, start_front;
  float target_lift, lift, start_lift;
  uint8_t mode;  // PostureMode
  uint8_t length;
  uint8_t counter;
  uint8_t spare;
};
static_assert(sizeof(PostureBlock) == 40);
enum PostureMode : uint8_t {
  kPostureLevel = 0,
  kPostureAbove = 1,
  kPostureBelow = 2,
  kPostureBelowFast = 3,
  kPostureOff = 4,
};
inline constexpr uint8_t kPostureTransition = 8;

inline constexpr uint32_t kGroundSlots = 8;
// 656 bytes.
struct alignas(16) GroundContactBlock {
  Mat4 saved[kGroundSlots];
  float height_offset[kGroundSlots];
  int32_t surface[kGroundSlots];  // surface id of the last probe, -1 at set-up
  uint8_t enabled[kGroundSlots];
  uint8_t blend_length[kGroundSlots];
  uint8_t counter[kGroundSlots];
  uint8_t joint[kGroundSlots];
  uint8_t axis[kGroundSlots];  // row index in bits 0-6, bit 7 reversed
  uint8_t row_order[kGroundSlots];
  uint8_t clamp[kGroundSlots];
  uint8_t release[kGroundSlots];
  uint8_t delay[kGroundSlots];
  uint32_t mode;
  uint16_t counters[2];
};
static_assert(sizeof(GroundContactBlock) == 656);

// A slot's configuration record (8 bytes).
struct GroundSlotRecord {
  float height_offset;
  uint8_t joint;
  uint8_t axis;
  uint8_t row_order;
  uint8_t clamp;
};
static_assert(sizeof(GroundSlotRecord) == 8);

// The operations of a class, in slot order.
struct MotionOps {
  void (*begin_frame)(MotionController* c);
  uint32_t (*keep)(MotionController* c, uint32_t track);
  uint32_t (*start)(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags);
  uint32_t (*step)(MotionController* c, Vec4* root);
  void (*blend_step)(MotionController* c);
};
extern const MotionOps g_MotionClasses[kMotionClassCount];
// The table the controller's class word names (the base table for a bad word).
const MotionOps& motion_ops(const MotionController* c);

// Start code: motion number, blend frames, start frame.
constexpr uint32_t motion_code(uint32_t motion, uint32_t blend = 0, uint32_t frame = 0) {
  return (motion & 0xff) | (blend & 0xff) << 8 | frame << 16;
}

// The game object's controller pointers; the object record embeds this block.
struct MotionObjectLinks {
  emu::cptr<MotionController> motion;  // primary
  emu::cptr<MotionController> motion_current;
  emu::cptr<MotionController> motion_secondary;
};

// Motion banks are read in place, so their size is kept beside them: the loader registers each
// bank chunk with its byte count, and every read of a bank's records, tables, curves and streams
// stays inside it. A bank that was never registered is bounded by console memory alone.
void motion_bank_register(uint32_t bank, uint32_t size);
// Forgets every registered bank (a fresh run).
void motion_banks_forget();

// Creation options.
inline constexpr uint32_t kMotionOptionSecondary = 1;
inline constexpr uint32_t kMotionOptionGroundContact = 2;
inline constexpr uint32_t kMotionOptionPosture = 4;

uint32_t motion_controller_size(uint32_t kind, uint32_t layers, uint32_t records, uint32_t options);
// Places the controller (and what the options ask for) from buffer; bytes used.
uint32_t motion_controller_create(uint32_t buffer, MotionObjectLinks* object, uint32_t kind,
                                  uint32_t layers, uint32_t records, uint32_t options);
void motion_base_init(MotionController* c);
void motion_bind_model(MotionController* c, Model* model, uint32_t mask);

// The base table's operations, shared by the single-motion kinds.
void motion_begin_frame(MotionController* c);
uint32_t motion_keep(MotionController* c, uint32_t track);
uint32_t motion_null_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags);
uint32_t motion_null_step(MotionController* c, Vec4* root);
void motion_null_blend(MotionController* c);

uint32_t motion_quat_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags);
uint32_t motion_quat_step(MotionController* c, Vec4* root);
void motion_quat_blend_step(MotionController* c);
uint32_t motion_mtx_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags);
uint32_t motion_mtx_step(MotionController* c, Vec4* root);
void motion_mtx_blend_step(MotionController* c);
uint32_t motion_delta_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags);
uint32_t motion_delta_step(MotionController* c, Vec4* root);
void motion_delta_blend_step(MotionController* c);
// Kind 4 takes (bank, motion number); flags are not read.
uint32_t motion_sub_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags);
uint32_t motion_sub_step(MotionController* c, Vec4* root);

// The layered controller (kind 1).
void motion_layers_init(MotionControllerLayers* c, uint32_t layers, uint32_t records);
void motion_layers_begin_frame(MotionController* c);
uint32_t motion_layers_keep(MotionController* c, uint32_t track);
uint32_t motion_layers_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags);
uint32_t motion_layers_step(MotionController* c, Vec4* root);
void motion_layers_blend_step(MotionController* c);

// Advance results of a layer (also its state word).
inline constexpr uint32_t kLayerLastStep = 1;
inline constexpr uint32_t kLayerReachedStart = 2;
inline constexpr uint32_t kLayerWrappedForwards = 4;
inline constexpr uint32_t kLayerWrappedBackwards = 8;
inline constexpr uint32_t kLayerNoMotion = 16;
// Moves the layer's position one step and gathers the events of the frames passed; the result.
uint32_t motion_layer_advance(MotionLayer* l, uint32_t event_mask);
// The root delta since the last sample, continuous across a wrap (the layer's state is the
// advance result of the last step); a first sample after a placing start sets *root instead.
void motion_layer_root_step(MotionControllerLayers* c, MotionLayer* l, Vec4* root);

// The three pose buffers of the layered controllers: 0 the main pose, 1 the overlay pose, 2 the
// saved start pose; one matrix per joint index. Null for another index.
inline constexpr uint32_t kPoseBufferCount = 3;
inline constexpr uint32_t kPoseBufferJoints = 64;
inline constexpr uint32_t kPoseMain = 0;
inline constexpr uint32_t kPoseOverlay = 1;
inline constexpr uint32_t kPoseStart = 2;
Mat4* motion_pose_buffer(uint32_t b);

// Track accessors (track n & 3): the layer of the track, or the "none" value without one.
MotionLayer* motion_track_layer(MotionControllerLayers* c, uint32_t n);
void motion_set_speed(MotionControllerLayers* c, int32_t speed, uint32_t n);
int32_t motion_get_speed(MotionControllerLayers* c, uint32_t n);
int32_t motion_get_frame(MotionControllerLayers* c, uint32_t n);
int32_t motion_get_end_frame(MotionControllerLayers* c, uint32_t n);
int32_t motion_get_position(MotionControllerLayers* c, uint32_t n);
uint32_t motion_snap_to_frame(MotionControllerLayers* c, uint32_t n);
int32_t motion_get_shown_frame(MotionControllerLayers* c, uint32_t n);
uint32_t motion_get_event(MotionControllerLayers* c, uint32_t n);
uint32_t motion_get_prev_event(MotionControllerLayers* c, uint32_t n);
void motion_clear_event_bits(MotionControllerLayers* c, uint32_t bits, uint32_t n);
void motion_clear_prev_event_bits(MotionControllerLayers* c, uint32_t bits, uint32_t n);
void motion_clear_events(MotionControllerLayers* c, uint32_t n);
void motion_set_blend_weight(MotionControllerLayers* c, float w, uint32_t n);
float motion_get_blend_weight(MotionControllerLayers* c, uint32_t n);
uint32_t motion_get_track_flags(MotionControllerLayers* c, uint32_t n);
void motion_set_track_flags(MotionControllerLayers* c, uint32_t flags, uint32_t n);
// Position (24.8) of the track's layer, its shown frame and its events as if it had just got
// there; the layer is published. 1, or 0 without a layer.
uint32_t motion_set_position(MotionControllerLayers* c, int32_t position, uint32_t n);
// (bank index among the four << 8) | motion number; 0xffff without a layer; a bank that is not
// one of the four gives its address with the low 16 bits set.
uint32_t motion_get_track_motion(MotionControllerLayers* c, uint32_t n);
// The layer's root delta turned about y by angle (4096 a turn).
void motion_turn_track_root(MotionControllerLayers* c, int32_t angle, uint32_t n);
void motion_get_track_root_delta(MotionControllerLayers* c, Vec4* out, uint32_t n);
// The layer's motion, frame, events, blend and flags copied into the common fields, where the
// shared services and the object code read them.
void motion_layer_publish(MotionControllerLayers* c, const MotionLayer* l);

// The layered controller's start, sample and blend callbacks: the controller's three callback
// words index a table the object code installs (0 = none); the user word goes along, and the
// blend callback gets the blend factor (0 for the others).
using MotionLayerCallback = void (*)(MotionControllerLayers* c, Mat4* pose, uint32_t user, float t);
void motion_layers_set_callbacks(const MotionLayerCallback* table, uint32_t count);

// Samples the layer's channels into pose at its position, moves the root vector by (or, after a
// placing start, to) its root motion, then advances the layer; the advance result.
uint32_t motion_layer_sample(MotionControllerLayers* c, MotionLayer* l, Mat4* pose, Vec4* root);

// Tracks 0-3 given their layers (bit 7 set: none); the layers' flags cleared and the templates
// of the model's two-bone limbs set up again.
void motion_layers_assign(MotionControllerLayers* c, uint32_t track0, uint32_t track1,
                          uint32_t track2, uint32_t track3);
// The overlays of tracks 3 and 2 blended into the main pose by their weights, onto tracks 1 and
// 0 (only with two or more layers).
void motion_layers_mix_overlays(MotionControllerLayers* c);
// The main pose blended towards the overlay pose (layer flag 0x2) or the saved start pose by the
// layer's weight, for the unflagged joints that pass its mask.
void motion_blend_pose_buffers(MotionControllerLayers* c, const MotionLayer* l);

// Shared services.
uint32_t motion_get_current_motion(const MotionController* c);
void motion_set_joint_masks(MotionController* c, uint32_t a_low, uint32_t a_high, uint32_t b_low,
                            uint32_t b_high);
void motion_attach_to_bone(MotionController* c, Model* model, uint32_t offset, uint32_t joint,
                           Model* other, uint8_t bone, float x, float y, float z, int16_t ax,
                           int16_t ay, int16_t az);
void motion_reattach_bone(MotionController* c, Mat4* slot);
void motion_scale_root_motion(const MotionController* c, Vec4* v, float x);
void motion_set_ground_plane_point(MotionController* c, float x, float y, float z);
void motion_probe_ground_plane(MotionController* c);
void motion_joint_world_matrix(const MotionController* c, uint32_t j, Mat4* out);

// Posture.
void motion_posture_hold(MotionController* c);
void motion_posture_reset(MotionController* c);
void motion_adapt_to_ground(MotionController* c, uint32_t on, float height, Vec4* position,
                            const Vec4* reference);

// Ground contact.
void motion_foot_ik_enable(MotionController* c, uint32_t mode);
void motion_foot_ik_disable(MotionController* c);
uint32_t motion_foot_ik_set(MotionController* c, uint32_t slot, const GroundSlotRecord* record,
                            uint32_t release, uint32_t delay, uint32_t length);
void motion_foot_ik_update(MotionController* c, Vec4* position);
uint32_t motion_foot_ik_idle(const MotionController* c);
