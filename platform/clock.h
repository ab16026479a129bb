#pragma once
#include <QDateTime>

namespace platform {

QDateTime clock_now();
QDate today();
// A fixed pause of the GUI thread (events keep being processed meanwhile).
void wait_ms(int milliseconds);
void process_pending_events();

}  // namespace platform
