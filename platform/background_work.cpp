#include "platform/background_work.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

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

struct BackgroundJob::State {
    std::mutex mutex;
    QObject* receiver = nullptr;  // null once the owner is gone
    std::atomic_bool stop = false;
    std::atomic_bool done = false;
};

namespace {

using State = BackgroundJob::State;

// How long the end of the program waits for jobs that were told to stop: their blocking steps
// (a name look-up, a ping) may not notice the flag, and the program must not hang on them.
constexpr auto exit_wait = std::chrono::milliseconds(1500);

// Threads of jobs whose owners are gone. Finished ones are joined as new ones arrive; the rest
// when the program ends, for a short while, after which they are left to the process's end.
class Retired {
public:
    ~Retired()
    {
        const auto deadline = std::chrono::steady_clock::now() + exit_wait;
        std::lock_guard lock(mutex_);
        for (auto& [thread, state] : threads_) {
            while (!state->done && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (state->done)
                thread.join();
            else
                thread.detach();
        }
    }

    void add(std::thread thread, std::shared_ptr<State> state)
    {
        std::lock_guard lock(mutex_);
        reap();
        threads_.emplace_back(std::move(thread), std::move(state));
    }

    int unfinished()
    {
        std::lock_guard lock(mutex_);
        reap();
        return int(threads_.size());
    }

private:
    void reap()
    {
        std::erase_if(threads_, [](auto& entry) {
            if (!entry.second->done)
                return false;
            entry.first.join();
            return true;
        });
    }

    std::mutex mutex_;
    std::vector<std::pair<std::thread, std::shared_ptr<State>>> threads_;
};

Retired& retired()
{
    static Retired list;
    return list;
}

}  // namespace

BackgroundJob::BackgroundJob(QObject* receiver, Work work) : state_(std::make_shared<State>())
{
    retired();  // made before the first job, so it outlives every job's thread at the end
    state_->receiver = receiver;
    thread_ = std::thread([state = state_, work = std::move(work)] {
        const Post post = [&state](std::function<void()> result) {
            // Under the lock the receiver is either alive or already forgotten; an event posted
            // to a live receiver is dropped by Qt if the receiver goes before it runs.
            std::lock_guard lock(state->mutex);
            if (state->receiver)
                QMetaObject::invokeMethod(state->receiver, std::move(result), Qt::QueuedConnection);
        };
        work(state->stop, post);
        state->done = true;
    });
}

BackgroundJob::~BackgroundJob()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->receiver = nullptr;
    }
    state_->stop = true;
    if (state_->done)
        thread_.join();
    else
        retired().add(std::move(thread_), state_);
}

int unfinished_background_jobs()
{
    return retired().unfinished();
}

}  // namespace platform
