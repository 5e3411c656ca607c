#ifndef KORVEL_TESTS_TEST_SESSION_SUPPORT_H
#define KORVEL_TESTS_TEST_SESSION_SUPPORT_H

// Scratch files shared by the session tests.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace session_test

#endif
