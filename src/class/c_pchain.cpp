/*
 * Simulates chains of points attached to model joints. pchain_buffer_size tells how much memory a
 * class and kind need, pchain_setup divides that buffer into headers and point arrays, and
 * pchain_simulate then steps the points and writes them back to the joints. The first simulation
 * loads the points from the model's current pose and runs extra steps to settle them. The chain
 * being stepped is kept in file-wide variables, so only one chain can be simulated at a time.
 */
#include "class/c_pchain.h"

#include "class/c_model.h"
#include "class/c_pchain_vec.h"
#include "class/c_physics_scene.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

using namespace pchain;

namespace {

constexpr const char* kPchainModule = "class\\c_pchain";
constexpr int kLineRowOutsideModel = 61;
constexpr uint32_t kHeaderBytes = sizeof(PointChainHeader);
constexpr uint32_t kPointBytes = 2 * sizeof(Vec4) + sizeof(float);  // position, velocity, rest
// The constraints copy the last rest length one entry past the last point: each chain keeps
// that entry, so the copy never lands on the next chain's first position.
constexpr uint32_t kRestSpare = sizeof(float);
constexpr float kTipLength = 16.0f;
constexpr uint32_t kModelHidden = 0x1;

// The chain being stepped, read by the callbacks, and the pre-run flag.
const PointChain* g_current = nullptr;
uint32_t g_current_user = 0;
int32_t g_presettling = 0;

uint32_t align16(uint32_t a) { return (a + 15) & ~15u; }

// The costume variant the rows of this class and kind are matched against; -1 when the variant
// byte is not compared.
int32_t wanted_variant(uint8_t cls, uint8_t kind) {
  int32_t character = -1;
  if (cls == 0) {
    character = kind;
  } else if (cls == 1) {
    character = kind == 1 ? 1 : kind == 2 ? 2 : kind == 7 ? 0 : -1;
  } else if (cls == 3) {
    character = kind == 28 ? 0 : kind == 29 ? 1 : kind == 30 ? 2 : -1;
  }
  // The costume is looked up on each call, so it must not change between pchain_buffer_size and
  // pchain_setup, or the size may not fit the rows chosen.
  return character < 0 ? -1 : scene_costume_variant(character);
}

bool matches(const JointConstraintRecord* row, uint8_t cls, uint8_t kind, int32_t variant) {
  return row->cls == cls && row->kind == kind && (variant < 0 || row->variant == variant);
}

PointChainHeader* headers_of(const PointChain* chain) {
  return emu::to_ptr<PointChainHeader>(chain->headers);
}

// A row that names a joint the model does not have is reported and left alone.
bool usable(const Model* model, const JointConstraintRecord* row) {
  if (pchain_row_fits(model, row)) return true;
  DbgReportOnce(kPchainModule, kLineRowOutsideModel);
  return false;
}

// The flag is cleared first because the pre-run calls pchain_simulate again, which would otherwise
// come back here without end.
void first_use(PointChain* chain, Model* model) {
  chain->first_use = 0;
  PointChainHeader* h = headers_of(chain);
  for (uint32_t c = 0; c < chain->chain_count; ++c)
    pchain_load_points(model, jcr_row(int32_t(chain->first_row + c)), &h[c]);
  const uint8_t drive = chain->drive;
  // With drive off, the pre-run neither writes joints nor restores the settled state on a camera
  // cut.
  chain->drive = 0;
  g_presettling = 1;
  // Outside an event each pre-run step adds one to the counter, so it ends where it began.
  chain->frame_counter -= kPchainPreRunSteps;
  for (uint32_t s = 0; s < kPchainPreRunSteps; ++s) pchain_simulate(chain, 0);
  chain->drive = drive;
  g_presettling = 0;
}

}  // namespace

// Headers are counted for all variants but points only for the wanted one. A chain of 3 joints has
// 4 points: 4 * 36 + 4 = 148 bytes. The final 16 bytes leave room to align the start of the
// buffer.
int32_t pchain_buffer_size(uint8_t cls, uint8_t kind) {
  const int32_t variant = wanted_variant(cls, kind);
  uint32_t size = 0;
  bool any = false;
  for (int32_t i = 0; i < jcr_count(); ++i) {
    const JointConstraintRecord* row = jcr_row(i);
    if (row->cls != cls || row->kind != kind) continue;
    any = true;
    size += kHeaderBytes;
  }
  if (!any) return 0;
  for (int32_t i = 0; i < jcr_count(); ++i) {
    const JointConstraintRecord* row = jcr_row(i);
    if (!matches(row, cls, kind, variant)) continue;
    size = align16(size) + uint32_t(pchain_joint_count(row) + 1) * kPointBytes + kRestSpare;
  }
  return int32_t(align16(size) + 16);
}

// Returns the first aligned address after the chain's data. The variant argument is only stored;
// rows are chosen by the scene's costume.
uint32_t pchain_setup(PointChain* chain, uint32_t buffer, Model* model, uint8_t cls, uint8_t kind,
                      uint8_t variant) {
  *chain = PointChain{};
  chain->model = emu::to_addr(model);
  chain->cls = cls;
  chain->kind = kind;
  chain->variant = variant;
  chain->drive = 1;
  chain->first_use = 1;
  const int32_t wanted = wanted_variant(cls, kind);
  int32_t first = -1;
  for (int32_t i = 0; i < jcr_count() && first < 0; ++i)
    if (matches(jcr_row(i), cls, kind, wanted)) first = i;
  uint32_t at = align16(buffer);
  chain->headers = at;
  // With no matching row chain_count stays 0, and the later loops do nothing.
  if (first < 0) return at;
  uint32_t count = 0;
  // Only an unbroken run of rows is taken, since a chain is later found as first_row plus its
  // index.
  while (first + int32_t(count) < jcr_count() &&
         matches(jcr_row(first + int32_t(count)), cls, kind, wanted))
    ++count;
  chain->first_row = uint32_t(first);
  chain->chain_count = count;
  PointChainHeader* h = headers_of(chain);
  at += count * kHeaderBytes;
  for (uint32_t c = 0; c < count; ++c) {
    const uint32_t points = uint32_t(pchain_joint_count(jcr_row(first + int32_t(c))) + 1);
    at = align16(at);
    h[c].count = points;
    h[c].positions = at;
    h[c].velocities = at + points * sizeof(Vec4);
    h[c].rests = h[c].velocities + points * sizeof(Vec4);
    at = h[c].rests + points * sizeof(float) + kRestSpare;
  }
  return align16(at);
}

void pchain_load_points(Model* model, const JointConstraintRecord* row, PointChainHeader* h) {
  if (h == nullptr || !usable(model, row)) return;
  const int32_t n = pchain_joint_count(row);
  // A header laid out for a different number of joints is left untouched, as its arrays would not
  // fit.
  if (int32_t(h->count) != n + 1) return;
  Vec4* p = emu::to_ptr<Vec4>(h->positions);
  Vec4* v = emu::to_ptr<Vec4>(h->velocities);
  float* r = emu::to_ptr<float>(h->rests);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t joint = uint32_t(pchain_joint_of(row, i));
    p[i] = world_of(model, joint)->row[3];
    v[i] = Vec4{};
    r[i] = i == 0 ? 0.0f : calc_vec_length(rest_offset(model, joint));
  }
  const bool sideways = row->type == 10 || row->type == 11;
  // The extra tip point has no joint; it is placed 16 units from the last one along a world axis.
  p[n] = add(p[n - 1], sideways ? Vec4{-kTipLength, 0, 0, 0} : Vec4{0, -kTipLength, 0, 0});
  v[n] = Vec4{};
  r[n] = kTipLength;
}

void pchain_simulate(PointChain* chain, uint32_t freeze) {
  if (chain == nullptr) return;
  Model* model = emu::to_ptr<Model>(chain->model);
  if (model == nullptr) return;
  // Returns before the counter moves, so a hidden model's chain stands still in this area.
  if (scene_area_code() == kPchainHiddenSkipArea && (model->flags & kModelHidden)) return;
  const uint32_t state_b = g_System.state_b;
  if (state_b & kStateBEventPlaying)
    chain->frame_counter = scene_event_clock().frame;
  else
    ++chain->frame_counter;
  // Set before the pre-run and the steps, whose callbacks read these values.
  g_current = chain;
  g_current_user = chain->user;
  if (chain->first_use) first_use(chain, model);

  bool settled = false;
  // On a camera cut the settled state replaces this frame's step.
  if ((state_b & kStateBCameraCut) && (state_b & kStateBEventPlaying) && chain->drive) {
    pchain_restore_settled(chain);
    settled = true;
  }
  freeze |= chain->hold;
  const bool world_runs = (g_System.freeze[0] & kFreezeWorld) == 0;
  // The pre-run steps even while the world or the chain is frozen.
  const bool step = (world_runs && freeze == 0 && !settled) || g_presettling;
  PointChainHeader* h = headers_of(chain);
  for (uint32_t c = 0; c < chain->chain_count; ++c) {
    const int32_t index = int32_t(chain->first_row + c);
    const JointConstraintRecord* row = jcr_row(index);
    if (!usable(model, row)) continue;
    if (step && row->type >= 0 && row->type <= 14)
      pchain_step(model, row, index, &h[c], chain->frame_counter);
    // Runs without a step too, so a frozen chain keeps driving its joints from the held points.
    if (chain->drive) pchain_write_joints(model, row, &h[c]);
  }
}

// Moves positions only; velocities and rest lengths stay, so the shift adds no motion.
void pchain_translate(PointChain* chain, const Vec4& v) {
  if (chain == nullptr) return;
  PointChainHeader* h = headers_of(chain);
  for (uint32_t c = 0; c < chain->chain_count; ++c) {
    Vec4* p = emu::to_ptr<Vec4>(h[c].positions);
    for (uint32_t i = 0; i < h[c].count; ++i) p[i] = add(p[i], v);
  }
}

// Sets drive, not the pre-run flag: 0 stops the joint writes and the camera-cut restore, while
// stepping goes on.
void pchain_set_presettle(PointChain* chain, uint8_t on) {
  if (chain) chain->drive = on;
}
void pchain_set_user(PointChain* chain, uint32_t user) {
  if (chain) chain->user = user;
}
// Any nonzero word stops the stepping until it is set back to 0.
void pchain_set_update_flags(PointChain* chain, uint32_t word) {
  if (chain) chain->hold = word;
}

// This is the copy taken by the last pchain_simulate, so a new user shows only from the next one.
uint32_t pchain_current_user() { return g_current_user; }
uint32_t pchain_frame_counter() { return g_current ? g_current->frame_counter : 0; }
int32_t pchain_presettling() { return g_presettling; }
