#include "gnss/serial/main_thread_deliveries.h"

#include <algorithm>

namespace gnss {

MainThreadDeliveries::MainThreadDeliveries(
    std::shared_ptr<platform::mainthread::MainThreadInvoker> invoker)
    : invoker_(std::move(invoker)), queue_(std::make_shared<Queue>()) {}

MainThreadDeliveries::~MainThreadDeliveries() {
  // A wake still on its way finds the queue gone; whatever waits is dropped
  // here, outside the lock (its work may own resources that take locks).
  std::deque<Item> dropped;
  std::lock_guard lock(queue_->mutex);
  dropped.swap(queue_->items);
}

void MainThreadDeliveries::enqueue(Item item) {
  bool wake = false;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->bytes += item.bytes;
    queue_->items.push_back(std::move(item));
    wake = !queue_->wakePosted;
    queue_->wakePosted = true;
  }
  if (wake)
    invoker_->postToMainThread([weak = std::weak_ptr<Queue>(queue_)] {
      if (auto queue = weak.lock()) RunQueue(*queue);
    });
}

void MainThreadDeliveries::post(std::function<void()> work) {
  enqueue({std::move(work), 0});
}

bool MainThreadDeliveries::postBlock(std::string block, BlockWork work) {
  std::uint64_t lostBefore = 0;
  {
    std::lock_guard lock(queue_->mutex);
    if (queue_->bytes + block.size() > queue_->limit) {
      const std::uint64_t lines = queue_->dropped.add(block);
      queue_->lostSinceLastBlock += lines;
      queue_->lost += lines;
      return false;
    }
    // The line the dropped bytes stopped in is lost too: its end comes now.
    if (const std::uint64_t cut = queue_->dropped.end()) {
      queue_->lostSinceLastBlock += cut;
      queue_->lost += cut;
    }
    lostBefore = queue_->lostSinceLastBlock;
    queue_->lostSinceLastBlock = 0;
  }
  const std::size_t bytes = block.size();
  enqueue(
      {[block = std::move(block), work = std::move(work), lostBefore] { work(block, lostBefore); },
       bytes});
  return true;
}

void MainThreadDeliveries::run() {
  RunQueue(*queue_);
}

void MainThreadDeliveries::RunQueue(Queue &queue) {
  {
    std::lock_guard lock(queue.mutex);
    // Never nested: the work running (a block half decoded) goes on with
    // what follows it once it returns, in order.
    if (queue.running) return;
    queue.running = true;
  }
  for (;;) {
    Item item;
    {
      std::lock_guard lock(queue.mutex);
      if (queue.items.empty()) {
        queue.wakePosted = false;
        queue.running = false;
        return;
      }
      item = std::move(queue.items.front());
      queue.items.pop_front();
      // The block's bytes are free as soon as it is taken: a block decoded
      // now may well be followed by more while it is.
      queue.bytes -= item.bytes;
    }
    item.work();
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

std::uint64_t MainThreadDeliveries::takeUntoldLoss() {
  std::lock_guard lock(queue_->mutex);
  const std::uint64_t cut = queue_->dropped.end();
  queue_->lost += cut;
  const std::uint64_t untold = queue_->lostSinceLastBlock + cut;
  queue_->lostSinceLastBlock = 0;
  return untold;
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
