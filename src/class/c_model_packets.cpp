// The frame's patches of the current chain: plain parts are linked into the model's own chain
// with their micro program named; parts that need a packet of their own get it from the frame
// arena and are sorted by depth into a draw list or the translucent 2D list.
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_words.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "sdk/vu0_math.h"

using namespace model_words;

namespace {

constexpr uint32_t kQw = 16;
// Part flags that choose the special packets.
constexpr uint32_t kPartTranslucent = 0x1, kPartVariant2 = 0x4, kPartNoVariant2 = 0x8;
constexpr uint32_t kPartScreenCopy = 0x80, kPartSpecular = 0x100, kPartOwnProjection = 0x200;
constexpr uint32_t kPartDepthSorted = 0x400, kPartTwoPass = 0x2000;
constexpr uint32_t kRecordCloth = 0x2000;
// Variants the special parts name.
constexpr uint32_t kVarClip = 0, kVarFlag4 = 2, kVarScreenCopy = 8, kVarEnvPass = 9;
constexpr uint32_t kVarOwnProjection = 10, kVarDepthSorted = 11, kVarFlag4000 = 14;
// Packet sizes in bytes.
constexpr uint32_t kPartPacketBytes = 80, kOwnProjectionBytes = 256, kSpecularBytes = 320;
// The two-pass size is 32 bytes for the call and return tags, 80 for the first pass and 416 for
// the second. A packet that gains a quadword needs its size raised here.
constexpr uint32_t kScreenCopyBytes = 336, kEnvPassBytes = 416, kTwoPassBytes = 528;
// Keyed parameter nodes: {key, next, data...}.
constexpr uint32_t kKeyPass = 1, kKeyScreenCopy = 2;
// GS values of the passes.
constexpr uint64_t kTexaFull = 0x80 | (uint64_t(0x80) << 32);
constexpr uint64_t kTexaRestore = uint64_t(0x80) << 32;
constexpr uint64_t kClampBoth = 5;
constexpr uint64_t kClampScreen = 0x0000037C007FC00Aull;  // region clamp u 0-511, v 0-223
constexpr uint32_t kScreenCopyBase = 512;
constexpr uint64_t kScreenCopyRegion = 512 | (uint64_t(224) << 32);
constexpr uint64_t kTrxdirCopy = 6;
constexpr uint32_t kPrimNoFogNoBlend = 0x71F;
constexpr uint64_t kEnvAlphaDefault = 0x48 | (uint64_t(0x40) << 32);
constexpr uint32_t kEnvColourDefault = 0x80808080;
constexpr float kPowerDefault = 0.5f;
constexpr float kScreenCopyDefault = 0.01f;
constexpr float kScreenCopyX = 1792.0f, kScreenCopyY = 1936.0f;
constexpr uint32_t kUnpackOwnView = 0x6c040284;     // V4-32, 4 quadwords to 0x284
constexpr uint32_t kUnpackPartColour = 0x6e0143ef;  // V4-8 unsigned, 1 to 0x3EF

// What the packets of one frame buffer refer to.
struct Frame {
  Model* model;
  uint32_t b;
  const ModelBufferPointers* fb;
  uint32_t table;
  // Joint count: it sizes the matrix upload and bounds the joint a part's record may name.
  uint32_t j;
};

const Mat4& identity() {
  static const Mat4 m = [] {
    Mat4 i;
    Vu0IdentityMatrix(i);
    return i;
  }();
  return m;
}
const Mat4& world_to_view() {
  // Without hooks the identity stands in, so packets can be built before a view is set. A hook
  // that is set must return a valid pointer, since it is dereferenced at once.
  const ModelViewHooks* h = model_view_hooks();
  return h && h->world_to_view ? *h->world_to_view() : identity();
}
const Mat4& view_to_screen() {
  const ModelViewHooks* h = model_view_hooks();
  return h && h->view_to_screen ? *h->view_to_screen() : identity();
}
void list0_insert(uint32_t start, uint32_t end, int32_t depth) {
  const ModelViewHooks* h = model_view_hooks();
  // Without this hook the packet is built but joins no list.
  if (h && h->list0_insert)
    h->list0_insert(emu::to_ptr<DmaTag>(start), emu::to_ptr<DmaTag>(end), depth);
}
void translucent_insert(uint32_t start, uint32_t end, int32_t depth) {
  prim_list_insert_model(emu::to_ptr<DmaTag>(start), emu::to_ptr<DmaTag>(end), depth);
}

uint32_t alloc(uint32_t bytes) { return emu::to_addr(sys_packet_alloc(bytes)); }

// A node's words: key, next, then its data.
const uint32_t* find_node(const ModelPart* part, uint32_t key) {
  // Null when the part has no node of that key; the packet writers then take their defaults.
  return reinterpret_cast<const uint32_t*>(model_part_list_find(part, key));
}

// Must run before a packet that uses slot_copy is written, because that copies what the slot holds
// at that moment.
void set_slot(const Frame& f, const ModelPart* part, uint32_t variant) {
  copy_symbol(words(part->chain[f.b].program_slot), program_symbol(f.table, variant));
}

// Writers that step q on by what they wrote.
void header_gif_ref(uint32_t*& q, const Frame& f, uint32_t vif0) {
  tag(q, kRef, 3, f.fb->header_gif, vif0, direct(3));
  q += 4;
}
void matrices_ref(uint32_t*& q, const Frame& f) {
  // Four quadwords a joint and nine more, in one transfer from light_colour: two joints make 17.
  // What follows the light matrices in memory must therefore stay contiguous with them.
  tag(q, kRef, 4 * f.j + 9, f.fb->light_colour, kStcycl44, kUnpackLights);
  q += 4;
}
void material_ref(uint32_t*& q, const ModelPart* part) {
  // All seven quadwords are transferred, but DIRECT passes only the first four to the GS; the VIF
  // reads the rest as codes and data.
  tag(q, kRef, 7, part->material, kNop, direct(4));
  q += 4;
}
void slot_copy(uint32_t*& q, const Frame& f, const ModelPart* part) {
  // The entry is copied by value, so a later set_slot does not change a packet already written.
  const uint32_t* s = words(part->chain[f.b].program_slot);
  quad(q, s[0], s[1], kNop, kNop);
  q += 4;
}
void next_to_chain(uint32_t*& q, const Frame& f, const ModelPart* part) {
  // Ends the packet by jumping into the part's own chain, which draws the strips.
  tag(q, kNext, 0, part->chain[f.b].chain_start, kNop, kNop);
  q += 4;
}
// TEXA and CLAMP_1 through a 3-quadword GIF packet.
void texa_clamp(uint32_t*& q, uint32_t vif0, uint64_t texa, uint64_t clamp) {
  // The three quadwords are the GIF tag and two register writes; with the DMA tag, q moves on by
  // 16 words.
  tag(q, kCnt, 3, 0, vif0, direct(3));
  gif_ad(q + 4, 2);
  ad(q + 8, texa, kRegTexa);
  ad(q + 12, clamp, kRegClamp1);
  q += 16;
}
void matrix_rows(uint32_t*& q, const Mat4& m, int rows) {
  for (int r = 0; r < rows; ++r, q += 4)
    quad(q, float_bits(m.row[r].x), float_bits(m.row[r].y), float_bits(m.row[r].z),
         float_bits(m.row[r].w));
}
void vec(uint32_t*& q, const Vec4& v) {
  quad(q, float_bits(v.x), float_bits(v.y), float_bits(v.z), float_bits(v.w));
  q += 4;
}
uint32_t addr_of(const uint32_t* q) { return emu::to_addr(q); }

// The half vector of the light (third column of the light direction matrix) and the view.
Vec4 half_vector(const Frame& f, const Mat4& view) {
  const Mat4& ld = *emu::to_ptr<Mat4>(f.fb->light_direction);
  // Each row's z is read, since the light's direction lies in a column and not in a row.
  Vec4 l{ld.row[0].z, ld.row[1].z, ld.row[2].z, 0.0f};
  Vu0NormalizeVector(l, l);
  Vec4 v;
  Vu0ApplyMatrix(v, view, l);
  // Adds the view direction (0, 0, -1) to the light in view space: a light of (0, 0, -1) sums to
  // (0, 0, -2) and normalizes back to (0, 0, -1).
  Vec4 h{v.x, v.y, v.z - 1.0f, 0.0f};
  Vu0NormalizeVector(h, h);
  h.w = 0.0f;
  return h;
}

// Writes exactly five quadwords. two_pass relies on this layout: it patches the first tag's VIF
// word and replaces the fifth quadword.
void part_packet(uint32_t at, const Frame& f, const ModelPart* part) {
  uint32_t* q = words(at);
  header_gif_ref(q, f, kNop);
  matrices_ref(q, f);
  material_ref(q, part);
  slot_copy(q, f, part);
  next_to_chain(q, f, part);
}

// Returns the closing end tag; the part chain's end tag leads to the restoring upload.
uint32_t own_projection_packet(uint32_t at, const Frame& f, const ModelPart* part) {
  uint32_t* q = words(at);
  header_gif_ref(q, f, kNop);
  tag(q, kCnt, 4, 0, kStcycl44, kUnpackOwnView);
  q += 4;
  // Replaces the matrix at 0x284 for this part alone, so it has to be put back after the strips.
  matrix_rows(q, f.model->special, 4);
  matrices_ref(q, f);
  material_ref(q, part);
  slot_copy(q, f, part);
  next_to_chain(q, f, part);
  // Redirects the end of the part's chain to the upload below, which restores the common
  // projection once the strips have been sent. Without it, later parts would be drawn with this
  // part's matrix.
  tag(words(part->chain[f.b].next_tag + kQw), kNext, 0, addr_of(q), kNop, kNop);
  tag(q, kCnt, 4, 0, kStcycl44, kUnpackOwnView);
  q += 4;
  matrix_rows(q, view_to_screen(), 4);
  tag(q, kEnd, 0, 0, kNop, kNop);
  return addr_of(q);
}

uint32_t specular_packet(uint32_t at, const Frame& f, const ModelPart* part) {
  const uint32_t* node = find_node(part, kKeyPass);
  const float power = node ? bits_float(node[7]) : kPowerDefault;
  const Mat4& view = world_to_view();
  uint32_t* q = words(at);
  header_gif_ref(q, f, kNop);
  texa_clamp(q, kNop, kTexaFull, kClampBoth);
  // The count in bits 16 and up must match the quadwords that follow: three view rows, the half
  // vector and the power.
  tag(q, kCnt, 5, 0, kStcycl44, kUnpackConsts | 5 << 16);
  q += 4;
  matrix_rows(q, view, 3);
  vec(q, half_vector(f, view));
  quad(q, 0, 0, 0, uint32_t(int32_t(power)));
  q += 4;
  matrices_ref(q, f);
  material_ref(q, part);
  slot_copy(q, f, part);
  next_to_chain(q, f, part);
  // The strips lead on to the TEXA and CLAMP reset, so these settings do not leak into whatever is
  // drawn next.
  tag(words(part->chain[f.b].next_tag + kQw), kNext, 0, addr_of(q), kNop, kNop);
  texa_clamp(q, kNop, kTexaRestore, 0);
  tag(q, kEnd, 0, 0, kNop, kNop);
  return addr_of(q);
}

uint64_t screen_copy_bitblt() {
  const uint32_t w = uint32_t(g_System.frame_buffer_tex[1]);
  const uint64_t base = w & 0x3fff, width = (w >> 14) & 0x3f, psm = (w >> 20) & 0x3f;
  const uint64_t layout = width << 16 | psm << 24;
  // The copy goes to base 512 with the frame buffer's own width and format. Base 0, width 8 and
  // format 0 give 0x0008020000080000.
  return base | layout | (kScreenCopyBase | layout) << 32;
}

uint32_t screen_copy_packet(uint32_t at, const Frame& f, ModelPart* part) {
  const uint32_t* node = find_node(part, kKeyScreenCopy);
  const float p = node ? bits_float(node[2]) : kScreenCopyDefault;
  uint32_t* q = words(at);
  header_gif_ref(q, f, kNop);
  tag(q, kCnt, 8, 0, kNop, direct(8));
  gif_ad(q + 4, 7);
  ad(q + 8, screen_copy_bitblt(), kRegBitbltbuf);
  ad(q + 12, 0, kRegTrxpos);
  ad(q + 16, kScreenCopyRegion, kRegTrxreg);
  // Writing TRXDIR starts the copy, so the addresses, position and size must be set before it. The
  // TEXFLUSH after it keeps the GS from sampling texels cached before the copy.
  ad(q + 20, kTrxdirCopy, kRegTrxdir);
  ad(q + 24, 0, kRegTexflush);
  ad(q + 28, kTexaFull, kRegTexa);
  ad(q + 32, kClampScreen, kRegClamp1);
  q += 36;
  tag(q, kCnt, 1, 0, kNop, kUnpackConsts | 1 << 16);
  quad(q + 4, float_bits(kScreenCopyX), float_bits(kScreenCopyY), float_bits(p), 0);
  q += 8;
  matrices_ref(q, f);
  // This edits the part's own material packet, so fog and blending stay off after this frame too.
  part->material_packet[kMatPrimWord] &= kPrimNoFogNoBlend;
  material_ref(q, part);
  slot_copy(q, f, part);
  next_to_chain(q, f, part);
  tag(words(part->chain[f.b].next_tag + kQw), kNext, 0, addr_of(q), kNop, kNop);
  texa_clamp(q, kNop, kTexaRestore, 0);
  tag(q, kEnd, 0, 0, kNop, kNop);
  return addr_of(q);
}

// The second pass of a two-pass part; the quadword of its call to the strips is left for the
// caller. Returns the address of its closing end tag.
uint32_t env_pass_packet(uint32_t at, const Frame& f, const ModelPart* part) {
  const uint32_t* node = find_node(part, kKeyPass);
  // The node's data start at word 2: TEX0 in words 2 and 3, ALPHA in 4 and 5, the colour in 6 and
  // the power as float bits in 7.
  const uint64_t tex0 = node ? node[2] | uint64_t(node[3]) << 32 : 0;
  const uint64_t alpha = node ? node[4] | uint64_t(node[5]) << 32 : kEnvAlphaDefault;
  const uint32_t colour = node ? node[6] : kEnvColourDefault;
  const uint32_t power = node ? node[7] : float_bits(kPowerDefault);
  const Mat4& view = world_to_view();
  const uint32_t* mat = part->material_packet;
  uint32_t* q = words(at);
  // The flush lets the first pass finish drawing before this pass changes TEXA, CLAMP and the
  // matrices.
  header_gif_ref(q, f, kFlush);
  texa_clamp(q, kNop, kTexaFull, kClampBoth);
  tag(q, kCnt, 6, 0, kStcycl44, kUnpackConsts | 6 << 16);
  q += 4;
  matrix_rows(q, view, 3);
  vec(q, half_vector(f, view));
  // A GIF tag for one A+D write, the TEX0 in the next quadword. With one register the tag's last
  // word is unused, so it carries the power.
  quad(q, 0x8001, 0x10000000, 0xE, power);
  ad(q + 4, tex0, kRegTex0);
  q += 8;
  matrices_ref(q, f);
  // The pass's own colour: the node's RGB, with the part's blend FIX when it blends.
  const uint32_t a = (part->flags & kPartTranslucent) ? mat[kMatAlphaWord + 1] & 0xff : 0x80;
  // The one-word colour fits in the tag itself, behind its UNPACK code. The default 0x80808080
  // with a blend FIX of 0x40 becomes 0x40808080.
  quad(q, kCnt, 0, kUnpackPartColour, (colour & 0x00ffffff) | a << 24);
  q += 4;
  tag(q, kCnt, 4, 0, kNop, direct(4));
  // Works on a copy of the material's first four quadwords, so the ALPHA and PRIM changes below do
  // not reach the first pass.
  for (int w = 0; w < 16; ++w) q[4 + w] = mat[w];
  q[4 + kMatAlphaWord] = uint32_t(alpha);
  q[4 + kMatAlphaWord + 1] = uint32_t(alpha >> 32);
  q[4 + kMatPrimWord] = (q[4 + kMatPrimWord] & ~kPrimFog) | kPrimAbe;
  q += 20;
  copy_symbol(q, program_symbol(f.table, kVarEnvPass));
  q[2] = q[3] = kNop;
  q += 8;  // and the call to the strips
  texa_clamp(q, kFlush, kTexaRestore, 0);
  tag(q, kEnd, 0, 0, kNop, kNop);
  return addr_of(q);
}

// Returns the new "prev" tag: the block's last tag when the part stays in the model's chain.
uint32_t* two_pass(const Frame& f, ModelPart* part, uint32_t k, int32_t z, uint32_t* prev) {
  const ModelPartChain& c = part->chain[f.b];
  // Makes the strips callable: k jumps to the first strip block, and the chain's end leads to the
  // RET behind k. Both passes can so draw the same strips.
  tag(words(k), kNext, 0, c.first_strip_block, kNop, kNop);
  tag(words(k + kQw), kRet, 0, 0, kNop, kNop);
  tag(words(c.next_tag + kQw), kNext, 0, k + kQw, kNop, kNop);
  part->variant = kVarClip;
  set_slot(f, part, kVarClip);
  // The second pass lies directly behind the first one's five quadwords, so the RET from the first
  // call continues there.
  const uint32_t first = k + 2 * kQw, second = k + 7 * kQw;
  part_packet(first, f, part);
  words(first)[2] = kFlush;
  part->variant = kVarEnvPass;
  set_slot(f, part, kVarEnvPass);
  const uint32_t closing = env_pass_packet(second, f, part);
  // Leaves the part and its slot on the first pass's program, as the second packet already holds
  // its own.
  part->variant = kVarClip;
  set_slot(f, part, kVarClip);
  // Replaces the NEXT that part_packet put there; a plain jump would leave no return address for
  // the RET.
  tag(words(first + 4 * kQw), kCall, 0, k, kNop, kNop);
  tag(words(second + 20 * kQw), kCall, 0, k, kNop, kNop);
  if (part->flags & kPartTranslucent) {
    translucent_insert(first, closing, z);
    return prev;
  }
  // An opaque part stays in the model's chain, so its END becomes a NEXT whose address the
  // following part or the final link fills in.
  tag(words(closing), kNext, 0, 0, kNop, kNop);
  set_addr(prev, first);
  return words(closing);
}

int32_t part_depth(const Frame& f, const ModelPart* part) {
  const ModelPartRecord* r = model_part_record(part);
  // A joint index past the joint count falls back to joint 0, which keeps the matrix read inside
  // the skinning array.
  const uint32_t joint = r->joint < f.j ? r->joint : 0;
  const Mat4& skin = emu::to_ptr<Mat4>(f.fb->skinning)[joint];
  Vec4 c;
  model_transform_point(c, skin, Vec4{r->centre[0], r->centre[1], r->centre[2], 1.0f});
  IVec4 out;
  calc_trans_pers_clip(out, c, CameraClipMatrix, nullptr, 0);
  return out.z;
}

bool skipped(const ModelPart* part) {
  // A cloth part is drawn only when it has morph targets.
  return part->drawn == 0 || (part->flags & kPartHidden) ||
         ((model_part_record(part)->flags & kRecordCloth) && part->morph_count == 0);
}

// A special part: its own packet, sorted by depth. Returns the new "prev".
uint32_t* special_part(const Frame& f, ModelPart* part, uint32_t* prev) {
  const int32_t z = part_depth(f, part);
  // A negative depth leaves the part out before arena space is taken or its chain is touched.
  if (z < 0) return prev;
  const uint32_t flags = part->flags;
  const ModelPartChain& c = part->chain[f.b];
  const uint32_t part_end = c.next_tag + kQw;
  // The tests run in the same order as those that build the packet below. A part with several
  // flags takes the first match in both, so the orders must change together.
  uint32_t bytes = kPartPacketBytes;
  if (flags & kPartDepthSorted)
    bytes = kPartPacketBytes;
  else if (flags & kPartOwnProjection)
    bytes = kOwnProjectionBytes;
  else if (flags & kPartSpecular)
    bytes = kSpecularBytes;
  else if (flags & kPartTwoPass)
    bytes = kTwoPassBytes;
  else if (flags & kPartScreenCopy)
    bytes = kScreenCopyBytes;
  // A full arena leaves the part out of this frame, its chain untouched.
  const uint32_t p = alloc(bytes);
  if (p == 0) return prev;
  // Ends the part's chain at its own closing tag, since an address left from an earlier link could
  // run on into another part.
  set_addr(words(c.next_tag), part_end);
  if (flags & kPartDepthSorted) {
    part->variant = kVarDepthSorted;
    set_slot(f, part, kVarDepthSorted);
    part_packet(p, f, part);
    list0_insert(p, part_end, z);
  } else if (flags & kPartOwnProjection) {
    set_slot(f, part, kVarOwnProjection);
    // Only the slot names the program here; part->variant keeps its value, unlike in the other
    // branches.
    list0_insert(p, own_projection_packet(p, f, part), z);
  } else if (flags & kPartSpecular) {
    part->variant = kVarEnvPass;
    set_slot(f, part, kVarEnvPass);
    // The specular packet is inserted at depth 0; z serves only for the rejection above.
    list0_insert(p, specular_packet(p, f, part), 0);
  } else if (flags & kPartTwoPass) {
    return two_pass(f, part, p, z, prev);
  } else if (flags & kPartScreenCopy) {
    part->variant = kVarScreenCopy;
    set_slot(f, part, kVarScreenCopy);
    translucent_insert(p, screen_copy_packet(p, f, part), z);
  } else {
    if (!(flags & kPartNoVariant2) && (flags & (kPartTranslucent | kPartVariant2)))
      part->variant = kVarFlag4;
    // Tested last, so this variant wins when both flags are set.
    if (flags & kPartVariant14) part->variant = kVarFlag4000;
    set_slot(f, part, part->variant);
    part_packet(p, f, part);
    translucent_insert(p, part_end, z);
  }
  return prev;
}

}  // namespace

void model_build_packets(Model* model) {
  const uint32_t b = model_current_buffer(model);
  const Frame f{model, b, &model->buffer[b], model->programs, model->joint_count};
  // prev is the tag whose address is still open. Each part that stays in the chain fills it and
  // leaves its own last tag as the new one.
  uint32_t* prev = words(f.fb->header_ref + kQw);
  for (uint32_t i = 0; i < model->part_count; ++i) {
    ModelPart* part = model_part(model, i);
    if (skipped(part)) continue;
    if (!(part->flags & kPartSpecialMask)) {
      if (part->flags & kPartVariant2) part->variant = kVarFlag4;
      if (part->flags & kPartVariant14) part->variant = kVarFlag4000;
      // Linking happens anew on each build, so parts skipped this time drop out without any
      // unlinking.
      set_addr(prev, part->chain[b].chain_start);
      set_slot(f, part, part->variant);
      prev = words(part->chain[b].next_tag);
      continue;
    }
    prev = special_part(f, part, prev);
  }
  // Closes the chain after the last linked part; when none was linked, the header leads straight
  // to the end tag.
  set_addr(prev, f.fb->end_tag);
  // Rewrites only the DMA half of the tag and keeps the two VIF words it already holds.
  quad(words(f.fb->end_tag), kEnd, 0, words(f.fb->end_tag)[2], words(f.fb->end_tag)[3]);
}
