#pragma once
#include <functional>

namespace platform {

// Runs `work` on a worker thread and returns when it is done; meanwhile the calling (GUI)
// thread goes on processing events, so windows repaint and stay responsive. `work` must touch
// no widget and nothing the GUI thread may change meanwhile.
void run_beside_events(const std::function<void()>& work);

}  // namespace platform
