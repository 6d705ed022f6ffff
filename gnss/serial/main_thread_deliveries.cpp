#include "gnss/serial/main_thread_deliveries.h"

#include <algorithm>
#include <deque>

namespace gnss {

MainThreadDeliveries::MainThreadDeliveries(
    std::shared_ptr<platform::mainthread::MainThreadInvoker> invoker, BlockWork blockWork)
    : invoker_(std::move(invoker)), queue_(std::make_shared<Queue>(std::move(blockWork))) {}

MainThreadDeliveries::~MainThreadDeliveries() {
  // A wake still on its way, or a run under way (a handler that destroys
  // the receiver), finds the queue empty; whatever waits is dropped here,
  // outside the lock (its work may own resources that take locks).
  std::deque<std::pair<std::uint64_t, Item>> dropped;
  std::lock_guard lock(queue_->mutex);
  dropped = queue_->items.takeAll();
  queue_->cost = 0;
}

std::size_t MainThreadDeliveries::BlockCost(std::size_t capacity) {
  // A text keeps up to 15 bytes in itself; a longer one takes a heap block
  // of its bytes and the terminating zero, rounded up to the allocator's 16
  // bytes, with the allocator's own 16 bytes in front of it.
  constexpr std::size_t kKeptInTheText = 15;
  constexpr std::size_t kAllocatorUnit = 16;
  const std::size_t heap =
      capacity <= kKeptInTheText
          ? 0
          : (capacity + 1 + kAllocatorUnit - 1) / kAllocatorUnit * kAllocatorUnit + kAllocatorUnit;
  // The item itself, in the queue's blocks of items, and its share of the
  // queue's map of those blocks.
  return sizeof(std::pair<std::uint64_t, Item>) + kAllocatorUnit + heap;
}

void MainThreadDeliveries::PostWake(platform::mainthread::MainThreadInvoker &invoker,
                                    const std::shared_ptr<Queue> &queue) {
  invoker.postToMainThread([&invoker, weak = std::weak_ptr<Queue>(queue)] {
    // Held for the whole run: a handler may destroy the receiver.
    if (const std::shared_ptr<Queue> held = weak.lock()) {
      {
        std::lock_guard lock(held->mutex);
        held->wakePosted = false; // this wake has begun
      }
      RunQueue(invoker, held);
    }
  });
}

void MainThreadDeliveries::enqueue(Item item, std::unique_lock<std::mutex> &lock) {
  queue_->cost += item.cost;
  queue_->items.push(std::move(item));
  const bool wake = !queue_->wakePosted;
  queue_->wakePosted = true;
  lock.unlock();
  if (wake) PostWake(*invoker_, queue_);
}

void MainThreadDeliveries::post(std::function<void()> work) {
  Item item;
  item.work = std::move(work);
  std::unique_lock lock(queue_->mutex);
  enqueue(std::move(item), lock);
}

bool MainThreadDeliveries::postBlock(std::string block, Clock::time_point readTime) {
  const std::size_t cost = BlockCost(block.capacity());
  std::unique_lock lock(queue_->mutex);
  Queue &q = *queue_;
  if (q.cost + cost > q.limit) {
    const std::uint64_t lines = q.dropped.add(block);
    if (q.lostSinceLastBlock.since == Clock::time_point{}) q.lostSinceLastBlock.since = readTime;
    q.lostSinceLastBlock.lines += lines;
    q.lost += lines;
    return false;
  }
  // The line the dropped bytes stopped in is lost too: its end comes now.
  if (const std::uint64_t cut = q.dropped.end()) {
    q.lostSinceLastBlock.lines += cut;
    q.lost += cut;
  }
  Item item;
  item.block = std::move(block);
  item.readTime = readTime;
  item.lossBefore = q.lostSinceLastBlock.lines > 0 ? q.lostSinceLastBlock : Loss{};
  item.cost = cost;
  q.lostSinceLastBlock = Loss{};
  enqueue(std::move(item), lock);
  return true;
}

void MainThreadDeliveries::run() {
  // Held for the whole run: a handler may destroy the receiver and this.
  const std::shared_ptr<platform::mainthread::MainThreadInvoker> invoker = invoker_;
  const std::shared_ptr<Queue> queue = queue_;
  RunQueue(*invoker, queue);
}

void MainThreadDeliveries::RunQueue(platform::mainthread::MainThreadInvoker &invoker,
                                    const std::shared_ptr<Queue> &held) {
  Queue &queue = *held;
  platform::mainthread::WorkPasses<Item>::Pass pass;
  {
    std::lock_guard lock(queue.mutex);
    // Never nested: the work running (a block half decoded) goes on with
    // what follows it once it returns, in order.
    if (queue.running) return;
    queue.running = true;
    pass = queue.items.begin();
  }
  // Whatever ends the run, work that throws included, leaves the queue
  // ready for the next, and a wake on its way for what still waits.
  struct EndOfRun {
    platform::mainthread::MainThreadInvoker &invoker;
    const std::shared_ptr<Queue> &held;
    ~EndOfRun() {
      bool wake = false;
      {
        std::lock_guard lock(held->mutex);
        held->running = false;
        wake = !held->items.empty() && !held->wakePosted;
        if (wake) held->wakePosted = true;
      }
      if (wake) PostWake(invoker, held);
    }
  };
  EndOfRun endOfRun{invoker, held};
  for (;;) {
    std::optional<Item> item;
    {
      std::lock_guard lock(queue.mutex);
      item = queue.items.take(pass);
      if (!item) return;
      // The block's room is free as soon as it is taken: a block decoded
      // now may well be followed by more while it is.
      queue.cost -= item->cost;
    }
    if (item->work)
      item->work();
    else
      queue.blockWork(item->block, item->readTime, item->lossBefore);
  }
}

std::size_t MainThreadDeliveries::limit() const {
  std::lock_guard lock(queue_->mutex);
  return queue_->limit;
}

void MainThreadDeliveries::setLimit(std::size_t bytes) {
  std::lock_guard lock(queue_->mutex);
  queue_->limit = std::max<std::size_t>(bytes, 1);
}

std::uint64_t MainThreadDeliveries::linesLost() const {
  std::lock_guard lock(queue_->mutex);
  return queue_->lost;
}

MainThreadDeliveries::Loss MainThreadDeliveries::takeUntoldLoss() {
  std::lock_guard lock(queue_->mutex);
  const std::uint64_t cut = queue_->dropped.end();
  queue_->lost += cut;
  Loss untold = queue_->lostSinceLastBlock;
  untold.lines += cut;
  queue_->lostSinceLastBlock = Loss{};
  return untold.lines > 0 ? untold : Loss{};
}

std::uint64_t MainThreadDeliveries::DroppedRun::add(std::string_view bytes) {
  std::uint64_t ends = 0;
  for (const char c : bytes) {
    const bool lineEnd = c == '\r' || c == '\n';
    // The LF of a CR LF ends the line its CR ended, in whatever block.
    if (lineEnd && !(c == '\n' && afterCR)) ++ends;
    midLine = !lineEnd;
    afterCR = c == '\r';
  }
  return ends;
}

std::uint64_t MainThreadDeliveries::DroppedRun::end() {
  const std::uint64_t cut = midLine ? 1 : 0;
  *this = DroppedRun();
  return cut;
}

} // namespace gnss
