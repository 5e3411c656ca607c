/*
 * Parses numbers independently of the user's locale, reads regular files only, and replaces files
 * in one step. The parsers share one "C" locale object, which c_numeric_scope can also install for
 * a stretch of code. Both read_regular_file and regular_input_file open their input through
 * open_regular_file and report failures as text in a reason string. replacing_file collects output
 * in a temporary file beside the target; only a successful commit renames it over the target, and
 * otherwise it is removed.
 */
#include "geometry/platform_io.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(__STDC_LIB_EXT1__) && !defined(_WIN32)
int fopen_s(FILE** file, const char* path, const char* mode)
{
    if (!file) return EINVAL;
    *file = nullptr;
    if (!path || !mode) return EINVAL;
    // Cleared so that an old error code is not returned for this call; EIO stands in if fopen
    // fails without setting errno.
    errno = 0;
    FILE* f = std::fopen(path, mode);
    if (!f) return errno ? errno : EIO;
    *file = f;
    return 0;
}
#endif

locale_t c_numeric_locale()
{
    // Created once, on the first call, and kept for the life of the process, so callers must not
    // free it.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c_locale;
}

c_numeric_scope::c_numeric_scope() : previous(static_cast<locale_t>(0))
{
    // uselocale affects the calling thread only, so the scope must end on the thread that began
    // it, and nested scopes must end in reverse order. If no locale could be created, previous
    // stays zero and the destructor changes nothing.
    if (locale_t c = c_numeric_locale()) previous = uselocale(c);
}

c_numeric_scope::~c_numeric_scope()
{
    if (previous) uselocale(previous);
}

namespace {

// The number must cover the whole text: a NUL byte inside it ends strto*'s
// scan, so it is checked against the text's own length.
bool covers(const std::string& text, const char* end)
{
    // For empty text end equals the start, which is also the end of the text, so it needs its own
    // test. "1.5 " is refused, as the scan stops at 3 of 4 characters.
    return !text.empty() && end == text.c_str() + text.size();
}

}  // namespace

bool parse_float_c(const std::string& text, float& value)
{
    char* end = nullptr;
    const float v = strtof_l(text.c_str(), &end, c_numeric_locale());
    if (!covers(text, end)) return false;
    // "inf", "nan" and overflow to ±HUGE_VALF are refused; underflow to a
    // denormal or zero is kept.
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

// Unlike parse_float_c, this lets infinities, NaN and overflow to ±HUGE_VAL through; callers that
// need a finite value must test for it. On failure value is left unchanged.
bool parse_double_c(const std::string& text, double& value)
{
    char* end = nullptr;
    const double v = strtod_l(text.c_str(), &end, c_numeric_locale());
    if (!covers(text, end)) return false;
    value = v;
    return true;
}

bool parse_int64_c(const std::string& text, std::int64_t& value)
{
    char* end = nullptr;
    // strtoll_l sets errno on overflow but does not clear it on success, so a leftover ERANGE
    // would refuse a good number.
    errno = 0;
    const long long v = strtoll_l(text.c_str(), &end, 10, c_numeric_locale());
    if (!covers(text, end) || errno == ERANGE) return false;
    value = static_cast<std::int64_t>(v);
    return true;
}

bool parse_int_c(const std::string& text, int& value)
{
    std::int64_t v = 0;
    // The range is tested in 64 bits before narrowing: "2147483648" parses as a 64-bit number but
    // is refused here.
    if (!parse_int64_c(text, v) || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

std::string printable_excerpt(const std::string& text, std::size_t length)
{
    // The length counts bytes, so a multibyte character may be cut at the end. The cast below
    // keeps bytes from 0x80 up, which a signed char would make negative and turn into '?'.
    std::string excerpt = text.substr(0, length);
    for (char& c : excerpt)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return excerpt;
}

namespace {

const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode)) return "the path is a directory";
    if (S_ISFIFO(mode)) return "the path is a pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "the path is a device, not a regular file";
    if (S_ISSOCK(mode)) return "the path is a socket, not a regular file";
    return "the path is not a regular file";
}

}  // namespace

FILE* open_regular_file(const char* path, std::string& reason)
{
    if (!path || !*path) {
        reason = "no file name given";
        return nullptr;
    }
    // Looked at before opening, so that no device is opened at all; checked
    // again on the open descriptor in case the path changed meanwhile.
    struct stat info;
    if (stat(path, &info) != 0) {
        reason = std::string("cannot open the file for reading (") + std::strerror(errno) + ")";
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = kind_of(info.st_mode);
        return nullptr;
    }
    // O_NONBLOCK: opening a pipe put in place since the check returns at once.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = std::string("cannot open the file for reading (") + std::strerror(errno) + ")";
        return nullptr;
    }
    const bool examined = fstat(fd, &info) == 0;
    if (!examined || !S_ISREG(info.st_mode)) {
        reason = examined ? kind_of(info.st_mode) : "cannot examine the file";
        close(fd);
        return nullptr;
    }
    // Non-blocking mode was needed only for the open, so later reads get the ordinary mode back. A
    // result of -1 is an error, not a set of flags.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it; on failure it must be closed
    // here, after errno has been used for the message.
    FILE* file = fdopen(fd, "r");
    if (!file) {
        reason = std::string("cannot open the file for reading (") + std::strerror(errno) + ")";
        close(fd);
    }
    return file;
}

bool read_regular_file(const char* path, std::int64_t max_bytes, std::string& content,
                       std::string& reason)
{
    FILE* file = open_regular_file(path, reason);
    if (!file) return false;
    struct closer {
        FILE* f;
        ~closer() { std::fclose(f); }
    } close_at_return{file};

    const std::string too_large = "the file is larger than " + std::to_string(max_bytes) +
                                  " bytes, more than its contents can need";
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && info.st_size > max_bytes) {
        reason = too_large;
        return false;
    }
    try {
        content.clear();
        char buf[65536];
        std::size_t got;
        // The size is checked again as the file is read: it may be growing.
        while ((got = std::fread(buf, 1, sizeof buf, file)) > 0) {
            // Tested before appending, so content never grows beyond max_bytes; a file of exactly
            // that size is accepted.
            if (static_cast<std::int64_t>(content.size() + got) > max_bytes) {
                reason = too_large;
                return false;
            }
            content.append(buf, got);
        }
    } catch (const std::bad_alloc&) {
        reason = "not enough memory to read the file";
        return false;
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    if (std::ferror(file)) {
        reason = std::string("the file cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

regular_input_file::regular_input_file(const char* path) : input(&reader)
{
    file = open_regular_file(path, reason);
    reader.source = file;
    // Lets a caller notice a failed open by testing the stream as usual; reason holds the cause.
    if (!file) input.setstate(std::ios::failbit);
}

regular_input_file::~regular_input_file()
{
    if (file) std::fclose(file);
}

regular_input_file::buffer::int_type regular_input_file::buffer::underflow()
{
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!source) return traits_type::eof();
    const std::size_t got = std::fread(data, 1, sizeof data, source);
    if (got == 0) {
        // The stream sees the same end of file either way, so failed records whether a read error
        // caused it.
        failed = std::ferror(source) != 0;
        return traits_type::eof();
    }
    setg(data, data, data + got);
    return traits_type::to_int_type(*gptr());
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

// Does not throw when the target is refused: file stays null and reason is set. A non-empty
// temporary afterwards means that a file of that name exists and is this object's to remove.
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
    // The name joins process id and counter, such as "out.txt.tmp-1234-1". O_EXCL refuses a name
    // already in use, and the next number is tried; any other error ends the loop. Staying in the
    // target's directory keeps the later rename within one file system.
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

// Resets both members as it goes, so calling it again, as the destructor does after a failed
// commit, has no effect.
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
    // The first reason is kept, since later errors often follow from it. Any reason set makes
    // commit refuse.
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
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents. The stream is closed even after an error, and close itself may report a
    // late one.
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
        // The temporary name is gone after the rename; clearing it keeps the destructor from
        // removing anything.
        temporary.clear();
        return true;
    }
    discard();
    return false;
}

std::string executable_directory()
{
    char buf[4096];
    // readlink adds no terminating NUL, so one byte is held back for it. "/usr/bin/tool" gives
    // "/usr/bin", without a final slash; an empty string is returned if the link cannot be read.
    const ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (len <= 0) return std::string();
    buf[len] = '\0';
    std::string path(buf);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
