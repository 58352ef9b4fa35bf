#pragma once
// How evenly frames reach the screen: the intervals between Presents of a run, summed up in one
// line at the end of an automated run (VDR3_FRAMES).
#include <cstdint>
#include <string>
#include <vector>

struct PacingSummary {
  uint64_t frames = 0;
  double median_ms = 0, p99_ms = 0, max_ms = 0;
  uint64_t outside = 0;  // intervals outside 16.7 +- 2 ms
};

// Intervals in milliseconds; the percentiles are those of the sorted intervals (nearest rank).
PacingSummary PacingSummarize(uint64_t frames, std::vector<double> intervals_ms);
std::string PacingLine(const PacingSummary& s);

// Called at every shown frame with the time it was shown (seconds of any steady clock).
void PacingNotePresent(double seconds);
// The intervals noted since the last clear.
const std::vector<double>& PacingIntervals();
void PacingClear();
