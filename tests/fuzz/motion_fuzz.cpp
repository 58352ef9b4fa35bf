// libFuzzer target over motion banks (resource types 133-136 and 198) through every controller
// kind. Input: byte 0 the kind (0 layered, 1 quaternions, 2 delta streams, 3 matrices, 4 the
// secondary controller), byte 1 the motion number and blend frames, byte 2 start flags, byte 3
// the frames to run and the speed of the layered tracks; the rest is the bank. The bank is placed
// so that it ends where the console address space has a gap, and registered with its size as the
// loader does: any read past its end is a fault.
#include <cstdint>
#include <cstring>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"

namespace {

constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kHeader = 4;
constexpr uint32_t kMaxBank = 0x6000;
constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kModelAt = 0x00300000;
constexpr uint32_t kBufferAt = 0x00400000;
constexpr uint32_t kControllerAt = 0x00700000;
constexpr uint32_t kControllerBytes = 0x10000;
constexpr uint32_t kLinksAt = 0x00780000;

// The layered controller's skeleton: a root, a leg (type 9) and an arm (type 5) of three joints,
// a spine that adds its parent's angles (type 7) and a head.
constexpr uint32_t kJoints = 9;
constexpr uint8_t kParents[kJoints] = {255, 0, 1, 2, 0, 4, 5, 0, 7};
constexpr uint8_t kTypes[kJoints] = {2, 9, 1, 1, 5, 1, 1, 7, 2};

struct World {
  fixture::Bytes chunk;
};

World& world() {
  static World w = [] {
    World x;
    (void)sys_static_blocks_init();
    sys_arena_select();
    ot_begin_frame(0);
    fixture::ModelChunkSpec spec;
    for (uint32_t j = 0; j < kJoints; ++j)
      spec.joints.push_back({kParents[j], kTypes[j], 0.0f, j == 0 ? 0.0f : 1.0f, 0.0f});
    x.chunk = fixture::model_chunk(spec);
    return x;
  }();
  return w;
}

Model* fresh_model(const World& w) {
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), w.chunk.data(), w.chunk.size());
  Model* m = emu::to_ptr<Model>(kModelAt);
  *m = Model{};
  model_init(m, kChunkAt, nullptr, kBufferAt, 0);
  m->root = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  return m;
}

void run_layered(MotionObjectLinks* links, Model* m, uint32_t bank, uint32_t code, uint32_t flags,
                 uint32_t frames, int32_t speed) {
  motion_controller_create(kControllerAt, links, 1, 4, 2, 0);
  auto* c = static_cast<MotionControllerLayers*>(links->motion.get());
  motion_bind_model(c, m, 0);
  motion_layers_assign(c, 0, 1, 2, 3);
  const MotionOps& ops = motion_ops(c);
  for (uint32_t t = 0; t < 4; ++t) {
    // Each track its own flags: the track number, the input's flags turned per track.
    const uint32_t f = t | ((flags ^ (t * 0x35u)) << 2 & 0x3ffffcu);
    ops.start(c, bank, code + t, f);
    motion_set_speed(c, t == 0 ? speed : 256, t);
  }
  for (uint32_t k = 0; k < frames; ++k) {
    Vec4 root{0, 0, 0, 1};
    ops.begin_frame(c);
    for (uint32_t t = 0; t < 4; ++t) ops.keep(c, t);
    ops.step(c, &root);
    motion_layers_write_pose(c);
    motion_layers_blend(c);
    motion_layers_sample(c, &root);
    motion_layers_mix_overlays(c);
    ops.blend_step(c);
  }
}

void run_single(MotionObjectLinks* links, Model* m, uint32_t kind, uint32_t bank, uint32_t code,
                uint32_t flags, uint32_t frames) {
  const bool secondary = kind == 4;
  motion_controller_create(kControllerAt, links, secondary ? 2 : kind, 0, 0, secondary ? 1 : 0);
  MotionController* c = secondary ? links->motion_secondary.get() : links->motion.get();
  if (c == nullptr) return;
  motion_bind_model(c, m, 0);
  const MotionOps& ops = motion_ops(c);
  ops.start(c, bank, code, flags);
  for (uint32_t k = 0; k < frames; ++k) {
    Vec4 root{0, 0, 0, 1};
    ops.begin_frame(c);
    ops.keep(c, 0);
    ops.step(c, &root);
    ops.blend_step(c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader || size - kHeader > kMaxBank) return 0;
  const World& w = world();
  const uint32_t length = uint32_t(size - kHeader);
  motion_banks_forget();
  uint32_t at = 0;  // an input without bank bytes plays from no bank
  if (length != 0) {
    at = (kRegionEnd - length) & ~3u;
    std::memset(emu::to_ptr<uint8_t>(at), 0, kRegionEnd - at);
    std::memcpy(emu::to_ptr<uint8_t>(at), data + kHeader, length);
    motion_bank_register(at, kRegionEnd - at);
  }
  std::memset(emu::to_ptr<uint8_t>(kControllerAt), 0, kControllerBytes);
  auto* links = emu::to_ptr<MotionObjectLinks>(kLinksAt);
  *links = MotionObjectLinks{};
  Model* m = fresh_model(w);

  // Byte 1: the motion number (low nibble) and the blend frames (high nibble).
  const uint32_t code = (data[1] & 0x0fu) | uint32_t(data[1] >> 4) << 8;
  const uint32_t flags = data[2];
  const uint32_t frames = (data[3] & 0x0f) + 1;
  const int32_t speed = int32_t(data[3] >> 4) * 64 - 256;
  constexpr uint32_t kKinds[] = {1, 2, 3, 5, 4};
  const uint32_t kind = kKinds[data[0] % 5];
  if (kind == 1)
    run_layered(links, m, at, code, flags, frames, speed);
  else
    run_single(links, m, kind, at, code, flags << 2, frames);
  return 0;
}
