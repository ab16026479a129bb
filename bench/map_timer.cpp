// Times one start of a program to its first window on screen: the milliseconds from starting it
// to the X server's MapNotify of a top-level window whose title holds the given text. Then
// stops the program by its process id.
//   map_timer TITLE_TEXT TIMEOUT_MS PROGRAM [ARGS...]
// Prints the milliseconds and the program's peak memory (its largest resident set, in KiB, as
// the kernel reports it when the stopped program is collected) on one line; exits non-zero
// (printing why) when the program ends, or the time runs out, before such a window appears.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The window's title: the UTF-8 _NET_WM_NAME, else the classic WM_NAME.
std::string window_title(Display* display, Window window)
{
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format,
                           &items, &rest, &data) == Success &&
        data && type == utf8 && format == 8)
        title.assign(reinterpret_cast<const char*>(data), items);
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    XTextProperty text{};
    if (XGetWMName(display, window, &text) && text.value) {
        title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return title;
}

// Stops the child: SIGTERM, then SIGKILL if it is still there after a second. Returns its peak
// resident set in KiB.
long stop_child(pid_t pid)
{
    rusage usage{};
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (wait4(pid, nullptr, WNOHANG, &usage) == pid)
            return usage.ru_maxrss;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    wait4(pid, nullptr, 0, &usage);
    return usage.ru_maxrss;
}

int x_error_ignored(Display*, XErrorEvent*)
{
    return 0;  // a window that is gone again before its title is read
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: map_timer TITLE_TEXT TIMEOUT_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string wanted = argv[1];
    const double timeout_ms = std::atof(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "map_timer: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(x_error_ignored);
    // Top-level windows are children of the root: their maps are reported to it.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double start = now_ms();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("map_timer: fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[3], argv + 3);
        std::perror("map_timer: exec");
        _exit(127);
    }

    double mapped_at = -1;
    const char* failure = nullptr;
    while (mapped_at < 0 && !failure) {
        while (XPending(display) && mapped_at < 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify &&
                window_title(display, event.xmap.window).find(wanted) != std::string::npos)
                mapped_at = now_ms();
        }
        if (mapped_at >= 0)
            break;
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "map_timer: the program ended before its window appeared\n");
            return 1;
        }
        const double left = timeout_ms - (now_ms() - start);
        if (left <= 0) {
            failure = "no such window appeared in time";
            break;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, left < 50 ? int(left) + 1 : 50);
    }
    const long peak_kib = stop_child(pid);
    XCloseDisplay(display);
    if (failure) {
        std::fprintf(stderr, "map_timer: %s\n", failure);
        return 1;
    }
    std::printf("%.1f %ld\n", mapped_at - start, peak_kib);
    return 0;
}
