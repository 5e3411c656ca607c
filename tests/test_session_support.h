#ifndef KORVEL_TESTS_TEST_SESSION_SUPPORT_H
#define KORVEL_TESTS_TEST_SESSION_SUPPORT_H

// Scratch files shared by the session tests.

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace session_test {

// A fresh directory, removed with everything in it.
struct scratch_dir {
    std::string path;
    scratch_dir() {
        char name[] = "/tmp/korvel_session_XXXXXX";
        path = mkdtemp(name);
    }
    ~scratch_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

inline std::string contents_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// While it lives, writes past `bytes` in any file fail (EFBIG).  This makes a
// write fail once the file is open, even for root, who ignores permissions.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        small.rlim_cur = bytes;
        previous = std::signal(SIGXFSZ, SIG_IGN);
        active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;
    bool active = false;

private:
    struct rlimit saved;
    void (*previous)(int) = SIG_DFL;
};

}  // namespace session_test

#endif
