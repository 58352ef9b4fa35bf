// Trail kinds: a camera-facing strip through a trail's points whose screen width shrinks with
// depth (kinds 3 and 18 with texel coordinates, 16 and 19 perspective-correct), a curved strip
// through cubics of the points (kinds 5 and 20), and a ribbon between a curve of base points and
// a curve of tip points (kind 4). Each fades from the colour's alpha to the trail's tail alpha;
// the second kind of a pair lays the image across the trail instead of along it.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/trail_buffer.h"
#include "sdk/vu0_convert.h"
#include "sdk/vu0_math.h"

using namespace effect_draw;

namespace {

constexpr uint32_t kTexelVertex = 16;  // record kind 29
constexpr uint32_t kStqVertex = 24;    // record kind 30
// The code word's count (twice the vertices) holds at most 127: a longer strip ends there.
constexpr uint32_t kMaxStripPairs = kMaxRecordWords / 4;
constexpr int32_t kCurveSteps = 10;

struct TrailPoint {
  Screen s;
  float zv;  // view depth
};

bool project_point(const EffectInstance* e, const Vec4& p, TrailPoint& out) {
  if (!project(out.s, p, e->depth_bias)) return false;
  Vec4 v;
  Vu0ApplyMatrix(v, g_EffectDrawContext.view, p);
  out.zv = v.z;
  return true;
}

// How the image lies on the strip: the coordinate along it runs from `from` to `to`; the minus
// and plus vertices take the two across values.
struct Layout {
  float from, to;
  float minus, plus;
  bool along_is_u;
};

// Kinds 3, 16, 5 and 4 run u along the trail; 18 and 19 v; 20 v from the bottom up.
Layout layout_of(uint8_t kind, const EffectImageRecord& im) {
  const float u0 = im.u, v0 = im.v, u1 = float(im.u + im.width), v1 = float(im.v + im.height);
  switch (kind) {
    case 18:
    case 19:
      return {v0, v1, u0, u1, false};
    case 20:
      return {v1, v0, u0, u1, false};
    default:
      return {u0, u1, v1, v0, true};
  }
}

struct Strip {
  const EffectInstance* e;
  Blend blend;
  bool stq;      // record kind 30, else 29
  float su, sv;  // texel units to normalised ones (kind 30)
  float kx, ky;  // half widths
  uint8_t* r = nullptr;
  uint32_t pairs = 0, capacity = 0;
  int32_t depth = 0;

  uint32_t vertex_bytes() const { return stq ? kStqVertex : kTexelVertex; }
  // Room for `pairs` vertex pairs; false when it does not fit.
  bool open(uint32_t most) {
    capacity = std::min(most, kMaxStripPairs);
    r = record_room(kHeaderBytes + 2 * capacity * vertex_bytes());
    pairs = 0;
    depth = 0;
    return r != nullptr;
  }
  bool full() const { return pairs >= capacity; }
  void vertex(uint32_t n, int32_t x, int32_t y, const Screen& s, uint32_t colour, float u,
              float v) {
    uint8_t* at = r + kHeaderBytes + n * vertex_bytes();
    put16(at, uint16_t(x));
    put16(at + 2, uint16_t(y));
    put32(at + 4, uint32_t(s.p.z));
    put32(at + 8, colour);
    if (stq) {
      putf(at + 12, s.q);
      putf(at + 16, u * su * s.q);
      putf(at + 20, v * sv * s.q);
    } else {
      put16(at + 12, uint16_t(int32_t(u)));
      put16(at + 14, uint16_t(int32_t(v)));
    }
  }
  // The two vertices of a point, the minus side first, with texture coordinates (u, v) each.
  void pair(const Screen& a, int32_t ax, int32_t ay, float au, float av, const Screen& b,
            int32_t bx, int32_t by, float bu, float bv, uint32_t colour) {
    vertex(2 * pairs, ax, ay, a, colour, au, av);
    vertex(2 * pairs + 1, bx, by, b, colour, bu, bv);
    depth = std::max({depth, a.p.z, b.p.z});
    ++pairs;
  }
  // A point of a strip with its width: (x - ox, y + oy) and (x + ox, y - oy).
  void wide(const TrailPoint& p, int32_t dx, int32_t dy, const Layout& l, float along,
            uint32_t colour) {
    int32_t ox = 0, oy = 0;
    const float len = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
    if (len != 0.0f) {
      ox = Vu0TruncToInt(kx * float(dy) / (p.zv * len));
      oy = Vu0TruncToInt(ky * float(dx) / (p.zv * len));
    }
    // Screen words wrap as the 16-bit fields they go into.
    const uint32_t x = uint32_t(p.s.p.x), y = uint32_t(p.s.p.y);
    const uint32_t uox = uint32_t(ox), uoy = uint32_t(oy);
    float mu = along, mv = l.minus, pu = along, pv = l.plus;
    if (!l.along_is_u) {
      mu = l.minus;
      mv = along;
      pu = l.plus;
      pv = along;
    }
    pair(p.s, int32_t(x - uox), int32_t(y + uoy), mu, mv, p.s, int32_t(x + uox), int32_t(y - uoy),
         pu, pv, colour);
  }
  // Closes the record; nothing is left written when it holds no pair.
  void close(int32_t at_depth) {
    if (pairs == 0) return;
    const uint32_t vertices = 2 * pairs;
    const uint32_t code = (stq ? kCodeStqStrip : kCodeTexelStrip) + size_field(2 * vertices);
    record_head_textured(r, code, blend, e->colour, e->texture.addr, e->palette);
    record_insert(r, at_depth);
    record_done(kHeaderBytes + vertices * vertex_bytes());
  }
};

// The trail, its drawn count and the strip set up; false when the kind draws nothing.
bool trail_setup(const EffectInstance* e, bool stq, TrailBuffer*& trail,
                 const EffectImageRecord*& image, Strip& strip) {
  trail = emu::to_ptr<TrailBuffer>(e->buffer);
  // Point c is read: a count beyond the row reads past it.
  if (!trail || trail->drawn == 0 || trail->drawn > trail->n || !trail->points) return false;
  image = current_image(e);
  if (!image) return false;
  strip.e = e;
  if (!blend_of(e->blend, strip.blend)) return false;
  strip.stq = stq;
  const TexSize t = texture_size(e);
  strip.su = 1.0f / (16.0f * t.width);
  strip.sv = 1.0f / (16.0f * t.height);
  const Mat4& pm = g_EffectDrawContext.projection;
  strip.kx = pm.row[0].x * float(e->scale) / 16.0f;
  strip.ky = pm.row[1].y * float(e->scale) / 16.0f;
  return true;
}

uint32_t faded(uint32_t colour, int32_t alpha) {
  return (colour & 0x00ffffff) | uint32_t(alpha & 0xff) << 24;
}

bool same_point(const Vec4& a, const Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Kinds 3, 16, 18 and 19.
void straight_strip(EffectInstance* e, bool stq) {
  TrailBuffer* trail;
  const EffectImageRecord* image;
  Strip strip;
  if (!trail_setup(e, stq, trail, image, strip)) return;
  const int32_t c = trail->drawn;
  const Vec4* pts = trail->points.get();
  int32_t i = 0;
  while (i < c && same_point(pts[i], pts[i + 1])) ++i;
  TrailPoint a, b;
  while (i <= c && !project_point(e, pts[i], a)) ++i;
  if (i > c - 2) return;
  if (!project_point(e, pts[i + 1], b)) return;
  const Layout l = layout_of(e->draw_kind, *image);
  // Texel coordinates step by whole units, normalised ones in floats; the last is the end.
  const float extent = l.to - l.from;
  auto along = [&](int32_t j) {
    if (j == c) return l.to;
    if (stq) return l.from + float(j) * (extent / float(c));
    return l.from + float(j * (int32_t(extent) / c));
  };
  const int32_t alpha = int32_t(e->colour >> 24), tail = trail->tail_alpha;
  if (!strip.open(uint32_t(c - i + 1))) return;
  int32_t dx = b.s.p.x - a.s.p.x, dy = b.s.p.y - a.s.p.y;
  strip.wide(a, dx, dy, l, along(i), faded(e->colour, trail_alpha(c, i, alpha, tail)));
  strip.wide(b, dx, dy, l, along(i + 1), faded(e->colour, trail_alpha(c, i + 1, alpha, tail)));
  TrailPoint prev = b;
  for (int32_t j = i + 2; j <= c && !strip.full(); ++j) {
    TrailPoint p;
    if (!project_point(e, pts[j], p)) break;
    dx = (dx + (p.s.p.x - prev.s.p.x)) >> 1;
    dy = (dy + (p.s.p.y - prev.s.p.y)) >> 1;
    strip.wide(p, dx, dy, l, along(j), faded(e->colour, trail_alpha(c, j, alpha, tail)));
    prev = p;
  }
  strip.close(strip.depth);
}

// Kinds 5, 20 and 4: per segment a cubic through four points (two for the ribbon), 11 points a
// segment, one record each.
void curved_strip(EffectInstance* e, bool ribbon) {
  TrailBuffer* trail;
  const EffectImageRecord* image;
  Strip strip;
  if (!trail_setup(e, true, trail, image, strip)) return;
  // The curves read points 0-3 whatever the count.
  if (trail->n < 3) return;
  const int32_t c = trail->drawn;
  const Vec4* base = trail->points.get();
  const Vec4* tip = base + trail->n + 1;
  const Layout l = layout_of(ribbon ? 5 : e->draw_kind, *image);
  const float step = (l.to - l.from) * 0.1f / float(c);
  const int32_t alpha = int32_t(e->colour >> 24), tail = trail->tail_alpha;
  // The strip carries on from the previous segment when that one ended complete.
  bool going = false;
  TrailPoint last_base{}, last_tip{};
  int32_t dx = 0, dy = 0;
  for (int32_t i = 0; i < c; ++i) {
    const CurveSegment seg = curve_segment(c, i);
    Vec4 cb[4], ct[4];
    calc_cubic_coeffs(cb, base + seg.first);
    if (ribbon) calc_cubic_coeffs(ct, tip + seg.first);
    const int32_t from = trail_alpha(c, i, alpha, tail), to = trail_alpha(c, i + 1, alpha, tail);
    if (!strip.open(kCurveSteps + 1)) return;
    int32_t first_depth = 0;
    bool complete = true;
    for (int32_t k = 0; k <= kCurveSteps; ++k) {
      const float t = k == kCurveSteps ? seg.end : seg.start + float(k) * kSubStep;
      TrailPoint pb, pt;
      if (k == 0 && going) {
        pb = last_base;
        pt = last_tip;
      } else {
        Vec4 at;
        calc_cubic_eval(at, cb, t);
        bool ok = project_point(e, at, pb);
        if (ribbon) {
          calc_cubic_eval(at, ct, t);
          ok = ok && project_point(e, at, pt);
        }
        if (!ok) {
          complete = false;
          break;
        }
      }
      const uint32_t colour = faded(e->colour, (k * to + (kCurveSteps - k) * from) / kCurveSteps);
      const float along = l.from + float(kCurveSteps * i + k) * step;
      if (ribbon) {
        strip.pair(pb.s, pb.s.p.x, pb.s.p.y, along, l.minus, pt.s, pt.s.p.x, pt.s.p.y, along,
                   l.plus, colour);
        if (k == 0) first_depth = std::max(pb.s.p.z, pt.s.p.z);
      } else {
        if (k == 0) {
          if (!going) {
            // A fresh strip takes the direction toward its second point.
            Vec4 at;
            calc_cubic_eval(at, cb, seg.start + kSubStep);
            TrailPoint next;
            if (project_point(e, at, next)) {
              dx = next.s.p.x - pb.s.p.x;
              dy = next.s.p.y - pb.s.p.y;
            } else {
              dx = dy = 0;
            }
          }
        } else {
          dx = (dx + (pb.s.p.x - last_base.s.p.x)) >> 1;
          dy = (dy + (pb.s.p.y - last_base.s.p.y)) >> 1;
        }
        strip.wide(pb, dx, dy, l, along, colour);
      }
      last_base = pb;
      last_tip = pt;
    }
    going = complete;
    if (ribbon) {
      const int32_t last = complete ? std::max(last_base.s.p.z, last_tip.s.p.z) : 0;
      strip.close(std::max(first_depth, last));
    } else {
      strip.close(strip.depth);
    }
  }
}

}  // namespace

void effect_draw_trail(EffectInstance* e) { straight_strip(e, false); }
void effect_draw_trail18(EffectInstance* e) { straight_strip(e, false); }
void effect_draw_trail16(EffectInstance* e) { straight_strip(e, true); }
void effect_draw_trail19(EffectInstance* e) { straight_strip(e, true); }
void effect_draw_trail_spline(EffectInstance* e) { curved_strip(e, false); }
void effect_draw_trail_spline20(EffectInstance* e) { curved_strip(e, false); }
void effect_draw_ribbon(EffectInstance* e) { curved_strip(e, true); }
