// PROJ's cct as a peer of a benchmark, timed by its processor time.
//
// cct runs as a whole process over a file of points, and again over a file
// of one point; the difference is its time for the points without its
// start-up. Processor time (user and system) rather than wall time, so that
// a busy machine counts against it as little as against the benchmark
// beside it. Its figure includes reading and writing the texts.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench {

struct CctPoint {
  double latitude, longitude, height; // degrees, degrees, m
};

// Runs the benchmark's iterations as cct with `operation` (a PROJ string,
// one argument per word) over `points`, writing 8 decimals; skips with the
// reason when cct is missing or fails. Items: the points but one.
void runCct(benchmark::State &state, const std::vector<std::string> &operation,
            const std::vector<CctPoint> &points);

} // namespace bench
