#include "gnss/serial/main_thread_deliveries.h"

#include "platform/mainthread/plain_main_thread_invoker.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's allocator, which takes every allocation.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gnss {
namespace {

using Clock = std::chrono::steady_clock;

// Plays `blocks` into a queue whose limit takes the first block and no
// more until it is run, then one more block; answers the lines lost that
// the later block was told, and what the queue counted in all.
struct Outcome {
  std::uint64_t told = 0;
  std::uint64_t counted = 0;
};
Outcome DropAllButTheFirst(const std::vector<std::string> &blocks) {
  auto invoker = std::make_shared<platform::mainthread::PlainMainThreadInvoker>();
  Outcome outcome;
  MainThreadDeliveries deliveries(
      invoker, [&](const std::string &, Clock::time_point, const MainThreadDeliveries::Loss &lost) {
        outcome.told += lost.lines;
      });
  deliveries.setLimit(MainThreadDeliveries::BlockCost(blocks.front().size()));
  for (const std::string &block : blocks)
    deliveries.postBlock(block, Clock::now());
  deliveries.run();
  deliveries.postBlock("$GPTXT,after\r\n", Clock::now());
  deliveries.run();
  outcome.counted = deliveries.linesLost();
  return outcome;
}

TEST(MainThreadDeliveries, DroppedLinesCountTheSameHoweverThePortCutTheBytes) {
  const std::string kept = "$GPTXT,kept*00\r\n";
  // Two whole lines and the head of a third are dropped, its tail taken
  // later: three lines lost in every cut.
  const std::string dropped = "$GPGGA,1*47\r\n$GPGGA,2*44\r\n$GPGGA,3";
  for (std::size_t cut = 1; cut < dropped.size(); ++cut) {
    const Outcome two = DropAllButTheFirst({kept, dropped.substr(0, cut), dropped.substr(cut)});
    EXPECT_EQ(two.told, 3u) << "cut at " << cut;
    EXPECT_EQ(two.counted, 3u) << "cut at " << cut;
  }
  std::vector<std::string> bytes{kept};
  for (const char c : dropped)
    bytes.emplace_back(1, c);
  EXPECT_EQ(DropAllButTheFirst(bytes).told, 3u) << "a byte a block";
  EXPECT_EQ(DropAllButTheFirst({kept, dropped}).told, 3u) << "one block";
}

TEST(MainThreadDeliveries, ALossNoBlockFollowsIsTakenOnceByWhatEndsTheConnection) {
  auto invoker = std::make_shared<platform::mainthread::PlainMainThreadInvoker>();
  std::uint64_t told = 0;
  MainThreadDeliveries deliveries(
      invoker, [&](const std::string &, Clock::time_point, const MainThreadDeliveries::Loss &lost) {
        told += lost.lines;
      });
  deliveries.setLimit(4);
  const Clock::time_point read = Clock::now();
  ASSERT_FALSE(deliveries.postBlock("$GPGGA,1*47\r\n$GPGGA", read));
  const MainThreadDeliveries::Loss loss = deliveries.takeUntoldLoss();
  EXPECT_EQ(loss.lines, 2u); // a line and the head of one
  EXPECT_EQ(loss.since, read);
  EXPECT_EQ(deliveries.takeUntoldLoss().lines, 0u);
  EXPECT_EQ(deliveries.linesLost(), 2u);
  // The next connection's first block is told nothing of the last one's.
  deliveries.setLimit(MainThreadDeliveries::kDefaultLimit);
  ASSERT_TRUE(deliveries.postBlock("$G\r\n", Clock::now()));
  deliveries.run();
  EXPECT_EQ(told, 0u);
}

TEST(MainThreadDeliveries, ALossIsToldWithTheMomentItsFirstByteWasRead) {
  auto invoker = std::make_shared<platform::mainthread::PlainMainThreadInvoker>();
  std::vector<MainThreadDeliveries::Loss> told;
  MainThreadDeliveries deliveries(
      invoker, [&](const std::string &, Clock::time_point, const MainThreadDeliveries::Loss &lost) {
        told.push_back(lost);
      });
  const std::string line = "$GPGGA,1*47\r\n";
  deliveries.setLimit(MainThreadDeliveries::BlockCost(line.size()));
  const Clock::time_point t0 = Clock::now();
  ASSERT_TRUE(deliveries.postBlock(line, t0));
  ASSERT_FALSE(deliveries.postBlock(line, t0 + std::chrono::milliseconds(200)));
  ASSERT_FALSE(deliveries.postBlock(line, t0 + std::chrono::milliseconds(400)));
  deliveries.run();
  ASSERT_TRUE(deliveries.postBlock(line, t0 + std::chrono::milliseconds(600)));
  deliveries.run();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].lines, 0u);
  EXPECT_EQ(told[1].lines, 2u);
  EXPECT_EQ(told[1].since, t0 + std::chrono::milliseconds(200));
}

// The heap the program holds, as its allocator counts it.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

TEST(MainThreadDeliveries, BlocksWaitingTakeNoMoreMemoryThanTheLimitWhateverTheirSize) {
  // A device that sends a byte at a time, read as fast as it comes, gives
  // blocks of a byte: their queue must not take a hundred times the limit.
  // Large blocks, as a fast port gives them, fill nearly all of it with data.
  constexpr std::size_t kLimit = 1024 * 1024;
  const struct {
    std::size_t size;
    double dataShare; // of the limit, at least
  } cases[] = {{1, 0}, {16, 0}, {100, 0.25}, {4095, 0.9}};
  for (const auto &[size, dataShare] : cases) {
    SCOPED_TRACE("blocks of " + std::to_string(size) + " bytes");
    auto invoker = std::make_shared<platform::mainthread::PlainMainThreadInvoker>();
    const std::size_t before = HeapInUse();
    std::size_t taken = 0;
    {
      MainThreadDeliveries deliveries(invoker);
      deliveries.setLimit(kLimit);
      while (deliveries.postBlock(std::string(size, 'x'), Clock::now()))
        ++taken;
      const std::size_t held = HeapInUse() - before;
      EXPECT_GT(taken, 0u);
      EXPECT_GE(double(taken * size), dataShare * kLimit);
      EXPECT_LE(held, kLimit + kLimit / 4) << taken << " blocks";
    }
    EXPECT_LE(HeapInUse(), before + 64 * 1024) << "given back with the queue";
  }
}

TEST(MainThreadDeliveries, AWakeRunsWhatWaitedWhenItBeganAndWorkThatThrowsStopsNothing) {
  auto invoker = std::make_shared<platform::mainthread::PlainMainThreadInvoker>();
  MainThreadDeliveries deliveries(invoker);
  std::vector<std::string> ran;
  deliveries.post([&] {
    ran.push_back("first");
    // Posted while the wake runs: it waits for the next.
    deliveries.post([&] { ran.push_back("posted meanwhile"); });
  });
  deliveries.post([&] { ran.push_back("second"); });
  invoker->processPendingEvents();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  invoker->processPendingEvents();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted meanwhile"}));

  // Work that throws ends its run; what waits behind runs at the next wake,
  // and the queue takes work as before.
  ran.clear();
  deliveries.post([] { throw std::runtime_error("a handler that fails"); });
  deliveries.post([&] { ran.push_back("behind"); });
  EXPECT_TRUE(invoker->processUntil([&] { return ran.size() == 1; }, std::chrono::seconds(2)));
  deliveries.post([&] { ran.push_back("later"); });
  EXPECT_TRUE(invoker->processUntil([&] { return ran.size() == 2; }, std::chrono::seconds(2)));
  EXPECT_EQ(ran, (std::vector<std::string>{"behind", "later"}));
}

} // namespace
} // namespace gnss
