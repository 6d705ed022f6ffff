#include "sovrana/core/start_places.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <tuple>

namespace sovrana {

namespace {

ScreenRect Union(const ScreenRect &a, const ScreenRect &b) {
  const int left = std::min(a.left, b.left), top = std::min(a.top, b.top);
  return {left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top};
}

// Twice the centre, so that it stays a whole number.
long long CentreX2(const ScreenRect &r) {
  return 2LL * r.left + r.width;
}
long long CentreY2(const ScreenRect &r) {
  return 2LL * r.top + r.height;
}

int Sign(long long v) {
  return (v > 0) - (v < 0);
}

// Along one axis: where a frame of `length` starting at `start` on a room
// starting at `fromStart` of `fromLength` comes on a room starting at
// `toStart` of `toLength`, at the same share of the free run.
int Proportional(int start, int length, int fromStart, int fromLength, int toStart, int toLength) {
  const long long toRun = static_cast<long long>(toLength) - length;
  if (toRun <= 0) return toStart;
  const long long fromRun = static_cast<long long>(fromLength) - length;
  const double share =
      fromRun <= 0 ? 0.5
                   : std::clamp(static_cast<double>(static_cast<long long>(start) - fromStart) /
                                    static_cast<double>(fromRun),
                                0.0, 1.0);
  return static_cast<int>(toStart + std::llround(share * static_cast<double>(toRun)));
}

// What a window aims at: the place its stored frame maps to, and the sides
// and order that frame had.
struct Aim {
  ScreenRect ideal;
  std::optional<ScreenRect> stored;
  int sideX = 0, sideY = 0; // -1 left (above) of the middle, 1 right (below), 0 neither
};

struct Cost {
  long long bars = 0, covered = 0, order = 0, sides = 0, move = 0;
  auto key() const { return std::tie(bars, covered, order, sides, move); }
  bool operator<(const Cost &other) const { return key() < other.key(); }
  Cost &operator+=(const Cost &other) {
    bars += other.bars;
    covered += other.covered;
    order += other.order;
    sides += other.sides;
    move += other.move;
    return *this;
  }
};

// Pairs whose stored frames lay apart along an axis and whose places now
// stand the other way round, centre to centre.
int Reversed(const ScreenRect &storedA, const ScreenRect &placeA, const ScreenRect &storedB,
             const ScreenRect &placeB) {
  int reversed = 0;
  if (storedA.right() <= storedB.left && CentreX2(placeA) > CentreX2(placeB)) ++reversed;
  if (storedB.right() <= storedA.left && CentreX2(placeB) > CentreX2(placeA)) ++reversed;
  if (storedA.bottom() <= storedB.top && CentreY2(placeA) > CentreY2(placeB)) ++reversed;
  if (storedB.bottom() <= storedA.top && CentreY2(placeB) > CentreY2(placeA)) ++reversed;
  return reversed;
}

class Arranger {
public:
  Arranger(std::span<const StartFrame> frames, const ScreenRect &area,
           std::span<const ScreenRect> keepClear, std::span<const ScreenRect> windows)
      : frames_(frames), area_(area), keepClear_(keepClear), windows_(windows) {
    ScreenRect reference = area;
    for (const StartFrame &f : frames)
      if (f.stored) reference = Union(reference, *f.stored);
    for (const StartFrame &f : frames) {
      Aim &aim = aims_.emplace_back();
      aim.stored = f.stored;
      if (!f.stored) {
        aim.ideal = {area.right() - f.size.width, area.top, f.size.width, f.size.height};
        continue;
      }
      const ScreenRect &s = *f.stored;
      aim.ideal = {
          Proportional(s.left, s.width, reference.left, reference.width, area.left, area.width),
          Proportional(s.top, s.height, reference.top, reference.height, area.top, area.height),
          f.size.width, f.size.height};
      aim.sideX = Sign(CentreX2(s) - CentreX2(reference));
      aim.sideY = Sign(CentreY2(s) - CentreY2(reference));
    }
  }

  std::vector<ScreenRect> arrange() {
    const std::size_t n = frames_.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<ScreenRect> best;
    Cost bestCost;
    // Every order of placing them, where they are few (as at a start): one
    // placed first can take the only room another fits in.
    // Each window in turn either where its own rank puts it, or packed as
    // far right and up as it can be off the bars and the others (which can
    // leave the room the later ones need where the first cannot); the
    // orders and ways compared by the rank of the whole.
    const bool everyOrder = n <= kOrdersUpTo;
    do {
      for (bool packed : {false, true}) {
        Cost cost;
        std::vector<ScreenRect> places = placeInOrder(order, packed, cost);
        if (best.empty() || cost < bestCost) {
          best = std::move(places);
          bestCost = cost;
        }
      }
    } while (everyOrder && std::next_permutation(order.begin(), order.end()));
    return best;
  }

private:
  static constexpr std::size_t kOrdersUpTo = 6;

  std::vector<ScreenRect> placeInOrder(const std::vector<std::size_t> &order, bool packed,
                                       Cost &total) {
    std::vector<ScreenRect> places(frames_.size());
    std::vector<std::size_t> placed;
    std::vector<ScreenRect> taken(windows_.begin(), windows_.end());
    for (std::size_t i : order) {
      Cost cost;
      places[i] = bestPlace(i, places, placed, taken, packed, cost);
      total += cost;
      placed.push_back(i);
      taken.push_back(places[i]);
    }
    return places;
  }

  Cost costOf(std::size_t i, const ScreenRect &frame, const std::vector<ScreenRect> &places,
              const std::vector<std::size_t> &placed, std::span<const ScreenRect> taken) const {
    const Aim &aim = aims_[i];
    Cost cost;
    cost.bars = CoveredArea(frame, keepClear_);
    cost.covered = CoveredArea(frame, taken);
    if (aim.stored) {
      for (std::size_t j : placed)
        if (aims_[j].stored)
          cost.order += Reversed(*aim.stored, frame, *aims_[j].stored, places[j]);
      if (aim.sideX * Sign(CentreX2(frame) - CentreX2(area_)) < 0) ++cost.sides;
      if (aim.sideY * Sign(CentreY2(frame) - CentreY2(area_)) < 0) ++cost.sides;
    }
    cost.move = std::llabs(static_cast<long long>(frame.left) - aim.ideal.left) +
                std::llabs(static_cast<long long>(frame.top) - aim.ideal.top);
    return cost;
  }

  // The place of frame `i` by its rank, or (`packed`) the place that
  // covers least of the bars, then of the others, then lies furthest right,
  // then highest; with the rank of the place chosen.
  ScreenRect bestPlace(std::size_t i, const std::vector<ScreenRect> &places,
                       const std::vector<std::size_t> &placed, std::span<const ScreenRect> taken,
                       bool packed, Cost &bestCost) const {
    const ScreenSize size = frames_[i].size;
    const Aim &aim = aims_[i];
    // Against the edges of the area, of the bars and of the windows taken,
    // and at its aim.
    const std::vector<int> xs =
        FrameStarts(Axis::Across, area_, size.width, {keepClear_, taken}, aim.ideal.left);
    const std::vector<int> ys =
        FrameStarts(Axis::Down, area_, size.height, {keepClear_, taken}, aim.ideal.top);
    ScreenRect best;
    bool found = false;
    std::tuple<long long, long long, int, int> bestPacking;
    for (int x : xs)
      for (int y : ys) {
        const ScreenRect frame{x, y, size.width, size.height};
        const Cost cost = costOf(i, frame, places, placed, taken);
        const std::tuple<long long, long long, int, int> packing{cost.bars, cost.covered, -x, y};
        if (!found || (packed ? packing < bestPacking : cost < bestCost)) {
          best = frame;
          bestCost = cost;
          bestPacking = packing;
          found = true;
        }
      }
    return best;
  }

  std::span<const StartFrame> frames_;
  ScreenRect area_;
  std::span<const ScreenRect> keepClear_;
  std::span<const ScreenRect> windows_;
  std::vector<Aim> aims_;
};

} // namespace

namespace {

// The frames packed as a first start packs them (FirstFramePlace, each in
// turn clear of those before it), in the first order of placing them that
// lays them all apart, the tallest first tried first; none where no order
// does.
std::optional<std::vector<ScreenRect>> PackedApart(std::span<const StartFrame> frames,
                                                   const ScreenRect &area,
                                                   std::span<const ScreenRect> keepClear,
                                                   std::span<const ScreenRect> windows) {
  std::vector<std::size_t> order(frames.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return frames[a].size.height > frames[b].size.height;
  });
  const std::vector<std::size_t> tallestFirst = order;
  std::sort(order.begin(), order.end());
  const bool everyOrder = frames.size() <= 6;
  std::vector<ScreenRect> places(frames.size());
  const auto tryOrder = [&](const std::vector<std::size_t> &o) {
    std::vector<ScreenRect> taken(windows.begin(), windows.end());
    for (std::size_t i : o) {
      places[i] = FirstFramePlace(frames[i].size, area, keepClear, taken);
      if (CoveredArea(places[i], keepClear) > 0 || CoveredArea(places[i], taken) > 0) return false;
      taken.push_back(places[i]);
    }
    return true;
  };
  if (tryOrder(tallestFirst)) return places;
  if (everyOrder) {
    do {
      if (order != tallestFirst && tryOrder(order)) return places;
    } while (std::next_permutation(order.begin(), order.end()));
  }
  return std::nullopt;
}

bool Apart(std::span<const ScreenRect> places, std::span<const ScreenRect> keepClear,
           std::span<const ScreenRect> windows) {
  std::vector<ScreenRect> taken(windows.begin(), windows.end());
  for (const ScreenRect &p : places) {
    if (CoveredArea(p, keepClear) > 0 || CoveredArea(p, taken) > 0) return false;
    taken.push_back(p);
  }
  return true;
}

} // namespace

std::vector<ScreenRect> ArrangeStartFrames(std::span<const StartFrame> frames,
                                           const ScreenRect &area,
                                           std::span<const ScreenRect> keepClear,
                                           std::span<const ScreenRect> windows) {
  if (frames.empty()) return {};
  // Packed from the top-right corner as a first start packs them, which
  // leaves the most room together for the windows opened later: a first
  // start's places wherever they lie apart; and where the places that keep
  // the stored order and sides cannot lie apart, these where they can
  // (apart ranks first).
  const bool firstStart =
      std::none_of(frames.begin(), frames.end(), [](const StartFrame &f) { return f.stored; });
  if (firstStart) {
    if (auto packed = PackedApart(frames, area, keepClear, windows)) return *packed;
  }
  std::vector<ScreenRect> places = Arranger(frames, area, keepClear, windows).arrange();
  if (!firstStart && !Apart(places, keepClear, windows)) {
    if (auto packed = PackedApart(frames, area, keepClear, windows)) return *packed;
  }
  return places;
}

std::vector<ScreenRect> MainWindowBars(const ScreenRect &frame, int above, int below) {
  return {{frame.left, frame.top, frame.width, above},
          {frame.left, frame.bottom() - below, frame.width, below}};
}

ScreenRect MainFrameForStart(const ScreenRect &frame, ScreenSize smallest, int above, int below,
                             std::span<const StartFrame> frames, const ScreenRect &area,
                             std::span<const ScreenRect> windows) {
  if (frames.empty()) return frame;
  {
    const std::vector<ScreenRect> bars = MainWindowBars(frame, above, below);
    if (Apart(ArrangeStartFrames(frames, area, bars, windows), bars, windows)) return frame;
  }
  // A smaller frame is tried by the packing alone (which ArrangeStartFrames
  // falls back to), the cheaper test.
  const auto apart = [&](const ScreenRect &main) {
    return PackedApart(frames, area, MainWindowBars(main, above, below), windows).has_value();
  };
  // Sizes a step apart, the largest first: a few pixels make no other room.
  constexpr int kStep = 16;
  const int leastWidth = std::min(frame.width, std::max(smallest.width, 1));
  const int leastHeight = std::min(frame.height, std::max({smallest.height, above + below, 1}));
  long long bestArea = 0;
  ScreenRect best = frame;
  for (int height = frame.height; height >= leastHeight; height -= kStep) {
    if (static_cast<long long>(frame.width) * height <= bestArea) break;
    // The widest at this height, by halves: a narrower main window leaves
    // more room beside it.
    int narrow = frame.width - (frame.width - leastWidth) / kStep * kStep;
    if (!apart({frame.left, frame.top, narrow, height})) continue;
    int wide = frame.width + kStep; // not known to be apart
    while (wide - narrow > kStep) {
      const int middle = narrow + (wide - narrow) / (2 * kStep) * kStep;
      if (apart({frame.left, frame.top, middle, height}))
        narrow = middle;
      else
        wide = middle;
    }
    if (static_cast<long long>(narrow) * height > bestArea) {
      bestArea = static_cast<long long>(narrow) * height;
      best = {frame.left, frame.top, narrow, height};
    }
  }
  return best;
}

} // namespace sovrana
