#ifndef KORVEL_TESTS_SHAPE_FILE_FIXTURE_H
#define KORVEL_TESTS_SHAPE_FILE_FIXTURE_H

// The test embryo's shape file, malformed variants of it and scratch
// directories, shared by the window's tests.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shape_fixture {

// A fresh directory, removed with its files (one level deep) afterwards,
// even when a test left it read-only.
class scratch_dir {
public:
    scratch_dir()
    {
        char name[] = "/tmp/korvel_test_XXXXXX";
        const char* made = mkdtemp(name);
        path_ = made ? made : "";
    }
    ~scratch_dir()
    {
        chmod(path_.c_str(), 0755);
        for (const std::string& f : files()) {
            const std::string p = file(f);
            if (DIR* d = opendir(p.c_str())) {  // a left-over scratch directory
                while (dirent* e = readdir(d)) {
                    const std::string n = e->d_name;
                    if (n != "." && n != "..") std::remove((p + "/" + n).c_str());
                }
                closedir(d);
                rmdir(p.c_str());
            } else {
                std::remove(p.c_str());
            }
        }
        rmdir(path_.c_str());
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
    // Every entry, hidden ones included.
    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") out.push_back(n);
            }
            closedir(d);
        }
        return out;
    }

private:
    std::string path_;
};

inline void write_text(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Semi-axes of the test ellipsoid along x, y and z.
constexpr double axis_x = 30, axis_y = 50, axis_z = 20;

// Degree-2 shape file of the ellipsoid x²/a² + y²/b² + z²/c² = 1, centred at
// (5, -7, 3), with two scalar fields: "band" = sin²θ (1 on the equator y = 0,
// 0 at the poles) and "cap" = (1 + cos θ)/2 (1 at the pole y = -b).  Written
// from the closed forms: with y = -cos θ, x = -sin θ sin φ, z = sin θ cos φ,
// x is a·Y(1,-1)/√3, y is -b·Y(1,0)/√3, z is -c·Y(1,1)/√3, cos θ = Y(1,0)/√3
// and sin²θ = 2/3 - (2/3)·Y(2,0)/√5.
inline std::string banded_ellipsoid_text()
{
    const double r3 = std::sqrt(3.0), r5 = std::sqrt(5.0);
    double rows[9][5] = {};
    rows[0][0] = 5 * 1.0;  // l = 0: N = 1, the centre
    rows[0][1] = -7;
    rows[0][2] = 3;
    rows[1][0] = axis_x / r3;
    rows[2][1] = -axis_y / r3;
    rows[3][2] = -axis_z / r3;
    rows[0][3] = 2.0 / 3.0;
    rows[6][3] = -2.0 / 3.0 / r5;
    rows[0][4] = 0.5;
    rows[2][4] = 0.5 / r3;
    std::string text = "n_shapes = 1\nL_max = 2\nn_components = 5\nx\ty\tz\tband\tcap\n";
    char line[200];
    for (const auto& r : rows) {
        std::snprintf(line, sizeof line, "%e\t%e\t%e\t%e\t%e\n", r[0], r[1], r[2], r[3], r[4]);
        text += line;
    }
    return text;
}

inline double band_at(double theta) { return std::sin(theta) * std::sin(theta); }
inline double cap_at(double theta) { return 0.5 * (1 + std::cos(theta)); }

// Malformed variants of the test file, each refused by the reader.
struct malformed_file {
    const char* name;
    std::string text;
};

inline std::vector<malformed_file> malformed_files()
{
    const std::string good = banded_ellipsoid_text();
    std::string non_numeric = good;
    non_numeric.replace(non_numeric.rfind("e+00"), 4, "e+0x");
    return {
        {"empty", ""},
        {"header cut short", "n_shapes = 1\nL_max = 2\n"},
        {"rows cut short", good.substr(0, good.size() - 40)},
        {"non-numeric value", non_numeric},
        {"huge degree", "n_shapes = 1\nL_max = 2000000000\nn_components = 3\nx\ty\tz\n"},
        {"too few rows", "n_shapes = 1\nL_max = 2\nn_components = 3\nx\ty\tz\n1\t2\t3\n"},
    };
}

}  // namespace shape_fixture

#endif
