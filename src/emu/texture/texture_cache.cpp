/*
 * Keeps records of the images uploaded to GS memory and turns them into device textures when a
 * draw or the prepare queue asks for them. TexCacheAdd stores the bytes and points the blocks they
 * cover at the record; TexUpload finds the record through a block, reuses a conversion that fits
 * or makes one, and leaves it in current_. Blocks that hold a rendered picture are answered from
 * the render targets instead, as long as their target flag is set. VRAM copies and scrolls edit
 * the stored bytes, so they also drop or scroll the textures made from them.
 */
#include "emu/texture/texture_cache.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <vector>

#include "diag/dbg_output.h"
#include "emu/gif/gif.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs/pixel_format.h"
#include "emu/gs/render_manager.h"
#include "emu/memory/console_memory.h"
#include "emu/texture/gs_layout.h"
#include "emu/texture/normal_maps.h"
#include "emu/texture/tex_convert.h"
#include "emu/texture/tex_copy.h"
#include "emu/texture/tex_scroll.h"
#include "emu/texture/tex_size.h"
#include "emu/texture/texture_cache_target_view.h"
#include "emu/texture/texture_record.h"
#include "platform/gpu/texture_tools.h"
#include "platform/os/user_folders.h"

namespace {

constexpr const char* kModule = "texture";

// Blocks whose picture a render target holds, in target-flag order, and the frame buffers.
constexpr std::array<uint32_t, 5> kTargetBlocks = {512, 1024, 1536, 2048, 1408};
constexpr uint32_t kFrameBlock0 = 0, kFrameBlock1 = 256, kBlock32 = 32, kStencilBlock = 512;
// List 12 copies the frame at most once between two TexBeginFrame calls; in other lists each
// request copies it again.
constexpr uint32_t kListCount = 17, kFrameCopyOnceList = 12;
constexpr uint32_t kStencilSide = 256;
constexpr uint32_t kFallbackSide = 256;

// A record's copy of upload bytes, by memcpy: a range assign copies by memmove, which the address
// sanitizer's runtime does a byte at a time, and the copies were most of a sanitized run.
void copy_bytes(std::vector<uint8_t>& to, const uint8_t* from, size_t n) {
  to.resize(n);
  if (n) std::memcpy(to.data(), from, n);
}

// An empty copy has no bytes to point at: nothing is compared then.
bool same_bytes(const uint8_t* a, const uint8_t* b, size_t n) {
  return n == 0 || std::memcmp(a, b, n) == 0;
}

// The rectangle of a local transfer: source and destination origins, width and height.
struct CopyGeometry {
  uint32_t sx, sy, dx, dy, w, h;
};

// Records own their conversions, and conversions own their textures. block_table_, current_ and
// palette_ are bare pointers to those objects, so a path that erases a record has to clear its
// block entries and release its conversions before the erase.
class TextureCacheImpl final : public TextureCache {
 public:
  TextureCacheImpl(TexRenderTargets* targets, std::filesystem::path image_folder)
      : targets_(targets), image_folder_(std::move(image_folder)) {
    // The table has no initializer of its own, and lookups take a null entry to mean that no
    // record holds the block.
    block_table_.fill(nullptr);
  }
  ~TextureCacheImpl() override { Destroy(); }

  // DeviceObject.
  void Destroy() override {
    stencil_.clear();
    stencil_.shrink_to_fit();
    queue_.clear();
    // The records own the conversions: none may stay bound once they are gone. The fallback
    // stays, as it belongs to the device.
    if (current_ != fallback_.get()) current_ = nullptr;
    palette_ = nullptr;
    records_.clear();
    block_table_.fill(nullptr);
    target_flags_.fill(0);
    copied_.fill(0);
  }
  gpu::HResult OnDeviceCreated(gpu::Device* device) override;
  // Every texture is in the managed pool: reset and loss need nothing.
  gpu::HResult OnDeviceReset() override { return 0; }
  gpu::HResult OnDeviceLost() override { return 0; }
  gpu::HResult OnDeviceDestroyed() override;

  // TextureManager.
  int TexCacheAdd(GsBitbltbuf bitbltbuf, uint32_t rrw, uint32_t rrh, uint32_t data,
                  uint32_t buffer_bytes, uint32_t image_bytes, uint32_t key0, uint32_t key1,
                  uint32_t copy_from) override;
  void TexVramCopy() override;
  void TexVramScroll() override;
  void TexCopyFrame() override;
  void TexClear2(uint32_t, uint32_t, uint32_t start_block) override;
  void TexClear1(uint32_t key0, uint32_t key1) override;
  void TexReleaseRange(uint32_t from, uint32_t to) override;

  // TextureCache.
  void TexBeginFrame() override;
  void TexSetTargetFlag(uint32_t index) override {
    if (index < target_flags_.size()) target_flags_[index] = 1;
  }
  void TexClearTargetFlag(uint32_t index) override {
    if (index < target_flags_.size()) target_flags_[index] = 0;
  }
  int TexTestTargetFlag(uint32_t index) override {
    return index < target_flags_.size() && target_flags_[index] == 1 ? 1 : 0;
  }
  int TexUpload(GsTex0 tex0, uint32_t direct, uint8_t* no_opaque_pair, uint8_t* is_target) override;
  int TexBindPalette(GsTex0 tex0) override;
  // The first word is the low half of TEX0 and the second the high half: words 0x1 and 0x2 give
  // 0x0000000200000001. Nothing is converted until the next TexBeginFrame.
  void TexQueuePrepare(const uint32_t* texture_record) override {
    if (texture_record)
      queue_.push_back(GsTex0{uint64_t(texture_record[1]) << 32 | texture_record[0]});
  }
  void TexEnumTexture(uint32_t n, gpu::Texture** out) override;
  gpu::Texture* current_texture() const override { return current_; }
  gpu::Texture* current_palette() const override { return palette_; }
  gpu::Texture* TexNormalMap(uint32_t selector) const override {
    return normal_maps_.find(selector);
  }
  const TexCacheRecord* TexFindBlock(uint32_t block) const override {
    return block < block_table_.size() ? block_table_[block] : nullptr;
  }
  size_t TexRecordCount() const override { return records_.size(); }

 private:
  using RecordMap = std::multimap<uint16_t, std::unique_ptr<TexCacheRecord>>;

  TexCacheRecord* find_block(uint32_t block) const {
    return block < block_table_.size() ? block_table_[block] : nullptr;
  }
  // Called before uploads, VRAM copies, scrolls and frame copies change what textures are made
  // from. Without a render manager it does nothing.
  void break_batch() {
    if (g_render_manager) g_render_manager->RenderBreakBatch();
  }
  uint32_t current_list() const {
    return g_render_manager ? g_render_manager->lists.list_number : 0;
  }
  // The base block of the frame buffer drawn this frame.
  uint32_t drawn_frame_block() const {
    return targets_ && targets_->draw_buffer() == 1 ? kFrameBlock1 : kFrameBlock0;
  }
  bool list_copied(uint32_t list) const { return list < kListCount && copied_[list]; }
  void set_list_copied(uint32_t list) {
    if (list < kListCount) copied_[list] = 1;
  }
  void copy_surface(gpu::Surface* src, gpu::Surface* dst) {
    if (device_ && src && dst)
      device_->stretch_rect(src, nullptr, dst, nullptr, gpu::TexFilter::None);
  }
  // If no fallback texture has been made, for instance before a device exists, this leaves
  // current_ null.
  void bind_fallback() { current_ = fallback_.get(); }
  bool match(const TexCacheRecord& r, uint32_t rrw, uint32_t rrh, uint32_t psm, uint32_t bw,
             const uint8_t* data, uint32_t image_bytes, uint32_t key0, uint32_t key1) const;
  TexCacheRecord* make_record(uint32_t dbp, uint32_t end, uint32_t dbw, uint32_t dpsm, uint32_t rrw,
                              uint32_t rrh, uint32_t data, uint32_t copy_from,
                              uint32_t buffer_bytes, uint32_t image_bytes, uint32_t key0);
  // Drops a record by a clear: its blocks are unclaimed, its textures released.
  RecordMap::iterator drop(RecordMap::iterator it);
  // Releases the record's textures; a bound one is unbound first.
  void release_conversions(TexCacheRecord& r) {
    for (const TexConversion& c : r.conversions) {
      if (current_ == c.texture.get()) current_ = nullptr;
      if (palette_ == c.texture.get()) palette_ = nullptr;
    }
    r.conversions.clear();
  }
  // Clears just the entries that still name this record, since a later upload may have claimed
  // some of its blocks. The limit matters because end can lie past the table.
  void unclaim_blocks(const TexCacheRecord& r) {
    const uint32_t last = std::min<uint32_t>(r.end, gs::kBlockCount);
    for (uint32_t b = r.start; b < last; ++b)
      if (block_table_[b] == &r) block_table_[b] = nullptr;
  }
  void convert(TexCacheRecord& record, const TexCacheRecord* clut, GsTex0 tex0, uint32_t width,
               uint32_t height, uint32_t direct, uint8_t* no_opaque_pair);
  void copy_between_records(const GsBitbltbuf& bb, const CopyGeometry& g);

  TexRenderTargets* targets_;
  std::filesystem::path image_folder_;
  gpu::Device* device_ = nullptr;
  // Several records may start at the same block, for example uploads of different sizes or
  // contents; match picks among them.
  RecordMap records_;
  // For each block, the record that claimed it last, or null.
  std::array<TexCacheRecord*, gs::kBlockCount> block_table_;
  // Number for the next record. Destroy does not reset it, so a record that reuses the address of
  // an erased one still differs by its serial.
  int32_t serial_ = 0;
  std::array<uint8_t, kTargetBlocks.size()> target_flags_{};
  // Stand-alone plane of 256 x 256 bytes for copies to and from block 512; it is empty until the
  // first such copy.
  std::vector<uint8_t> stencil_;
  // One flag per render list, set once the frame was copied in that list and cleared by
  // TexBeginFrame.
  std::array<uint8_t, kListCount> copied_{};
  std::deque<GsTex0> queue_;
  std::unique_ptr<gpu::Texture> fallback_;
  gpu::Texture* current_ = nullptr;
  gpu::Texture* palette_ = nullptr;
  TexNormalMaps normal_maps_;
};

gpu::HResult TextureCacheImpl::OnDeviceCreated(gpu::Device* device) {
  device_ = device;
  if (!device_) return 0;
  fallback_ = device_->create_texture(kFallbackSide, kFallbackSide, 1, 0, gpu::Format::A8R8G8B8,
                                      gpu::Pool::Managed);
  gpu::LockedRect lr;
  if (fallback_ && fallback_->lock_rect(0, &lr, nullptr, 0) == gpu::kOk) {
    // Alpha 0x80, red 0x80, green y, blue x: a gradient that shows where a texture is missing.
    for (uint32_t y = 0; y < kFallbackSide; ++y)
      for (uint32_t x = 0; x < kFallbackSide; ++x) {
        // Both coordinates stay below 256, so they do not run into each other: x = 3, y = 2 gives
        // 0x80800203.
        const uint32_t texel = 0x80800000u + 256 * y + x;
        std::memcpy(static_cast<uint8_t*>(lr.bits) + int64_t(y) * lr.pitch + x * 4, &texel, 4);
      }
    fallback_->unlock_rect(0);
  }
  normal_maps_.build(*device_, image_folder_.empty() ? os::data_folder() : image_folder_);
  return 0;
}

gpu::HResult TextureCacheImpl::OnDeviceDestroyed() {
  // Records and their stored copies stay: the cache refills from them on the next device.
  for (auto& [start, r] : records_) release_conversions(*r);
  fallback_.reset();
  normal_maps_.release();
  current_ = nullptr;
  palette_ = nullptr;
  device_ = nullptr;
  return 0;
}

// Decides whether an upload is already held by a record. The cheap tests come first: size and
// format, then the first four bytes, and the whole image is compared only when the keys do not
// settle it.
bool TextureCacheImpl::match(const TexCacheRecord& r, uint32_t rrw, uint32_t rrh, uint32_t psm,
                             uint32_t bw, const uint8_t* data, uint32_t image_bytes, uint32_t key0,
                             uint32_t key1) const {
  if (r.width != rrw || r.height != rrh || r.psm != psm || r.buffer_width != bw) return false;
  if (r.stored.empty()) return false;
  const size_t head = std::min<size_t>(4, image_bytes);
  if (r.compare.size() < head || !same_bytes(r.compare.data(), data, head)) return false;
  // The record keeps key0 without bit 31, so a key marked as changed compares by contents.
  if ((key0 != 0 || key1 != 0) && key0 == r.key0 && key1 == r.key1) return true;
  return r.compare.size() == image_bytes && same_bytes(r.compare.data(), data, image_bytes);
}

// Builds a record with two copies of the upload: compare keeps the bytes as they came, for match,
// and stored keeps what the converters read. For 32-bit uploads stored is rearranged into GS
// address order, so that the same memory can later be read as an 8-bit or 4-bit texture; other
// formats keep their order. The caller has already checked that the source range can be read.
TexCacheRecord* TextureCacheImpl::make_record(uint32_t dbp, uint32_t end, uint32_t dbw,
                                              uint32_t dpsm, uint32_t rrw, uint32_t rrh,
                                              uint32_t data, uint32_t copy_from,
                                              uint32_t buffer_bytes, uint32_t image_bytes,
                                              uint32_t key0) {
  auto r = std::make_unique<TexCacheRecord>();
  const uint8_t* src = emu::to_ptr<uint8_t>(copy_from);
  copy_bytes(r->compare, src, image_bytes);
  if (dpsm == gs::kPsmCt32) {
    // Every GS address of the upload's pixels must fall inside the copy; the caller's size
    // falls short when RRH is not a whole number of 32-row pages.
    uint64_t size = buffer_bytes;
    if (rrw && rrh) {
      // Pages are 64 x 32 pixels here. With rrw = 64, rrh = 33 and dbw = 1 the last pixel lies in
      // page 1, so the copy needs two pages although the second holds a single row.
      const uint64_t last_page = uint64_t((rrh - 1) >> 5) * dbw + ((rrw - 1) >> 6);
      size = std::max<uint64_t>(size, (last_page + 1) * gs::kPageBytes);
    }
    // Zeroed first, as the upload need not cover each address in its pages.
    r->stored.assign(size, 0);
    uint8_t* dst = r->stored.data();
    for (uint32_t y = 0; y < rrh; ++y)
      for (uint32_t x = 0; x < rrw; ++x)
        std::memcpy(dst + uint64_t(GsPixelAddress(dbw, gs::kPsmCt32, x, y)) * 4,
                    src + (uint64_t(y) * rrw + x) * 4, 4);
  } else {
    copy_bytes(r->stored, src, buffer_bytes);
  }
  r->start = uint16_t(dbp);
  r->end = end;
  r->width = uint16_t(rrw);
  r->height = uint16_t(rrh);
  r->psm = uint16_t(dpsm);
  r->buffer_width = uint16_t(dbw);
  r->serial = serial_++;
  r->source = data;
  r->image_bytes = image_bytes;
  r->key0 = key0 & 0x7fffffffu;
  r->key1 = 0;
  if (dbp >= 3215 && dbp <= 3220) DbgPrintf("Add (%x)%x-%x\n", r->key0, r->start, r->end);
  // The map holds the record by pointer, so the returned address stays valid while other records
  // come and go.
  return records_.emplace(uint16_t(dbp), std::move(r))->second.get();
}

// Takes an upload: checks its memory ranges, discards released records that lie inside its blocks,
// reuses a matching record or makes one, then claims the blocks. The result is 0 whether or not
// the upload was taken.
int TextureCacheImpl::TexCacheAdd(GsBitbltbuf bitbltbuf, uint32_t rrw, uint32_t rrh, uint32_t data,
                                  uint32_t buffer_bytes, uint32_t image_bytes, uint32_t key0,
                                  uint32_t key1, uint32_t copy_from) {
  if (copy_from == 0) copy_from = data;
  break_batch();
  const uint32_t dbp = bitbltbuf.dbp(), dbw = bitbltbuf.dbw(), dpsm = bitbltbuf.dpsm();
  rrw &= 0xfff;
  rrh &= 0xfff;
  // The pixels are read in place; a transfer that claims bytes outside console memory or
  // fewer bytes than its pixels need is not taken.
  const uint64_t bpp = MiscBitsPerPixel(dpsm);
  const uint64_t pixel_bytes = bpp * rrw * rrh / 8;
  const uint64_t reach = std::max<uint64_t>(buffer_bytes, image_bytes);
  // The pixel count is checked for 32-bit uploads because make_record reads those pixel by pixel;
  // the other formats are copied by the byte counts alone, which reach covers.
  if (image_bytes < (dpsm == gs::kPsmCt32 ? pixel_bytes : 0) || data == 0 ||
      !emu::mem_range_ok(data, image_bytes) || !emu::mem_range_ok(copy_from, reach)) {
    DbgPrintf("Add: image outside memory %x-%x\n", data, uint32_t(data + reach));
    return 0;
  }
  // Kept unwrapped: RRW and RRH up to 4095 reach far past the 16384 blocks of GS memory.
  const uint32_t end = dbp + uint32_t((pixel_bytes + 255) / 256);

  // Records are keyed by their first block: only those starting in the new range can lie in it.
  for (auto it = records_.lower_bound(uint16_t(dbp)); it != records_.end() && it->first <= end;) {
    TexCacheRecord& r = *it->second;
    if (r.released && r.end <= end) {
      // Its blocks all lie in the new range, which the upload claims below.
      release_conversions(r);
      unclaim_blocks(r);
      it = records_.erase(it);
    } else {
      ++it;
    }
  }

  const uint8_t* bytes = emu::to_ptr<uint8_t>(data);
  TexCacheRecord* record = nullptr;
  for (auto [it, last] = records_.equal_range(uint16_t(dbp)); it != last; ++it) {
    if (match(*it->second, rrw, rrh, dpsm, dbw, bytes, image_bytes, key0, key1)) {
      record = it->second.get();
      break;
    }
  }
  if (!record)
    record = make_record(dbp, end, dbw, dpsm, rrw, rrh, data, copy_from, buffer_bytes, image_bytes,
                         key0);

  if (record->end > gs::kBlockCount) DbgReportOnce(kModule, 435);
  const uint32_t last = std::min<uint32_t>(record->end, gs::kBlockCount);
  // The latest upload takes the blocks, also from records that overlap it. Those keep their data
  // and can claim the blocks again when the same image is uploaded once more.
  for (uint32_t b = record->start; b < last; ++b) block_table_[b] = record;
  // The block now holds uploaded data, so TexUpload must turn to the record and not to the render
  // target. A record over blocks 1000 to 1063 clears the flag of block 1024.
  for (size_t i = 0; i < kTargetBlocks.size(); ++i)
    if (record->start <= kTargetBlocks[i] && kTargetBlocks[i] < record->end) target_flags_[i] = 0;
  return 0;
}

// Makes a texture from the record's stored bytes, binds it and adds it to the record's
// conversions. If the first texture cannot be created the fallback is bound and nothing is added,
// so the next request tries again.
void TextureCacheImpl::convert(TexCacheRecord& record, const TexCacheRecord* clut, GsTex0 tex0,
                               uint32_t width, uint32_t height, uint32_t direct,
                               uint8_t* no_opaque_pair) {
  bool mip = g_render_manager ? g_render_manager->lists.mipmap : true;
  // A modified record gets a single level, which lets TexVramScroll shift its textures in place
  // without rebuilding smaller levels.
  if (record.modified) {
    direct = 1;
    mip = false;
  }
  // This comes after the modified case on purpose: without targets, or with neither flag set, even
  // a modified record goes through the second texture below.
  if (!targets_ || (!targets_->dxt3_flag() && !targets_->dxt5_flag())) direct = 0;
  // The level count is 0 only if the smaller levels are to be made in this very texture; otherwise
  // it has one level.
  std::unique_ptr<gpu::Texture> tex = device_->create_texture(
      width, height, mip && direct ? 0 : 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
  if (!tex) {
    bind_fallback();
    return;
  }
  TexConversion conv;
  gpu::LockedRect lr;
  if (tex->lock_rect(0, &lr, nullptr, 0) == gpu::kOk) {
    const TexRows rows{static_cast<uint8_t*>(lr.bits), lr.pitch};
    // A record uploaded in the texture's own format is read by the plain converter. One uploaded
    // in another format, such as 32-bit, holds its bytes in a different order and needs the
    // Swizzled one.
    if (tex0.psm() == gs::kPsmT4) {
      (record.psm == gs::kPsmT4 ? TexConvert4 : TexConvert4Swizzled)(tex0.raw, width, height, rows,
                                                                     record, clut, conv);
    } else if (tex0.psm() == gs::kPsmT8) {
      (record.psm == gs::kPsmT8 ? TexConvert8 : TexConvert8Swizzled)(tex0.raw, width, height, rows,
                                                                     record, clut, conv);
    } else {
      TexConvert32(tex0.raw, width, height, rows, record, clut, conv);
    }
    tex->unlock_rect(0);
  }
  // The texels were written to a one-level texture; they move to a second one, which has the
  // smaller levels if mip is set. If that one cannot be made, the first texture is used as it is.
  if (!direct) {
    std::unique_ptr<gpu::Texture> copy = device_->create_texture(
        width, height, mip ? 0 : 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
    if (copy && copy->surface_level(0) && tex->surface_level(0)) {
      gpu::load_surface_from_surface(*copy->surface_level(0), nullptr, *tex->surface_level(0),
                                     nullptr, gpu::TexFilter::Linear);
      tex = std::move(copy);
    }
  }
  if (mip) gpu::filter_texture(*tex, 0, gpu::TexFilter::Linear);
  conv.tex0 = tex0.raw;
  conv.width = width;
  conv.height = height;
  conv.psm = tex0.psm();
  conv.base_block = tex0.tbp0();
  conv.clut = clut;
  // The CLUT's serial is kept beside its pointer so that TexUpload can tell a new record at the
  // same address from the one used here; -1 marks a conversion without a CLUT.
  conv.clut_serial = clut ? clut->serial : -1;
  conv.texture = std::move(tex);
  // The address stays good when conv is moved into the record, since the move hands over ownership
  // and leaves the texture where it is.
  current_ = conv.texture.get();
  *no_opaque_pair = conv.noOpaquePair;
  record.conversions.push_back(std::move(conv));
}

// Binds the texture for a TEX0 value. The order of the cases matters: block 32 and the frame
// buffers come first, then flagged target blocks, and only then the records. When an indexed
// texture has no CLUT record, the pixel format is not handled, or no record or device is there,
// the fallback is bound.
int TextureCacheImpl::TexUpload(GsTex0 tex0, uint32_t direct, uint8_t* no_opaque_pair,
                                uint8_t* is_target) {
  // Callers may pass null for either result; the sinks let the code below write without testing.
  uint8_t nop_sink = 0, target_sink = 0;
  if (!no_opaque_pair) no_opaque_pair = &nop_sink;
  if (!is_target) is_target = &target_sink;
  *no_opaque_pair = 0;
  *is_target = 0;
  if (tex0.cpsm() != 0) DbgReportOnce(kModule, 843);

  const uint32_t tbp0 = tex0.tbp0();
  if (tbp0 == kBlock32) {
    current_ = targets_ ? targets_->block32_texture() : fallback_.get();
    *is_target = 1;
    return 0;
  }
  if (tbp0 == kFrameBlock0 || tbp0 == kFrameBlock1) {
    if (targets_) {
      if (tbp0 == drawn_frame_block()) {
        const uint32_t list = current_list();
        // Skips the copy just when list 12 has already made it this frame. TexCopyFrame sets the
        // same flag, so a copy made there counts here too.
        if (!(list_copied(list) && list == kFrameCopyOnceList))
          copy_surface(targets_->frame_target(), targets_->full_size_surface());
        set_list_copied(list);
      } else if (device_) {
        // The other frame buffer is the previous frame.
        copy_surface(device_->get_back_buffer(1), targets_->full_size_surface());
      }
      current_ = targets_->full_size_texture();
    } else {
      bind_fallback();
    }
    *is_target = 1;
    return 0;
  }
  for (size_t i = 0; i < kTargetBlocks.size(); ++i) {
    if (tbp0 == kTargetBlocks[i] && target_flags_[i]) {
      current_ = targets_ ? targets_->row_texture(uint32_t(i)) : fallback_.get();
      *is_target = 1;
      return 0;
    }
  }

  // The sizes are powers of two held to 1024: TW = 8 gives 256 texels, and TW = 12 gives 1024.
  const uint32_t width = TexSizeFromLog2(tex0.tw()), height = TexSizeFromLog2(tex0.th());
  const TexCacheRecord* clut = nullptr;
  if (tex0.psm() == gs::kPsmT8 || tex0.psm() == gs::kPsmT4) {
    clut = find_block(tex0.cbp());
    if (!clut) {
      DbgPrintf("Color NG %x\n", tex0.cbp());
      bind_fallback();
      return 0;
    }
    if (clut->psm != gs::kPsmCt32 && clut->psm != gs::kPsmT8 && clut->psm != gs::kPsmT4)
      DbgReportOnce(kModule, 295);
  } else if (tex0.psm() != gs::kPsmCt32) {
    DbgReportOnce(kModule, 1124);
    bind_fallback();
    return 0;
  }
  // The table covers the inside of an upload as well, so a texture may begin at a block in the
  // middle of a record.
  TexCacheRecord* record = find_block(tbp0);
  if (!record || !device_) {
    bind_fallback();
    return 0;
  }
  // One record can serve several textures, told apart by size, format, first block and CLUT, and
  // the newest are tried first. The stored CLUT pointer may name a record that is gone, so it is
  // compared but not followed; the serial is read from the record found just now.
  for (auto it = record->conversions.rbegin(); it != record->conversions.rend(); ++it) {
    if (it->width == width && it->height == height && it->psm == tex0.psm() &&
        it->base_block == tbp0 && it->clut == clut && (!clut || it->clut_serial == clut->serial)) {
      current_ = it->texture.get();
      *no_opaque_pair = it->noOpaquePair;
      return 0;
    }
  }
  convert(*record, clut, tex0, width, height, direct, no_opaque_pair);
  return 0;
}

// Binds the CLUT at CBP as a 256 x 1 texture, kept among the conversions of the record that holds
// it. If there is no record, or no texture can be made, the palette bound before stays bound.
int TextureCacheImpl::TexBindPalette(GsTex0 tex0) {
  if (tex0.cpsm() != 0) DbgReportOnce(kModule, 1138);
  TexCacheRecord* record = find_block(tex0.cbp());
  if (!record) {
    DbgReportOnce(kModule, 1178);
    return 0;
  }
  // The null CLUT and the 256 x 1 size separate palettes from indexed textures made from the same
  // record.
  for (const TexConversion& c : record->conversions) {
    if (c.width == 256 && c.height == 1 && c.psm == tex0.cpsm() && c.base_block == tex0.cbp() &&
        !c.clut) {
      palette_ = c.texture.get();
      return 0;
    }
  }
  if (!device_) return 0;
  std::unique_ptr<gpu::Texture> tex =
      device_->create_texture(256, 1, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
  if (!tex) return 0;
  gpu::LockedRect lr;
  if (tex->lock_rect(0, &lr, nullptr, 0) == gpu::kOk) {
    TexFillPalette(*record, TexRows{static_cast<uint8_t*>(lr.bits), lr.pitch});
    tex->unlock_rect(0);
  }
  TexConversion conv;
  conv.tex0 = tex0.raw;
  conv.width = 256;
  conv.height = 1;
  conv.psm = tex0.cpsm();
  conv.base_block = tex0.cbp();
  conv.texture = std::move(tex);
  palette_ = conv.texture.get();
  record->conversions.push_back(std::move(conv));
  return 0;
}

void TextureCacheImpl::copy_between_records(const GsBitbltbuf& bb, const CopyGeometry& g) {
  TexCacheRecord* dst = find_block(bb.dbp());
  if (!dst) return;
  const TexCacheRecord* src = find_block(bb.sbp());
  if (!src) return;  // nothing there to copy
  // Two 4-bit texels share a byte, so horizontal values are halved and row counts are not: for a
  // 256-texel row the stride is 128 bytes, and x = 64 starts at byte 32.
  if (bb.spsm() == gs::kPsmT4 && bb.dpsm() == gs::kPsmT4) {
    TexCopyRows(dst->stored, dst->width / 2, g.dx / 2, g.dy, src->stored, src->width / 2, g.sx / 2,
                g.sy, g.w / 2, g.h);
  } else {
    if (!(bb.spsm() == gs::kPsmT8 && bb.dpsm() == gs::kPsmT8)) DbgReportOnce(kModule, 637);
    TexCopyRows(dst->stored, dst->width, g.dx, g.dy, src->stored, src->width, g.sx, g.sy, g.w, g.h);
  }
  // The textures show the bytes from before the copy. Dropping them makes the next TexUpload
  // convert again, and the mark makes that conversion a one-level one.
  release_conversions(*dst);
  dst->modified = 1;
}

// Carries out a local transfer described by the GS registers. A 32-bit copy from the drawn frame
// buffer to block 512 is done between surfaces; copies into or out of block 512 in other formats
// go through the stencil_ plane, and the rest go from record to record. Transfers with a direction
// other than 0 are reported and dropped.
void TextureCacheImpl::TexVramCopy() {
  DbgPrintf("VramCopy\n");
  break_batch();
  const GsRegisterFile& regs = EmuGsRegisters();
  const GsBitbltbuf& bb = regs.bitbltbuf;
  const CopyGeometry g{regs.trxpos.ssax(), regs.trxpos.ssay(), regs.trxpos.dsax(),
                       regs.trxpos.dsay(), regs.trxreg.rrw(),  regs.trxreg.rrh()};
  if (regs.trxpos.dir() != 0) {
    DbgReportOnce(kModule, 543);
    return;
  }
  if (bb.spsm() == gs::kPsmCt32 && bb.dpsm() == gs::kPsmCt32) {
    if (bb.sbp() == drawn_frame_block() && bb.dbp() == kStencilBlock && targets_) {
      copy_surface(targets_->frame_target(), targets_->row0_full_surface());
    } else {
      DbgReportOnce(kModule, 552);
    }
    return;
  }
  if (bb.dbp() == kStencilBlock) {
    const TexCacheRecord* src = find_block(bb.sbp());
    if (!src) return;
    DbgPrintf("Stencil\n");
    // The plane is cleared as a whole, so bytes outside the copied rectangle read as 0 afterwards
    // and nothing from an earlier copy remains.
    stencil_.assign(kStencilSide * kStencilSide, 0);
    if (bb.sbw() != src->buffer_width) DbgReportOnce(kModule, 569);
    TexCopyRowsTimed(stencil_, kStencilSide, g.dx, g.dy, src->stored, src->width, g.sx, g.sy, g.w,
                     g.h);
    return;
  }
  if (bb.sbp() == kStencilBlock) {
    DbgPrintf("Stencil2\n");
    TexCacheRecord* dst = find_block(bb.dbp());
    if (!dst) return;
    if (bb.sbw() != dst->buffer_width) DbgReportOnce(kModule, 591);
    // Before any Stencil copy the plane reads as zeros.
    if (stencil_.empty()) stencil_.assign(kStencilSide * kStencilSide, 0);
    TexCopyRows(dst->stored, dst->width, g.dx, g.dy, stencil_, kStencilSide, g.sx, g.sy, g.w, g.h);
    release_conversions(*dst);
    dst->modified = 1;
    return;
  }
  copy_between_records(bb, g);
}

// Scrolls a rectangle inside the record at SBP. The stored bytes are shifted first, so a later
// conversion sees the new picture; existing textures are then either dropped or shifted by the
// same amount.
void TextureCacheImpl::TexVramScroll() {
  DbgPrintf("VramScroll\n");
  break_batch();
  const GsRegisterFile& regs = EmuGsRegisters();
  const GsBitbltbuf& bb = regs.bitbltbuf;
  if (bb.spsm() != gs::kPsmCt32 && bb.dpsm() == gs::kPsmCt32) {
    DbgReportOnce(kModule, 773);
    return;
  }
  if (regs.trxpos.dir() != 0) {
    DbgReportOnce(kModule, 780);
    return;
  }
  TexCacheRecord* r = find_block(bb.sbp());
  if (!r) return;
  const TexScrollRegion region{regs.trxpos.ssax(), regs.trxpos.ssay(), regs.trxreg.rrw(),
                               regs.trxreg.rrh()};
  const uint32_t mode = regs.trxdir.scroll_mode(), n = regs.trxdir.scroll_amount();
  if (!TexScrollBytes(r->stored.data(), r->stored.size(), r->width, region, mode, n))
    DbgReportOnce(kModule, 702);
  // Textures made before the first change may have smaller levels, which an in-place scroll would
  // leave stale. They are dropped, and with modified set the next conversion has one level, so
  // later scrolls can take the path below.
  if (!r->modified || r->conversions.empty()) {
    release_conversions(*r);
    r->modified = 1;
    return;
  }
  // Its textures have one level: scroll them in place rather than convert again.
  if (bb.sbw() != r->buffer_width) DbgReportOnce(kModule, 801);
  for (TexConversion& c : r->conversions) {
    gpu::LockedRect lr;
    if (!c.texture || c.texture->lock_rect(0, &lr, nullptr, 0) != gpu::kOk) continue;
    gpu::SurfaceDesc d;
    c.texture->level_desc(0, &d);
    if (!TexScrollTexels(static_cast<uint8_t*>(lr.bits), lr.pitch, d.width, d.height, region, mode,
                         n))
      DbgReportOnce(kModule, 755);
    c.texture->unlock_rect(0);
  }
}

// Copies the drawn frame to the full-size surface, unless list 12 has done so already this frame,
// and flags block 512 so that TexUpload answers it from the target.
void TextureCacheImpl::TexCopyFrame() {
  break_batch();
  const uint32_t n = current_list();
  if (!(list_copied(n) && n == kFrameCopyOnceList)) {
    if (targets_) copy_surface(targets_->frame_target(), targets_->full_size_surface());
    target_flags_[0] = 1;
    if (n != kFrameCopyOnceList) DbgPrintf("copy %d\n", int(n));
  }
  if (targets_) targets_->make_full_size_row0_current();
  set_list_copied(n);
}

TextureCacheImpl::RecordMap::iterator TextureCacheImpl::drop(RecordMap::iterator it) {
  TexCacheRecord& r = *it->second;
  // Whatever record the blocks name by now.
  const uint32_t last = std::min<uint32_t>(r.end, gs::kBlockCount);
  for (uint32_t b = r.start; b < last; ++b) block_table_[b] = nullptr;
  release_conversions(r);
  return records_.erase(it);
}

void TextureCacheImpl::TexClear1(uint32_t key0, uint32_t key1) {
  // Uploads without keys are stored with both keys 0, so a clear with zero keys would otherwise
  // drop them.
  if (key0 == 0 && key1 == 0) return;
  for (auto it = records_.begin(); it != records_.end();) {
    const TexCacheRecord& r = *it->second;
    if (r.key0 == key0 && r.key1 == key1) {
      DbgPrintf("Clear1 (%x)%x-%x\n", key0, r.start, r.end);
      it = drop(it);
    } else {
      ++it;
    }
  }
}

void TextureCacheImpl::TexClear2(uint32_t, uint32_t, uint32_t start_block) {
  DbgPrintf("---------------Clear2 (%x)", start_block & 0xffff);
  // One call drops at most two records that start at this block and ends early when none is left.
  for (int i = 0; i < 2; ++i) {
    auto it = std::find_if(records_.begin(), records_.end(),
                           [&](const auto& e) { return e.second->start == start_block; });
    if (it == records_.end()) return;
    const TexCacheRecord& r = *it->second;
    DbgPrintf("Clear2 (%x)%x-%x\n", uint32_t(r.serial), r.start, r.end);
    drop(it);
  }
}

// Marks records whose source bytes all lie in [from, to) but erases nothing. They can still be
// drawn until an upload covers their blocks, when TexCacheAdd removes them.
void TextureCacheImpl::TexReleaseRange(uint32_t from, uint32_t to) {
  if (to <= from) return;
  for (auto& [start, r] : records_)
    if (from <= r->source && uint64_t(r->source) + r->image_bytes <= to) r->released = 1;
}

void TextureCacheImpl::TexBeginFrame() {
  copied_.fill(0);
  // Converted now, so the frame that needs them finds them made.
  std::deque<GsTex0> queue;
  queue.swap(queue_);
  for (GsTex0 tex0 : queue) {
    // TexUpload also binds what it finds, so after a queue with entries current_ is the result of
    // the last one.
    uint8_t nop, target;
    TexUpload(tex0, 1, &nop, &target);
  }
}

// Counts through the conversions of the records in order of their start block, palettes included.
// If n is past the last one, out is left unwritten.
void TextureCacheImpl::TexEnumTexture(uint32_t n, gpu::Texture** out) {
  for (auto& [start, r] : records_)
    for (TexConversion& c : r->conversions) {
      if (n == 0) {
        if (out) *out = c.texture.get();
        return;
      }
      --n;
    }
}

}  // namespace

std::unique_ptr<TextureCache> CreateTextureManager(TexRenderTargets* targets,
                                                   std::filesystem::path image_folder) {
  // If the object cannot be allocated, the result is a null pointer and not an exception.
  return std::unique_ptr<TextureCache>(new (std::nothrow)
                                           TextureCacheImpl(targets, std::move(image_folder)));
}

void TexReleaseMemoryRange(uint32_t from, uint32_t to) {
  // Without a cache there are no records to mark, so the call does nothing.
  if (g_texture_cache) g_texture_cache->TexReleaseRange(from, to);
}

void TexRegisterVramArea(const uint32_t* texture_record) {
  if (g_texture_cache) g_texture_cache->TexQueuePrepare(texture_record);
}
