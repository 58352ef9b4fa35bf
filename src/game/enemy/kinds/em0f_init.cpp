// em0f's set-up, its block, its draw hook with the joint pose that keeps the rows' scale, the
// blend callback, the overlay packets and its strike window.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion_data.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_motion.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em0f.h"
#include "game/enemy/kinds/em0f_internal.h"
#include "game/enemy/core/kind_hit_fx.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/motion_callbacks.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "sdk/vu0_math.h"

namespace {

// Sets em0f up and supplies the callbacks that draw and animate it. em0f_init clears the kind's
// block before anything is stored in it, then binds the motion, body, hit effects and texture
// layer. Because the model's own world pass is frozen, em0f_draw_cb has to build the world and
// skinning matrices through em0f_pose. The blend callback and the pose both handle the length of
// each rotation row separately from its direction, which lets the body stretch and squash.
constexpr uint16_t kObjStepsAlways = 0x4, kObjShown = 0x42;
constexpr uint32_t kBodyNoPush = 0x1;
// The block first, then the collision body.
constexpr uint32_t kBodyOffset = 192;
// The block sits at the start of the extra work and the collision body at byte 192, so a larger
// block would overwrite the body. It takes 56 bytes now.
static_assert(sizeof(Em0fWork) <= kBodyOffset);

constexpr KindMotionBinding kBinding{0xffe0f, 0x1ff, 0, uint32_t(-511), 3};
constexpr uint32_t kControllerFlags = 0x72;
constexpr uint16_t kJointFlagAll = 0x1;
constexpr KindBody kBody{kBodyOffset, 50.0f, 150.0f, -50.0f, 170.0f, -200.0f, 0x100, 45.0f, 170.0f};
constexpr float kLieRadius = 10.0f, kLieHeight = 40.0f;
constexpr KindVolume kVolume{6, {0.0f, 0.0f, 0.0f, 1.0f}, 65.0f, 0x80000000};

// The texture layer: texture 0x10f02 of VRAM area 1, ALPHA (0x68, 0x80), its colour and scroll.
constexpr uint32_t kLayerArea = 1, kLayerTexture = 0x10f02;
constexpr uint32_t kLayerAlphaLow = 0x68, kLayerAlphaHigh = 0x80, kLayerColour = 0x80808080;
constexpr float kLayerScroll = 0.5f, kWobbleSpeed = 0.001f;
constexpr uint32_t kPartTwoPass = 0x2000, kPartScreenCopy = 0x80;
constexpr uint32_t kDetailLevel = 8;
// The overlay packets' first A+D pair's data and the TEXA pair.
constexpr uint32_t kLayerTex0Low = 0xa8120200, kLayerTex0High = 6;
constexpr uint32_t kRegTexa = 0x3b, kTexaAlpha = 0x80;

constexpr float kWakeBase = 120.0f, kWakeRange = 50.0f;

// The lists below name rows of this table by index, so rows can't be reordered alone. Rows 0 to 30
// stand alone and rows 31 to 42 join two points: kLimb4 runs 9, 36, 10, 37, 11, 38, 12, where row
// 36 joins 9 and 10.
constexpr KindFxPoint kPoints[] = {
    {0, kFxAlone, 30}, {1, kFxAlone, 30}, {2, kFxAlone, 30},  {3, kFxAlone, 30},  {4, kFxAlone, 30},
    {5, kFxAlone, 48}, {6, kFxAlone, 36}, {7, kFxAlone, 28},  {8, kFxAlone, 26},  {9, kFxAlone, 8},
    {10, kFxAlone, 6}, {11, kFxAlone, 6}, {12, kFxAlone, 6},  {13, kFxAlone, 8},  {14, kFxAlone, 6},
    {15, kFxAlone, 6}, {16, kFxAlone, 6}, {17, kFxAlone, 10}, {18, kFxAlone, 10}, {19, kFxAlone, 8},
    {20, kFxAlone, 6}, {21, kFxAlone, 8}, {22, kFxAlone, 6},  {23, kFxAlone, 8},  {24, kFxAlone, 6},
    {25, kFxAlone, 8}, {26, kFxAlone, 6}, {27, kFxAlone, 8},  {28, kFxAlone, 6},  {29, kFxAlone, 8},
    {30, kFxAlone, 6}, {1, 5, 40},        {2, 5, 40},         {3, 5, 40},         {4, 5, 40},
    {6, 9, 22},        {9, 10, 7},        {10, 11, 6},        {11, 12, 6},        {6, 13, 22},
    {13, 14, 7},       {14, 15, 6},       {15, 16, 6},
};
constexpr uint8_t G = kFxGroup, E = kFxListEnd;
constexpr uint8_t kAll[] = {5,  6,  7,  8,  31, 32, 33, 34, 1,  2,  3,  4,  19, 21,
                            23, 25, 27, 29, 20, 22, 24, 26, 28, 30, 35, 9,  36, 10,
                            37, 11, 38, 12, 39, 13, 40, 14, 41, 15, 42, 16, E};
constexpr uint8_t kOutward[] = {5,  G,  6,  31, 32, 33, 34, G,  7,  35, 39, 1,  2,  3,  4,  G,  8,
                                9,  13, G,  19, 21, 23, 25, 27, 29, 36, 40, G,  20, 22, 24, 26, 28,
                                30, 10, 14, G,  37, 41, G,  11, 15, G,  38, 42, G,  12, 16, E};
constexpr uint8_t kInward[] = {20, 22, 24, 26, 28, 30, 12, 16, 1,  2,  3,  4,  G,  19, 21,
                               23, 25, 27, 29, 38, 42, 31, 32, 33, 34, G,  11, 15, 8,  5,
                               G,  37, 41, 9,  13, 7,  6,  G,  10, 14, 36, 40, E};
constexpr uint8_t kLimb4[] = {9, 36, 10, 37, 11, 38, 12, E};
constexpr uint8_t kLimb5[] = {13, 40, 14, 41, 15, 42, 16, E};
constexpr uint8_t kLimb6[] = {31, 33, 1, 3, E};
constexpr uint8_t kLimb7[] = {32, 34, 2, 4, E};

const KindFxSource kHitFx{
    {40, 18, 17, 17},
    kPoints,
    sizeof kPoints / sizeof kPoints[0],
    kind_fx_lists(kAll, kOutward, kInward, kLimb4, kLimb5, kLimb6, kLimb7),
    {},
    {0, 0, 0, 0},
};
KindFxCache g_fx;

// Handed out by work() when an object has no block, so that callers get a usable reference.
Em0fWork g_spare{};

float row_length(const Vec4& r) { return std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z); }
void row_scale(Vec4& r, float s) {
  r.x *= s;
  r.y *= s;
  r.z *= s;
}

// The two parameter nodes on the first part's list; the part draws in the overlay pass only when
// the layer's texture is in VRAM (the kind's data file brings it).
void layer_setup(EnemyObject* e, Em0fWork& w) {
  w.overlay.alpha[0] = kLayerAlphaLow;
  w.overlay.alpha[1] = kLayerAlphaHigh;
  w.overlay.colour = kLayerColour;
  w.overlay.scroll = kLayerScroll;
  w.wobble.wobble = 0.0f;
  w.wobble.wobble_speed = kWobbleSpeed;
  Model* m = e->model.get();
  ModelPart* part = m != nullptr && m->part_count != 0 ? model_part(m, 0) : nullptr;
  if (part == nullptr) return;
  // The list links to nodes inside the enemy's own block, so the block has to stay in place while
  // the model uses them. Both have to be appended before the packet pass below, which recognises
  // the part by its overlay key.
  model_part_list_append(part, &w.overlay.head, kEm0fOverlayKey);
  model_part_list_append(part, &w.wobble.head, kEm0fWobbleKey);
  // Without the texture the part keeps a zero tex0 and is not flagged for the second pass; the
  // screen-copy pass is switched on either way.
  if (const TextureRecord* t = vram_find_texture(kLayerArea, kLayerTexture)) {
    w.overlay.tex0[0] = uint32_t(t->tex0);
    w.overlay.tex0[1] = uint32_t(t->tex0 >> 32);
    part->flags |= kPartTwoPass;
  }
  model_set_detail_level(m, kDetailLevel);
  part->flags |= kPartScreenCopy;
  model_for_each_part_packet(m, em0f_packet_cb);
}

void motion_setup(EnemyObject* e) {
  kind_bind_motion(e, kBinding);
  MotionController* c = e->motion_links.motion_current.get();
  if (c != nullptr) {
    c->flags |= kControllerFlags;
    motion_callback_bind(kMotionCallbackEm0fBlend, em0f_blend_cb);
    motion_callback_set(c, kMotionCallbackBlendWord, kMotionCallbackEm0fBlend, emu::to_addr(e));
  }
  Model* m = e->model.get();
  if (m == nullptr) return;
  // Stops the model's own pass from replacing the matrices that em0f_pose writes.
  m->flags |= kModelFlagWorldFrozen;
  for (uint32_t j = 0; j < m->joint_count; ++j) model_joint(m, j)->flags |= kJointFlagAll;
}

}  // namespace

namespace em0f {

Em0fWork& work(GameObject* o) {
  if (Em0fWork* w = em0f_work(o)) return *w;
  DbgReportOnce("em0f without its block", o != nullptr ? o->kind : -1);
  // Wiped each time it is handed out, so nothing written for one object reaches the next; whatever
  // is stored in it is lost.
  g_spare = Em0fWork{};
  return g_spare;
}

void wake_dist_draw(GameObject* o) {
  // A base of 120 plus a random share of 50: a draw of 0.5 gives 145.
  work(o).wake_dist = kWakeBase + kWakeRange * float(rand_real2());
}

}  // namespace em0f

Em0fWork* em0f_work(GameObject* o) {
  // Class and kind are checked first because kind_work holds another layout for other kinds.
  if (o == nullptr || o->class_id != 2 || o->kind != kEm0fKind) return nullptr;
  return emu::cptr<Em0fWork>(enemy_of(o)->kind_work).get();
}

void em0f_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  for (auto& child : e->children)
    if (GameObject* c = child.get()) c->flags &= uint16_t(~kObjShown);
  e->frame_hook = obj_code_register(em0f_draw_cb);
  e->strike_window_cb = enemy_window_cb_register(em0f_strike_window);
  if (uint8_t* extra = e->extra_work.get()) {
    // kind_work has to be set before the block is cleared, since em0f_work finds the block through
    // it. The clearing in turn comes before layer_setup, which links nodes in the block.
    e->kind_work = emu::to_addr(extra);
    *em0f_work(e) = Em0fWork{};
  }
  Em0fWork& w = em0f::work(e);
  w.drip_timer = kEm0fDripFrames;
  motion_setup(e);
  kind_body_setup(e, kBody);
  enemy_shapes_set(e->kind, kBody.sphere_radius, kBody.sphere_height, kLieRadius, kLieHeight);
  e->body_flags |= kBodyNoPush;
  kind_volumes_setup(e, &kVolume, 1);
  kind_hit_fx_set(e, kHitFx, g_fx);
  layer_setup(e, w);
  e->busy = 0;
  enemy_think_set(e, 0);
  em0f::wake_dist_draw(e);
}

void em0f_packet_cb(Model*, ModelPart* part, uint32_t* packet) {
  // Called for each part's packet, but only the part carrying the overlay node is changed.
  if (packet == nullptr || model_part_list_find(part, kEm0fOverlayKey) == nullptr) return;
  packet[4] = kLayerTex0Low;
  packet[5] = kLayerTex0High;
  // Words 8 to 11 form one A+D pair: 64 bits of TEXA data with 0x80 in both alpha fields, then the
  // register number. Words 6 and 7 are left as the packet has them.
  packet[8] = kTexaAlpha;
  packet[9] = kTexaAlpha;
  packet[10] = kRegTexa;
  packet[11] = 0;
}

void em0f_draw_cb(GameObject* o) {
  // The pose goes first so that the volumes are refreshed against this frame's matrices.
  em0f_pose(o);
  kind_volumes_refresh(o);
}

// Builds each joint from unit-length rows and keeps the lengths aside, multiplied down the chain,
// then puts them back at the end. Stretching a parent along its axes therefore does not shear a
// turned child.
void em0f_pose(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr || m->joints == 0) return;
  calc_rot_matrix3_xyz(m->root, o->angles);
  m->root.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
  Mat4* world = emu::to_ptr<Mat4>(m->world);
  // The skinning buffer is one of two, picked by the low bit of the system's buffer index.
  Mat4* skin = emu::to_ptr<Mat4>(m->buffer[g_System.buffer_index & 1].skinning);
  if (world == nullptr || skin == nullptr) return;
  constexpr uint32_t kMaxJoints = 64;
  float lengths[kMaxJoints][3];
  const uint32_t n = m->joint_count < kMaxJoints ? m->joint_count : kMaxJoints;
  for (uint32_t j = 0; j < n; ++j) {
    const ModelJoint* joint = model_joint(m, j);
    Mat4 local = joint->local;
    float* own = lengths[j];
    for (int r = 0; r < 3; ++r) {
      own[r] = row_length(local.row[r]);
      // A row of zero length is left as it is, which avoids a division by zero.
      if (own[r] != 0.0f) row_scale(local.row[r], 1.0f / own[r]);
    }
    // A parent comes before its children; any other index is taken as the root's.
    const bool parented = joint->parent < j;
    if (parented) {
      const float* up = lengths[joint->parent];
      // The parent's world matrix holds no scale at this point, so the joint's offset has to be
      // stretched here or the child would stay put while its parent grew.
      local.row[3].x *= up[0];
      local.row[3].y *= up[1];
      local.row[3].z *= up[2];
      // Lengths multiply along the chain: 1.5 under a parent of 2 becomes 3.
      for (int r = 0; r < 3; ++r) own[r] *= up[r];
    }
    Vu0MultiplyMatrix(world[j], parented ? world[joint->parent] : m->root, local);
  }
  // A separate pass, because children multiply by their parent's unscaled matrix above; scaling
  // inside the first loop would apply the parent's lengths twice.
  for (uint32_t j = 0; j < n; ++j) {
    for (int r = 0; r < 3; ++r) row_scale(world[j].row[r], lengths[j][r]);
    Vu0MultiplyMatrix(skin[j], world[j], model_joint(m, j)->inverse_bind);
  }
}

void em0f_blend_cb(MotionControllerLayers* c, Mat4* pose, uint32_t, float t) {
  Model* m = c != nullptr ? c->model.get() : nullptr;
  if (m == nullptr || pose == nullptr || m->joints == 0) return;
  const uint32_t n = m->joint_count < kPoseBufferJoints ? m->joint_count : kPoseBufferJoints;
  for (uint32_t j = 0; j < n; ++j) {
    const Mat4& a = model_joint(m, j)->blend_source;
    Mat4& b = pose[j];
    float length[3];
    // Taken before pose[j] is overwritten. With a source row of 2, a pose row of 1 and t = 0.25,
    // the target length is 1.25.
    for (int r = 0; r < 3; ++r)
      length[r] = row_length(a.row[r]) * t + row_length(b.row[r]) * (1.0f - t);
    Mat4 out;
    motion_matrix_blend(&out, a, b, t, 0, 1);
    // Each blended row is brought to the length worked out above, and a zero row stays zero. Only
    // rows 0 to 2 are written back, so the pose keeps its own translation.
    for (int r = 0; r < 3; ++r) {
      const float l = row_length(out.row[r]);
      const Vec4 row = out.row[r];
      b.row[r] = row;
      row_scale(b.row[r], l != 0.0f ? length[r] / l : 0.0f);
    }
  }
}

uint8_t em0f_strike_window(GameObject* o) {
  constexpr uint32_t kModeChallenge = 0x1000, kHitStateNoWindow = 0x300;
  EnemyObject* e = enemy_of(o);
  GameObject* player = obj_player();
  if (player == nullptr) return kWindowNone;
  const uint8_t character = player->kind;
  const float d = calc_vec_distance(e->position, player->position);
  // Outside challenge mode, a player with the window flag skips the hit-state, motion and reach
  // tests below. Character 3 and kinds above 4 can't take this way.
  const bool special = !(mode_flags() & kModeChallenge) && character != 3 && character <= 4 &&
                       enemy_player_window_flag(player);
  if (!special) {
    MotionController* c = e->motion_links.motion_current.get();
    if ((e->hit_state & kHitStateNoWindow) || c == nullptr ||
        !(enemy_motion_flags(c) & enemy_window_motion_bit()) || d > enemy_window_reach(character))
      return kWindowNone;
  }
  switch (character) {
    case 0:
    case 1:
      // Nearer than or at 200 gives 1, up to 360 gives 2 and beyond that 0, so a distance of 250
      // gives 2. This applies on the special way too, where the reach was not tested.
      return d > 360.0f ? 0 : d > 200.0f ? 2 : 1;
    case 3:
      return d > 220.0f ? 0 : 1;
    case 2:
    case 4:
      return kWindowStrike;
    default:
      return kWindowNone;
  }
}
