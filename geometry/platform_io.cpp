#include "geometry/platform_io.h"

#include <algorithm>
#include <cctype>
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

namespace {

// The number must cover the whole text: a NUL byte inside it ends strto*'s
// scan, so it is checked against the text's own length.
bool covers(const std::string& text, const char* end)
{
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

bool parse_int64_c(const std::string& text, std::int64_t& value)
{
    char* end = nullptr;
    errno = 0;
    const long long v = strtoll_l(text.c_str(), &end, 10, c_numeric_locale());
    if (!covers(text, end) || errno == ERANGE) return false;
    value = static_cast<std::int64_t>(v);
    return true;
}

bool parse_int_c(const std::string& text, int& value)
{
    std::int64_t v = 0;
    if (!parse_int64_c(text, v) || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

std::string printable_excerpt(const std::string& text, std::size_t length)
{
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
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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

namespace {

struct fault_plan {
    int remaining = 0;  // calls until the failing one; 0: none planned
    io_fault what = io_fault::fail;
};
fault_plan fault_plans[4];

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
    errno = step == io_step::write ? ENOSPC : EIO;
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

bool all_digits(const std::string& s, std::size_t begin, std::size_t end)
{
    if (begin >= end || end - begin > 18 || (s[begin] == '0' && end - begin > 1)) return false;
    for (std::size_t i = begin; i < end; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

std::string directory_part(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

}  // namespace

bool is_scratch_file_name(const std::string& name, long* pid)
{
    const std::size_t dash = name.rfind('-');
    if (dash == std::string::npos || !all_digits(name, dash + 1, name.size())) return false;
    const std::size_t mark = name.rfind(".tmp-", dash);
    if (mark == std::string::npos || mark == 0 || !all_digits(name, mark + 5, dash)) return false;
    if (pid) *pid = std::strtol(name.c_str() + mark + 5, nullptr, 10);
    return true;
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

namespace {

// The plain files in an export directory (the exporter writes nothing else),
// then the directory itself if that left it empty.
void remove_export_directory(int parent_fd, const char* name, int fd)
{
    const int listed = dup(fd);
    DIR* inner = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!inner && listed >= 0) close(listed);
    if (inner) {
        while (const dirent* e = readdir(inner)) {
            struct stat info;
            if (fstatat(dirfd(inner), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode))
                unlinkat(dirfd(inner), e->d_name, 0);
        }
        closedir(inner);
    }
    unlinkat(parent_fd, name, AT_REMOVEDIR);
}

}  // namespace

bool write_pair_journal(const std::string& path, const pair_journal& journal)
{
    const std::string* paths[3] = {&journal.first_target, &journal.first_kept,
                                   &journal.second_temporary};
    // Absolute paths only: the note is read by another process, anywhere.
    for (const std::string* p : paths)
        if (p->find('\n') != std::string::npos || (!p->empty() && (*p)[0] != '/')) return false;
    const std::string text = std::string(pair_journal_mark) + "\n" + journal.first_target + "\n" +
                             std::to_string(journal.first_device) + " " +
                             std::to_string(journal.first_inode) + "\n" + journal.first_kept +
                             "\n" + journal.second_temporary + "\n";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                    fsync(fd) == 0;
    close(fd);
    if (!ok) unlink(path.c_str());
    return ok;
}

namespace {

// A pair commit that a kill cut between its two renames: the first target
// is still the new file (same device and inode) and the second's temporary
// is still there.  The first target's old file is put back, or the new one
// removed when there was none, so that the pair is the earlier one again.
void undo_interrupted_pair(int export_dir_fd)
{
    const int fd = openat(export_dir_fd, pair_journal_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[1 << 15];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0 || got == static_cast<ssize_t>(sizeof buffer)) return;
    std::vector<std::string> lines;
    std::string line;
    for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] != '\n') {
            line.push_back(buffer[i]);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    if (lines.size() != 5 || lines[0] != pair_journal_mark || lines[1].empty() ||
        lines[4].empty())
        return;
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(lines[2].c_str(), "%llu %llu", &device, &inode) != 2) return;
    struct stat first, second;
    if (lstat(lines[4].c_str(), &second) != 0 || !S_ISREG(second.st_mode) ||
        stat(lines[1].c_str(), &first) != 0 || first.st_dev != device || first.st_ino != inode)
        return;
    if (!lines[3].empty())
        std::rename(lines[3].c_str(), lines[1].c_str());
    else
        unlink(lines[1].c_str());
}

}  // namespace

namespace {

// Removes one entry of the folder if it is a leftover whose process is gone,
// the user's own, and held by no one.
void remove_if_stale(int dir_fd, const std::string& name, bool file)
{
    long pid = 0;
    if (!(file ? is_scratch_file_name(name, &pid) : is_export_directory_name(name, &pid)) ||
        pid == static_cast<long>(getpid()) || !process_gone(pid))
        return;
    const int fd = openat(dir_fd, name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                              (file ? 0 : O_DIRECTORY));
    if (fd < 0) return;
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_uid == geteuid() &&
        (file ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode)) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (file) {
            unlinkat(dir_fd, name.c_str(), 0);
        } else {
            undo_interrupted_pair(fd);
            remove_export_directory(dir_fd, name.c_str(), fd);
        }
    }
    close(fd);
}

}  // namespace

void remove_stale_scratch_files(const std::string& directory)
{
    DIR* dir = opendir(directory.c_str());
    if (!dir) return;
    // Export directories first: an interrupted pair is undone while the
    // kept file and the temporary it names are still there.
    for (const bool files : {false, true}) {
        rewinddir(dir);
        while (const dirent* entry = readdir(dir)) remove_if_stale(dirfd(dir), entry->d_name, files);
    }
    closedir(dir);
}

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
    had_target = target_exists;
    remove_stale_scratch_files(directory_part(target));

    static unsigned counter = 0;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(static_cast<long>(getpid())) + "-" +
                    std::to_string(++counter);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        reason = std::string("cannot create a file in the target's directory (") +
                 std::strerror(errno) + ")";
        temporary.clear();
        return;
    }
    // Held until the file is closed: no other process takes it for a leftover.
    flock(fd, LOCK_EX | LOCK_NB);
    // Keep the permissions of the file being replaced.
    if (target_exists) fchmod(fd, target_info.st_mode & 07777);

    descriptor = fd;
    const cookie_io_functions_t functions = {nullptr, write_through_seam, nullptr,
                                             close_through_seam};
    file = fopencookie(&descriptor, "w", functions);
    if (!file) {
        reason = std::string("cannot open the temporary file (") + std::strerror(errno) + ")";
        close(fd);
        descriptor = -1;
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
        descriptor = -1;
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
    if (!ok) reason = std::string("writing failed (") + std::strerror(errno) + ")";
    const int close_result = std::fclose(file);
    file = nullptr;
    descriptor = -1;
    if (ok && close_result != 0) {
        ok = false;
        reason = std::string("writing failed (") + std::strerror(errno) + ")";
    }
    if (!ok) {
        discard();
        return false;
    }
    prepared = true;
    return true;
}

bool replacing_file::commit()
{
    if (!prepare()) return false;
    if (rename_file(temporary.c_str(), target.c_str()) != 0) {
        reason = std::string("cannot replace the file (") + std::strerror(errno) + ")";
        discard();
        return false;
    }
    temporary.clear();
    prepared = false;
    return true;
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
