/*
 * Decodes PNG pictures into textures, rebuilds mip chains, copies and scales rectangles between
 * surfaces, and derives normal maps from height maps. Texels are handled as 0xAARRGGBB words in
 * packed buffers: a level is locked, copied out row by row and unlocked before anything is
 * computed from it, then the result is written back under a second lock. A picture file goes
 * through read_png, decode_png and texture_from_picture, which must fill level 0 before
 * filter_texture can derive the levels below it.
 */
#include "platform/gpu/texture_tools.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gpu/basic_device.h"

namespace gpu {
namespace {

// Both formats take four bytes a texel, which the width * 4 row copies in this file rely on.
bool is_32bit(Format f) { return f == Format::A8R8G8B8 || f == Format::X8R8G8B8; }

uint32_t channel_of(uint32_t argb, HeightChannel c) {
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  switch (c) {
    case HeightChannel::Red:
      return r;
    case HeightChannel::Green:
      return g;
    case HeightChannel::Blue:
      return b;
    case HeightChannel::Alpha:
      return argb >> 24;
    case HeightChannel::Luminance:
      // The weights add up to 1000 and the 500 rounds to nearest: white stays 255, pure red gives
      // (76245 + 500) / 1000 = 76.
      return (r * 299 + g * 587 + b * 114 + 500) / 1000;
  }
  return 0;
}

// Reads a locked level into 0xAARRGGBB words and writes them back.
struct Texels {
  uint32_t width = 0, height = 0;
  // Packed rows without padding, so a texture's pitch never enters the index.
  std::vector<uint32_t> px;
  uint32_t at(uint32_t x, uint32_t y) const { return px[size_t(y) * width + x]; }
};

// The format is checked before the lock, so a refused level is never left locked, and *out is
// untouched on failure.
HResult read_level(Texture& t, uint32_t level, Texels* out) {
  SurfaceDesc d;
  if (failed(t.level_desc(level, &d)) || !is_32bit(d.format)) return kInvalidCall;
  LockedRect lr;
  if (failed(t.lock_rect(level, &lr, nullptr, 0))) return kInvalidCall;
  out->width = d.width;
  out->height = d.height;
  out->px.resize(size_t(d.width) * d.height);
  // One row at a time, because the pitch may be larger than width * 4 and padding must not end up
  // among the texels.
  for (uint32_t y = 0; y < d.height; ++y)
    std::memcpy(&out->px[size_t(y) * d.width],
                static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch, size_t(d.width) * 4);
  t.unlock_rect(level);
  return kOk;
}

// The row count and row length come from in, so it must have exactly the level's size.
HResult write_level(Texture& t, uint32_t level, const Texels& in) {
  LockedRect lr;
  if (failed(t.lock_rect(level, &lr, nullptr, 0))) return kInvalidCall;
  for (uint32_t y = 0; y < in.height; ++y)
    std::memcpy(static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch, &in.px[size_t(y) * in.width],
                size_t(in.width) * 4);
  return t.unlock_rect(level);
}

// Each channel is summed on its own, so no carry reaches its neighbour. Adding 2 rounds halves up:
// 1, 0, 0, 1 gives (2 + 2) / 4 = 1.
uint32_t average4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                         ((d >> shift) & 0xFF);
    out |= ((sum + 2) / 4) << shift;
  }
  return out;
}

// t must lie in 0..1; then each channel stays within 0..255 and cannot spill into the next one. 10
// and 20 at t = 0.25 give 12.5, rounded to 13.
uint32_t lerp_texel(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float va = float((a >> shift) & 0xFF), vb = float((b >> shift) & 0xFF);
    out |= uint32_t(std::lround(va + (vb - va) * t)) << shift;
  }
  return out;
}

}  // namespace

Picture decode_png(const void* data, size_t size) {
  Picture pic;
  // Set up front, so the early returns below report NotPicture unless they choose another fault.
  pic.fault = PictureFault::NotPicture;
  if (!data || size == 0) return pic;
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified reader wants the struct zeroed and its version filled in before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return pic;
  // The header's size is checked before a pixel is made: against the biggest texture a picture
  // may become, and against what the file can hold. Deflate shrinks at best about 1032 to 1, and
  // every row holds a filter byte and at least one bit a pixel.
  const uint64_t least_raw = uint64_t(image.height) * (1 + (uint64_t(image.width) + 7) / 8);
  // A claim of 1024 x 1024 needs at least 1024 * (1 + 128) = 132096 raw bytes, so with 1032 to 1 a
  // file of 127 bytes is refused and one of 128 goes on to the decoder.
  if (image.width > kMaxPictureSide || image.height > kMaxPictureSide ||
      least_raw > uint64_t(size) * 1032) {
    // The begin call has allocated reader state, which must be released when the picture is given
    // up before the finishing read.
    png_image_free(&image);
    pic.fault = PictureFault::TooBig;
    return pic;
  }
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: the A8R8G8B8 word
  std::vector<uint32_t> px(size_t(image.width) * image.height);
  // A zero side is caught before the decoder sees an empty buffer. The null background is allowed
  // because BGRA keeps the alpha, so nothing is blended away.
  if (image.width == 0 || image.height == 0 ||
      !png_image_finish_read(&image, nullptr, px.data(), int32_t(image.width * 4), nullptr)) {
    png_image_free(&image);
    return pic;
  }
  pic.width = image.width;
  pic.height = image.height;
  pic.pixels = std::move(px);
  pic.fault = PictureFault::None;
  return pic;
}

Picture read_png(const std::filesystem::path& path) {
  Picture unreadable;
  unreadable.fault = PictureFault::Unreadable;
  // The error_code overloads report a failed query instead of throwing.
  std::error_code ec;
  // Only a regular file: a named pipe would block the open, a device would never end.
  if (!std::filesystem::is_regular_file(path, ec)) return unreadable;
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable;
  const uintmax_t file_size = std::filesystem::file_size(path, ec);
  if (ec) return unreadable;
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (file_size > kMaxPictureFileBytes) {
    Picture too_big;
    too_big.fault = PictureFault::TooBig;
    return too_big;
  }
  // A stream read turns an I/O error under the file into a short read; an iterator over the
  // stream's buffer would throw it instead.
  std::vector<char> content(size_t(file_size), 0);
  in.read(content.data(), std::streamsize(content.size()));
  // Catches a file that shrank after it was measured. An empty file passes with 0 == 0 and becomes
  // NotPicture in decode_png.
  if (size_t(in.gcount()) != content.size()) return unreadable;
  return decode_png(content.data(), content.size());
}

namespace {

std::unique_ptr<Texture> texture_from_picture(Device& device, const Picture& pic,
                                              const TextureLoadParams& p) {
  // Width 0 is how a failed decode arrives here.
  if (pic.width == 0 || !is_32bit(p.format)) return nullptr;
  auto t = device.create_texture(pic.width, pic.height, p.levels, p.usage, p.format, p.pool);
  if (!t) return nullptr;
  Texels level0{pic.width, pic.height, pic.pixels};
  if (failed(write_level(*t, 0, level0))) return nullptr;
  // A texture with one level skips the filter, so TexFilter::None is fine there. With more levels,
  // None makes filter_texture refuse and the whole load returns null.
  if (t->level_count() > 1 && failed(filter_texture(*t, 0, p.mip_filter))) return nullptr;
  return t;
}

}  // namespace

std::unique_ptr<Texture> create_texture_from_memory(Device& device, const void* data, size_t size,
                                                    const TextureLoadParams& params) {
  return texture_from_picture(device, decode_png(data, size), params);
}

std::unique_ptr<Texture> create_texture_from_file(Device& device, const std::filesystem::path& path,
                                                  const TextureLoadParams& params,
                                                  PictureFault* fault) {
  const Picture pic = read_png(path);
  // Stored before the texture is attempted, so a null result with fault None points to the device
  // or the parameters.
  if (fault) *fault = pic.fault;
  return texture_from_picture(device, pic, params);
}

// Each level just computed is kept as the source of the next, so only src_level is read from the
// texture. Levels written before a failure keep their new content. When src_level is the last
// level, nothing is rebuilt and the result is kOk.
HResult filter_texture(Texture& texture, uint32_t src_level, TexFilter filter) {
  if (filter == TexFilter::None || src_level >= texture.level_count()) return kInvalidCall;
  Texels above;
  if (failed(read_level(texture, src_level, &above))) return kInvalidCall;
  for (uint32_t level = src_level + 1; level < texture.level_count(); ++level) {
    Texels below;
    // Halves rounding down, but never below 1: 5 x 1 becomes 2 x 1, then 1 x 1. With 5 columns the
    // pairs are 0-1 and 2-3, and column 4 contributes nothing.
    below.width = std::max(1u, above.width / 2);
    below.height = std::max(1u, above.height / 2);
    below.px.resize(size_t(below.width) * below.height);
    for (uint32_t y = 0; y < below.height; ++y) {
      for (uint32_t x = 0; x < below.width; ++x) {
        // A side of 1 above has no pair: the texel stands for both.
        const uint32_t x0 = std::min(2 * x, above.width - 1),
                       x1 = std::min(2 * x + 1, above.width - 1);
        const uint32_t y0 = std::min(2 * y, above.height - 1),
                       y1 = std::min(2 * y + 1, above.height - 1);
        below.px[size_t(y) * below.width + x] =
            filter == TexFilter::Point
                ? above.at(x0, y0)
                : average4(above.at(x0, y0), above.at(x1, y0), above.at(x0, y1), above.at(x1, y1));
      }
    }
    if (failed(write_level(texture, level, below))) return kInvalidCall;
    above = std::move(below);
  }
  return kOk;
}

HResult load_surface_from_surface(Surface& dst, const Rect* dst_rect, Surface& src,
                                  const Rect* src_rect, TexFilter filter) {
  const SurfaceDesc sd = src.desc(), dd = dst.desc();
  Rect s, d;
  if (!is_32bit(sd.format) || !is_32bit(dd.format) ||
      !resolve_rect(src_rect, sd.width, sd.height, &s) ||
      !resolve_rect(dst_rect, dd.width, dd.height, &d))
    return kInvalidCall;
  // Rectangles of equal size are copied texel for texel whatever the filter, so None is refused
  // only when scaling is needed.
  const bool same_size = s.width() == d.width() && s.height() == d.height();
  if (!same_size && filter == TexFilter::None) return kInvalidCall;
  // Through a copy, so a surface can be loaded from itself.
  std::vector<uint32_t> from(size_t(s.width()) * s.height());
  LockedRect lr;
  if (failed(src.lock_rect(&lr, &s, 0))) return kInvalidCall;
  for (int32_t y = 0; y < s.height(); ++y)
    std::memcpy(&from[size_t(y) * s.width()], static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch,
                size_t(s.width()) * 4);
  // The source lock must end before the destination is locked, since both may be the same surface.
  src.unlock_rect();
  if (failed(dst.lock_rect(&lr, &d, 0))) return kInvalidCall;
  // X8R8G8B8 has no alpha, so the source's alpha is replaced by 0xFF instead of being left in the
  // unused byte.
  const bool opaque = dd.format == Format::X8R8G8B8 && sd.format == Format::A8R8G8B8;
  for (int32_t y = 0; y < d.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch);
    for (int32_t x = 0; x < d.width(); ++x) {
      uint32_t v;
      if (same_size) {
        v = from[size_t(y) * s.width() + x];
      } else if (filter == TexFilter::Point) {
        // Picks the source texel under the centre of the destination texel, in integers. Going
        // from 4 columns to 2, x = 0 gives 1 * 4 / 4 = 1 and x = 1 gives 3 * 4 / 4 = 3. The 64-bit
        // product cannot overflow.
        const int32_t sx = int32_t((int64_t(x) * 2 + 1) * s.width() / (int64_t(d.width()) * 2));
        const int32_t sy = int32_t((int64_t(y) * 2 + 1) * s.height() / (int64_t(d.height()) * 2));
        v = from[size_t(sy) * s.width() + sx];
      } else {
        // Texel centres map onto texel centres.
        const float fx = std::clamp((float(x) + 0.5f) * float(s.width()) / float(d.width()) - 0.5f,
                                    0.0f, float(s.width() - 1));
        // Going from 2 rows to 4, y = 0 gives -0.25, clamped to 0, and y = 1 gives 0.25, a quarter
        // of the way from row 0 to row 1.
        const float fy =
            std::clamp((float(y) + 0.5f) * float(s.height()) / float(d.height()) - 0.5f, 0.0f,
                       float(s.height() - 1));
        const int32_t x0 = int32_t(fx), y0 = int32_t(fy);
        // On the last column or row the neighbour is the texel itself, which keeps the read inside
        // the buffer.
        const int32_t x1 = std::min(x0 + 1, s.width() - 1), y1 = std::min(y0 + 1, s.height() - 1);
        const auto px = [&](int32_t xx, int32_t yy) { return from[size_t(yy) * s.width() + xx]; };
        v = lerp_texel(lerp_texel(px(x0, y0), px(x1, y0), fx - float(x0)),
                       lerp_texel(px(x0, y1), px(x1, y1), fx - float(x0)), fy - float(y0));
      }
      row[x] = opaque ? (v | 0xFF000000u) : v;
    }
  }
  return dst.unlock_rect();
}

// heights and normals must not overlap: neighbours are still read from heights after earlier
// normals have been written.
void compute_normals(const uint32_t* heights, uint32_t width, uint32_t height,
                     HeightChannel channel, float amplitude, uint32_t flags, uint32_t* normals) {
  if (!heights || !normals || width == 0 || height == 0) return;
  const auto h = [&](int64_t x, int64_t y) {
    // % keeps the sign of a negative coordinate, so width is added before a second %: for width 4,
    // -1 becomes -1 + 4 = 3.
    x = (x % width + width) % width;
    y = (y % height + height) % height;
    return float(channel_of(heights[size_t(y) * width + size_t(x)], channel)) / 255.0f;
  };
  // Maps -1 to 0, 0 to 127.5 rounded to 128, and 1 to 255, so flat ground is stored as 0xFF8080FF.
  const auto encode = [](float v) { return uint32_t(std::lround((v + 1.0f) * 0.5f * 255.0f)); };
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // x is unsigned, so it is widened before the subtraction; otherwise 0 - 1 would turn into
      // 4294967295 and wrap to the wrong column for many widths.
      const float sx = (h(x + 1, y) - h(int64_t(x) - 1, y)) * 0.5f;
      const float sy = (h(x, y + 1) - h(x, int64_t(y) - 1)) * 0.5f;
      float nx = -amplitude * sx, ny = -amplitude * sy, nz = 1.0f;
      // nz is still 1 here, so the length is at least 1 and the divisions are well defined.
      const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= len;
      ny /= len;
      nz /= len;
      // A texel with amplitude * sx = 1 and sy = 0 has nz = 0.707 and gets alpha 180.
      const uint32_t a =
          flags & normal_map::kComputeOcclusion ? uint32_t(std::lround(nz * 255.0f)) : 255u;
      normals[size_t(y) * width + x] = a << 24 | encode(nx) << 16 | encode(ny) << 8 | encode(nz);
    }
  }
}

HResult compute_normal_map(Texture& dst, Texture& src, uint32_t flags, HeightChannel channel,
                           float amplitude) {
  Texels in;
  SurfaceDesc dd;
  // The output takes its size from src, so dst must match it before write_level may run.
  if (failed(read_level(src, 0, &in)) || failed(dst.level_desc(0, &dd)) || dd.width != in.width ||
      dd.height != in.height)
    return kInvalidCall;
  Texels out{in.width, in.height, std::vector<uint32_t>(in.px.size())};
  compute_normals(in.px.data(), in.width, in.height, channel, amplitude, flags, out.px.data());
  if (failed(write_level(dst, 0, out))) return kInvalidCall;
  // The lower levels average the encoded colours and are not normalized again, so their normals
  // can be shorter than 1.
  return dst.level_count() > 1 ? filter_texture(dst, 0, TexFilter::Linear) : kOk;
}

}  // namespace gpu
