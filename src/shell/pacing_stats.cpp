/*
 * Collects the time between shown frames and sums it up as one text line. PacingNotePresent
 * appends to a single process-wide record, while PacingSummarize sorts its own copy of the
 * intervals, so the record keeps its order of arrival.
 */
#include "shell/pacing_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kSlotMs = 16.7, kToleranceMs = 2.0;

struct Presents {
  bool any = false;
  double last = 0;
  std::vector<double> intervals_ms;
};

Presents& presents() {
  static Presents p;
  return p;
}

// Nearest rank: the smallest value with at least p of the values at or below it.
double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  // Ten values at p 0.5 give rank 5, index 4; at 0.99 the rank is 9.9 rounded up to 10, the
  // largest.
  size_t rank = size_t(std::ceil(p * double(sorted.size())));
  rank = std::clamp<size_t>(rank, 1, sorted.size());
  return sorted[rank - 1];
}

}  // namespace

PacingSummary PacingSummarize(uint64_t frames, std::vector<double> intervals_ms) {
  PacingSummary s;
  s.frames = frames;
  std::sort(intervals_ms.begin(), intervals_ms.end());
  s.median_ms = percentile(intervals_ms, 0.5);
  s.p99_ms = percentile(intervals_ms, 0.99);
  s.max_ms = intervals_ms.empty() ? 0 : intervals_ms.back();
  for (double v : intervals_ms) s.outside += std::fabs(v - kSlotMs) > kToleranceMs;
  return s;
}

std::string PacingLine(const PacingSummary& s) {
  char line[200];
  std::snprintf(line, sizeof line,
                "vdr3: %llu frames; present interval median %.2f ms, 99th percentile %.2f ms, "
                "largest %.2f ms; %llu outside 16.7 +- 2 ms",
                static_cast<unsigned long long>(s.frames), s.median_ms, s.p99_ms, s.max_ms,
                static_cast<unsigned long long>(s.outside));
  return line;
}

void PacingNotePresent(double seconds) {
  Presents& p = presents();
  // The first present has no predecessor, so n presents give n - 1 intervals.
  if (p.any) p.intervals_ms.push_back((seconds - p.last) * 1000.0);
  p.any = true;
  p.last = seconds;
}

const std::vector<double>& PacingIntervals() { return presents().intervals_ms; }

// Resets the any flag too, so the gap across a clear is not counted as an interval.
void PacingClear() { presents() = {}; }
