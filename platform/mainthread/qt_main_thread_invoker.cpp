#include "platform/mainthread/qt_main_thread_invoker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>

namespace platform::mainthread {

namespace {

// The waiting worker's side of one call: the main thread runs the work,
// stores its outcome and wakes the worker.
struct PendingCall {
  const std::function<void()> *work = nullptr;
  std::exception_ptr error;
  bool finished = false;
  std::condition_variable finishedSignal;
};

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives in the application's thread. The calls travel through our own
// queue, under our own mutex; the posted event only wakes the main thread.
class Relay : public QObject {
public:
  void Enqueue(PendingCall &call) {
    auto *wake = new QEvent(kCallEvent); // made before the queue hands it over
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(&call);
    }
    QCoreApplication::postEvent(this, wake);
    std::unique_lock lock(mutex_);
    call.finishedSignal.wait(lock, [&] { return call.finished; });
  }

  bool event(QEvent *e) override {
    std::unique_lock lock(mutex_);
    if (e->type() != kCallEvent) {
      lock.unlock();
      return QObject::event(e);
    }
    while (!pending_.empty()) {
      PendingCall *call = pending_.front();
      pending_.pop_front();
      lock.unlock();
      // No exception crosses the event loop: it is carried back.
      std::exception_ptr error;
      try {
        (*call->work)();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      call->error = std::move(error); // the worker alone holds it from here
      call->finished = true;
      call->finishedSignal.notify_all();
    }
    return true;
  }

private:
  std::mutex mutex_;
  std::deque<PendingCall *> pending_;
};

} // namespace

QtMainThreadInvoker::QtMainThreadInvoker() {
  auto *app = QCoreApplication::instance();
  if (app == nullptr) throw std::logic_error("QtMainThreadInvoker needs an application object");
  relay_ = std::make_unique<Relay>();
  relay_->moveToThread(app->thread());
}

QtMainThreadInvoker::~QtMainThreadInvoker() = default;

bool QtMainThreadInvoker::isMainThread() const {
  auto *app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void QtMainThreadInvoker::runOnMainThread(const std::function<void()> &work) {
  if (isMainThread()) {
    work();
    return;
  }
  if (QCoreApplication::instance() == nullptr) throw std::runtime_error("main thread has ended");
  PendingCall call;
  call.work = &work;
  static_cast<Relay *>(relay_.get())->Enqueue(call);
  if (call.error) std::rethrow_exception(call.error);
}

void QtMainThreadInvoker::processPendingEvents() {
  if (isMainThread()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace platform::mainthread
