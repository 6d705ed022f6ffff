// What a receiver's worker threads hand to the main thread: its events and
// the blocks its reader read.
//
// A worker posts and goes on at once; it never waits for the main thread.
// So a reader keeps reading, and stamping each block with the moment it was
// read, however long the main thread is busy, and the host pairs what two
// receivers read by those stamps. The main thread runs what waits in the
// order it was posted: woken through the invoker (one wake on its way at a
// time), or at once by a caller on the main thread that needs the queue run
// first (Open and Close, so that the events of one connection never follow
// those of the next).
//
// Blocks are bounded: when the bytes of the blocks waiting would pass the
// limit, the new block is dropped whole, and every line with a byte among
// the dropped ones counts as one line lost, however the port cut the bytes
// into blocks (a line whose end was not dropped is counted when the next
// block is taken). The next block taken carries the count, so the host
// hears of every loss before the data that follows it. Events are never dropped: a worker posts a
// handful of them at most per silence or connection.
//
// Thread-safe. Work still waiting when the queue goes is dropped.
#pragma once

#include "platform/mainthread/main_thread_invoker.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace gnss {

class MainThreadDeliveries {
public:
  static constexpr std::size_t kDefaultLimit = 4 * 1024 * 1024;

  explicit MainThreadDeliveries(std::shared_ptr<platform::mainthread::MainThreadInvoker> invoker);
  ~MainThreadDeliveries();
  MainThreadDeliveries(const MainThreadDeliveries &) = delete;
  MainThreadDeliveries &operator=(const MainThreadDeliveries &) = delete;

  // Queues an event. `work` must not throw.
  void post(std::function<void()> work);

  // Queues a block read from the port; `work` gets it and the number of
  // lines lost since the block before it. False when the block was dropped.
  using BlockWork = std::function<void(const std::string &block, std::uint64_t linesLostBefore)>;
  bool postBlock(std::string block, BlockWork work);

  // Runs everything waiting, in order, on the calling (main) thread; what is
  // posted meanwhile runs too. Called from inside work it runs (a handler
  // that closes the port, or pumps a modal loop) it does nothing: the work
  // behind runs once that work has returned, so a block is never decoded in
  // the middle of another. Another receiver's queue runs meanwhile.
  void run();

  // The bound on the bytes of the blocks waiting (at least one byte).
  std::size_t limit() const;
  void setLimit(std::size_t bytes);

  // Lines lost since the queue was made.
  std::uint64_t linesLost() const;

  // The lines lost since the last block taken, not yet told with a block;
  // the count begins anew. Called by the work that ends a connection, so
  // that a loss no block follows is told with it.
  std::uint64_t takeUntoldLoss();

private:
  struct Item {
    std::function<void()> work;
    std::size_t bytes = 0; // of the block it carries
  };
  // The bytes dropped since the last block taken, as lines.
  struct DroppedRun {
    bool midLine = false; // the last byte dropped ends no line
    bool afterCR = false; // the last byte dropped is a CR
    // The lines that `bytes`, dropped after the run so far, end.
    std::uint64_t add(std::string_view bytes);
    // 1 when the run stopped in a line; the run begins anew.
    std::uint64_t end();
  };
  struct Queue {
    std::mutex mutex;
    std::deque<Item> items;
    std::size_t bytes = 0;
    std::size_t limit = kDefaultLimit;
    DroppedRun dropped;
    std::uint64_t lostSinceLastBlock = 0;
    std::uint64_t lost = 0;
    bool wakePosted = false;
    bool running = false; // on the main thread, by RunQueue
  };
  void enqueue(Item item);
  static void RunQueue(Queue &queue);

  std::shared_ptr<platform::mainthread::MainThreadInvoker> invoker_;
  std::shared_ptr<Queue> queue_; // the invoker's wake holds it weakly
};

} // namespace gnss
