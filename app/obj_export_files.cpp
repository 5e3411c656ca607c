/*
 * Keeps an export away from the user's files until it is complete. The caller runs ready, lets the
 * exporter write under scratch_prefix, then calls commit, which checks both files and copies them
 * over the targets. The destructor clears the scratch directory after success and failure alike.
 * Failing steps return false and leave a reason in error if the caller passed one.
 */
#include "app/obj_export_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/platform_io.h"

namespace {

bool ends_with_obj(const std::string& s)
{
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    // The unsigned cast matters, since tolower is undefined for negative char values.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".obj";
}

std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/a" belongs to "/", where cutting at the slash would leave an empty string; "/tmp/a" gives
    // "/tmp".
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

// Copies a finished scratch file over target through the safe replacement.
bool place(const std::string& scratch, const std::string& target, std::string* error)
{
    FILE* in = std::fopen(scratch.c_str(), "rb");
    if (!in) return fail_with(error, "the exporter wrote no " + name_of(target));
    std::vector<char> buffer(1 << 16);
    std::size_t total = 0;
    replacing_file out(target.c_str());
    if (!out.stream()) {
        std::fclose(in);
        return fail_with(error, out.error());
    }
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        total += got;
        if (std::fwrite(buffer.data(), 1, got, out.stream()) != got) {
            out.fail("writing failed");
            break;
        }
    }
    if (std::ferror(in)) out.fail("reading the exported file failed");
    std::fclose(in);
    // Catches a file that opened but yielded no bytes, before commit can put an empty file in
    // place.
    if (total == 0) out.fail("the exporter wrote an empty " + name_of(target));
    if (!out.commit()) return fail_with(error, out.error());
    return true;
}

}  // namespace

obj_export_files::obj_export_files(const std::string& chosen_path)
    : prefix_(ends_with_obj(chosen_path) ? chosen_path.substr(0, chosen_path.size() - 4)
                                         : chosen_path)
{
}

obj_export_files::~obj_export_files()
{
    if (scratch_dir_.empty()) return;
    // commit copies, so the scratch files still exist after a success. They go first because rmdir
    // removes only an empty directory.
    std::remove((scratch_prefix_ + ".obj").c_str());
    std::remove((scratch_prefix_ + ".mtl").c_str());
    ::rmdir(scratch_dir_.c_str());
}

bool obj_export_files::ready(std::string* error)
{
    // A choice such as "/tmp/.obj" leaves the prefix "/tmp/" with no name.
    if (name_of(prefix_).empty()) return fail_with(error, "no file name was given");
    std::string pattern = directory_of(prefix_) + "/.korvel-export-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated buffer. On
    // failure scratch_dir_ stays empty, which commit and the destructor check.
    if (!::mkdtemp(buffer.data()))
        return fail_with(error, "no file can be created in " + directory_of(prefix_));
    scratch_dir_ = buffer.data();
    scratch_prefix_ = scratch_dir_ + "/" + name_of(prefix_);
    return true;
}

bool obj_export_files::commit(std::string* error)
{
    if (scratch_dir_.empty()) return fail_with(error, "nothing was exported");
    // Both are checked before either target is touched.
    for (const char* ext : {".obj", ".mtl"}) {
        struct stat info;
        if (::stat((scratch_prefix_ + ext).c_str(), &info) != 0 || info.st_size == 0)
            return fail_with(error, "the exporter wrote no " + name_of(prefix_) + ext);
    }
    // The .mtl goes first, and if it fails the .obj target is not touched.
    return place(scratch_prefix_ + ".mtl", mtl_path(), error) &&
           place(scratch_prefix_ + ".obj", obj_path(), error);
}
