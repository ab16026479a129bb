#include "platform/background_work.h"

#include <QEventLoop>
#include <QThread>
#include <memory>

namespace platform {

void run_beside_events(const std::function<void()>& work)
{
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create(work));
    // Delivered through the loop's thread, so it cannot arrive before the loop runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    thread->start();
    loop.exec();
    thread->wait();
}

}  // namespace platform
