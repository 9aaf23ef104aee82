// Starts a program and waits until given pixels of the X screen show given colours: the time
// from the start to the first paint of the window, measured the same way for every program.
//
//   mnemox_launch [--kill-after MS] X,Y,RRGGBB [X,Y,RRGGBB ...] -- PROGRAM [ARGS...]
//
// Prints "pid N" and "paint_us N" once every pixel matches. With --kill-after, waits that long,
// prints "vmhwm_kb N" (the peak resident memory, from /proc) and ends the program; without it
// the program is left running for the caller.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Point {
    int x, y;
    unsigned long rgb;
};

long StatusField(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    int killAfterMs = -1;
    std::vector<Point> points;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--kill-after") == 0 && i + 1 < argc) {
            killAfterMs = std::atoi(argv[++i]);
            continue;
        }
        Point p{};
        char colour[16] = {};
        if (std::sscanf(argv[i], "%d,%d,%15s", &p.x, &p.y, colour) != 3) {
            std::fprintf(stderr, "bad point: %s\n", argv[i]);
            return 2;
        }
        p.rgb = std::strtoul(colour, nullptr, 16);
        points.push_back(p);
    }
    if (i + 1 >= argc || points.empty()) {
        std::fprintf(stderr, "usage: %s [--kill-after MS] X,Y,RRGGBB... -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The program's own output is not ours: our caller reads only what we print.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[i + 1], argv + i + 1);
        std::perror("execv");
        _exit(127);
    }
    std::printf("pid %d\n", pid);
    bool painted = false;
    while (!painted) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
            std::fprintf(stderr, "the pixels did not appear within 20 s\n");
            kill(pid, SIGKILL);
            return 1;
        }
        painted = true;
        for (const Point& p : points) {
            XImage* image = XGetImage(display, root, p.x, p.y, 1, 1, AllPlanes, ZPixmap);
            const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
            if (image)
                XDestroyImage(image);
            if (pixel != p.rgb) {
                painted = false;
                break;
            }
        }
        if (!painted)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const auto paint = std::chrono::steady_clock::now() - start;
    std::printf("paint_us %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(paint).count()));
    std::fflush(stdout);
    if (killAfterMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
        std::printf("vmhwm_kb %ld\n", StatusField(pid, "VmHWM:"));
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    XCloseDisplay(display);
    return 0;
}
