#include "geometry/platform_io.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(__STDC_LIB_EXT1__) && !defined(_WIN32)
int fopen_s(FILE** file, const char* path, const char* mode)
{
    if (!file) return EINVAL;
    *file = nullptr;
    if (!path || !mode) return EINVAL;
    errno = 0;
    FILE* f = std::fopen(path, mode);
    if (!f) return errno ? errno : EIO;
    *file = f;
    return 0;
}
#endif

locale_t c_numeric_locale()
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c_locale;
}

c_numeric_scope::c_numeric_scope() : previous(static_cast<locale_t>(0))
{
    if (locale_t c = c_numeric_locale()) previous = uselocale(c);
}

c_numeric_scope::~c_numeric_scope()
{
    if (previous) uselocale(previous);
}

bool parse_float_c(const char* text, float& value)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const float v = strtof_l(text, &end, c_numeric_locale());
    if (end == text || *end != '\0') return false;
    // "inf", "nan" and overflow to ±HUGE_VALF are refused; underflow to a
    // denormal or zero is kept.
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parse_int_c(const char* text, int& value)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const long v = strtol_l(text, &end, 10, c_numeric_locale());
    if (end == text || *end != '\0' || errno == ERANGE) return false;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

namespace {

// Writes beside the file a link points to, so the link survives the rename.
std::string resolved_target(const char* path)
{
    struct stat link_info;
    if (lstat(path, &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
        if (char* real = realpath(path, nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return path;
}

}  // namespace

replacing_file::replacing_file(const char* target_path)
{
    if (!target_path || !*target_path) {
        reason = "no file name given";
        return;
    }
    target = resolved_target(target_path);

    struct stat target_info;
    const bool target_exists = stat(target.c_str(), &target_info) == 0;
    if (target_exists && S_ISDIR(target_info.st_mode)) {
        reason = "the path is a directory";
        return;
    }
    // A rename would put a plain file in place of a pipe or device.
    if (target_exists && !S_ISREG(target_info.st_mode)) {
        reason = "the path is not a regular file";
        return;
    }
    // The rename would replace a file that opening it for writing may not;
    // its protection is kept.
    if (target_exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        reason = std::string("the file cannot be written (") + std::strerror(errno) + ")";
        return;
    }

    static unsigned counter = 0;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(static_cast<long>(getpid())) + "-" +
                    std::to_string(++counter);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        reason = std::string("cannot create a file in the target's directory (") +
                 std::strerror(errno) + ")";
        temporary.clear();
        return;
    }
    // Keep the permissions of the file being replaced.
    if (target_exists) fchmod(fd, target_info.st_mode & 07777);

    file = fdopen(fd, "w");
    if (!file) {
        reason = std::string("cannot open the temporary file (") + std::strerror(errno) + ")";
        close(fd);
        std::remove(temporary.c_str());
        temporary.clear();
    }
}

replacing_file::~replacing_file()
{
    discard();
}

void replacing_file::discard()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    if (!temporary.empty()) {
        std::remove(temporary.c_str());
        temporary.clear();
    }
}

void replacing_file::fail(const std::string& why)
{
    if (reason.empty()) reason = why;
}

bool replacing_file::commit()
{
    if (!file) {
        if (reason.empty()) reason = "the file is not open";
        discard();
        return false;
    }
    if (!reason.empty()) {
        discard();
        return false;
    }
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    if (ok && fsync(fileno(file)) != 0) ok = false;
    if (!ok) reason = std::string("writing failed (") + std::strerror(errno) + ")";
    const int close_result = std::fclose(file);
    file = nullptr;
    if (ok && close_result != 0) {
        ok = false;
        reason = std::string("writing failed (") + std::strerror(errno) + ")";
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        reason = std::string("cannot replace the file (") + std::strerror(errno) + ")";
    }
    if (ok) {
        temporary.clear();
        return true;
    }
    discard();
    return false;
}

std::string executable_directory()
{
    char buf[4096];
    const ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (len <= 0) return std::string();
    buf[len] = '\0';
    std::string path(buf);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
