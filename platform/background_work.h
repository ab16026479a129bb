#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;

namespace platform {

// Runs `work` on a worker thread and returns when it is done; meanwhile the calling (GUI)
// thread goes on processing events, so windows repaint and stay responsive. `work` must touch
// no widget and nothing the GUI thread may change meanwhile.
void run_beside_events(const std::function<void()>& work);

// Work on a thread of its own whose results a window takes while it lives. The work hands each
// result to `post`, which runs it later on the thread of `receiver`; once the job is destroyed
// (with its window) the stop flag is set, results are dropped and nobody waits for the thread:
// it ends by itself, and at the end of the program a still running one is waited for briefly.
// The work must touch no widget itself, and should check `stop` between its steps.
class BackgroundJob {
public:
    using Post = std::function<void(std::function<void()> on_receiver_thread)>;
    using Work = std::function<void(const std::atomic_bool& stop, const Post& post)>;

    // `receiver` must outlive the job (make the job a member of the receiver).
    BackgroundJob(QObject* receiver, Work work);
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// Jobs whose owner is gone but whose thread still runs.
int unfinished_background_jobs();

}  // namespace platform
