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

const QEvent::Type kWorkEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives in the application's thread. Each piece of work has a posted event
// of its own, so that Qt's loop runs it in order among its other events and
// each pass runs only what was posted before it began; the work itself goes
// through a queue under this object's lock, which hands it (and its event)
// from the posting thread to the application's in a way every tool sees.
class Relay : public QObject {
public:
  void post(std::function<void()> work) {
    auto *wake = new QEvent(kWorkEvent);
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(work));
    }
    QCoreApplication::postEvent(this, wake);
  }

  bool event(QEvent *e) override {
    std::unique_lock lock(mutex_);
    if (e->type() != kWorkEvent) {
      lock.unlock();
      return QObject::event(e);
    }
    if (orphaned_) return true; // its work was dropped
    std::function<void()> work = std::move(pending_.front());
    pending_.pop_front();
    lock.unlock();
    ++running_;
    RunPostedWork(work);
    --running_;
    return true;
  }
  // Whether work of this relay is running (and pumps the loop).
  bool running() const { return running_ > 0; }
  // Its invoker went from inside work that runs: the work waiting is
  // dropped, and the relay goes once the loop is back.
  void orphan() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped.swap(pending_);
      orphaned_ = true;
    }
    deleteLater();
  }

private:
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_; // one for each event on its way
  int running_ = 0;
  bool orphaned_ = false; // the invoker went: nothing more runs
};

} // namespace

QtMainThreadInvoker::QtMainThreadInvoker() {
  auto *app = QCoreApplication::instance();
  if (app == nullptr) throw std::logic_error("QtMainThreadInvoker needs an application object");
  relay_ = std::make_unique<Relay>();
  relay_->moveToThread(app->thread());
}

QtMainThreadInvoker::~QtMainThreadInvoker() {
  // The relay's events still posted go with it; a relay whose work is
  // running (and destroys this) goes once that work has returned.
  auto *relay = static_cast<Relay *>(relay_.get());
  if (relay->running()) static_cast<Relay *>(relay_.release())->orphan();
}

bool QtMainThreadInvoker::isMainThread() const {
  auto *app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void QtMainThreadInvoker::postToMainThread(std::function<void()> work) {
  static_cast<Relay *>(relay_.get())->post(std::move(work));
}

void QtMainThreadInvoker::processPendingEvents() {
  if (!isMainThread()) return;
  // From inside posted work the loop does not send posted events again
  // while it is sending them: the work waiting behind is sent here.
  if (static_cast<Relay *>(relay_.get())->running())
    QCoreApplication::sendPostedEvents(relay_.get(), kWorkEvent);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace platform::mainthread
