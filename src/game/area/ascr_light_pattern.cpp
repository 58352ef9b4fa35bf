/*
 * Lays a turning light texture over chosen parts of stage model 0. The preparation comes first: it
 * gives the strips of those parts vertex blocks of their own, hides the parts and fills the angle
 * table. Each later call for a pattern picks the parts of one group, rewrites their texture
 * coordinates from each vertex's direction and height relative to a point, queues the blocks for
 * upload and links an additive draw. A part left without blocks is skipped there.
 */
#include "game/area/ascr_light_pattern.h"

#include <array>
#include <cmath>
#include <cstring>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_model_words.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/flow/heap.h"
#include "game/stage/stage_model.h"

using namespace model_words;

namespace {

constexpr const char* kModule = "ascr_light_pattern";
constexpr uint8_t kOwnDrawGroup = 0x1;  // group 0 keeps the normal drawing
constexpr float kAtanStep = 0.00390625f, kAngleScale = 651.9178f;
constexpr int32_t kQuarter = 1024, kHalf = 2048, kFull = 4096;
constexpr float kHeightScale = 0.005f;
// Additive (Cs x FIX + Cd), FIX the level.
constexpr uint32_t kAlphaAdd = 0x68, kAlphaDefault = 0x44;
constexpr uint32_t kLevelAtPreparation = 0x7f;
constexpr uint8_t kPatternColour[3] = {8, 8, 6};
constexpr uint32_t kTextureArea = 1, kPatternTexture = 0x2260b;
constexpr uint32_t kPatternLayer = 5;
// The strip block's TEX0 write (its first A+D after the GIF tag).
constexpr uint32_t kStripTex0Word = 4;
constexpr uint32_t kQw = 16;
constexpr uint32_t kPacketBytes = 10 * kQw;

uint16_t coordinate(float v) {
  // The negated test also sends NaN to 0; with the upper clamp, the cast never sees a value that
  // 16 bits can't hold.
  if (!(v > 0.0f)) return 0;
  return v >= 65535.0f ? 0xffff : uint16_t(v);
}

// All of the part's blocks, or none when the heap refuses one.
bool bind_blocks(ModelPart* part) {
  // Every block is obtained before the first is bound, so a refusal at strip s only has to free
  // blocks 0 to s - 1 and no part is half bound.
  std::array<void*, 256> blocks{};
  HeapAllocator* heap = game_heap();
  for (uint32_t s = 0; s < part->strip_count; ++s) {
    blocks[s] = heap_alloc(heap, scr_vertex_block_bytes(part, s), 16);
    if (blocks[s] != nullptr) continue;
    for (uint32_t k = 0; k < s; ++k) heap_free(heap, blocks[k]);
    return false;
  }
  for (uint32_t s = 0; s < part->strip_count; ++s) scr_vertex_block_bind(part, s, blocks[s]);
  return true;
}

void pattern_vertices(const AscrAtanTable& table, StripDescriptor* d, const Vec4& point,
                      uint32_t phase) {
  const float* xyz = emu::to_ptr<const float>(d->positions);
  auto* uv = emu::to_ptr<uint16_t>(d->texcoords);
  auto* rgba = emu::to_ptr<uint8_t>(d->joints_or_colours);
  if (xyz == nullptr) return;
  for (uint32_t k = 0; k < d->vertex_count; ++k) {
    const float x = xyz[3 * k], y = xyz[3 * k + 1], z = xyz[3 * k + 2];
    const int32_t angle = ascr_light_pattern_angle(table, x - point.x, z - point.z);
    // The added full turn and the phase put u between 4096 and 12287, so it stays positive and
    // fits 16 bits.
    uv[2 * k] = uint16_t(angle + int32_t(phase & 0xfff) + kFull);
    // A vertex at the point's own y gets 2048, one 50 higher in y gets 0.75 x 4096 = 3072, and one
    // 100 or more lower gets 0.
    uv[2 * k + 1] = coordinate(((y - point.y) * kHeightScale + 0.5f) * float(kFull));
    std::memcpy(rgba + 4 * k, kPatternColour, 3);
  }
  scr_vertex_block_upload(d);
}

// The pattern texture in place of each strip's own, so the strips' texture writes draw it.
void pattern_texture(ModelPart* part, uint64_t tex0) {
  const uint32_t* blocks = words(part->strip_textures);
  for (uint32_t s = 0; blocks != nullptr && s < part->strip_count; ++s)
    ad(words(blocks[s]) + kStripTex0Word, tex0, kRegTex0);
}

// Texture and blend for the part, the part, then the blend put back: linked at the pattern's
// layer. Nothing when the frame arena is full.
void draw(uint32_t i, uint64_t tex0, uint8_t level) {
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kPacketBytes));
  if (p == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  // Quadwords 0-3 set blend and texture, 4 is the link where the part's chain goes in, 5-8 restore
  // the blend and flush the texture, and 9 links onward. Adding a write moves the offsets 4, 5 and
  // 9 and the packet size.
  const uint32_t a = emu::to_addr(p);
  uint32_t* q = words(a);
  tag(q, kCnt, 3, 0, kNop, direct(3));
  gif_ad(q + 4, 2);
  ad(q + 8, uint64_t(level) << 32 | kAlphaAdd, kRegAlpha1);
  ad(q + 12, tex0, kRegTex0);
  tag(q + 16, kNext, 0, a + 5 * kQw, kNop, kNop);  // the part goes in here
  tag(q + 20, kCnt, 3, 0, kNop, direct(3));
  gif_ad(q + 24, 2);
  ad(q + 28, kAlphaDefault, kRegAlpha1);
  ad(q + 32, 0, kRegTexflush);
  tag(q + 36, kNext, 0, 0, kNop, kNop);
  scr_draw_part(0, i, emu::to_ptr<DmaTag>(a + 4 * kQw), 0);
  ot_link_chain(emu::to_ptr<DmaTag>(a), emu::to_ptr<DmaTag>(a + 9 * kQw), kPatternLayer);
}

}  // namespace

void ascr_atan_table_fill(AscrAtanTable& table) {
  for (int32_t i = 0; i < 256; ++i)
    table.angle[i] = int32_t(std::atan(float(i) * kAtanStep) * kAngleScale);
}

// Looks up the angle within an eighth of a turn from the smaller over the larger distance, then
// mirrors it into place. For dx 3, dz -4 the index is 255 x 3 / 4 = 191, the table gives 417, and
// the negative dz makes it 2048 - 417 = 1631. A slightly negative dx with positive dz can return
// 4096 itself.
int32_t ascr_light_pattern_angle(const AscrAtanTable& table, float dx, float dz) {
  const float ax = std::fabs(dx), az = std::fabs(dz);
  const float small = ax < az ? ax : az, large = ax < az ? az : ax;
  // A vertex on the point itself has no direction: index 0, never past the table.
  int32_t index = large > 0.0f ? int32_t(255.0f * small / large) : 0;
  index = index < 0 ? 0 : index > 255 ? 255 : index;
  int32_t a = table.angle[index];
  if (az <= ax) a = kQuarter - a;
  if (dz < 0.0f) a = kHalf - a;
  if (dx < 0.0f) a = kFull - a;
  return a;
}

uint32_t ascr_light_pattern_prepare(AscrAtanTable& table) {
  uint32_t left_out = 0;
  if (StageModel* sm = scr_slot_model(0)) {
    Model* m = &sm->base;
    for (uint32_t i = 0; i < m->part_count; ++i) {
      ModelPart* part = model_part(m, i);
      if (model_part_record(part)->groups & kOwnDrawGroup) continue;
      if (!bind_blocks(part)) {
        DbgReportOnce(kModule, __LINE__);  // the game heap is full: the part keeps its drawing
        ++left_out;
        continue;
      }
      // Hidden only after its blocks are bound, so a refused part does not vanish from the stage.
      part->flags |= kPartHidden;
      model_part_set_alpha_blend(m, i, kAlphaAdd, kLevelAtPreparation);
    }
    if (m->class_index < kModelClassCount)
      if (auto refresh = g_ModelClasses[m->class_index].refresh_buffer)
        for (uint32_t b = 0; b < 2; ++b) refresh(m, b);
  }
  ascr_atan_table_fill(table);
  return left_out;
}

void ascr_light_pattern(const AscrAtanTable& table, uint32_t n, const Vec4& point, uint32_t phase,
                        uint8_t level) {
  StageModel* sm = scr_slot_model(0);
  if (sm == nullptr) return;
  Model* m = &sm->base;
  // Patterns 0, 1 and 2 select bits 0x2, 0x4 and 0x8; the mask keeps the shift count below 32.
  const uint32_t group = 1u << ((n + 1) & 31);
  const TextureRecord* texture = vram_find_texture(kTextureArea, kPatternTexture);
  const uint64_t tex0 = texture ? vram_tex_regs(texture, 0, 0) : 0;
  for (uint32_t i = 0; i < m->part_count; ++i) {
    ModelPart* part = model_part(m, i);
    if (!(model_part_record(part)->groups & group)) continue;
    // One strip without a block keeps the whole part from being drawn, though its other strips are
    // still rewritten.
    bool prepared = part->strip_count != 0;
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      StripDescriptor* d = scr_vertex_block(part, s);
      if (d == nullptr) {
        prepared = false;  // never the chunk's own coordinates
        continue;
      }
      pattern_vertices(table, d, point, phase);
    }
    if (!prepared) continue;
    if (texture) pattern_texture(part, tex0);
    model_part_set_alpha_blend(m, i, kAlphaAdd, level);
    draw(i, tex0, level);
  }
}
