#include "platform/mainthread/qt_main_thread_invoker.h"

#include "platform/mainthread/posted_work.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <deque>
#include <mutex>
#include <stdexcept>

namespace platform::mainthread {

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives in the application's thread. The work travels through our own
// queue, under our own mutex; a posted event only wakes the main thread, and
// only one is on its way at a time, so that a busy worker never floods the
// application's event queue.
class Relay : public QObject {
public:
  void post(std::function<void()> work) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(work));
      wake = !wakePosted_;
      wakePosted_ = true;
    }
    if (wake) QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
  }

  void runPending() {
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) {
          wakePosted_ = false;
          return;
        }
        work = std::move(pending_.front());
        pending_.pop_front();
      }
      RunPostedWork(work);
    }
  }

  bool event(QEvent *e) override {
    if (e->type() != kWakeEvent) return QObject::event(e);
    runPending();
    return true;
  }

private:
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
  bool wakePosted_ = false;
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

void QtMainThreadInvoker::postToMainThread(std::function<void()> work) {
  static_cast<Relay *>(relay_.get())->post(std::move(work));
}

void QtMainThreadInvoker::processPendingEvents() {
  if (!isMainThread()) return;
  // The queue first: a wake already consumed by an outer handler that is
  // pumping would otherwise leave it waiting.
  static_cast<Relay *>(relay_.get())->runPending();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace platform::mainthread
