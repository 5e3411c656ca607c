/*
 * Moves an exported .obj and .mtl to their targets as a pair. The calls have an order: ready()
 * makes and locks a scratch directory, the caller has the exporter write under scratch_prefix(),
 * and commit() counts the result, copies both files and swaps them in. An empty scratch_dir_ means
 * there is nothing to commit or clean up. The destructor clears the scratch files after success
 * and failure alike, so the object must live until the export is over.
 */
#include "app/obj_export_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/platform_io.h"

namespace {

// Ignores case, so "lamp.OBJ" also counts and ends up as "lamp.obj". The cast to unsigned char is
// needed because tolower is undefined for negative values other than EOF.
bool ends_with_obj(const std::string& s)
{
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".obj";
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be followed
// by a slash and a name.
std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path ending in a slash gives an empty name, which ready() refuses.
std::string name_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The journal is read by a later save from anywhere: it names files from /.
std::string absolute_path(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    // With a null buffer getcwd allocates the result itself, hence the free below. If it fails,
    // the path stays relative.
    char* here = ::getcwd(nullptr, 0);
    if (!here) return path;
    const std::string whole = std::string(here) + "/" + path;
    std::free(here);
    return whole;
}

// Returns false in all cases, so that callers can set the reason and leave in one statement; a
// null error drops the reason.
bool fail_with(std::string* error, const std::string& reason)
{
    if (error) *error = reason;
    return false;
}

// Counts the lines that begin with each of the given words; false when the
// file cannot be read or does not end with a line end (a cut file).
bool count_lines(const std::string& path, const std::vector<std::string>& words,
                 std::vector<long long>& counts)
{
    std::string reason;
    FILE* in = open_regular_file(path.c_str(), reason);
    if (!in) return false;
    counts.assign(words.size(), 0);
    std::vector<char> buffer(1 << 16);
    std::string start;  // the first bytes of the current line
    // Starting from a line end makes an empty file count as complete, with zero for each word.
    char last = '\n';
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
                // Eight bytes are enough for the longest word in use, "newmtl " with seven; a
                // longer word than eight would never match. The text survives from one read to the
                // next, so a line split between two buffers is still counted.
                if (start.size() < 8) start.push_back(buffer[i]);
                continue;
            }
            // The trailing space in a word matters: "v " matches a vertex line but not "vn " or
            // "vt ".
            for (std::size_t w = 0; w < words.size(); ++w)
                if (start.compare(0, words[w].size(), words[w]) == 0) ++counts[w];
            start.clear();
        }
        last = buffer[got - 1];
    }
    const bool read_ok = !std::ferror(in);
    std::fclose(in);
    return read_ok && last == '\n';
}

// Copies a file into a replacement and makes that complete on disk; false
// with the replacement's error set.
bool copy_and_prepare(const std::string& from, replacing_file& out)
{
    // Each way out goes through prepare(), so a failed open, read or write is recorded in the
    // replacement and the caller looks in one place for the reason.
    if (!out.stream()) return out.prepare();
    std::string reason;
    FILE* in = open_regular_file(from.c_str(), reason);
    if (!in) {
        out.fail(reason);
        return out.prepare();
    }
    std::vector<char> buffer(1 << 16);
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
        if (std::fwrite(buffer.data(), 1, got, out.stream()) != got) {
            out.fail(std::string("writing failed (") + std::strerror(errno) + ")");
            break;
        }
    if (std::ferror(in)) out.fail("reading failed");
    std::fclose(in);
    return out.prepare();
}

}  // namespace

bool count_obj_export(const std::string& obj_path, const std::string& mtl_path,
                      obj_scene_counts& counts, std::string* error)
{
    std::vector<long long> obj, mtl;
    if (!count_lines(obj_path, {"v ", "f "}, obj))
        return fail_with(error, "the exporter wrote no complete " + name_of(obj_path));
    if (!count_lines(mtl_path, {"newmtl "}, mtl))
        return fail_with(error, "the exporter wrote no complete " + name_of(mtl_path));
    // Reached once both files were read to their end; on failure the caller's counts keep their
    // earlier values.
    counts.vertices = obj[0];
    counts.faces = obj[1];
    counts.materials = mtl[0];
    return true;
}

obj_export_files::obj_export_files(const std::string& chosen_path)
    : prefix_(ends_with_obj(chosen_path) ? chosen_path.substr(0, chosen_path.size() - 4)
                                         : chosen_path)
{
}

obj_export_files::~obj_export_files()
{
    if (scratch_dir_.empty()) return;
    std::remove((scratch_prefix_ + ".obj").c_str());
    std::remove((scratch_prefix_ + ".mtl").c_str());
    // A killed process does not get here, so its journal stays behind for the next save to find.
    std::remove((scratch_dir_ + "/" + pair_journal_name).c_str());
    std::remove((scratch_dir_ + "/" + export_name_note).c_str());
    ::rmdir(scratch_dir_.c_str());
    // Closing gives up the lock, so it comes last: until then a sweep by another process leaves
    // the directory alone.
    if (scratch_lock_ >= 0) ::close(scratch_lock_);
}

bool obj_export_files::ready(std::string* error)
{
    if (name_of(prefix_).empty()) return fail_with(error, "no file name was given");
    const std::string folder = directory_of(prefix_);
    // Runs before the new directory exists, so leftovers of ended processes are dealt with first.
    remove_stale_scratch_files(folder);
    const std::string pattern =
        folder + "/" + export_directory_mark + std::to_string(static_cast<long>(getpid())) + "-XXXXXX";
    for (int attempt = 0; attempt < 100 && scratch_lock_ < 0; ++attempt) {
        // mkdtemp replaces the six X in place, so each attempt needs a fresh, writable,
        // zero-terminated copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data()))
            return fail_with(error, "no file can be created in " + folder + " (" +
                                        std::strerror(errno) + ")");
        // Held while the directory is in use: no other process takes it for
        // a leftover.  One that a sweep got to first is left to it.
        const int fd = ::open(buffer.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat mine, named;
        // A sweep may remove the directory between its creation and the lock. Equal device and
        // inode numbers show that the name still leads to the locked directory; otherwise the lock
        // protects nothing and the loop tries again, up to 100 times.
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 &&
            ::lstat(buffer.data(), &named) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino) {
            scratch_lock_ = fd;
            scratch_dir_ = buffer.data();
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    if (scratch_dir_.empty()) return fail_with(error, "no file can be created in " + folder);
    scratch_prefix_ = scratch_dir_ + "/" + name_of(prefix_);
    // The name the exporter's files have here, for a sweep to know them by.
    FILE* note = std::fopen((scratch_dir_ + "/" + export_name_note).c_str(), "w");
    const bool noted = note && std::fprintf(note, "%s\n", name_of(prefix_).c_str()) >= 0;
    if (note) std::fclose(note);
    // scratch_dir_ is already set here, so the destructor removes the directory after this
    // failure.
    if (!noted) return fail_with(error, "no file can be created in " + folder);
    return true;
}

bool obj_export_files::commit(const obj_scene_counts& expected, std::string* error)
{
    if (scratch_dir_.empty()) return fail_with(error, "nothing was exported");
    const std::string obj_name = name_of(obj_path()), mtl_name = name_of(mtl_path());
    // The exporter says nothing of a failed write: what it wrote is counted.
    obj_scene_counts written;
    // Failures from here up to the first commit leave both targets as they were.
    if (!count_obj_export(scratch_prefix_ + ".obj", scratch_prefix_ + ".mtl", written, error))
        return false;
    if (written.vertices != expected.vertices || written.faces != expected.faces)
        return fail_with(error, "the exporter wrote an incomplete " + obj_name + " (" +
                                    std::to_string(written.vertices) + " of " +
                                    std::to_string(expected.vertices) + " vertices, " +
                                    std::to_string(written.faces) + " of " +
                                    std::to_string(expected.faces) + " faces)");
    if (written.materials != expected.materials)
        return fail_with(error, "the exporter wrote an incomplete " + mtl_name + " (" +
                                    std::to_string(written.materials) + " of " +
                                    std::to_string(expected.materials) + " materials)");

    // Both made complete on disk before either target is touched.
    replacing_file obj_out(obj_path().c_str());
    if (!copy_and_prepare(scratch_prefix_ + ".obj", obj_out))
        return fail_with(error, obj_name + ": " + obj_out.error());
    replacing_file mtl_out(mtl_path().c_str());
    if (!copy_and_prepare(scratch_prefix_ + ".mtl", mtl_out))
        return fail_with(error, mtl_name + ": " + mtl_out.error());
    // Must precede both the journal, which records the kept path, and the commit that replaces the
    // old file.
    if (!obj_out.keep_old()) return fail_with(error, obj_name + ": " + obj_out.error());
    // Should a kill fall between the two commits, the next save into the
    // folder puts the earlier obj back from this note, as long as the obj is
    // still what this export wrote.
    pair_journal journal;
    // The fingerprint is taken from the scratch file, whose bytes were copied into the
    // replacement. If it cannot be computed, the export goes on without a journal.
    if (file_fingerprint(scratch_prefix_ + ".obj", journal.first_size, journal.first_hash)) {
        journal.first_target = absolute_path(obj_out.target_path());
        journal.first_kept = absolute_path(obj_out.kept_path());
        journal.first_rewritten = !obj_out.rewrite_reason().empty();
        journal.second_target = absolute_path(mtl_out.target_path());
        journal.second_temporary = absolute_path(mtl_out.temporary_path());
        // Written before the first commit, because the gap it covers opens there.
        write_pair_journal(scratch_dir_ + "/" + pair_journal_name, journal);
    }

    // Nothing has to be undone on this failure, as the second target has not been touched yet.
    if (!obj_out.commit()) return fail_with(error, obj_name + ": " + obj_out.error());
    if (!mtl_out.commit()) {
        std::string said = mtl_name + ": " + mtl_out.error();
        // Read before put_back() so the message can still name the kept file if restoring fails.
        const std::string kept = obj_out.kept_path();
        if (!obj_out.put_back())
            said += "; the earlier " + obj_name + " could not be put back" +
                    (kept.empty() ? std::string() : " and is kept as " + kept);
        return fail_with(error, said);
    }
    // The earlier .obj is given up only now, when both new files are in place.
    obj_out.drop_kept();
    return true;
}
