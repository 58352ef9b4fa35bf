/*
 * Hands out GS memory to texture sets and gets their images and palettes there. Registering a set
 * takes a run of texture records, places images at the area's cursor and palettes in its CLUT
 * region, and prepares a TEX0 word for each ordinary texture. The data is sent at once or queued
 * as DMA nodes on the area, which vram_clut_packet later copies into one packet. The state hangs
 * on g_vram, so vram_init comes first, then the area and CLUT region definitions, then
 * registration. To reuse an area, release it before resetting it.
 */
#include "class/c_vram.h"

#include <cstring>

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/gs/gs_registers.h"
#include "emu/kernel/console_local.h"

// One image transfer now, through the emulated GIF channel.
void vram_upload_image(uint32_t block, uint32_t width, uint32_t psm, uint32_t w, uint32_t h,
                       uint32_t data) {
  ConsoleLocal<EmuLoadImage> record;
  if (!record.get()) return;
  // A transfer the GIF cannot take (too many quadwords for one tag) is not sent.
  if (EmuSetLoadImage(record.get(), block, width, psm, 0, 0, w, h) == 0) return;
  EmuExecLoadImage(record.get(), data);
}

namespace {

constexpr const char* kModule = "c_vram";
constexpr int kLineOverflow = 818;
constexpr int kLineOverflowFirst = 819;
// VIF DIRECT command; the low 16 bits, filled in at each use, give the number of quadwords that
// follow for the GIF.
constexpr uint32_t kVifDirect = 0x50000000u;
constexpr uint32_t kEndTagWord = 0x78000000u;
constexpr uint8_t kPsmct32 = 0;
constexpr uint32_t kLargeFontRun = 4;
constexpr uint32_t kLargeFontBlocks = 128;
// A unit is 64 by 32 pixels of 4 bytes, or 512 quadwords. 63 units make 32256, which fits the
// 15-bit NLOOP of a GIF tag; 64 would make 32768 and not fit.
constexpr uint32_t kMaxUnitsPerNode = 63;

VramManager* g_vram = nullptr;

uint32_t read_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

VramArea* area_of(uint32_t id) {
  if (!g_vram) return nullptr;
  for (VramArea& a : g_vram->areas)
    if (a.in_use && a.id == id) return &a;
  return nullptr;
}

// The counter is shared by the areas, so a new stamp differs from those given before it, and the
// texture key that vram_clut_packet writes changes with it.
void new_stamp(VramArea* a) { a->stamp = ++g_vram->generation; }

bool in_clut_window(uint32_t b) { return b >= 0xe00 && b <= 0xf7f; }

// Buffer width in the GS unit of 64 pixels, at least 1: a log2 of 8 gives 256 / 64 = 4, and a log2
// of 5 gives 0, raised to 1.
uint32_t buffer_width(uint32_t width_log2) {
  uint32_t w = (1u << width_log2) / 64;
  return w ? w : 1;
}

// A palette travels as a small 32-bit image in the CSM1 arrangement: 16 by 16 pixels for 256
// colours, 8 by 2 for 16.
void upload_palette(uint32_t block, uint32_t psm, uint32_t data) {
  if (vram_format_8bit(psm))
    vram_upload_image(block, 1, kPsmct32, 16, 16, data);
  else
    vram_upload_image(block, 1, kPsmct32, 8, 2, data);
}

// Step 3: small images share 32-block pages, large ones take blocks at the cursor.
uint32_t place_image(VramArea* a, uint32_t size) {
  const uint32_t blocks = size / 256;
  // A size of 8192 bytes or more fills at least a whole 32-block page. Images under 256 bytes also
  // leave here, because the rounding below would divide by a block count of zero.
  if (size > 8191 || blocks == 0) {
    uint32_t block = a->cursor;
    a->cursor += blocks;
    return block;
  }
  // Rounds the fill up to a multiple of the image's own block count. With 5 blocks used and 4
  // wanted, fill is 8 and t is 12, so the image shares the page; if page_next was 0x1005, it lands
  // at 0x1008.
  const uint32_t fill = (a->page_fill + blocks - 1) / blocks * blocks;
  const uint32_t t = blocks + fill;
  uint32_t block;
  if (a->page_fill != 0 && t <= kVramPageBlocks) {
    block = (a->page_next + blocks - 1) / blocks * blocks;
  } else {
    block = a->cursor;
    a->cursor += kVramPageBlocks;
  }
  // The remainder serves both cases: 30 blocks used and 4 wanted make t 36, which opens a new page
  // with a fill of 4. A page filled exactly leaves 0, which sends the next small image to a new
  // page.
  a->page_fill = uint8_t(t % kVramPageBlocks);
  a->page_next = block + blocks;
  return block;
}

// Reads the palette block from the record, so clut_block must be settled before this is called.
// CLD 1 makes the GS load the palette when the word is written to TEX0.
GsTex0 build_tex0(const TextureRecord& r) {
  return GsTex0{}
      .with_tbp0(r.image_block)
      .with_tbw(buffer_width(r.width_log2))
      .with_psm(r.format)
      .with_tw(r.width_log2)
      .with_th(r.height_log2)
      .with_tcc(true)
      .with_cbp(r.clut_block)
      .with_cld(1);
}

// Kinds 1-3 are mip levels 1-3; an entry of any other kind is an ordinary texture (still
// written from the back of the run, as every entry with a kind is).
bool is_sub_texture(const TexSetEntry& e) { return e.sub_kind >= 1 && e.sub_kind <= 3; }

// Packs a 14-bit block and a 6-bit buffer width into the 20-bit slot of one mip level, as in the
// GS MIPTBP1 register. Block 0x100 with a width of 64 gives 0x4100 for kind 1, and the same
// shifted left by 20 for kind 2. Kind must be 1 to 3.
uint64_t sub_word(const TextureRecord& r, uint32_t kind) {
  const uint64_t v = uint64_t(r.image_block) | uint64_t(buffer_width(r.width_log2)) << 14;
  return v << (20 * (kind - 1));
}

// The free list runs through the nodes' own next pointers, so a node taken here still points into
// that list until add_node clears it. Null means the pool is used up.
VramUploadNode* take_node() {
  VramUploadNode* n = g_vram->free_nodes.get();
  if (n) g_vram->free_nodes = n->next;
  return n;
}

void give_node(VramUploadNode* n) {
  n->next = g_vram->free_nodes;
  g_vram->free_nodes = n;
}

// Appends an upload node of one transfer to the area's list, relinking the DMA tags. The node
// hands the GIF exactly the quadwords its transfer takes: more would be read as GIF tags (the
// set's bytes per pixel can exceed the transfer's, as for 24-bit images), fewer would leave the
// transfer waiting for the next node's tags. A transfer the GIF cannot take gets no node.
bool add_node(VramArea* a, uint32_t key, uint32_t block, uint32_t width, uint32_t psm, uint32_t w,
              uint32_t h, uint32_t data) {
  VramUploadNode* n = take_node();
  if (!n) return false;
  // Clears the leftover free-list pointer as well; otherwise the tail search of a later call would
  // walk on into the free nodes.
  std::memset(static_cast<void*>(n), 0, sizeof *n);
  n->cnt = DmaTag{}.with_id(DmaTagId::Cnt).with_qwc(6).with_vif1(kVifDirect | 6);
  if (EmuSetLoadImage(&n->set_up, block, width, psm, 0, 0, w, h) == 0) {
    give_node(n);
    return false;
  }
  const uint32_t qwc = n->set_up.image_nloop();
  n->ref =
      DmaTag{}.with_id(DmaTagId::Ref).with_qwc(qwc).with_addr(data).with_vif1(kVifDirect | qwc);
  n->link = DmaTag{kEndTagWord, 0};
  n->key = key;
  VramUploadNode* last = a->uploads.get();
  while (last && last->next) last = last->next.get();
  if (last) {
    // The next pointer and the DMA link must name the same node: the first serves the walks in
    // this code, the second the DMA chain. The old tail's end tag gives way to a jump to the new
    // node.
    last->next = n;
    last->link = DmaTag{}.with_id(DmaTagId::Next).with_addr(emu::to_addr(n));
  } else {
    a->uploads = n;
  }
  a->stamp |= kVramStampPending;
  return true;
}

// First fit of `run` free consecutive texture records.
TextureRecord* take_run(uint32_t run) {
  // Counts the free records in a row and starts again at a used one. For a run of 3 completed at
  // index 6 the result is record 4. Nonzero flags mark a used record, so the caller must set them
  // before the next search; a run of 0 finds nothing.
  uint32_t free = 0;
  for (uint32_t i = 0; i < kVramTextureCount; ++i) {
    free = g_vram->textures[i].flags ? 0 : free + 1;
    if (run && free == run) return &g_vram->textures[i + 1 - run];
  }
  return nullptr;
}

// True for set ids whose low 16 bits are 0x020a, and only under language codes 9 and 10; the third
// byte of the id is not looked at.
bool large_font(uint32_t set_id) {
  const uint8_t lang = g_System.language_code;
  return (lang == 9 || lang == 10) && (set_id & 0xff) == 10 && ((set_id >> 8) & 0xff) == 2;
}

// Reorders an 8-bit palette for CSM1: within each run of 32 entries, entries 8-15 and 16-23
// swap places.
void convert_palette8(uint8_t* p) {
  // The swap is its own inverse: the same palette bytes converted a second time are back in their
  // first order. An entry is 4 bytes, so each group of eight is 32 bytes.
  for (uint32_t base = 0; base < 256; base += 32) {
    uint8_t tmp[32];
    std::memcpy(tmp, p + (base + 8) * 4, 32);
    std::memcpy(p + (base + 8) * 4, p + (base + 16) * 4, 32);
    std::memcpy(p + (base + 16) * 4, tmp, 32);
  }
}

// CSM1 keeps a 16-colour palette in entry order: a 4-bit palette needs no reordering.

}  // namespace

VramManager* vram_manager() { return g_vram; }

TexSetEntry TexSetView::entry_at(uint32_t at) const {
  // The braces below fill TexSetEntry by position, so its field order must match these bytes. The
  // multi-byte values are read through memcpy, so an entry may lie at any alignment.
  const uint8_t* p = data + at;
  return {read_u32(p), read_u32(p + 4), p[8], p[9], p[10], p[11], p[12]};
}

// Size in GS memory, not in a transfer: the 24-bit formats 1 and 49 count 4 bytes a pixel like the
// 32-bit ones. A 64 by 64 image takes 4096 bytes in format 19 and 2048 in format 20. An unlisted
// format gives 0, which vram_set_sound takes as a refusal.
uint32_t vram_image_bytes(uint32_t psm, uint32_t width_log2, uint32_t height_log2) {
  const uint64_t texels = uint64_t(1) << (width_log2 + height_log2);
  switch (psm) {
    case 0:
    case 1:
    case 48:
    case 49:
      return uint32_t(texels * 4);
    case 2:
    case 10:
    case 50:
    case 58:
      return uint32_t(texels * 2);
    case 19:
    case 27:
      return uint32_t(texels);
    case 20:
    case 36:
    case 44:
      return uint32_t(texels / 2);
    default:
      return 0;
  }
}

namespace {

constexpr uint32_t kMaxLog2 = 10;  // 1024 pixels, the largest texture side

// The sum is made in 64 bits, so an offset near the top of the 32-bit range cannot wrap round and
// pass the test.
bool inside(uint64_t offset, uint64_t bytes, uint32_t size) { return offset + bytes <= size; }

bool indexed(uint32_t psm) { return vram_format_8bit(psm) || vram_format_4bit(psm); }

// The widest palette stride each palette entry is read with, for the walk of a first
// registration (sub-textures own no palettes) or of a refresh (every indexed texture).
void palette_strides(const TexSetView& v, bool refresh, uint32_t* stride) {
  const uint32_t m = v.palette_entry_count();
  // Carries on from texture to texture, as in place_palettes and refresh: with last_palette 1 and
  // then 3, entries 0 and 1 belong to the first texture, 2 and 3 to the second.
  uint32_t next = 0;
  for (uint32_t i = 0; i < v.texture_count(); ++i) {
    const TexSetEntry e = v.texture(i);
    if (!indexed(e.format) || (!refresh && e.sub_kind >= 1 && e.sub_kind <= 3)) continue;
    const uint32_t s = vram_format_8bit(e.format) ? kPalette8Bytes : kPalette4Bytes;
    for (; next <= e.last_palette && next < m; ++next)
      if (stride[next] < s) stride[next] = s;
  }
}

}  // namespace

bool vram_set_sound(const uint8_t* set, uint32_t size) {
  // The counts are read from the header, so its size is tested before the view is used, and the
  // entry table's end before any entry is read.
  if (!set || size < kTexSetHeaderSize) return false;
  const TexSetView v{set};
  const uint32_t n = v.texture_count(), m = v.palette_entry_count();
  if (n > kVramTextureCount || v.entries_end() > size) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const TexSetEntry e = v.texture(i);
    if (e.width_log2 > kMaxLog2 || e.height_log2 > kMaxLog2) return false;
    const uint32_t bytes = vram_image_bytes(e.format, e.width_log2, e.height_log2);
    if (bytes == 0 || !inside(e.offset, bytes, size)) return false;
  }
  uint32_t stride[256] = {}, refresh_stride[256] = {};
  palette_strides(v, false, stride);
  palette_strides(v, true, refresh_stride);
  for (uint32_t i = 0; i < m; ++i) {
    const TexSetEntry e = v.palette(i);
    // Registration and refresh can assign an entry to different textures, so the wider stride of
    // the two walks is tested. The entry's own size is tested too, because vram_set_copy_palettes
    // copies by it.
    const uint32_t s = stride[i] > refresh_stride[i] ? stride[i] : refresh_stride[i];
    if (!inside(e.offset, e.size, size) || !inside(e.offset, uint64_t(v.palettes_in(i)) * s, size))
      return false;
    // A converting registration rewrites the palettes in place: one over the entries would
    // change the records still to be read.
    if (e.offset < v.entries_end()) return false;
  }
  return true;
}

bool vram_format_8bit(uint32_t psm) { return psm == 19 || psm == 27; }
bool vram_format_4bit(uint32_t psm) { return psm == 20 || psm == 36 || psm == 44; }

void vram_init() {
  // Each start carves fresh records: the static region may have been emptied since the last.
  g_vram = emu::console_static<VramManager>(1);
  if (!g_vram) return;
  // Each node goes to the front of the free list, so counting down makes node 0 the first to be
  // handed out.
  for (uint32_t i = kVramUploadNodeCount; i-- > 0;) give_node(&g_vram->nodes[i]);
}

void vram_clut_area_define(uint32_t index, uint32_t base, uint32_t size) {
  if (!g_vram || index >= kVramClutRegionCount) return;
  g_vram->clut[index] = {uint16_t(base), 0, size};
}

// Takes the first unused area slot and does nothing when there is none. With the fill cleared to
// 0, the first small image opens a page at base.
void vram_tex_area_define(uint32_t id, uint32_t base, uint32_t size, uint32_t clut_region) {
  if (!g_vram) return;
  for (VramArea& a : g_vram->areas) {
    if (a.in_use) continue;
    a = {};
    a.id = uint8_t(id);
    a.size = uint16_t(size);
    a.base = a.cursor = a.page_next = base;
    a.clut_region = uint8_t(clut_region);
    new_stamp(&a);
    a.in_use = 1;
    return;
  }
}

// Block of palette p when palette 0 is at b; 256 colours take 4 blocks. Outside the window the
// palettes lie end to end. Inside it they use the upper four of each eight blocks: from 0xe04,
// palettes 1 and 2 are at 0xe0c and 0xe14. Once c reaches 0x80, at palette 32 here, the block is
// 0xf00 + c = 0xf80.
uint32_t vram_clut_rule8(uint32_t b, uint32_t p) {
  if (!in_clut_window(b)) return b + 4 * p;
  const uint32_t c = 4 * p + ((b >> 1) & 0x7c);
  return c >= 0x80 ? 0xf00 + c : 0xe04 + 2 * (c & 0x7ffc);
}

// The same for 16 colours, one block each, four to a group: from 0xe04, palettes 0 to 3 take 0xe04
// to 0xe07 and palette 4 jumps to 0xe0c. The low two bits of b say where in its group the first
// palette lies.
uint32_t vram_clut_rule4(uint32_t b, uint32_t p) {
  if (!in_clut_window(b)) return b + p;
  const uint32_t c = p + (((b >> 1) & 0x7c) | (b & 3));
  return c >= 0x80 ? 0xf00 + c : 0xe04 + (c & 3) + 2 * (c & 0xfffc);
}

// The region's used count is in 16-colour palettes. A 256-colour palette adds 4, and the count
// divided by 4 is its number for the rule: at 8 used it becomes palette 2. The rules are shared
// with vram_clut_block, which must find the same blocks again.
uint32_t vram_clut_alloc(uint32_t region, uint32_t psm) {
  if (!g_vram || region >= kVramClutRegionCount) return 0;
  VramClutRegion& r = g_vram->clut[region];
  if (vram_format_8bit(psm)) {
    const uint32_t block = vram_clut_rule8(r.base, r.used / 4);
    r.used = uint16_t(r.used + 4);
    return block;
  }
  const uint32_t block = vram_clut_rule4(r.base, r.used);
  r.used = uint16_t(r.used + 1);
  return block;
}

namespace {

struct Registration {
  VramArea* area;
  VramSetRecord* set;
  TexSetView view;
  uint32_t data;  // console address of the set
  uint32_t mode;
  // Where the set's first image lies: in GS memory and in the set's bytes.
  uint32_t first_block = 0, first_offset = 0;
};

// The low four bits of mode say what happens to the data; a nonzero value in the next four asks
// for palette conversion.
bool uploads_now(const Registration& g) { return (g.mode & 0xf) == kVramUploadNow; }
bool keeps_data(const Registration& g) { return (g.mode & 0xf) == kVramKeptData; }

// A converted palette is not placed in a CLUT region: it goes to GS memory with the set's
// image bytes, so its block lies as far past the first image's block as its bytes lie past the
// first image's bytes.
uint32_t converted_block(const Registration& g, uint32_t offset) {
  // With the first image at offset 0x400 and block 0x2000, a palette at offset 0x2400 lies 0x2000
  // bytes on and gets block 0x2020. One that comes before the image is given the image's own
  // block.
  const uint32_t past = offset > g.first_offset ? offset - g.first_offset : 0;
  return g.first_block + past / 256;
}

// Step 5: the texture's palette entries (those after the previous texture's last, up to its
// own) are placed in the area's CLUT region and uploaded, or converted in place.
void place_palettes(const Registration& g, TextureRecord& r, uint32_t& next_entry,
                    uint32_t last_entry) {
  r.palette_count = 0;
  if (!vram_format_8bit(r.format) && !vram_format_4bit(r.format)) return;
  const uint32_t m = g.view.palette_entry_count();
  const uint32_t stride = vram_format_8bit(r.format) ? kPalette8Bytes : kPalette4Bytes;
  const bool convert = (g.mode & 0xf0) != 0;
  uint32_t count = 0;
  // The caller keeps next_entry between textures, so a palette entry is taken once. Only the first
  // palette's block is stored; the others are worked out from it by the CLUT rules.
  for (; next_entry <= last_entry && next_entry < m; ++next_entry) {
    const TexSetEntry e = g.view.palette(next_entry);
    for (uint32_t q = 0; q < g.view.palettes_in(next_entry); ++q, ++count) {
      const uint32_t src = g.data + e.offset + q * stride;
      if (convert) {
        if (vram_format_8bit(r.format)) convert_palette8(emu::to_ptr<uint8_t>(src));
        if (count == 0) r.clut_block = uint16_t(converted_block(g, e.offset));
        // Leaves before the allocation and the upload, so a converted palette uses no room in the
        // CLUT region.
        continue;
      }
      const uint32_t block = vram_clut_alloc(g.area->clut_region, r.format);
      if (count == 0) r.clut_block = uint16_t(block);
      // A look-up-only registration still allocates, so that the record gets its block, but sends
      // nothing.
      if ((g.mode & 0xf) != kVramLookUpOnly) upload_palette(block, r.format, src);
    }
  }
  if (convert) r.flags |= kTexPalettesConverted;
  r.palette_count = uint8_t(count);
}

// Sends the image at once or queues it. Layout 1 sets with kept data queue nothing here, since
// add_area_nodes covers their images together, and look-up-only sets send nothing. A queued node
// carries the set id as its key, by which vram_unregister_set finds it.
void upload_image(const Registration& g, const TextureRecord& r, const TexSetEntry& e) {
  const uint32_t w = 1u << r.width_log2, h = 1u << r.height_log2;
  if (uploads_now(g)) {
    vram_upload_image(r.image_block, buffer_width(r.width_log2), r.format, w, h, g.data + e.offset);
  } else if (keeps_data(g) && g.view.layout() == 0) {
    add_node(g.area, g.set->key & 0xffffff, r.image_block, buffer_width(r.width_log2), r.format, w,
             h, g.data + e.offset);
  }
}

// Layout 1: the set's whole image area as PSMCT32 strips of 64 pixels and 32 rows per 8 KB.
void add_area_nodes(const Registration& g) {
  // An area of 100 units becomes two nodes, of 63 and 37 units, the second starting 63 * 32 = 2016
  // blocks further on. When a node cannot be added the rest are given up and the earlier ones stay
  // queued.
  uint32_t units = g.view.area_units(), block = g.first_block, src = g.data + g.first_offset;
  while (units) {
    const uint32_t u = units < kMaxUnitsPerNode ? units : kMaxUnitsPerNode;
    if (!add_node(g.area, g.set->key & 0xffffff, block, 1, kPsmct32, 64, 32 * u, src)) return;
    block += u * kVramPageBlocks;
    src += u * kTexSetAreaUnitBytes;
    units -= u;
  }
}

// Loads new data into a set that is already registered. The image and palette blocks stay where
// they are, so pointers to the records still hold and neither the cursor nor the CLUT region
// moves.
void refresh(const Registration& g) {
  TextureRecord* first = g.set->first.get();
  // The two counts can differ, as a large font holds more records than its set has textures; the
  // smaller one bounds both the entries and the records.
  const uint32_t n =
      g.view.texture_count() < g.set->texture_count ? g.view.texture_count() : g.set->texture_count;
  uint32_t front = 0, back = g.set->texture_count, next_entry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const TexSetEntry e = g.view.texture(i);
    TextureRecord& r = e.sub_kind ? first[--back] : first[front++];
    r.format = e.format;
    r.width_log2 = e.width_log2;
    r.height_log2 = e.height_log2;
    const uint32_t stride = vram_format_8bit(r.format) ? kPalette8Bytes : kPalette4Bytes;
    uint32_t count = 0;
    if (vram_format_8bit(r.format) || vram_format_4bit(r.format)) {
      for (; next_entry <= e.last_palette && next_entry < g.view.palette_entry_count();
           ++next_entry) {
        const TexSetEntry pe = g.view.palette(next_entry);
        for (uint32_t q = 0; q < g.view.palettes_in(next_entry); ++q, ++count) {
          // Works the block out from the first palette instead of allocating again, which would
          // use up the region a little more with each refresh.
          const uint32_t block = vram_format_8bit(r.format) ? vram_clut_rule8(r.clut_block, count)
                                                            : vram_clut_rule4(r.clut_block, count);
          upload_palette(block, r.format, g.data + pe.offset + q * stride);
        }
      }
    }
    r.palette_count = uint8_t(count);
    vram_upload_image(r.image_block, buffer_width(r.width_log2), r.format, 1u << r.width_log2,
                      1u << r.height_log2, g.data + e.offset);
    if (is_sub_texture(e)) {
      r.tex0 = sub_word(r, e.sub_kind);
    } else {
      const GsTex0 old{r.tex0};
      // The word is rebuilt for the new format and size, but its three palette fields are carried
      // over from the old one.
      r.tex0 = build_tex0(r).with_cbp(old.cbp()).with_cpsm(old.cpsm()).with_cld(old.cld()).raw;
    }
  }
}

// A cursor exactly at the area's end still fits. An overflow is only reported: the set stays
// registered.
void check_overflow(const VramArea* a) {
  if (a->base + a->size >= a->cursor) return;
  DbgReportError(kModule, kLineOverflow);
  DbgReportOnce(kModule, kLineOverflowFirst);
}

}  // namespace

TextureRecord* vram_register_set(uint8_t* set, uint32_t area_id, uint32_t set_id, uint32_t mode) {
  VramArea* a = area_of(area_id);
  if (!a || !set) return nullptr;
  // The id keeps 24 bits because the top byte of the set's key holds the area id.
  set_id &= 0xffffff;
  Registration g{a, nullptr, TexSetView{set}, emu::to_addr(set), mode};
  // A set already in this area keeps its records: its data is refreshed, unless the mode is
  // look-up only, and the same pointer is returned.
  for (VramSetRecord* s = a->sets.get(); s; s = s->next.get()) {
    if ((s->key & 0xffffff) != set_id || !s->in_use) continue;
    if ((mode & 0xf) != kVramLookUpOnly) {
      g.set = s;
      refresh(g);
    }
    return s->first.get();
  }

  const uint32_t n = g.view.texture_count();
  const bool font = large_font(set_id);
  const uint32_t run = font && n < kLargeFontRun ? kLargeFontRun : n;
  VramSetRecord* s = nullptr;
  for (VramSetRecord& c : g_vram->sets)
    if (!c.in_use) {
      s = &c;
      break;
    }
  // Both the set record and the run of textures are found before anything is changed, so a failure
  // returns null with the area as it was. An empty set has a run of 0 and fails here too, unless
  // it is the large font.
  TextureRecord* first = s ? take_run(run) : nullptr;
  if (!first) return nullptr;

  *s = {};
  s->key = area_id << 24 | set_id;
  s->in_use = 1;
  s->texture_count = uint16_t(run);
  s->first = first;
  if (keeps_data(g)) {
    s->kept_data = g.data;
    s->kept_units = g.view.area_units();
  }
  if (a->sets_tail)
    a->sets_tail->next = s;
  else
    a->sets = s;
  a->sets_tail = s;
  g.set = s;

  uint32_t front = 0, back = run, next_entry = 0, owner = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const TexSetEntry e = g.view.texture(i);
    // Entries with a kind fill the run from the back. For the entries A, its levels 1 and 2, then
    // B, the indices are 0, 3, 2 and 1.
    const uint32_t index = e.sub_kind ? --back : front++;
    TextureRecord& r = first[index];
    r = {};
    r.set = s;
    r.format = e.format;
    r.width_log2 = e.width_log2;
    r.height_log2 = e.height_log2;
    r.image_block = uint16_t(place_image(a, e.size));
    // Must come before place_palettes, whose converted blocks are measured from this first image.
    if (i == 0) g.first_block = r.image_block, g.first_offset = e.offset;
    if (is_sub_texture(e)) {
      r.flags = kTexSubOrPalette;
      r.tex0 = sub_word(r, e.sub_kind);
      TextureRecord& o = first[owner];
      o.flags |= kTexHasSubs;
      o.sub_count++;
      // Overwritten by each further level, so it ends at the lowest index: with levels at 3 and 2
      // and the owner at 0, the offset is 2 and the count 2.
      o.sub_offset = uint8_t(index - owner);
    } else {
      // Set before place_palettes, which may add the converted flag to it, while the TEX0 word
      // waits for the palette block found there.
      r.flags = kTexInUse;
      owner = index;
      place_palettes(g, r, next_entry, e.last_palette);
      r.tex0 = build_tex0(r).raw;
    }
    upload_image(g, r, e);
  }
  if (keeps_data(g) && g.view.layout() == 1 && n) add_area_nodes(g);

  // The large font always takes four records: missing ones get their own 128 blocks and share
  // the last palette.
  for (; font && front < back && front > 0; ++front) {
    TextureRecord& r = first[front];
    r = first[front - 1];
    r.flags = kTexInUse;
    r.sub_count = r.sub_offset = 0;
    r.image_block = uint16_t(a->cursor);
    a->cursor += kLargeFontBlocks;
    r.tex0 = build_tex0(r).raw;
  }
  check_overflow(a);
  return first;
}

// Gives the set's first texture record, or null when the set is not found. Only the low 24 bits of
// the id are compared.
TextureRecord* vram_find_texture(uint32_t area_id, uint32_t set_id) {
  auto in_area = [set_id](uint32_t id) -> TextureRecord* {
    const VramArea* a = area_of(id);
    for (VramSetRecord* s = a ? a->sets.get() : nullptr; s; s = s->next.get())
      if (s->in_use && (s->key & 0xffffff) == (set_id & 0xffffff)) return s->first.get();
    return nullptr;
  };
  TextureRecord* r = in_area(area_id);
  // Areas 2-7 share one stretch of GS memory; area 1's look-ups fall back on them.
  for (uint32_t id = 2; !r && area_id == 1 && id <= 7; ++id) r = in_area(id);
  return r;
}

void vram_unregister_set(TextureRecord* first) {
  if (!g_vram || !first || !first->set) return;
  VramSetRecord* s = first->set.get();
  VramArea* a = area_of(s->key >> 24);
  if (!a) return;
  VramClutRegion& region = g_vram->clut[a->clut_region < kVramClutRegionCount ? a->clut_region : 0];
  TextureRecord* records = s->first.get();
  // No 16-bit palette block equals this value, so the first texture is not mistaken for one
  // sharing the palette of the record before it.
  uint32_t previous_clut = 0xffffffffu;
  for (uint32_t i = 0; i < s->texture_count; ++i) {
    TextureRecord& r = records[i];
    const bool placed = r.palette_count && !(r.flags & (kTexPalettesConverted | kTexSubOrPalette));
    // Only palettes that took room in the region give it back. Records next to each other with the
    // same block, as the filled-up large font has, give it back once.
    if (placed && r.clut_block != previous_clut) {
      const uint32_t per = vram_format_8bit(r.format) ? 4 : 1;
      const uint32_t drop = per * r.palette_count;
      region.used = uint16_t(region.used > drop ? region.used - drop : 0);
    }
    previous_clut = r.clut_block;
    a->cursor -= vram_image_bytes(r.format, r.width_log2, r.height_log2) / 256;
    r.flags = 0;
  }
  new_stamp(a);
  s->in_use = 0;
  const uint32_t id = s->key & 0xffffff;
  VramUploadNode* kept = nullptr;
  VramUploadNode* kept_tail = nullptr;
  for (VramUploadNode* n = a->uploads.get(); n;) {
    // Read first, because give_node overwrites the pointer.
    VramUploadNode* next = n->next.get();
    if (n->key == id) {
      give_node(n);
    } else {
      n->next = nullptr;
      // Each node that stays is closed as the end of the chain, then reopened if another follows,
      // so no link is left pointing at a freed node.
      n->link = DmaTag{kEndTagWord, 0};
      if (kept_tail) {
        kept_tail->next = n;
        kept_tail->link = DmaTag{}.with_id(DmaTagId::Next).with_addr(emu::to_addr(n));
      } else {
        kept = n;
      }
      kept_tail = n;
    }
    n = next;
  }
  a->uploads = kept;
  VramSetRecord* prev = nullptr;
  for (VramSetRecord* c = a->sets.get(); c; prev = c, c = c->next.get()) {
    if (c != s) continue;
    if (prev)
      prev->next = c->next;
    else
      a->sets = c->next;
    if (a->sets_tail.get() == s) a->sets_tail = prev;
    break;
  }
  s->next = nullptr;
}

void vram_area_release(uint32_t area_id) {
  VramArea* a = area_of(area_id);
  if (!a) return;
  // The released sets leave the list: their set and texture records are free from now on and
  // may be taken by a set of another area before this one is reset, so a second release must
  // not reach them through this list and take their records from under that set.
  for (VramSetRecord* s = a->sets.get(); s;) {
    VramSetRecord* next = s->next.get();
    s->in_use = 0;
    s->next = nullptr;
    TextureRecord* r = s->first.get();
    for (uint32_t i = 0; r && i < s->texture_count; ++i) r[i].flags = 0;
    s = next;
  }
  a->sets = a->sets_tail = nullptr;
  for (VramUploadNode* n = a->uploads.get(); n;) {
    VramUploadNode* next = n->next.get();
    give_node(n);
    n = next;
  }
  a->uploads = nullptr;
  if (a->clut_region < kVramClutRegionCount) g_vram->clut[a->clut_region].used = 0;
  new_stamp(a);
}

// Moves the area back to its base and just drops the lists. Records and nodes still on them would
// stay marked as used, so vram_area_release has to run first.
void vram_area_reset(uint32_t area_id) {
  VramArea* a = area_of(area_id);
  if (!a) return;
  a->cursor = a->page_next = a->base;
  a->sets = a->sets_tail = nullptr;
  a->uploads = nullptr;
  a->page_fill = 0;
  if (a->clut_region < kVramClutRegionCount) g_vram->clut[a->clut_region].used = 0;
}

uint32_t vram_clut_block(const TextureRecord* records, uint32_t n, uint32_t palette) {
  if (!records) return 0;
  const TextureRecord& r = records[n];
  // Palette 0 is returned as stored, since the rules can move a block within the window: 0xe00
  // would become 0xe04.
  if (palette == 0) return r.clut_block;
  return vram_format_8bit(r.format) ? vram_clut_rule8(r.clut_block, palette)
                                    : vram_clut_rule4(r.clut_block, palette);
}

uint64_t vram_tex_regs(const TextureRecord* records, uint32_t n, uint32_t palette) {
  if (!records) return 0;
  GsTex0 t{records[n].tex0};
  if (palette) t = t.with_cbp(vram_clut_block(records, n, palette));
  return t.raw;
}

// A mip level's tex0 holds its packed level word instead of a TEX0 value, so the register is built
// from a copy of the record, which itself stays unchanged.
uint64_t vram_tex0_full(const TextureRecord* records, uint32_t n, uint32_t palette) {
  if (!records) return 0;
  if (!(records[n].flags & kTexSubOrPalette)) return vram_tex_regs(records, n, palette);
  TextureRecord r = records[n];
  r.clut_block = uint16_t(vram_clut_block(records, n, palette));
  return build_tex0(r).raw;
}

uint32_t vram_tex_level_count(const TextureRecord* records, uint32_t n) {
  return records ? records[n].sub_count : 0;
}

// The levels lie side by side from sub_offset on, and each occupies its own 20 bits, so OR-ing
// their words gives the whole register value.
uint64_t vram_tex_level_bits(const TextureRecord* records, uint32_t n) {
  if (!records) return 0;
  uint64_t bits = 0;
  const TextureRecord& r = records[n];
  for (uint32_t i = 0; i < r.sub_count; ++i) bits |= records[n + r.sub_offset + i].tex0;
  return bits;
}

namespace {
// cnt tag and DIRECT carrying a GIF tag of `count` A+D writes.
uint64_t* ad_block(uint64_t* q, uint32_t count) {
  // The quadword count is one more than the writes, for the GIF tag itself. The caller must fill
  // two 64-bit words, value and register, for each write, starting at the returned pointer.
  auto* tag = reinterpret_cast<DmaTag*>(q);
  *tag = DmaTag{}.with_id(DmaTagId::Cnt).with_qwc(count + 1).with_vif1(kVifDirect | (count + 1));
  const GifTag gif = GifTag{}.with_nloop(count).with_eop(true).with_flg(GifFlg::Packed);
  q[2] = gif.lo | uint64_t(1) << 60;  // NREG 1
  q[3] = gsreg::kAd;
  return q + 4;
}
}  // namespace

DmaTag* vram_clut_packet(uint32_t area_id, DmaTag** end) {
  VramArea* a = area_of(area_id);
  if (!a || !a->uploads) return nullptr;
  uint32_t nodes = 0;
  for (VramUploadNode* n = a->uploads.get(); n; n = n->next.get()) ++nodes;
  // A node takes 128 bytes. Around the nodes come 48 bytes for the first key write, 64 for the
  // last two writes and 16 for the end tag, 128 together, which leaves 32 of the 160 over.
  auto* packet = static_cast<uint64_t*>(sys_packet_alloc(128 * nodes + 160));
  if (!packet) return nullptr;
  uint64_t* q = ad_block(packet, 1);
  *q++ = a->stamp & ~kVramStampPending;
  *q++ = gsreg::kTextureKey;
  for (VramUploadNode* n = a->uploads.get(); n; n = n->next.get()) {
    // The 128 bytes are the cnt tag, its six quadwords and the ref tag. The node's own link is not
    // needed, since the copies lie end to end and the DMA goes on to the next tag after the ref.
    std::memcpy(q, n, 128);
    q += 16;
  }
  // The flush comes after the uploads, so that the GS does not go on drawing from texels it had
  // cached before them.
  q = ad_block(q, 2);
  *q++ = 0;
  *q++ = gsreg::kTexflush;
  *q++ = 0;
  *q++ = gsreg::kTextureKey;
  auto* closing = reinterpret_cast<DmaTag*>(q);
  *closing = DmaTag{}.with_id(DmaTagId::End);
  if (end) *end = closing;
  return reinterpret_cast<DmaTag*>(packet);
}

// Sends one palette of a set to a given block, the n-th within its entry. The caller must keep n
// below the number of palettes in that entry, as only the entry index is checked.
void vram_clut_upload(uint32_t clut_block, const uint8_t* set, uint32_t entry, uint32_t n) {
  if (!set) return;
  const TexSetView v{set};
  if (entry >= v.palette_entry_count()) return;
  const TexSetEntry e = v.palette(entry);
  const uint32_t stride = e.format == 20 ? kPalette4Bytes : kPalette8Bytes;
  const uint32_t src = emu::to_addr(set) + e.offset + n * stride;
  if (e.format == 20)
    vram_upload_image(clut_block, 1, kPsmct32, 8, 2, src);
  else
    vram_upload_image(clut_block, 1, kPsmct32, 16, 16, src);
}

// Builds a smaller set holding only the palettes: header, palette entries, then the palette bytes.
// The destination must have room for these; the result points just past the last one, or is the
// unchanged destination when either pointer is null.
uint8_t* vram_set_copy_palettes(uint8_t* destination, const uint8_t* set) {
  if (!destination || !set) return destination;
  const TexSetView v{set};
  const uint32_t m = v.palette_entry_count();
  const uint32_t entries = kTexSetHeaderSize + kTexSetEntrySize * m;
  std::memcpy(destination, set, kTexSetHeaderSize);
  destination[11] = 0;
  uint32_t at = entries;
  for (uint32_t i = 0; i < m; ++i) {
    const TexSetEntry e = v.palette(i);
    uint8_t* out = destination + kTexSetHeaderSize + kTexSetEntrySize * i;
    std::memcpy(out, set + kTexSetHeaderSize + kTexSetEntrySize * (v.texture_count() + i),
                kTexSetEntrySize);
    // The first word of an entry is its data offset, which must now name the place in the copy.
    std::memcpy(out, &at, 4);
    std::memcpy(destination + at, set + e.offset, e.size);
    // Starts the next palette at a multiple of 16 bytes from this one: a size of 0x44 moves on by
    // 0x50.
    at += (e.size + 15) & ~15u;
  }
  return destination + at;
}
