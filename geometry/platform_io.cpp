#include "geometry/platform_io.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <locale>
#include <new>
#include <sstream>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

std::string round_trip_text(double v)
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    for (int digits = 6; digits <= 17; ++digits) {
        s.str(std::string());
        s.precision(digits);
        s << v;
        double back = 0;
        if (!std::isfinite(v) || (parse_double_c(s.str(), back) && back == v)) break;
    }
    return s.str();
}

double six_digit_value(double v)
{
    char text[32];
    const std::to_chars_result printed =
        std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    double back = v;
    parse_double_c(std::string(text, printed.ptr), back);
    return back;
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

std::string directory_part(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes beside the file a link points to, so the link survives the rename.
// A link whose file does not exist yet is followed by its own text, read
// against the folder of the link.  As the system's protected links do, a
// link in a folder open to all is followed only when it is the saver's or
// the folder owner's: another user could point it anywhere.
std::string resolved_target(const char* path, std::string& refusal)
{
    std::string current = path;
    bool followed = false;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link_info, folder_info;
        if (lstat(current.c_str(), &link_info) != 0 || !S_ISLNK(link_info.st_mode)) break;
        if (stat(directory_part(current).c_str(), &folder_info) == 0 &&
            (folder_info.st_mode & S_ISVTX) && (folder_info.st_mode & S_IWOTH) &&
            link_info.st_uid != geteuid() && link_info.st_uid != folder_info.st_uid) {
            refusal = "the path is a link another user made in a folder open to all";
            return current;
        }
        char text[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), text, sizeof text - 1);
        if (length <= 0) break;
        const std::string to(text, static_cast<std::size_t>(length));
        current = to[0] == '/' ? to : directory_part(current) + "/" + to;
        followed = true;
    }
    if (followed) {
        if (char* real = realpath(current.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return current;
}

}  // namespace

namespace {

struct fault_plan {
    int remaining = 0;  // calls until the failing one; 0: none planned
    io_fault what = io_fault::fail;
};
fault_plan fault_plans[5];

}  // namespace

void inject_io_fault(io_step step, int n, io_fault what)
{
    fault_plans[static_cast<int>(step)] = {n > 0 ? n : 0, what};
}

void clear_io_faults()
{
    for (fault_plan& plan : fault_plans) plan = fault_plan();
}

bool io_step_fails(io_step step)
{
    fault_plan& plan = fault_plans[static_cast<int>(step)];
    if (plan.remaining == 0 || --plan.remaining > 0) return false;
    if (plan.what == io_fault::kill) {
        std::fflush(nullptr);
        ::kill(getpid(), SIGKILL);
    }
    errno = step == io_step::write || step == io_step::rewrite ? ENOSPC : EIO;
    return true;
}

int rename_file(const char* from, const char* to)
{
    if (io_step_fails(io_step::rename)) return -1;
    return std::rename(from, to);
}

bool process_gone(long pid)
{
    if (pid <= 0 || static_cast<long>(static_cast<pid_t>(pid)) != pid) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

namespace {

std::string system_reason()
{
    return std::string("(") + std::strerror(errno) + ")";
}

bool all_digits(const std::string& s, std::size_t begin, std::size_t end)
{
    if (begin >= end || end - begin > 18 || (s[begin] == '0' && end - begin > 1)) return false;
    for (std::size_t i = begin; i < end; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The stream of a temporary file writes through the seam, in pieces of at
// most 16 kB, each one write of the seam.  A failure returns the count
// written so far (0 at most): glibc's stdio takes a short count as the error,
// while -1 corrupts its buffer for the next fwrite.
ssize_t write_through_seam(void* cookie, const char* data, size_t size)
{
    const int fd = *static_cast<int*>(cookie);
    constexpr size_t piece = 16384;
    size_t done = 0;
    while (done < size) {
        if (io_step_fails(io_step::write)) break;
        const ssize_t n = ::write(fd, data + done, std::min(piece, size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int close_through_seam(void* cookie)
{
    return ::close(*static_cast<int*>(cookie));
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Creates path exclusively and locks it before anyone else can: a sweep that
// opened the new name first and removed it leaves the name to another file
// or none, which is checked.  -1 with errno EEXIST when the name is taken.
int create_locked(const std::string& path, mode_t mode)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return -1;
    struct stat mine, named;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 &&
        lstat(path.c_str(), &named) == 0 && same_file(mine, named))
        return fd;
    close(fd);
    errno = EEXIST;
    return -1;
}

// The whole of `from` written over `to` from its start, `to` cut to that
// length and synced.  Through the seam when seam is set.
bool rewrite_contents(int from, int to, bool seam)
{
    char buffer[16384];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(from, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        ssize_t done = 0;
        while (done < got) {
            if (seam && io_step_fails(io_step::rewrite)) return false;
            const ssize_t n = pwrite(to, buffer + done, static_cast<size_t>(got - done), offset + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += n;
        }
        offset += got;
    }
    if (ftruncate(to, offset) != 0) return false;
    if (seam && io_step_fails(io_step::sync)) return false;
    return fsync(to) == 0;
}

// Two saves writing into one file at once would leave a mix of both: each
// holds the file locked meanwhile.  One that waits gives up after half a
// minute.
bool lock_for_rewrite(int fd, bool wait)
{
    for (int tries = wait ? 3000 : 1; tries > 0; --tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (tries > 1) usleep(10000);
    }
    errno = EWOULDBLOCK;
    return false;
}

off_t size_of(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 ? info.st_size : -1;
}

// Reads up to length bytes at offset; short only at the file's end.
ssize_t read_at(int fd, char* data, size_t length, off_t offset)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = pread(fd, data + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool same_contents(int a, int b)
{
    const off_t size = size_of(a);
    if (size < 0 || size != size_of(b)) return false;
    char x[16384], y[16384];
    for (off_t offset = 0; offset < size; offset += static_cast<off_t>(sizeof x)) {
        const ssize_t n = read_at(a, x, sizeof x, offset);
        if (n <= 0 || read_at(b, y, sizeof y, offset) != n || std::memcmp(x, y, static_cast<size_t>(n)) != 0)
            return false;
    }
    return true;
}

// Whether t holds what writing x over y from the start (rewrite_contents)
// leaves at some moment: x[0, k) followed by y from k on, or x cut to its
// length.  Nothing else a save does gives such a file.
bool is_partial_rewrite(int t, int x, int y)
{
    const off_t lt = size_of(t), lx = size_of(x), ly = size_of(y);
    if (lt < 0 || lx < 0 || ly < 0) return false;
    if (lt < ly) return lt == lx && same_contents(t, x);
    if (lt > lx && lt > ly) return false;
    // p: length of the common start of t and x; s: where t ends to differ
    // from y (only meaningful when lt == ly).
    off_t p = -1, s = 0;
    char a[16384], b[16384], c[16384];
    for (off_t offset = 0; offset < lt; offset += static_cast<off_t>(sizeof a)) {
        const ssize_t n = read_at(t, a, sizeof a, offset);
        if (n <= 0) return false;
        if (p < 0) {
            const ssize_t m = read_at(x, b, sizeof b, offset);
            if (m < 0) return false;
            for (ssize_t i = 0; i < n; ++i)
                if (i >= m || a[i] != b[i]) {
                    p = offset + i;
                    break;
                }
        }
        if (lt == ly) {
            if (read_at(y, c, sizeof c, offset) != n) return false;
            for (ssize_t i = n; i > 0; --i)
                if (a[i - 1] != c[i - 1]) {
                    s = offset + i;
                    break;
                }
        }
    }
    if (p < 0) p = lt;
    if (lt > ly) return p == lt;  // a start of x longer than y
    return s <= p;
}

// NAME + mark + PID-N: the parts, when name has that exact form.
bool split_scratch_name(const std::string& name, const char* mark, std::string* prefix,
                        std::string* tail, long* pid)
{
    const std::size_t dash = name.rfind('-');
    if (dash == std::string::npos || !all_digits(name, dash + 1, name.size())) return false;
    const std::size_t length = std::strlen(mark);
    if (dash < length) return false;
    const std::size_t at = name.rfind(mark, dash - length + 1);
    if (at == std::string::npos || at == 0 || at + length > dash ||
        !all_digits(name, at + length, dash))
        return false;
    if (prefix) *prefix = name.substr(0, at);
    if (tail) *tail = name.substr(at + length);
    if (pid) *pid = std::strtol(name.c_str() + at + length, nullptr, 10);
    return true;
}

// Gives fd the owner, group, extended attributes and mode of the file at
// path (described by info).  Empty when all of them are kept; otherwise why
// a file made anew cannot have them.
std::string give_attributes(const std::string& path, const struct stat& info, int fd)
{
    struct stat mine;
    if (fstat(fd, &mine) != 0) return "it cannot be examined " + system_reason();
    if ((mine.st_uid != info.st_uid || mine.st_gid != info.st_gid) &&
        fchown(fd, info.st_uid, info.st_gid) != 0)
        return info.st_uid != geteuid() ? "it belongs to another user"
                                        : "its group is one you are not in";
    // The attributes of the target, and only those: a default ACL of the
    // folder may have given the new file one the target does not have.
    const auto names_of = [](const auto& list, std::vector<char>& names) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const ssize_t size = list(nullptr, 0);
            if (size < 0) return errno == ENOTSUP || errno == ENODATA;
            names.assign(static_cast<std::size_t>(size), '\0');
            const ssize_t got = list(names.data(), names.size());
            if (got >= 0) {
                names.resize(static_cast<std::size_t>(got));
                return true;
            }
            if (errno != ERANGE) return false;
        }
        return false;
    };
    std::vector<char> names, own;
    if (!names_of([&](char* list, size_t size) { return llistxattr(path.c_str(), list, size); },
                  names))
        return "its extended attributes cannot be read " + system_reason();
    if (names_of([&](char* list, size_t size) { return flistxattr(fd, list, size); }, own)) {
        for (std::size_t i = 0; i < own.size(); i += std::strlen(&own[i]) + 1) {
            bool also_there = false;
            for (std::size_t j = 0; j < names.size() && !also_there; j += std::strlen(&names[j]) + 1)
                also_there = std::strcmp(&own[i], &names[j]) == 0;
            if (!also_there) fremovexattr(fd, &own[i]);
        }
    }
    for (std::size_t i = 0; i < names.size(); i += std::strlen(&names[i]) + 1) {
        const char* name = &names[i];
        std::vector<char> value;
        ssize_t got = -1;
        for (int attempt = 0; attempt < 4 && got < 0; ++attempt) {
            const ssize_t size = lgetxattr(path.c_str(), name, nullptr, 0);
            if (size < 0) break;
            value.assign(static_cast<std::size_t>(size) + 1, '\0');
            got = lgetxattr(path.c_str(), name, value.data(), value.size());
            if (got < 0 && errno != ERANGE) break;
        }
        if (got < 0 || fsetxattr(fd, name, value.data(), static_cast<size_t>(got), 0) != 0)
            return std::string("its extended attribute ") + name + " cannot be copied " +
                   system_reason();
    }
    if (fchmod(fd, info.st_mode & 07777) != 0 || fstat(fd, &mine) != 0 ||
        mine.st_uid != info.st_uid || mine.st_gid != info.st_gid ||
        (mine.st_mode & 07777) != (info.st_mode & 07777))
        return "its mode cannot be kept";
    return std::string();
}

// Renames the kept earlier contents over target, the file that replaced
// them, first giving them its owner, group, attributes and mode: those it
// was given from the earlier file (the kept file may be a plain copy).
bool rename_back(const std::string& kept, const std::string& target)
{
    const int fd = open(kept.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info;
    if (fd >= 0 && stat(target.c_str(), &info) == 0) give_attributes(target, info, fd);
    if (fd >= 0) close(fd);
    return std::rename(kept.c_str(), target.c_str()) == 0;
}

}  // namespace

bool is_scratch_file_name(const std::string& name, long* pid)
{
    return split_scratch_name(name, scratch_new_mark, nullptr, nullptr, pid) ||
           split_scratch_name(name, scratch_old_mark, nullptr, nullptr, pid);
}

bool is_export_directory_name(const std::string& name, long* pid)
{
    const std::size_t mark = std::strlen(export_directory_mark);
    if (name.compare(0, mark, export_directory_mark) != 0) return false;
    const std::size_t dash = name.find('-', mark);
    if (dash == std::string::npos || !all_digits(name, mark, dash) || name.size() != dash + 7)
        return false;
    for (std::size_t i = dash + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    if (pid) *pid = std::strtol(name.c_str() + mark, nullptr, 10);
    return true;
}

bool file_fingerprint(const std::string& path, unsigned long long& size, unsigned long long& hash)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    unsigned long long h = 14695981039346656037ull, n = 0;
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            h ^= static_cast<unsigned char>(buffer[i]);
            h *= 1099511628211ull;
        }
        n += static_cast<unsigned long long>(got);
    }
    close(fd);
    if (ok) {
        size = n;
        hash = h;
    }
    return ok;
}

bool write_pair_journal(const std::string& path, const pair_journal& journal)
{
    const std::string* paths[4] = {&journal.first_target, &journal.first_kept,
                                   &journal.second_target, &journal.second_temporary};
    // Absolute paths only: the note is read by another process, anywhere.
    for (const std::string* p : paths)
        if (p->find('\n') != std::string::npos || (!p->empty() && (*p)[0] != '/')) return false;
    const std::string text = std::string(pair_journal_mark) + "\n" + journal.first_target + "\n" +
                             std::to_string(journal.first_size) + " " +
                             std::to_string(journal.first_hash) + "\n" + journal.first_kept +
                             "\n" + (journal.first_rewritten ? "rewrite" : "rename") + "\n" +
                             journal.second_target + "\n" + journal.second_temporary + "\n";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                    fsync(fd) == 0;
    close(fd);
    if (!ok) unlink(path.c_str());
    return ok;
}

namespace {

// The lines of a small regular file in directory dir_fd; false when there is
// none or it is too large to be one the program wrote.
bool read_note(int dir_fd, const char* name, std::vector<std::string>& lines)
{
    const int fd = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1 << 15];
    struct stat info;
    const ssize_t got = fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                            ? read_at(fd, buffer, sizeof buffer, 0)
                            : -1;
    close(fd);
    if (got <= 0 || got == static_cast<ssize_t>(sizeof buffer)) return false;
    lines.clear();
    std::string line;
    for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] != '\n') {
            line.push_back(buffer[i]);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    return line.empty();
}

int open_regular(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info;
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// A pair that a kill cut between its two commits: the second's temporary is
// still there and the second target does not hold it yet.  The first target
// gets its earlier contents back, or is removed when there was none, but
// only while it is still, byte for byte, what the export wrote.
void undo_interrupted_pair(int export_dir_fd)
{
    std::vector<std::string> lines;
    if (!read_note(export_dir_fd, pair_journal_name, lines)) return;
    if (lines.size() != 7 || lines[0] != pair_journal_mark || lines[1].empty() ||
        (lines[4] != "rename" && lines[4] != "rewrite") || lines[5].empty() || lines[6].empty())
        return;
    unsigned long long size = 0, hash = 0, now_size = 0, now_hash = 0;
    if (std::sscanf(lines[2].c_str(), "%llu %llu", &size, &hash) != 2) return;
    const std::string &first = lines[1], &kept = lines[3];
    const int second_new = open_regular(lines[6], O_RDONLY);
    if (second_new < 0) return;
    const int second = open_regular(lines[5], O_RDONLY);
    const bool second_done = second >= 0 && same_contents(second, second_new);
    if (second >= 0) close(second);
    close(second_new);
    if (second_done || !file_fingerprint(first, now_size, now_hash) || now_size != size ||
        now_hash != hash)
        return;
    if (lines[4] == "rename") {
        if (!kept.empty())
            rename_back(kept, first);
        else
            unlink(first.c_str());
        return;
    }
    const int from = open_regular(kept, O_RDONLY);
    const int to = open_regular(first, O_RDWR);
    if (from >= 0 && to >= 0) rewrite_contents(from, to, false);
    if (from >= 0) close(from);
    if (to >= 0) close(to);
}

// The entry of the folder opened and locked when it is a leftover whose
// process is gone, that is the user's and that no one holds; otherwise -1.
// A file of new contents may be another's: it was given the owner of the
// file it was to replace, and is only ever removed.
int open_stale(int dir_fd, const std::string& name, bool directory, bool any_owner = false)
{
    long pid = 0;
    if (!(directory ? is_export_directory_name(name, &pid) : is_scratch_file_name(name, &pid)) ||
        pid == static_cast<long>(getpid()) || !process_gone(pid))
        return -1;
    const int fd = openat(dir_fd, name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                              (directory ? O_DIRECTORY : 0));
    if (fd < 0) return -1;
    struct stat info, named;
    // Locked, and still under the name: a live file renamed meanwhile is
    // not the leftover that was listed.
    if (fstat(fd, &info) == 0 && (any_owner || info.st_uid == geteuid()) &&
        (directory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(info, named))
        return fd;
    close(fd);
    return -1;
}

// An export directory: the interrupted pair undone, then the names the
// export writes there removed, and the directory if that left it empty.
void remove_stale_export(int dir_fd, const std::string& name)
{
    const int fd = open_stale(dir_fd, name, true);
    if (fd < 0) return;
    undo_interrupted_pair(fd);
    std::vector<std::string> own = {pair_journal_name};
    std::vector<std::string> note;
    std::string noted;  // the name, which may hold line feeds itself
    if (read_note(fd, export_name_note, note))
        for (std::size_t i = 0; i < note.size(); ++i) noted += (i ? "\n" : "") + note[i];
    if (!noted.empty() && noted.find('/') == std::string::npos) {
        own.push_back(noted + ".obj");
        own.push_back(noted + ".mtl");
    }
    own.push_back(export_name_note);
    for (const std::string& entry : own) {
        struct stat info;
        if (fstatat(fd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            unlinkat(fd, entry.c_str(), 0);
    }
    unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
    close(fd);
}

// NAME.korvel-old-PID-N of a killed save.  While its NAME.korvel-new-PID-N
// is still there, NAME may be half rewritten: it gets the kept contents back
// when it holds a state that rewriting one of the two over the other leaves
// (and neither of them whole).  Without the new file the save was done.
void remove_stale_kept(int dir_fd, const std::string& name)
{
    std::string prefix, tail;
    if (!split_scratch_name(name, scratch_old_mark, &prefix, &tail, nullptr)) return;
    const int old_fd = open_stale(dir_fd, name, false);
    if (old_fd < 0) return;
    const std::string new_name = prefix + scratch_new_mark + tail;
    int new_fd = -1;
    struct stat info;
    if (fstatat(dir_fd, new_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        new_fd = open_stale(dir_fd, new_name, false, true);
        if (new_fd < 0) {  // held by someone: not a leftover after all
            close(old_fd);
            return;
        }
        // Only a complete copy the save made (its one name, read-only to its
        // owner alone) is written back: another user can link a file of ours
        // to that name, and a kill can cut the copy.  The new contents are the
        // saver's or the target owner's: a third user's are planted.
        struct stat kept_info, new_info;
        const bool own_copy = fstat(old_fd, &kept_info) == 0 && kept_info.st_nlink == 1 &&
                              (kept_info.st_mode & 07777) == 0400 && fstat(new_fd, &new_info) == 0;
        const int target = !own_copy ? -1 :
            openat(dir_fd, prefix.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        // A target that a save is writing into now is judged later.
        if (target >= 0 && fstat(target, &info) == 0 && S_ISREG(info.st_mode) &&
            (new_info.st_uid == geteuid() || new_info.st_uid == info.st_uid) &&
            (!lock_for_rewrite(target, false) ||
             (!same_contents(target, new_fd) && !same_contents(target, old_fd) &&
              (is_partial_rewrite(target, new_fd, old_fd) ||
               is_partial_rewrite(target, old_fd, new_fd)) &&
              !rewrite_contents(old_fd, target, false)))) {
            // Kept for the next try.
            close(target);
            close(new_fd);
            close(old_fd);
            return;
        }
        if (target >= 0) close(target);
    }
    unlinkat(dir_fd, name.c_str(), 0);
    if (new_fd >= 0) {
        unlinkat(dir_fd, new_name.c_str(), 0);
        close(new_fd);
    }
    close(old_fd);
}

void remove_stale_new(int dir_fd, const std::string& name)
{
    std::string prefix, tail;
    if (!split_scratch_name(name, scratch_new_mark, &prefix, &tail, nullptr)) return;
    // One that a kept file still needs is left to it.
    struct stat info;
    if (fstatat(dir_fd, (prefix + scratch_old_mark + tail).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return;
    const int fd = open_stale(dir_fd, name, false, true);
    if (fd < 0) return;
    unlinkat(dir_fd, name.c_str(), 0);
    close(fd);
}

}  // namespace

void remove_stale_scratch_files(const std::string& directory)
{
    DIR* dir = opendir(directory.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) names.push_back(entry->d_name);
    // Export directories first: an interrupted pair is put back while the
    // files it names are still there; then the kept files, which may still
    // need their new ones.
    for (const std::string& name : names) remove_stale_export(dirfd(dir), name);
    for (const std::string& name : names) remove_stale_kept(dirfd(dir), name);
    for (const std::string& name : names) remove_stale_new(dirfd(dir), name);
    closedir(dir);
}

replacing_file::replacing_file(const char* target_path)
{
    if (!target_path || !*target_path) {
        reason = "no file name given";
        return;
    }
    target = resolved_target(target_path, reason);
    if (!reason.empty()) return;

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
        reason = "the file cannot be written " + system_reason();
        return;
    }
    had_target = target_exists;
    target_is_own = target_exists && target_info.st_uid == geteuid();
    remove_stale_scratch_files(directory_part(target));

    static unsigned counter = 0;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tail = std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(++counter);
        temporary = target + scratch_new_mark + tail;
        fd = create_locked(temporary, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        reason = "cannot create a file in the target's directory " + system_reason();
        temporary.clear();
        return;
    }
    if (target_exists) {
        why_rewrite = target_info.st_nlink > 1
                          ? "it has " + std::to_string(target_info.st_nlink) + " hard links"
                          : give_attributes(target, target_info, fd);
        if (!why_rewrite.empty()) {
            // Written into the file itself, which needs its contents kept
            // beside it meanwhile.
            if (faccessat(AT_FDCWD, target.c_str(), R_OK, AT_EACCESS) != 0) {
                reason = "cannot replace the file: " + why_rewrite +
                         ", so it must be rewritten in place, and it cannot be read to keep "
                         "its contents meanwhile " + system_reason();
                close(fd);
                unlink(temporary.c_str());
                temporary.clear();
                return;
            }
            fchmod(fd, 0600);
        }
    }

    // The lock stays with this second descriptor until the file is gone.
    lock_descriptor = dup(fd);
    descriptor = fd;
    const cookie_io_functions_t functions = {nullptr, write_through_seam, nullptr,
                                             close_through_seam};
    file = fopencookie(&descriptor, "w", functions);
    if (!file) {
        reason = "cannot open the temporary file " + system_reason();
        close(fd);
        descriptor = -1;
        discard();
    }
}

replacing_file::~replacing_file()
{
    discard();
    drop_kept();
}

void replacing_file::close_locks()
{
    if (lock_descriptor >= 0) close(lock_descriptor);
    lock_descriptor = -1;
}

void replacing_file::discard()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
        descriptor = -1;
    }
    if (!temporary.empty()) {
        std::remove(temporary.c_str());
        temporary.clear();
    }
    close_locks();
}

void replacing_file::fail(const std::string& why)
{
    // The first reason is kept, since later errors often follow from it. Any reason set makes
    // commit refuse.
    if (reason.empty()) reason = why;
}

bool replacing_file::prepare()
{
    if (prepared) return true;
    if (!file) {
        if (reason.empty()) reason = "the file is not open";
        discard();
        return false;
    }
    if (!reason.empty()) {
        discard();
        return false;
    }
    bool ok = !io_step_fails(io_step::flush) && std::fflush(file) == 0 && !std::ferror(file);
    if (ok && (io_step_fails(io_step::sync) || fsync(descriptor) != 0)) ok = false;
    if (!ok) reason = "writing failed " + system_reason();
    const int close_result = std::fclose(file);
    file = nullptr;
    descriptor = -1;
    if (ok && close_result != 0) {
        ok = false;
        reason = "writing failed " + system_reason();
    }
    if (!ok) {
        discard();
        return false;
    }
    prepared = true;
    return true;
}

// The target's contents into NAME.korvel-old-PID-N, on disk, named in the
// folder, before the target is touched.
bool replacing_file::make_kept_copy(int source)
{
    const std::string name = target + scratch_old_mark + tail;
    const int fd = create_locked(name, 0600);
    if (fd < 0) {
        reason = "cannot keep the file's earlier contents beside it " + system_reason();
        return false;
    }
    // Made read-only once complete: a sweep takes only such a copy for the
    // file's earlier contents (one cut by a kill is not, and the file was
    // not touched yet).
    const bool ok = fchmod(fd, 0600) == 0 && rewrite_contents(source, fd, false) &&
                    fchmod(fd, 0400) == 0 && fsync(fd) == 0;
    if (ok) {
        const int folder = open(directory_part(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
    }
    if (!ok) {
        reason = "cannot keep the file's earlier contents beside it " + system_reason();
        unlink(name.c_str());
        close(fd);
        return false;
    }
    kept = name;
    kept_descriptor = fd;
    return true;
}

bool replacing_file::keep_old()
{
    if (!prepare()) return false;
    if (!had_target || !kept.empty()) return true;
    if (why_rewrite.empty() && target_is_own) {
        // A second name of the file itself, removable by its owner also in a
        // sticky folder.
        const std::string name = target + scratch_old_mark + tail;
        if (::link(target.c_str(), name.c_str()) == 0) {
            // Locked like every scratch file; when the file is locked by
            // someone else already, a copy is kept instead.
            const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
                kept = name;
                kept_descriptor = fd;
                return true;
            }
            if (fd >= 0) close(fd);
            unlink(name.c_str());
        }
    }
    const int source = open_regular(target, O_RDONLY);
    if (source < 0) {
        reason = "cannot read the file to keep its earlier contents " + system_reason();
        discard();
        return false;
    }
    const bool ok = make_kept_copy(source);
    close(source);
    if (!ok) discard();
    return ok;
}

bool replacing_file::rewrite_target()
{
    const int to = open_regular(target, O_RDWR);
    if (to < 0) {
        reason = "cannot open the file for writing " + system_reason();
        discard();
        return false;
    }
    if (!lock_for_rewrite(to, true)) {
        reason = "the file cannot be locked against another save writing it " + system_reason();
        close(to);
        discard();
        return false;
    }
    const bool keeping = !kept.empty();
    if (!keeping && !make_kept_copy(to)) {
        close(to);
        discard();
        return false;
    }
    if (rewrite_contents(lock_descriptor, to, true)) {
        close(to);
        committed = true;
        // Kept for put_back() the new file stays too, for a sweep to judge
        // the target by.
        if (keeping) return true;
        discard();
        drop_kept();
        return true;
    }
    reason = "writing into the file failed " + system_reason();
    const bool restored = rewrite_contents(kept_descriptor, to, false);
    close(to);
    if (restored) {
        if (!keeping) drop_kept();
        discard();
        reason += "; its earlier contents are back";
        return false;
    }
    // Both stay, so that the next save into the folder puts them back.
    reason += "; its earlier contents are kept as " + kept;
    let_go();
    return false;
}

void replacing_file::let_go()
{
    kept.clear();
    temporary.clear();
    close_locks();
    if (kept_descriptor >= 0) close(kept_descriptor);
    kept_descriptor = -1;
}

bool replacing_file::commit()
{
    if (!prepare()) return false;
    if (!why_rewrite.empty()) return rewrite_target();
    if (rename_file(temporary.c_str(), target.c_str()) != 0) {
        reason = "cannot replace the file " + system_reason();
        discard();
        return false;
    }
    temporary.clear();
    close_locks();
    prepared = false;
    committed = true;
    return true;
}

bool replacing_file::put_back()
{
    if (!committed) {
        drop_kept();
        return true;
    }
    bool ok;
    if (!why_rewrite.empty()) {
        const int to = open_regular(target, O_RDWR);
        ok = to >= 0 && kept_descriptor >= 0 && lock_for_rewrite(to, true) &&
             rewrite_contents(kept_descriptor, to, false);
        if (to >= 0) close(to);
    } else if (!kept.empty()) {
        ok = rename_back(kept, target);
        if (ok) kept.clear();
    } else {
        ok = had_target || ::unlink(target.c_str()) == 0;
    }
    if (!ok) {
        // The earlier contents must not go with their last name.
        let_go();
        return false;
    }
    committed = false;
    drop_kept();
    return true;
}

void replacing_file::drop_kept()
{
    // The new file first: a kept file alone is one whose save was done.
    discard();
    if (!kept.empty()) ::unlink(kept.c_str());
    kept.clear();
    if (kept_descriptor >= 0) close(kept_descriptor);
    kept_descriptor = -1;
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
