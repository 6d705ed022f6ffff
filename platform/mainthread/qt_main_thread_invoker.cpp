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
  explicit Relay(MainThreadInvoker &invoker) : invoker_(invoker) {}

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
    std::function<void()> work = std::move(pending_.front());
    pending_.pop_front();
    lock.unlock();
    const std::shared_ptr<MainThreadInvoker> keep = invoker_.weak_from_this().lock();
    ++running_;
    RunPostedWork(work);
    --running_;
    return true;
  }
  // Whether work of this relay is running (and pumps the loop).
  bool running() const { return running_ > 0; }

private:
  MainThreadInvoker &invoker_; // owns this relay
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_; // one for each event on its way
  int running_ = 0;
};

} // namespace

QtMainThreadInvoker::QtMainThreadInvoker() {
  auto *app = QCoreApplication::instance();
  if (app == nullptr) throw std::logic_error("QtMainThreadInvoker needs an application object");
  relay_ = std::make_unique<Relay>(*this);
  relay_->moveToThread(app->thread());
}

// The relay's events still posted go with it.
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
  const std::shared_ptr<MainThreadInvoker> self = weak_from_this().lock();
  // From inside posted work the loop does not send posted events again
  // while it is sending them: the work waiting behind is sent here.
  if (static_cast<Relay *>(relay_.get())->running())
    QCoreApplication::sendPostedEvents(relay_.get(), kWorkEvent);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace platform::mainthread
