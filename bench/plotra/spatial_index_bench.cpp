// Picking and window selection through the spatial index on a drawing of a
// million shapes, against a scan of every shape's extent in the same run.
// The index is built both ways a drawing gets its shapes: filed all at once
// and packed, as a drawing file or a DXF file loads them ("loaded"), and
// one insertion each, as shapes drawn one by one ("grown"); and filing a
// million at once is measured too.
#include "plotra/document/spatial_index.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using plotra::CadRect;
using plotra::SpatialIndex;
using plotra::SpatialItem;

struct Entry : SpatialItem {
  CadRect extent;
  explicit Entry(CadRect r) : extent(r) {}
  CadRect SpatialExtent() const override { return extent; }
  bool IsSpatialGroup() const override { return false; }
  bool HasGluePoints() const override { return false; }
};

constexpr int kShapes = 1000000;
constexpr double kWorld = 100000; // a 100 km square survey sheet in metres

std::vector<std::unique_ptr<Entry>> MakeEntries() {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> pos(0, kWorld), size(0, 50);
  std::vector<std::unique_ptr<Entry>> entries;
  entries.reserve(kShapes);
  for (int i = 0; i < kShapes; ++i) {
    const double x = pos(rng), y = pos(rng);
    // Ordered for the default signs: left < right, top > bottom.
    entries.push_back(std::make_unique<Entry>(CadRect{x, y + size(rng), x + size(rng), y}));
  }
  return entries;
}

std::vector<SpatialItem *> Items(const std::vector<std::unique_ptr<Entry>> &entries) {
  std::vector<SpatialItem *> items;
  items.reserve(entries.size());
  for (const auto &e : entries)
    items.push_back(e.get());
  return items;
}

struct Drawing {
  std::vector<std::unique_ptr<Entry>> entries = MakeEntries();
  SpatialIndex index;

  explicit Drawing(bool loaded) {
    if (loaded) {
      index.InsertMany(Items(entries));
      return;
    }
    for (const auto &e : entries)
      index.Insert(e.get());
  }
};

// Argument 0: the grown drawing; 1: the loaded one.
Drawing &TheDrawing(std::int64_t loaded) {
  if (loaded != 0) {
    static Drawing drawing(true);
    return drawing;
  }
  static Drawing drawing(false);
  return drawing;
}

std::vector<CadRect> Windows(double side, int count) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(0, kWorld);
  std::vector<CadRect> windows;
  for (int i = 0; i < count; ++i) {
    const double x = pos(rng), y = pos(rng);
    windows.push_back(CadRect{x, y + side, x + side, y});
  }
  return windows;
}

// What a drawing without an index does: test every shape's extent.
int ScanAll(const Drawing &d, const CadRect &w, std::vector<SpatialItem *> &out) {
  const double wx0 = std::min(w.left, w.right), wx1 = std::max(w.left, w.right);
  const double wy0 = std::min(w.top, w.bottom), wy1 = std::max(w.top, w.bottom);
  int n = 0;
  for (const auto &e : d.entries) {
    const CadRect &r = e->extent;
    if (r.left <= wx1 && wx0 <= r.right && r.bottom <= wy1 && wy0 <= r.top) {
      out.push_back(e.get());
      ++n;
    }
  }
  return n;
}

// A pick: the mouse position widened by the 3-pixel aperture (here 0.3 m).
constexpr double kPickSide = 0.6;
constexpr double kSelectSide = 2000;

void BM_PickIndexed(benchmark::State &state) {
  Drawing &d = TheDrawing(state.range(0));
  const auto windows = Windows(kPickSide, 1024);
  std::size_t i = 0;
  for (auto _ : state) {
    d.index.ClearResults();
    benchmark::DoNotOptimize(d.index.Search(windows[i++ % windows.size()], false));
  }
}
BENCHMARK(BM_PickIndexed)->ArgName("loaded")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_PickScan(benchmark::State &state) {
  Drawing &d = TheDrawing(1);
  const auto windows = Windows(kPickSide, 1024);
  std::vector<SpatialItem *> out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(ScanAll(d, windows[i++ % windows.size()], out));
  }
}
BENCHMARK(BM_PickScan)->Unit(benchmark::kMicrosecond);

void BM_SelectWindowIndexed(benchmark::State &state) {
  Drawing &d = TheDrawing(state.range(0));
  const auto windows = Windows(kSelectSide, 256);
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    d.index.ClearResults();
    found += d.index.Search(windows[i++ % windows.size()], false);
  }
  state.counters["shapes_per_window"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_SelectWindowIndexed)->ArgName("loaded")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_SelectWindowScan(benchmark::State &state) {
  Drawing &d = TheDrawing(1);
  const auto windows = Windows(kSelectSide, 256);
  std::vector<SpatialItem *> out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(ScanAll(d, windows[i++ % windows.size()], out));
  }
}
BENCHMARK(BM_SelectWindowScan)->Unit(benchmark::kMicrosecond);

// Filing a million entries at once, as a load does.
void BM_FileMillionAtOnce(benchmark::State &state) {
  const auto entries = MakeEntries();
  const std::vector<SpatialItem *> items = Items(entries);
  for (auto _ : state) {
    state.PauseTiming();
    auto index = std::make_unique<SpatialIndex>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(index->InsertMany(items));
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FileMillionAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
