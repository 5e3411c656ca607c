#ifndef KORVEL_TESTS_HOSTILE_FILE_SUPPORT_H
#define KORVEL_TESTS_HOSTILE_FILE_SUPPORT_H

// Helpers for the tests against hostile files: a watchdog for reads of a
// FIFO, a decimal-comma locale set for C and C++ at once, and child
// processes killed in the middle of a save.

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "geometry/platform_io.h"

namespace hostile_files {

// Runs read(), which is given the FIFO at fifo_path.  A reader that waits
// for a writer is released after two seconds by opening the FIFO for
// writing, so a regression fails the test instead of hanging it.  True when
// that was needed.
template <class Read>
bool read_blocked_on_fifo(const std::string& fifo_path, Read read)
{
    std::atomic<bool> done{false};
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            // Succeeds only while a reader has the FIFO open.
            const int fd = open(fifo_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                released = true;
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    read();
    done = true;
    watchdog.join();
    return released;
}

// Puts a locale with a decimal comma and digit grouping in force for the C
// library and as the C++ global locale, built with localedef into dir when
// the system has none; everything is restored on destruction.
class comma_locale {
public:
    explicit comma_locale(const std::string& dir)
    {
        const char* name = "de_DE.UTF-8";
        if (!std::setlocale(LC_ALL, name)) {
            const std::string command =
                "localedef -i de_DE -f UTF-8 " + dir + "/" + name + " >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) return;
            setenv("LOCPATH", dir.c_str(), 1);
            locpath_set_ = true;
            if (!std::setlocale(LC_ALL, name)) return;
        }
        try {
            previous_ = std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
            std::setlocale(LC_ALL, "C");
            return;
        }
        active_ = true;
    }
    ~comma_locale()
    {
        if (active_) std::locale::global(previous_);
        std::setlocale(LC_ALL, "C");
        if (locpath_set_) unsetenv("LOCPATH");
    }
    comma_locale(const comma_locale&) = delete;
    comma_locale& operator=(const comma_locale&) = delete;

    bool active() const { return active_; }

private:
    bool active_ = false;
    bool locpath_set_ = false;
    std::locale previous_;
};

// Waits at most bound for the child to end, then kills it and reaps it.
// The wait status, or -1 when the child had to be killed after the bound.
inline int wait_for_child(pid_t child, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return status;
        if (done < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

// Runs work in a child process; true when the child died of SIGKILL (sent
// by itself, at a fault point) within ten seconds.
template <class Work>
bool killed_in_child(Work work)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        work();
        _exit(0);
    }
    const int status = wait_for_child(child, std::chrono::seconds(10));
    return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The id of a process that has just ended.
inline pid_t ended_process_id()
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    if (child > 0) waitpid(child, nullptr, 0);
    return child;
}

// Names a save may find in its folder, and whether it is to remove them; the
// ids of a process that has ended and of one that runs, to put in them.
struct leftover_case {
    std::string name;
    bool removed;
};
struct process_ids {
    std::string gone = std::to_string(ended_process_id());
    std::string alive = std::to_string(getppid());
};

// A step of replacing a file, failing or killed at its n-th call.
struct fault_point {
    const char* label;
    io_step step;
    int n;
};
// For a file of three writes or more.
inline const fault_point replace_fault_points[] = {
    {"first write", io_step::write, 1}, {"third write", io_step::write, 3},
    {"flush", io_step::flush, 1},       {"sync", io_step::sync, 1},
    {"rename", io_step::rename, 1},
};

}  // namespace hostile_files

#endif
