#pragma once
#include <QDateTime>

namespace platform {

QDateTime clock_now();
QDate today();
// A fixed pause of the GUI thread. The windows keep painting meanwhile, but what the user does
// during the pause (clicks, keys, closing a window) is dropped: an operation that waits must
// not be started again inside itself.
void wait_ms(int milliseconds);
void process_pending_events();

}  // namespace platform
