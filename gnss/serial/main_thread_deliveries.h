// What a receiver's worker thread hands to the main thread: its events and
// the blocks its reader read.
//
// A worker posts and goes on at once; it never waits for the main thread.
// So a reader keeps reading, and stamping each block with the moment it was
// read, however long the main thread is busy, and the host pairs what two
// receivers read by those stamps. The main thread runs what waits in the
// order it was posted: woken through the invoker (one wake on its way at a
// time), or at once by a caller on the main thread that needs the queue run
// first (Open and Close, so that the events of one connection never follow
// those of the next). A wake, like each pass of the main thread over its
// posted events, runs only what was queued when it began; what is posted
// meanwhile waits for the next wake, so that the main thread's timers and
// windows get their turn while a port floods.
//
// Blocks are bounded by what they cost while they wait: the heap block of
// their bytes and their place in the queue (`BlockCost`). When a new block
// would take the queue past the limit it is dropped whole, and every line
// with a byte among the dropped ones counts as one line lost, however the
// port cut the bytes into blocks (a line whose end was not dropped is
// counted when the next block is taken). The next block taken carries the
// count and the moment of the loss, so the host hears of every loss before
// the data that follows it. Events are never dropped: a worker posts a
// handful of them at most per silence or connection.
//
// Thread-safe. Work still waiting when the queue goes is dropped.
#pragma once

#include "platform/mainthread/main_thread_invoker.h"
#include "platform/mainthread/work_passes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace gnss {

class MainThreadDeliveries {
public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kDefaultLimit = 4 * 1024 * 1024;

  // Lines dropped since the block before, and when the first of their bytes
  // was read (the moment from which the port's data is incomplete).
  struct Loss {
    std::uint64_t lines = 0;
    Clock::time_point since{};
  };
  // Runs a block read at `readTime` on the main thread, told `lossBefore`.
  using BlockWork = std::function<void(const std::string &block, Clock::time_point readTime,
                                       const Loss &lossBefore)>;

  // `blockWork` runs each block taken (a queue that takes only events needs
  // none).
  explicit MainThreadDeliveries(std::shared_ptr<platform::mainthread::MainThreadInvoker> invoker,
                                BlockWork blockWork = {});
  ~MainThreadDeliveries();
  MainThreadDeliveries(const MainThreadDeliveries &) = delete;
  MainThreadDeliveries &operator=(const MainThreadDeliveries &) = delete;

  // Queues an event.
  void post(std::function<void()> work);

  // Queues a block read from the port at `readTime`. False when it was
  // dropped.
  bool postBlock(std::string block, Clock::time_point readTime);

  // Runs, in order, on the calling (main) thread, what was waiting when it
  // began. Called from inside work it runs (a handler that closes the port,
  // or pumps a modal loop) it does nothing: the work behind runs once that
  // work has returned, so a block is never decoded in the middle of another.
  // Another receiver's queue runs meanwhile. Work that throws ends the run;
  // what waits behind it runs at the next wake, which is posted then.
  void run();

  // What a block of `capacity` bytes costs while it waits: its item in the
  // queue and, past what the text keeps in itself, its bytes on the heap.
  static std::size_t BlockCost(std::size_t capacity);

  // The bound on what the blocks waiting may cost (at least one byte).
  std::size_t limit() const;
  void setLimit(std::size_t bytes);

  // Lines lost since the queue was made.
  std::uint64_t linesLost() const;

  // The loss since the last block taken, not yet told with a block; the
  // count begins anew. Called by the work that ends a connection, so that
  // a loss no block follows is told with it.
  Loss takeUntoldLoss();

private:
  struct Item {
    std::function<void()> work; // an event; empty for a block
    std::string block;
    Clock::time_point readTime{};
    Loss lossBefore;
    std::size_t cost = 0;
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
    explicit Queue(BlockWork blockWork) : blockWork(std::move(blockWork)) {}
    const BlockWork blockWork;
    std::mutex mutex;
    platform::mainthread::WorkPasses<Item> items;
    std::size_t cost = 0;
    std::size_t limit = kDefaultLimit;
    DroppedRun dropped;
    Loss lostSinceLastBlock;
    std::uint64_t lost = 0;
    bool wakePosted = false; // a wake is on its way and has not begun
    bool running = false;    // on the main thread, by RunQueue
  };
  // Queues `item` and posts a wake unless one is on its way; under the lock.
  void enqueue(Item item, std::unique_lock<std::mutex> &lock);
  // The wake runs on the main thread, through the invoker that runs it.
  static void PostWake(platform::mainthread::MainThreadInvoker &invoker,
                       const std::shared_ptr<Queue> &queue);
  static void RunQueue(platform::mainthread::MainThreadInvoker &invoker,
                       const std::shared_ptr<Queue> &queue);

  std::shared_ptr<platform::mainthread::MainThreadInvoker> invoker_;
  std::shared_ptr<Queue> queue_; // the invoker's wake holds it weakly
};

} // namespace gnss
