#pragma once
// The game-object record. Every object lives in console memory: a 16-byte ObjectNode at the start
// of its block and the object right behind it, so node + 16 is the object and 32-bit words of the
// game (owners, targets, children, list links) can hold either. Code a record names (hooks,
// callbacks) is an index into the object code table (object_code.h), never a host pointer.
#include <cstdint>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_sequence.h"
#include "emu/memory/console_memory.h"
#include "game/object/attack_record.h"

struct GameObject;
struct ClothSet;
struct PointChain;
struct JiggleJoint;
struct JointBodySet;
struct MeshShadow;
struct ShadowRecord;
struct CollisionSphere;
struct CollisionBody;
struct HitVolume;
struct TriggerNode;

// An index into the object code table; 0 is no code.
using ObjCode = uint32_t;

// In front of every managed object, at the start of its block.
struct ObjectNode {
  emu::cptr<ObjectNode> next;
  emu::cptr<GameObject> object;  // always node + 16
  uint8_t pool;                  // 0: the work heap
  uint8_t removed;               // set by obj_destroy, freed by obj_remove_marked_all
  uint8_t pad[6];
};
static_assert(sizeof(ObjectNode) == 16);

// Object flags.
inline constexpr uint16_t kObjActive = 0x0001;
inline constexpr uint16_t kObjVisible = 0x0002;
inline constexpr uint16_t kObjCameraTest = 0x0004;
inline constexpr uint16_t kObjTakenAway = 0x0008;
inline constexpr uint16_t kObjHidden = 0x0010;
inline constexpr uint16_t kObjEventHeld = 0x0020;
inline constexpr uint16_t kObjCastsShadow = 0x0040;
inline constexpr uint16_t kObjKeepsJointShadow = 0x0100;
inline constexpr uint16_t kObjPhysicsStopped = 0x0200;
inline constexpr uint16_t kObjAreaA02 = 0x0400;

// Routine bytes.
inline constexpr uint8_t kRoutineInit = 0;
inline constexpr uint8_t kRoutineMain = 1;
inline constexpr uint8_t kRoutineEnd = 2;
inline constexpr uint8_t kRoutineFree = 3;
inline constexpr uint8_t kRoutinePassive = 4;

inline constexpr uint32_t kObjChildSlots = 8;
inline constexpr uint32_t kObjHitVolumeSlots = 16;

// The attack that struck the object this frame (filled by the hit reception).
struct LastHitBlock {
  uint32_t attack_flags;
  uint32_t second_flags;
  emu::cptr<GameObject> attacker;
  emu::cptr<HitVolume> attack_volume;
  emu::cptr<HitVolume> own_volume;
  int32_t damage;
  uint8_t param19;
  uint8_t attack_id;
  uint8_t spare0;
  uint8_t param18;
  uint8_t direction;
  uint8_t direction_class;
  uint8_t owner_class;
  uint8_t owner_kind;
  uint8_t owner_sub;
  uint8_t hit_stun;  // the attack's hit-stop frames: how long a struck armoured enemy freezes
  uint8_t param17;
  uint8_t fixed_direction;
  uint32_t param20;
  int16_t attacker_yaw;
  uint16_t stun_added;
  Vec4 attacker_position;
  Vec4 attacker_prev_position;
};

// The death-effect record of enemies with its private vertex copy.
struct DisposeRecord {
  uint8_t phase;
  uint8_t copy_state;  // 0 none, 1 copied, 2 registered for both frame buffers
  uint16_t word0;
  uint16_t param_a;
  uint16_t value;
  uint32_t word1;
  emu::cptr<uint8_t> copy_buffer;
  emu::cptr<uint8_t> copy_cursor;
  uint32_t word2;
  uint8_t copy_frame_buffer;
  uint8_t frames;
  uint16_t alpha;
};

// Joint aiming state.
struct LookAtBlock {
  uint8_t active;
  uint8_t first_frame;  // 1 when the target was set this frame
  uint8_t aim_joint;    // joint index + 1
  uint8_t ref_joint;    // joint index + 1
  Vec4 target;
  Vec4 aim;
};

// The common head of every class.
struct GameObject {
  uint8_t alive;
  uint8_t class_id;
  uint8_t kind;
  uint8_t sub;
  uint8_t state;
  uint8_t sub_state;
  uint8_t parameter;
  uint8_t step;
  uint8_t routine;
  uint8_t number;
  uint16_t flags;
  uint32_t reserved;
  uint32_t motion_banks[4];  // console addresses of the asset set's chunks
  uint32_t model_data;
  uint32_t asset_extra;
  emu::cptr<Model> model;
  // The controller pointers: primary, active (the one driving the model) and secondary. They stay
  // one block because the controller's creation fills them together.
  MotionObjectLinks motion_links;
  emu::cptr<ShadowRecord> shadow_records;
  emu::cptr<MeshShadow> mesh_shadow;
  emu::cptr<JiggleJoint> jiggle;
  emu::cptr<PointChain> point_chains;
  emu::cptr<ClothSet> cloth;
  emu::cptr<JointBodySet> joint_bodies;
  emu::cptr<SequencePlayer> sequence;
  emu::cptr<uint8_t> extra_work;
  ObjCode frame_hook;
  ObjCode area_start_hook;
  emu::cptr<GameObject> owner;
  emu::cptr<GameObject> children[kObjChildSlots];
  Vec4 position;
  Vec4 prev_position;
  Vec4 destination;
  Vec4 second_vector;
  Vec4 scale;
  AngleVec angles;
  uint16_t fade;
  uint16_t kind_word;
  uint16_t stun;
  uint8_t countdown;  // the hit guard: frames it keeps its own hit volumes off after a hit
  uint8_t target_class;
  // Room characters: the damage taken since the last big flinch; runs down one a frame. It sits
  // in what was padding, so the record keeps its size.
  uint16_t damage_sum;
  uint32_t frame_flags;  // cleared before every routine call
  uint32_t prev_frame_flags;
  // Collision spheres.
  uint32_t sphere_flags;
  uint8_t sphere_count;
  uint8_t sphere_status;
  uint8_t touch_count;
  float push_weight;
  emu::cptr<CollisionSphere> spheres;
  emu::cptr<CollisionBody> floor_body;
  // Hit volumes.
  uint8_t hit_volume_count;
  uint8_t hits_dealt;
  uint8_t hits_taken;
  emu::cptr<HitVolume> hit_volumes[kObjHitVolumeSlots];
  ObjCode hit_reaction;
  // The effect block a kind sets: four counts, then its joint-point table, joint-list table and
  // joint-offset table, and last its spark set, the hit-effect descriptor of the first passive
  // frame's sparks.
  uint8_t effect_params[4];
  emu::cptr<uint8_t> effect_data[3];
  emu::cptr<uint8_t> hit_effect;
  LastHitBlock last_hit;
  uint8_t hit_stop;
  uint8_t hit_stop_prev;
  // Enemies: 1 once a warp portal has taken them. It sits in what was padding.
  uint8_t portal_caught;
  // Actors: while non-zero, arrows stuck in the actor fall away. It sits in what was padding.
  uint8_t shed_flag;
  uint32_t hit_attr;      // parts: the side they fight for; enemies: the first of four words
  uint32_t hit_words[3];  // enemies: the other three words of the enemy code
  DisposeRecord dispose;
  LookAtBlock look_at;
  // Bits 28-30 are effect family 31's aura marks; nothing else reads or writes this word.
  uint32_t effect_marks;
};

// What actor classes (0, 1, 2, 3, 5, 6, 7) keep behind the head.
struct ActorObject : GameObject {
  ObjCode first_call;
  ObjCode per_frame;
  ObjCode post_hook;
  ObjCode lod_hook;
  emu::cptr<GameObject> target;
  emu::cptr<Vec4> target_point;
  float target_distance;
  uint32_t actor_flags;
  uint32_t prev_actor_flags;
  emu::cptr<CollisionBody> body;  // the actor's background collision body
  // Bit 0x10000 keeps the actor out of targeting; bits 2 and 3 choose the weakest and the
  // strongest row of its body attack.
  uint32_t actor_flag_word;
  int32_t hp_max;
  int32_t hp;
  emu::cptr<TriggerNode> interaction_point;
  int16_t story_flag;
  uint8_t action_code;
  uint8_t drop_index;
  uint8_t attack_level;
  uint8_t think_state;
  uint16_t think_timer;
  uint32_t think_words[4];
  // Stage objects (classes 5 and 6): the keys by which map triggers and stage objects find them.
  uint16_t trigger_keys[6];
  // The two-level model detail switch: 0 near, 1 far, negative switched off; squared camera
  // distances of this frame and the previous one.
  int8_t lod;
  uint8_t push_hold;  // 1: the push keeps its speed
  uint16_t push_frames;
  float cam_distance;
  float cam_distance_prev;
  int16_t heading;         // a kept 12-bit heading that some kinds face instead of their yaw
  uint8_t body_attack_on;  // 1 while the actor's body-attack part is to last
  Vec4 push_velocity;
  Vec4 push_decel;
  uint8_t order_byte;  // companions' order byte and its latch
  uint8_t order_latch;
  uint8_t busy;
  // 0x1 resting, 0x2 flying after a throw, 0x4 it struck, 0x10 grabbed, 0x20 thrown.
  uint8_t grab_flags;
  uint8_t grab_joint;
  uint8_t place_index;  // room characters: how many the placer had made before this one
  uint16_t target_angle;
  emu::cptr<uint8_t> grab_motions[2];  // the player's grab motion lists by weapon mode
};

// Actor grab flags.
inline constexpr uint8_t kGrabHeld = 0x10;
inline constexpr uint8_t kGrabThrown = 0x20;

// Classes 0 and 1 carry the character block behind the actor layout; its owner overlays it.
inline constexpr uint32_t kCharacterBlockBytes = 0x800;
struct CharacterObject : ActorObject {
  alignas(16) uint8_t character[kCharacterBlockBytes];
};
// Class 1 continues the character object with the companion tail (game/player/sb_work.h): the
// object manager sizes the class by it.
inline constexpr uint32_t kCompanionTailBytes = 144;
inline constexpr uint32_t kCompanionRecordBytes = sizeof(CharacterObject) + kCompanionTailBytes;

// Part flags.
inline constexpr uint16_t kPartHasRun = 0x0002;

// What class 4 keeps behind the head.
struct PartObject : GameObject {
  uint16_t part_flags;
  uint16_t saved_flags;
  uint8_t owner_class;
  uint8_t owner_kind;
  uint8_t owner_sub;
  uint8_t part_key;
  uint8_t attack_level;
  uint8_t attack_latch;
  uint8_t attack_found;
  emu::cptr<AttackRecord> attack_table;
  AttackRecord attack;
  // The interaction a grabbing hit of this part starts on the player (a number of the player's
  // interaction routines, 0 none) and that interaction's partner.
  uint32_t grab_action;
  emu::cptr<GameObject> grab_partner;
  emu::cptr<GameObject> struck;
  uint32_t struck_volume_flags;
  uint8_t struck_volume_index;
  uint8_t struck_class;
  uint8_t struck_kind;
  uint8_t struck_sub;
  Vec4 contact_point;
  uint8_t fixed_direction;
  uint8_t effect_flag;
  uint8_t effect_state;
  uint8_t player_side;
  uint32_t words[2];
  uint8_t trail_mask;            // enable bits of the weapon trails' members
  emu::cptr<Vec4> trail_points;  // point and direction pairs the weapon trails hang on
};

inline ObjectNode* obj_node_of(const GameObject* o) {
  return emu::to_ptr<ObjectNode>(emu::to_addr(o) - sizeof(ObjectNode));
}

// The joint-body set's record belongs to its own code; the object keeps its address.
inline JointBodySet* obj_joint_bodies(const GameObject* o) {
  return reinterpret_cast<JointBodySet*>(emu::to_ptr<uint8_t>(o->joint_bodies.addr));
}
