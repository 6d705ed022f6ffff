#include "platform/mainthread/qt_main_thread_invoker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <future>
#include <stdexcept>

namespace platform::mainthread {

QtMainThreadInvoker::QtMainThreadInvoker() {
  if (QCoreApplication::instance() == nullptr)
    throw std::logic_error("QtMainThreadInvoker needs an application object");
}

bool QtMainThreadInvoker::isMainThread() const {
  auto *app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void QtMainThreadInvoker::runOnMainThread(const std::function<void()> &work) {
  if (isMainThread()) {
    work();
    return;
  }
  auto *app = QCoreApplication::instance();
  if (app == nullptr) throw std::runtime_error("main thread has ended");
  // The exception must not cross the event loop: it is carried back here.
  // The promise also orders the work's effects before the return, for
  // checkers that cannot see inside Qt's own blocking.
  std::promise<void> done;
  std::future<void> result = done.get_future();
  const bool queued = QMetaObject::invokeMethod(
      app,
      [&work, &done] {
        try {
          work();
          done.set_value();
        } catch (...) {
          done.set_exception(std::current_exception());
        }
      },
      Qt::BlockingQueuedConnection);
  if (!queued) throw std::runtime_error("main thread did not accept the call");
  result.get();
}

void QtMainThreadInvoker::processPendingEvents() {
  if (isMainThread()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace platform::mainthread
