#include "platform/mainthread/qt_main_thread_invoker.h"

#include "platform/mainthread/posted_work.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <stdexcept>

namespace platform::mainthread {

namespace {

const QEvent::Type kWorkEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class WorkEvent : public QEvent {
public:
  explicit WorkEvent(std::function<void()> work) : QEvent(kWorkEvent), work_(std::move(work)) {}
  void run() const { RunPostedWork(work_); }

private:
  std::function<void()> work_;
};

// Lives in the application's thread and runs the work its events carry.
class Relay : public QObject {
public:
  bool event(QEvent *e) override {
    if (e->type() != kWorkEvent) return QObject::event(e);
    ++running_;
    static_cast<WorkEvent *>(e)->run();
    --running_;
    return true;
  }
  // Whether work of this relay is running (and pumps the loop).
  bool running() const { return running_ > 0; }

private:
  int running_ = 0;
};

} // namespace

QtMainThreadInvoker::QtMainThreadInvoker() {
  auto *app = QCoreApplication::instance();
  if (app == nullptr) throw std::logic_error("QtMainThreadInvoker needs an application object");
  relay_ = std::make_unique<Relay>();
  relay_->moveToThread(app->thread());
}

// The relay's events still posted go with it.
QtMainThreadInvoker::~QtMainThreadInvoker() = default;

bool QtMainThreadInvoker::isMainThread() const {
  auto *app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void QtMainThreadInvoker::postToMainThread(std::function<void()> work) {
  QCoreApplication::postEvent(relay_.get(), new WorkEvent(std::move(work)));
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
