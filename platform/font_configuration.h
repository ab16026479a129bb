#pragma once
#include <thread>

namespace platform {

// Loads the system's font configuration (fontconfig's files and font caches) on a worker. Qt
// reads it when the first window lays out its texts; started before the application object, it
// is ready by then instead of holding up the first window. The destructor waits for the worker.
class FontConfigurationAhead {
public:
    FontConfigurationAhead();
    ~FontConfigurationAhead();
    FontConfigurationAhead(const FontConfigurationAhead&) = delete;
    FontConfigurationAhead& operator=(const FontConfigurationAhead&) = delete;

private:
    std::thread worker_;
};

}  // namespace platform
