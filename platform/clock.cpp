#include "platform/clock.h"

#include "platform/test_script.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace platform {

QDateTime clock_now()
{
    if (TestScript* script = test_script(); script && script->now)
        return *script->now;
    return QDateTime::currentDateTime();
}

QDate today()
{
    return clock_now().date();
}

void wait_ms(int milliseconds)
{
    if (TestScript* script = test_script()) {
        script->waited_ms += milliseconds;
        return;
    }
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

void process_pending_events()
{
    QCoreApplication::processEvents();
}

}  // namespace platform
