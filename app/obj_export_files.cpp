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
#include <memory>
#include <vector>

#include "geometry/platform_io.h"

namespace {

bool ends_with_obj(const std::string& s)
{
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".obj";
}

std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
    char last = '\n';
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
                if (start.size() < 8) start.push_back(buffer[i]);
                continue;
            }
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

// The old target kept under a second name while the pair is renamed, so that
// it can be put back; a link where the file system has them, else a copy.
struct kept_target {
    std::string link;
    std::unique_ptr<replacing_file> copy;

    bool keep(const replacing_file& replacement, std::string* error)
    {
        if (!replacement.target_existed()) return true;
        const std::string& target = replacement.target_path();
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            // A scratch name: a kill before it goes leaves a leftover that
            // the next save removes.
            const std::string name = target + ".tmp-" +
                                     std::to_string(static_cast<long>(getpid())) + "-" +
                                     std::to_string(1000000u + ++counter);
            if (::link(target.c_str(), name.c_str()) == 0) {
                link = name;
                return true;
            }
            if (errno != EEXIST) break;
        }
        copy = std::make_unique<replacing_file>(target.c_str());
        if (copy_and_prepare(target, *copy)) return true;
        return fail_with(error, "the old " + name_of(target) + " cannot be kept: " + copy->error());
    }

    // Puts the old target back over the new one (or removes the new one
    // when there was none).  False when that failed too.
    bool restore(const replacing_file& replacement)
    {
        if (!link.empty()) {
            if (std::rename(link.c_str(), replacement.target_path().c_str()) != 0) return false;
            link.clear();
            return true;
        }
        if (copy) return copy->commit();
        return replacement.target_existed() || ::unlink(replacement.target_path().c_str()) == 0;
    }

    ~kept_target()
    {
        if (!link.empty()) ::unlink(link.c_str());
    }
};

}  // namespace

bool count_obj_export(const std::string& obj_path, const std::string& mtl_path,
                      obj_scene_counts& counts, std::string* error)
{
    std::vector<long long> obj, mtl;
    if (!count_lines(obj_path, {"v ", "f "}, obj))
        return fail_with(error, "the exporter wrote no complete " + name_of(obj_path));
    if (!count_lines(mtl_path, {"newmtl "}, mtl))
        return fail_with(error, "the exporter wrote no complete " + name_of(mtl_path));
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
    std::remove((scratch_dir_ + "/" + pair_journal_name).c_str());
    ::rmdir(scratch_dir_.c_str());
    if (scratch_lock_ >= 0) ::close(scratch_lock_);
}

bool obj_export_files::ready(std::string* error)
{
    if (name_of(prefix_).empty()) return fail_with(error, "no file name was given");
    const std::string folder = directory_of(prefix_);
    remove_stale_scratch_files(folder);
    std::string pattern =
        folder + "/" + export_directory_mark + std::to_string(static_cast<long>(getpid())) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        return fail_with(error, "no file can be created in " + folder);
    scratch_dir_ = buffer.data();
    scratch_prefix_ = scratch_dir_ + "/" + name_of(prefix_);
    // Held while the directory is in use: no other process takes it for a leftover.
    scratch_lock_ = ::open(scratch_dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scratch_lock_ >= 0) flock(scratch_lock_, LOCK_EX | LOCK_NB);
    return true;
}

bool obj_export_files::commit(const obj_scene_counts& expected, std::string* error)
{
    if (scratch_dir_.empty()) return fail_with(error, "nothing was exported");
    const std::string obj_name = name_of(obj_path()), mtl_name = name_of(mtl_path());
    // The exporter says nothing of a failed write: what it wrote is counted.
    obj_scene_counts written;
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
    kept_target old_obj;
    if (!old_obj.keep(obj_out, error)) return false;
    // Should a kill fall between the two renames, the next save into the
    // folder puts the earlier pair back from this note.  Without one (no
    // link could be kept), that short gap stays open.
    struct stat new_obj;
    if (!old_obj.copy && ::stat(obj_out.temporary_path().c_str(), &new_obj) == 0) {
        pair_journal journal;
        journal.first_target = obj_out.target_path();
        journal.first_device = new_obj.st_dev;
        journal.first_inode = new_obj.st_ino;
        journal.first_kept = old_obj.link;
        journal.second_temporary = mtl_out.temporary_path();
        write_pair_journal(scratch_dir_ + "/" + pair_journal_name, journal);
    }

    if (!obj_out.commit()) return fail_with(error, obj_name + ": " + obj_out.error());
    if (!mtl_out.commit()) {
        std::string said = mtl_name + ": " + mtl_out.error();
        if (!old_obj.restore(obj_out)) {
            // The old file must not go with its last name.
            said += "; the earlier " + obj_name + " could not be put back" +
                    (old_obj.link.empty() ? std::string() : " and is kept as " + old_obj.link);
            old_obj.link.clear();
        }
        return fail_with(error, said);
    }
    return true;
}
