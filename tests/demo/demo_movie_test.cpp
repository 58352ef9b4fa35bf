// The title movies on the made folder: the AVI file the builder encoded, played by the movie
// path and drawn over the frame, against the same file decoded here on its own.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <string>
#include <vector>

#include "demo_movie.h"
#include "demo_program.h"
#include "sdk/movie_player.h"

namespace {

using namespace demo_test;

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // row 0 at the top
};

// Every video frame of an AVI file as RGB, decoded with FFmpeg.
std::vector<Frame> decode_all(const fs::path& path) {
  std::vector<Frame> out;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return out;
  avformat_find_stream_info(fmt, nullptr);
  const AVCodec* codec = nullptr;
  const int v = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  AVCodecContext* dec = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(dec, fmt->streams[v]->codecpar);
  avcodec_open2(dec, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  SwsContext* sws = nullptr;
  auto take = [&] {
    while (avcodec_receive_frame(dec, f) >= 0) {
      Frame fr{f->width, f->height, std::vector<uint8_t>(size_t(f->width) * f->height * 3)};
      sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), f->width,
                                 f->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      uint8_t* dst[1] = {fr.rgb.data()};
      const int stride[1] = {f->width * 3};
      sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
      out.push_back(std::move(fr));
    }
  };
  while (av_read_frame(fmt, pkt) >= 0) {
    if (pkt->stream_index == v && avcodec_send_packet(dec, pkt) >= 0) take();
    av_packet_unref(pkt);
  }
  avcodec_send_packet(dec, nullptr);
  take();
  sws_freeContext(sws);
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  avformat_close_input(&fmt);
  return out;
}

// The share of the shot's pixels inside the movie's letterbox (full width, the middle 384 of
// 480 lines) that miss the frame: each must lie within 20 levels of the texels around it.
double movie_mismatch(const gpu::Picture& shot, const Frame& fr) {
  const int y0 = int(shot.height) * 96 / 960, h = int(shot.height) * 384 / 480;
  int missed = 0, total = 0;
  for (int py = y0 + 2; py < y0 + h - 2; py += 2) {
    for (int px = 2; px < int(shot.width) - 2; px += 2) {
      const double u = (px + 0.5) * fr.width / shot.width, v = (py - y0 + 0.5) * fr.height / h;
      int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
      for (int du : {-1, 0, 1})
        for (int dv : {-1, 0, 1}) {
          const int tx = std::clamp(int(u) + du, 0, fr.width - 1);
          const int ty = std::clamp(int(v) + dv, 0, fr.height - 1);
          const uint8_t* t = &fr.rgb[(size_t(ty) * fr.width + tx) * 3];
          for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], int(t[c])), hi[c] = std::max(hi[c], int(t[c]));
        }
      const Rgb p = at(shot, uint32_t(px), uint32_t(py));
      const int got[3] = {p.r, p.g, p.b};
      bool ok = true;
      for (int c = 0; c < 3; ++c) ok = ok && got[c] >= lo[c] - 20 && got[c] <= hi[c] + 20;
      ++total;
      missed += !ok;
    }
  }
  return total ? double(missed) / total : 1.0;
}

// Lit pixels above and below the letterbox.
int lit_bars(const gpu::Picture& shot) {
  const int y0 = int(shot.height) * 96 / 960, h = int(shot.height) * 384 / 480;
  int lit = 0;
  for (int y = 0; y < int(shot.height); ++y) {
    if (y >= y0 - 1 && y <= y0 + h) continue;
    for (uint32_t x = 0; x < shot.width; ++x) {
      const Rgb p = at(shot, x, uint32_t(y));
      lit += std::max({p.r, p.g, p.b}) > 8;
    }
  }
  return lit;
}

TEST_F(DemoTitle, TheLogoMovieShowsTheMadeFramesLetterboxed) {
  draw_frames();
  until_title(5, 0, 2000);
  // A few frames into the movie, while it plays.
  int shown_frames = 0;
  for (int i = 0; i < 400 && shown_frames < 8; ++i) {
    frame();
    IMovieManager* m = SfdMovieManager();
    if (m && m->MovieGetTexture()) ++shown_frames;
  }
  ASSERT_EQ(shown_frames, 8) << "the movie never showed";
  const gpu::Picture shot = shown();
  ASSERT_GT(shot.width, 0u);
  const std::vector<Frame> frames = decode_all(folder_ / "Image" / demo_image::kTitleMovies[0].path);
  ASSERT_EQ(frames.size(), size_t(demo_image::kMovieFrames));
  double best = 1.0;
  for (const Frame& f : frames) best = std::min(best, movie_mismatch(shot, f));
  EXPECT_LT(best, 0.01);
  EXPECT_EQ(lit_bars(shot), 0);
}

}  // namespace
