#include "gnss/serial/main_thread_deliveries.h"

#include "platform/mainthread/plain_main_thread_invoker.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gnss {
namespace {

// Plays `blocks` into a queue whose limit takes the first block and no
// more until it is run, then one more block; answers the lines lost that
// the later block was told, and what the queue counted in all.
struct Outcome {
  std::uint64_t told = 0;
  std::uint64_t counted = 0;
};
Outcome DropAllButTheFirst(const std::vector<std::string> &blocks) {
  auto invoker = std::make_shared<platform::mainthread::PlainMainThreadInvoker>();
  MainThreadDeliveries deliveries(invoker);
  deliveries.setLimit(blocks.front().size());
  Outcome outcome;
  const auto work = [&](const std::string &, std::uint64_t lost) { outcome.told += lost; };
  for (const std::string &block : blocks)
    deliveries.postBlock(block, work);
  deliveries.run();
  deliveries.postBlock("$GPTXT,after\r\n", work);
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
  MainThreadDeliveries deliveries(invoker);
  deliveries.setLimit(4);
  std::uint64_t told = 0;
  const auto work = [&](const std::string &, std::uint64_t lost) { told += lost; };
  ASSERT_FALSE(deliveries.postBlock("$GPGGA,1*47\r\n$GPGGA", work));
  EXPECT_EQ(deliveries.takeUntoldLoss(), 2u); // a line and the head of one
  EXPECT_EQ(deliveries.takeUntoldLoss(), 0u);
  EXPECT_EQ(deliveries.linesLost(), 2u);
  // The next connection's first block is told nothing of the last one's.
  ASSERT_TRUE(deliveries.postBlock("$G\r\n", work));
  deliveries.run();
  EXPECT_EQ(told, 0u);
}

} // namespace
} // namespace gnss
