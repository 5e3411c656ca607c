#ifndef KORVEL_GEOMETRY_PLATFORM_IO_H
#define KORVEL_GEOMETRY_PLATFORM_IO_H

// Small file and number layer for the text files of the geometry code.
// Numbers are read and written with '.' as the decimal point whatever the
// process locale is (Qt adopts the environment's locale at start-up).

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <streambuf>
#include <string>

#include <locale.h>

#if !defined(__STDC_LIB_EXT1__) && !defined(_WIN32)
// The bounds-checked open of C11 Annex K, which glibc lacks: 0 on success,
// otherwise an errno value with *file set to null.
int fopen_s(FILE** file, const char* path, const char* mode);
#endif

// The process-wide "C" locale object (created once, never freed).
locale_t c_numeric_locale();

// Makes the calling thread format and parse numbers in the "C" locale for the
// lifetime of the object, then restores what the thread had before.
class c_numeric_scope {
public:
    c_numeric_scope();
    ~c_numeric_scope();
    c_numeric_scope(const c_numeric_scope&) = delete;
    c_numeric_scope& operator=(const c_numeric_scope&) = delete;

private:
    locale_t previous;
};

// Parses the whole of text as a single-precision number in the "C" locale,
// as the scanf conversion %e into a float does.  False when text is empty,
// holds anything after the number (a NUL byte included), or is not finite
// ("inf", "nan", overflow).
bool parse_float_c(const std::string& text, float& value);

// The same in double precision; "inf" and "nan" are accepted.
bool parse_double_c(const std::string& text, double& value);

// The fewest significant digits, six at least, in the "C" locale's %g form,
// that parse_double_c reads back as v ("nan" and "inf" as they are).
std::string round_trip_text(double v);

// What parse_double_c reads back from v as a stream prints it by default:
// six significant digits, as %g.
double six_digit_value(double v);

// Parses the whole of text as a decimal integer (optional sign).  False when
// text is empty, holds anything else or does not fit.
bool parse_int_c(const std::string& text, int& value);
bool parse_int64_c(const std::string& text, std::int64_t& value);

// The first `length` bytes of text with each control byte (a NUL, say)
// shown as '?', so that a message quoting a file's contents stays text.
std::string printable_excerpt(const std::string& text, std::size_t length);

// Opens path for reading only if it is a regular file; a FIFO, device,
// directory or socket is refused at once, without waiting for a writer.
// Null on failure, with reason set.
FILE* open_regular_file(const char* path, std::string& reason);

// The whole of a regular file of at most max_bytes bytes into content; false
// with reason set otherwise (content is then unspecified).
bool read_regular_file(const char* path, std::int64_t max_bytes, std::string& content,
                       std::string& reason);

// An input stream on a regular file opened as by open_regular_file.
class regular_input_file {
public:
    explicit regular_input_file(const char* path);
    ~regular_input_file();
    regular_input_file(const regular_input_file&) = delete;
    regular_input_file& operator=(const regular_input_file&) = delete;

    bool is_open() const { return file != nullptr; }
    const std::string& error() const { return reason; }
    // True when the stream ended on a read error rather than the file's end.
    bool read_failed() const { return reader.failed; }
    // Fails at once when the file is not open.
    std::istream& stream() { return input; }

private:
    class buffer : public std::streambuf {
    public:
        FILE* source = nullptr;
        bool failed = false;

    protected:
        int_type underflow() override;

    private:
        char data[1 << 16];
    };

    FILE* file = nullptr;
    std::string reason;
    buffer reader;
    std::istream input;
};

// Directory of the running program (from /proc/self/exe), without the
// trailing slash; empty when it cannot be found.
std::string executable_directory();

// ---- failure seam of the writers ------------------------------------------------
// The steps by which a file is replaced.  A test can make the n-th call of a
// step (counted from 1 since the seam was set) fail as on a full or broken
// disk, or kill the process right there, to see what a writer leaves behind.
// `rewrite` is one piece written into the target itself, by a save that
// cannot rename (see replacing_file).
enum class io_step { write, flush, sync, rename, rewrite };
enum class io_fault { fail, kill };
void inject_io_fault(io_step step, int n, io_fault what = io_fault::fail);
void clear_io_faults();
// True, with errno set, when this call of step is the one to fail.
bool io_step_fails(io_step step);
// rename(2) through the seam.
int rename_file(const char* from, const char* to);

// True only when no process with this id exists (one that cannot be
// signalled counts as alive).  Process ids of another PID namespace mean
// nothing here, so a leftover is also taken only when no one holds it locked.
bool process_gone(long pid);

// The program's scratch files beside a target NAME: NAME.korvel-new-PID-N
// holds the new contents until they replace NAME, NAME.korvel-old-PID-N the
// earlier contents while NAME is rewritten in place or while a pair of files
// is replaced.  No other program makes these names.
constexpr const char* scratch_new_mark = ".korvel-new-";
constexpr const char* scratch_old_mark = ".korvel-old-";

// Writes a file by way of a temporary file in the target's directory; the
// target changes only in commit().  Until then, and whenever a step fails,
// the target stays as it was and the temporary file is removed.
//
// commit() renames the temporary file over the target, which was first
// given the target's owner, group, extended attributes (the ACL among them)
// and mode.  Where a rename cannot keep those (a file of another user, a
// group the saver is not in, a file with other hard links, an attribute that
// cannot be copied), commit() writes the new contents into the target itself
// instead, with its earlier contents kept complete beside it until the new
// ones are on disk, and put back if writing fails.  Where that cannot be
// done either (the target cannot be read), the constructor refuses.
//
// A process killed while writing cannot clean up, so each new replacing_file
// first sweeps the directory (remove_stale_scratch_files).  The scratch
// files are locked from their creation until they are no longer needed.
class replacing_file {
public:
    explicit replacing_file(const char* target_path);
    ~replacing_file();
    replacing_file(const replacing_file&) = delete;
    replacing_file& operator=(const replacing_file&) = delete;

    // The open temporary stream, or null when it could not be created.
    FILE* stream() const { return file; }
    // Flushes, syncs and closes the temporary file; false on any failure,
    // with error() telling why.  Done by commit() when not done before, so
    // that several files can be made complete before any is replaced.
    bool prepare();
    // Puts the prepared contents in place of the target.
    bool commit();
    // Marks the content as failed: commit() will refuse.
    void fail(const std::string& reason);
    const std::string& error() const { return reason; }
    // The path that is replaced (a link's target is resolved, also when the
    // file it names does not exist yet).
    const std::string& target_path() const { return target; }
    // Whether the target existed when writing began.
    bool target_existed() const { return had_target; }
    // The temporary file, until the rename (empty when there is none).
    const std::string& temporary_path() const { return temporary; }
    // Why commit() writes into the target itself; empty when it renames.
    const std::string& rewrite_reason() const { return why_rewrite; }

    // For two files replaced as a pair: keeps the target's present contents
    // (kept_path(), empty when there was no target) through commit(), until
    // drop_kept() or put_back().  Call after prepare(), before commit().
    bool keep_old();
    const std::string& kept_path() const { return kept; }
    // Gives the target back what keep_old() kept (or removes a target that
    // did not exist before).  False when that failed; the kept contents then
    // stay where kept_path() said.
    bool put_back();
    void drop_kept();

private:
    void discard();
    bool make_kept_copy(int source);
    bool rewrite_target();
    void close_locks();
    // Leaves the temporary and the kept file where they are, unlocked.
    void let_go();

    std::string target;
    std::string temporary;
    std::string kept;
    std::string tail;  // "PID-N", shared by the new and the old scratch file
    FILE* file = nullptr;
    int descriptor = -1;
    int lock_descriptor = -1;  // the temporary file, held until it is gone
    int kept_descriptor = -1;  // the kept file, likewise
    bool prepared = false;
    bool committed = false;
    bool had_target = false;
    bool target_is_own = false;
    std::string why_rewrite;
    std::string reason;
};

// Size and a 64-bit hash (FNV-1a) of a regular file's contents; false when
// it cannot be read.
bool file_fingerprint(const std::string& path, unsigned long long& size,
                      unsigned long long& hash);

// The OBJ export's scratch directories are named this, then PID-XXXXXX
// (mkdtemp's six letters or digits).  Inside, the export writes only
// NAME.obj, NAME.mtl, a note holding NAME (export_name_note) and the pair
// journal.
constexpr const char* export_directory_mark = ".korvel-export-";
constexpr const char* export_name_note = "export-name";

// Two files replaced as a pair (the OBJ export) note, in their export
// directory, what a kill between the two commits would leave: the first
// target with the size and hash of its new contents and the file that keeps
// its earlier contents (empty when there were none; rewritten: to be written
// back into the target rather than renamed over it), and the second target
// with its temporary, still there until its commit.
struct pair_journal {
    std::string first_target;
    unsigned long long first_size = 0, first_hash = 0;
    std::string first_kept;
    bool first_rewritten = false;
    std::string second_target;
    std::string second_temporary;
};
constexpr const char* pair_journal_name = "pair-commit";
constexpr const char* pair_journal_mark = "korvel pair commit 2";
// Written and synced at path; false when it cannot be (a relative path or a
// name holding a line feed, say), and then nothing is there.
bool write_pair_journal(const std::string& path, const pair_journal& journal);

// Removes from directory the leftovers of killed saves, as the replacing_file
// constructor does: the scratch files above and export scratch directories
// whose process is gone and that no one holds locked; kept earlier contents
// and export directories only when they are the user's.
// A target that such a save left half rewritten gets its earlier contents
// back, and a pair that an export left half replaced is first put back to
// the earlier pair, each only while the target still holds exactly what the
// killed save left there; a file the user changed since stays.  Inside an
// export directory only the names the export writes are removed, and the
// directory only when nothing else is left in it.
void remove_stale_scratch_files(const std::string& directory);

// Whether name has the exact form of one of the scratch files above
// (PREFIX.korvel-new-PID-N or PREFIX.korvel-old-PID-N), or that of an export
// scratch directory; *pid (if given) gets PID.
bool is_scratch_file_name(const std::string& name, long* pid = nullptr);
bool is_export_directory_name(const std::string& name, long* pid = nullptr);

#endif
