// What the three savers (shape file, session, OBJ export) keep of a file a
// user set up: owner, group, mode, extended attributes (an ACL among them),
// hard links and links to files not made yet; what an interrupted save puts
// back, and that it never puts anything over a file the user changed since.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "app/obj_export_files.h"
#include "app/session_record.h"
#include "geometry/platform_io.h"
#include "geometry/sh_surface.h"
#include "hostile_file_support.h"
#include "shape_file_fixture.h"

using shape_fixture::read_text;
using shape_fixture::scratch_dir;
using shape_fixture::write_text;

namespace {

// Ids no account here uses: the saver, a colleague, their shared group and
// a group the saver is not in.
constexpr uid_t saver_uid = 4101, colleague_uid = 4102;
constexpr gid_t saver_gid = 4101, lab_gid = 4200, other_gid = 4300;

// ---- the three savers --------------------------------------------------------------

std::string fake_obj(const std::string& tag)
{
    return "# " + tag + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m0\nf 1 2 3\n";
}
std::string fake_mtl(const std::string& tag) { return "newmtl m0\n# " + tag + "\n"; }

// A shape save of a degree-1 surface that tag tells apart.
bool save_surface(const std::string& path, const std::string& tag, std::string* error)
{
    sh_surface s(1, 6, 1);
    s.xc(0) = static_cast<double>(tag.size());
    return s.write_shp3(path.c_str(), error);
}

// An export of the scene that tag tells apart, as the exporter would write it.
bool export_pair(const std::string& prefix, const std::string& tag, std::string* error)
{
    obj_export_files files(prefix);
    if (!files.ready(error)) return false;
    write_text(files.scratch_prefix() + ".obj", fake_obj(tag));
    write_text(files.scratch_prefix() + ".mtl", fake_mtl(tag));
    obj_scene_counts counts;
    counts.vertices = 3;
    counts.faces = 1;
    counts.materials = 1;
    return files.commit(counts, error);
}

struct saver {
    const char* label;
    std::vector<std::string> names;  // the targets it writes in the folder
    // Saves the contents named by tag to the targets in folder.
    std::function<bool(const std::string& folder, const std::string& tag, std::string* error)>
        save;
};

// The text a shape save of tag writes, taken from the writer itself.
std::string shape_text(const std::string& tag)
{
    scratch_dir own;
    const std::string path = own.file("t.shp3");
    save_surface(path, tag, nullptr);
    return read_text(path);
}

const saver savers[] = {
    {"shape file", {"t.shp3"},
     [](const std::string& folder, const std::string& tag, std::string* error) {
         return save_surface(folder + "/t.shp3", tag, error);
     }},
    {"session", {"t.pcs"},
     [](const std::string& folder, const std::string& tag, std::string* error) {
         bool opened = false;
         std::string reason;
         const bool ok = write_session_text((folder + "/t.pcs").c_str(), "session " + tag + "\n",
                                            opened, reason);
         if (error) *error = reason;
         return ok;
     }},
    {"OBJ export", {"t.obj", "t.mtl"},
     [](const std::string& folder, const std::string& tag, std::string* error) {
         return export_pair(folder + "/t", tag, error);
     }},
};

std::string contents_of(const std::string& name, const std::string& tag)
{
    const std::string ending = name.substr(name.rfind('.'));
    if (ending == ".shp3") return shape_text(tag);
    if (ending == ".pcs") return "session " + tag + "\n";
    return ending == ".obj" ? fake_obj(tag) : fake_mtl(tag);
}

// ---- acting as another user ----------------------------------------------------------

struct actor {
    bool root;
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
const actor as_root = {true, 0, 0, {}};
const actor as_saver_in_lab = {false, saver_uid, saver_gid, {saver_gid, lab_gid}};

struct outcome {
    bool ran = false;  // false: the child could not take the identity
    bool saved = false;
    std::string error;
};

// Runs work in a child with the actor's identity and umask 022; bounded.
outcome run_as(const actor& who, const std::function<bool(std::string*)>& work)
{
    int channel[2];
    if (pipe(channel) != 0) return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(channel[0]);
        umask(022);
        if (!who.root && (setgroups(who.groups.size(), who.groups.data()) != 0 ||
                          setgid(who.gid) != 0 || setuid(who.uid) != 0))
            _exit(77);
        std::string error;
        const bool ok = work(&error);
        if (!error.empty() && ::write(channel[1], error.data(), error.size()) < 0) _exit(3);
        _exit(ok ? 0 : 1);
    }
    close(channel[1]);
    const int status = hostile_files::wait_for_child(child, std::chrono::seconds(20));
    outcome result;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0) result.error.append(buffer, got);
    close(channel[0]);
    result.ran = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 77;
    result.saved = result.ran && WEXITSTATUS(status) == 0;
    return result;
}

// Whether this process may hand files to other users (root in CI).
bool may_change_owners()
{
    scratch_dir probe;
    const std::string path = probe.file("p");
    write_text(path, "");
    return chown(path.c_str(), colleague_uid, lab_gid) == 0;
}

// ---- what a file carries -------------------------------------------------------------

std::map<std::string, std::string> attributes_of(const std::string& path)
{
    std::map<std::string, std::string> out;
    char names[4096];
    const ssize_t length = listxattr(path.c_str(), names, sizeof names);
    for (ssize_t i = 0; i < length; i += static_cast<ssize_t>(std::strlen(names + i)) + 1) {
        char value[4096];
        const ssize_t size = getxattr(path.c_str(), names + i, value, sizeof value);
        if (size >= 0) out[names + i] = std::string(value, static_cast<std::size_t>(size));
    }
    return out;
}

// A POSIX ACL as the kernel stores it: version 2, then (tag, perm, id)
// entries in tag order; the owner, the user and the mask get perm.
std::string acl_with_user(uid_t user, std::uint16_t perm = 6)
{
    struct entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const std::uint32_t none = 0xffffffffu;
    const entry entries[] = {{0x01, perm, none}, {0x02, perm, user}, {0x04, 4, none},
                             {0x10, perm, none}, {0x20, 0, none}};
    std::string blob;
    const auto put = [&](const void* p, std::size_t n) {
        blob.append(static_cast<const char*>(p), n);
    };
    const std::uint32_t version = 2;
    put(&version, 4);
    for (const entry& e : entries) {
        put(&e.tag, 2);
        put(&e.perm, 2);
        put(&e.id, 4);
    }
    return blob;
}

std::vector<std::string> sorted_entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- the cases -----------------------------------------------------------------------

// A target as the users left it (owner, group, mode, attributes, a second
// hard link, or a link to a file not made yet), who saves over it, and what
// the save must leave: the same file with the new contents, or, refused,
// with the old.
struct keep_case {
    const char* label;
    actor who;
    uid_t owner;
    gid_t group;
    mode_t mode;  // after the attributes are set (an ACL sets the group bits)
    std::vector<std::pair<const char*, std::string>> attributes;
    bool second_link;
    bool dangling;  // a link to "elsewhere/NAME", which is not there
    const char* refusal;  // part of the reason; null: saved
    bool folder_acl = false;  // the folder gives new files an ACL
};

const keep_case keep_cases[] = {
    {"own file in the shared group, with a user attribute", as_saver_in_lab, saver_uid, lab_gid,
     0640, {{"user.lab.note", "calibrated"}}, false, false, nullptr},
    {"a colleague's file in the shared group", as_saver_in_lab, colleague_uid, lab_gid, 0660, {},
     false, false, nullptr},
    {"an ACL entry for a second user", as_saver_in_lab, saver_uid, saver_gid, 0660,
     {{"system.posix_acl_access", acl_with_user(colleague_uid)}}, false, false, nullptr},
    {"own file of a group the saver is not in", as_saver_in_lab, saver_uid, other_gid, 0644, {},
     false, false, nullptr},
    {"own file with a second hard link", as_saver_in_lab, saver_uid, saver_gid, 0644, {}, true,
     false, nullptr},
    {"root saving a colleague's file with attributes", as_root, colleague_uid, lab_gid, 0660,
     {{"user.lab.note", "calibrated"}, {"trusted.lab.origin", "scanner 2"}}, false, false,
     nullptr},
    {"root saving a file with a second hard link", as_root, colleague_uid, lab_gid, 0664, {}, true,
     false, nullptr},
    {"a colleague's file the saver may write but not read", as_saver_in_lab, colleague_uid,
     lab_gid, 0620, {}, false, false, "cannot be read"},
    {"a file without ACL in a folder whose default ACL gives one", as_saver_in_lab, saver_uid,
     saver_gid, 0644, {}, false, false, nullptr, true},
    // The new file is the saver's, with the mode that umask 022 gives.
    {"a link to a file not made yet", as_saver_in_lab, saver_uid, saver_gid, 0644, {}, false,
     true, nullptr},
};

// Makes the case's target NAME in folder with the given contents; false
// when the system refuses what the case needs.
bool set_up(const keep_case& c, const std::string& folder, const std::string& name,
            const std::string& old)
{
    const std::string path = folder + "/" + name;
    if (c.dangling) {
        mkdir((folder + "/elsewhere").c_str(), 0777);
        chmod((folder + "/elsewhere").c_str(), 0777);
        return symlink(("elsewhere/" + name).c_str(), path.c_str()) == 0;
    }
    write_text(path, old);
    bool ok = chown(path.c_str(), c.owner, c.group) == 0 && chmod(path.c_str(), c.mode) == 0;
    for (const auto& a : c.attributes)
        ok = ok && setxattr(path.c_str(), a.first, a.second.data(), a.second.size(), 0) == 0;
    if (c.second_link) ok = ok && link(path.c_str(), (path + ".link").c_str()) == 0;
    struct stat info;
    return ok && stat(path.c_str(), &info) == 0 && (info.st_mode & 07777) == c.mode;
}

// Each saver over each case, in a sticky folder open to all as a shared lab
// folder is: the target's contents, owner, group, mode, attributes and links,
// and nothing else left in the folder.
TEST(saves_keep, owner_group_mode_attributes_and_links)
{
    if (!may_change_owners()) GTEST_SKIP() << "files cannot be given to other users here";
    for (const saver& s : savers) {
        for (const keep_case& c : keep_cases) {
            SCOPED_TRACE(std::string(s.label) + ": " + c.label);
            scratch_dir dir;
            ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
            bool made = true;
            for (const std::string& name : s.names)
                made = made && set_up(c, dir.path(), name, contents_of(name, "old"));
            if (!made) {
                ADD_FAILURE() << "the case cannot be set up here (" << std::strerror(errno) << ")";
                continue;
            }
            // Set after the targets were made, which have none.
            const std::string folder_acl = acl_with_user(colleague_uid, 7);
            if (c.folder_acl) {
                ASSERT_EQ(setxattr(dir.path().c_str(), "system.posix_acl_default",
                                   folder_acl.data(), folder_acl.size(), 0),
                          0);
            }
            std::map<std::string, std::map<std::string, std::string>> attributes;
            for (const std::string& name : s.names)
                attributes[name] = attributes_of(dir.file(name));
            const std::vector<std::string> before = sorted_entries(dir.path());

            const outcome o =
                run_as(c.who, [&](std::string* error) { return s.save(dir.path(), "new", error); });
            ASSERT_TRUE(o.ran) << "the saver's identity could not be taken";
            const bool saved = c.refusal == nullptr;
            EXPECT_EQ(o.saved, saved) << o.error;
            if (!saved) {
                EXPECT_NE(o.error.find(c.refusal), std::string::npos) << o.error;
            }

            for (const std::string& name : s.names) {
                SCOPED_TRACE(name);
                const std::string path = dir.file(name);
                struct stat info;
                ASSERT_EQ(lstat(path.c_str(), &info), 0);
                EXPECT_EQ(S_ISLNK(info.st_mode), c.dangling);
                ASSERT_EQ(stat(path.c_str(), &info), 0);
                EXPECT_EQ(read_text(path), contents_of(name, saved ? "new" : "old"));
                EXPECT_EQ(info.st_uid, c.owner);
                EXPECT_EQ(info.st_gid, c.group);
                EXPECT_EQ(info.st_mode & 07777, c.mode);
                EXPECT_EQ(info.st_nlink, c.second_link ? 2u : 1u);
                EXPECT_EQ(attributes_of(path), attributes[name]);
                if (c.second_link) {
                    EXPECT_EQ(read_text(path + ".link"), read_text(path));
                }
            }
            EXPECT_EQ(sorted_entries(dir.path()), before);
            if (c.dangling) {
                std::vector<std::string> made_there = s.names;
                std::sort(made_there.begin(), made_there.end());
                EXPECT_EQ(sorted_entries(dir.file("elsewhere")), made_there);
            }
        }
    }
}

// ---- interrupted saves -----------------------------------------------------------------

// An unrelated save into the folder, which sweeps it.
void unrelated_save(const scratch_dir& dir)
{
    std::string error;
    ASSERT_TRUE(save_surface(dir.file("other.shp3"), "other", &error)) << error;
    std::remove(dir.file("other.shp3").c_str());
}

// What the user does to NAME.obj after the export was killed between its two
// commits; empty text: nothing.
struct user_change {
    const char* label;
    void (*apply)(const std::string& path);
    std::string (*result)();  // what NAME.obj then holds
};

const user_change user_changes[] = {
    {"nothing", [](const std::string&) {}, [] { return std::string(); }},
    {"copied a file of their own over it (same inode)",
     [](const std::string& path) { write_text(path, "# the user's own scene\n"); },
     [] { return std::string("# the user's own scene\n"); }},
    {"appended to it",
     [](const std::string& path) {
         const std::string text = read_text(path) + "# checked by hand\n";
         write_text(path, text);
     },
     [] { return fake_obj("new") + "# checked by hand\n"; }},
    {"removed it and made a new one",
     [](const std::string& path) {
         std::remove(path.c_str());
         write_text(path, fake_obj("new") + "v 2 2 2\n");
     },
     [] { return fake_obj("new") + "v 2 2 2\n"; }},
};

// The earlier pair comes back after a kill between the two commits only while
// the obj is still what the killed export wrote; a file the user put there
// stays.  With and without an earlier pair, and with an obj that has a second
// hard link (rewritten in place, so the kill falls at the first rename).
TEST(saves_keep, an_interrupted_export_is_put_back_only_over_its_own_file)
{
    struct setting {
        const char* label;
        bool earlier_pair, hard_link, colleagues;
        int rename_between;
        bool relative = false;  // the export names its pair relative to its folder
    } settings[] = {
        {"over an earlier pair", true, false, false, 2},
        {"with no earlier pair", false, false, false, 2},
        {"over an obj with a second link", true, true, false, 1},
        {"named by a relative path", true, false, false, 2, true},
        // Exported by root: the earlier obj is kept as a copy of root's, and
        // gets the colleague's owner, group, mode and attribute back.  Last,
        // as it is skipped where files cannot be given to others.
        {"over a colleague's pair", true, false, true, 2},
    };
    const bool root = may_change_owners();
    for (const setting& g : settings) {
        if (g.colleagues && !root) GTEST_SKIP() << "files cannot be given to other users here";
        for (const user_change& u : user_changes) {
            SCOPED_TRACE(std::string(g.label) + ", the user " + u.label);
            scratch_dir dir;
            const std::string obj = dir.file("t.obj"), mtl = dir.file("t.mtl");
            std::vector<std::string> names;
            if (g.earlier_pair) {
                ASSERT_TRUE(export_pair(dir.file("t"), "old", nullptr));
                names = {"t.mtl", "t.obj"};
            }
            if (g.hard_link) {
                ASSERT_EQ(link(obj.c_str(), dir.file("t.obj.link").c_str()), 0);
                names.push_back("t.obj.link");
            }
            std::map<std::string, std::string> attributes;
            if (g.colleagues) {
                for (const std::string& p : {obj, mtl})
                    ASSERT_TRUE(chown(p.c_str(), colleague_uid, lab_gid) == 0 &&
                                chmod(p.c_str(), 0660) == 0 &&
                                setxattr(p.c_str(), "user.lab.note", "mine", 4, 0) == 0);
                attributes = attributes_of(obj);
            }
            EXPECT_TRUE(hostile_files::killed_in_child([&] {
                inject_io_fault(io_step::rename, g.rename_between, io_fault::kill);
                if (g.relative && chdir(dir.path().c_str()) != 0) return;
                export_pair(g.relative ? std::string("t") : dir.file("t"), "new", nullptr);
            }));
            ASSERT_EQ(read_text(obj), fake_obj("new"));
            u.apply(obj);
            unrelated_save(dir);

            const std::string users = u.result();
            struct stat info;
            if (!users.empty()) {
                EXPECT_EQ(read_text(obj), users);
                if (!g.earlier_pair) names = {"t.obj"};
            } else if (g.earlier_pair) {
                EXPECT_EQ(read_text(obj), fake_obj("old"));
            } else {
                EXPECT_NE(stat(obj.c_str(), &info), 0);
            }
            if (g.earlier_pair) {
                EXPECT_EQ(read_text(mtl), fake_mtl("old"));
            }
            if (g.colleagues && users.empty()) {
                ASSERT_EQ(stat(obj.c_str(), &info), 0);
                EXPECT_EQ(info.st_uid, colleague_uid);
                EXPECT_EQ(info.st_gid, lab_gid);
                EXPECT_EQ(info.st_mode & 07777, 0660u);
                EXPECT_EQ(attributes_of(obj), attributes);
            }
            if (g.hard_link && users.empty()) {
                ASSERT_EQ(stat(obj.c_str(), &info), 0);
                EXPECT_EQ(info.st_nlink, 2u);
                EXPECT_EQ(read_text(dir.file("t.obj.link")), fake_obj("old"));
            }
            std::sort(names.begin(), names.end());
            EXPECT_EQ(sorted_entries(dir.path()), names);
        }
    }
}

// A save that writes into the file itself (a second hard link) and fails or
// is killed there: the earlier contents come back, at once or with the next
// save into the folder, unless the user changed the file meanwhile.
TEST(saves_keep, a_rewrite_in_place_is_undone_unless_the_user_changed_the_file)
{
    scratch_dir dir;
    const std::string path = dir.file("shape.shp3"), second = dir.file("second.shp3");
    sh_surface s(50, 6, 1);
    ASSERT_TRUE(s.write_shp3(path.c_str()));
    ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
    const std::string old_text = read_text(path);
    // Changed in the first and in the last piece of the file.
    s.xc(5) = 0.75;
    s.zc(s.zc.rows() - 1) = 0.5;
    ASSERT_TRUE(s.write_shp3(dir.file("new.shp3").c_str()));
    const std::string new_text = read_text(dir.file("new.shp3"));
    std::remove(dir.file("new.shp3").c_str());
    ASSERT_GT(old_text.size(), 3u * 16384u);
    const std::vector<std::string> names = {"second.shp3", "shape.shp3"};
    const auto links_kept = [&] {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && info.st_nlink == 2;
    };

    struct fault {
        const char* label;
        io_step step;
        int n;
    } faults[] = {{"second piece", io_step::rewrite, 2},
                  {"last piece", io_step::rewrite, static_cast<int>(old_text.size() / 16384) + 1},
                  {"sync", io_step::sync, 2}};
    for (const fault& f : faults) {
        SCOPED_TRACE(f.label);
        inject_io_fault(f.step, f.n);
        std::string error;
        EXPECT_FALSE(s.write_shp3(path.c_str(), &error));
        clear_io_faults();
        EXPECT_NE(error.find("earlier contents are back"), std::string::npos) << error;
        EXPECT_TRUE(read_text(second) == old_text);
        EXPECT_TRUE(links_kept());
        EXPECT_EQ(sorted_entries(dir.path()), names);

        for (const bool user_writes : {false, true}) {
            SCOPED_TRACE(user_writes ? "the user wrote the file after the kill" : "untouched");
            EXPECT_TRUE(hostile_files::killed_in_child([&] {
                inject_io_fault(f.step, f.n, io_fault::kill);
                s.write_shp3(path.c_str());
            }));
            EXPECT_TRUE(read_text(path) != old_text);
            if (user_writes) write_text(second, "the user's own\n");
            unrelated_save(dir);
            // Killed at the sync, the file already held the whole new text.
            const std::string left = f.step == io_step::sync ? new_text : old_text;
            EXPECT_TRUE(read_text(second) == (user_writes ? "the user's own\n" : left));
            EXPECT_TRUE(links_kept());
            EXPECT_EQ(sorted_entries(dir.path()), names);
            write_text(second, old_text);
        }
    }
    ASSERT_TRUE(s.write_shp3(path.c_str()));
    EXPECT_TRUE(read_text(second) == new_text);
    EXPECT_TRUE(links_kept());
    EXPECT_EQ(sorted_entries(dir.path()), names);
}

// The scratch file stays locked until it has replaced the target, so that a
// sweep by another instance (whose process ids mean nothing here) never
// takes a live one for a leftover.
TEST(saves_keep, the_scratch_file_stays_locked_until_the_rename)
{
    scratch_dir dir;
    replacing_file out(dir.file("t.pcs").c_str());
    ASSERT_NE(out.stream(), nullptr);
    std::fputs("text\n", out.stream());
    ASSERT_TRUE(out.prepare());
    const int fd = open(out.temporary_path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(fd);
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(read_text(dir.file("t.pcs")), "text\n");
    EXPECT_EQ(sorted_entries(dir.path()), std::vector<std::string>{"t.pcs"});
}

// Another instance of the program in a PID namespace of its own (a container
// beside the desktop) saves into the folder, sweeping it each time, while
// this one saves there.  To it this process's id names no process, so only
// the locks keep it off the live scratch files: every save must go through.
TEST(saves_keep, an_instance_in_another_pid_namespace_leaves_live_scratch_alone)
{
    scratch_dir dir;
    int ready[2], stop[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stop), 0);
    const long saver = static_cast<long>(getpid());
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(stop[1]);
        if (unshare(CLONE_NEWPID) != 0) _exit(77);
        const pid_t inner = fork();
        if (inner == 0) {
            if (!process_gone(saver)) _exit(78);
            fcntl(stop[0], F_SETFL, O_NONBLOCK);
            if (::write(ready[1], "r", 1) != 1) _exit(3);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            char byte;
            bool saved = true;
            while (::read(stop[0], &byte, 1) < 0 && errno == EAGAIN &&
                   std::chrono::steady_clock::now() < end) {
                bool opened = false;
                std::string error;
                saved = write_session_text(dir.file("theirs.pcs").c_str(), "theirs\n", opened,
                                           error) && saved;
            }
            _exit(saved ? 0 : 6);
        }
        int status = 0;
        if (inner < 0 || waitpid(inner, &status, 0) != inner) _exit(4);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 5);
    }
    close(ready[1]);
    close(stop[0]);
    pollfd started = {ready[0], POLLIN, 0};
    const bool sweeping = poll(&started, 1, 10000) == 1 && (started.revents & POLLIN);
    close(ready[0]);
    int failures = 0;
    std::string last_error;
    if (sweeping) {
        for (int i = 0; i < 400; ++i) {
            bool opened = false;
            std::string error;
            if (!write_session_text(dir.file("shared.pcs").c_str(),
                                    "session " + std::to_string(i) + "\n", opened, error)) {
                ++failures;
                last_error = error;
            }
        }
    }
    close(stop[1]);
    const int status = hostile_files::wait_for_child(child, std::chrono::seconds(30));
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "the other instance did not end";
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no PID namespace can be made here";
    if (WEXITSTATUS(status) == 78) GTEST_SKIP() << "the other namespace sees this process";
    ASSERT_TRUE(sweeping);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "6: a save of the other instance failed";
    EXPECT_EQ(failures, 0) << last_error;
    EXPECT_EQ(read_text(dir.file("shared.pcs")), "session 399\n");
    EXPECT_EQ(sorted_entries(dir.path()), (std::vector<std::string>{"shared.pcs", "theirs.pcs"}));
}

// Another user of a sticky shared folder plants a kept file and a new file
// under the scratch names of a file of the saver's that they cannot write:
// the kept one a hard link to a file of the saver's they may write, the new
// one the saver's file with a line more, so that the file looks half
// rewritten.  Or only the new one, beside earlier contents that a killed save
// of the saver's kept there.  The saver's next save must not write over it.
TEST(saves_keep, planted_scratch_names_never_write_over_a_file)
{
    if (!may_change_owners()) GTEST_SKIP() << "files cannot be given to other users here";
    const actor colleague_in_lab = {false, colleague_uid, lab_gid, {lab_gid}};
    struct planting {
        const char* label;
        actor sweeper;
        uid_t linked_owner;
        gid_t linked_group;
        mode_t linked_mode;
        bool linked_shorter;  // the linked file is shorter than the victim
        bool kept_by_saver = false;  // the kept file is one a save left, not a link
    } plantings[] = {
        {"the saver's shared file, shorter", as_saver_in_lab, saver_uid, lab_gid, 0660, true},
        {"the saver's shared file, as long", as_saver_in_lab, saver_uid, lab_gid, 0660, false},
        {"a file of root's open to all", as_root, 0, 0, 0666, true},
        {"beside the saver's kept copy", as_saver_in_lab, saver_uid, saver_gid, 0400, true, true},
        {"beside root's kept copy", as_root, 0, 0, 0400, true, true},
    };
    const hostile_files::process_ids ids;
    for (const planting& p : plantings) {
        SCOPED_TRACE(p.label);
        scratch_dir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
        const std::string victim = dir.file("thesis.tex"), shared = dir.file("lab.dat");
        const std::string thesis = "chapter one\nchapter two\n";
        const std::string lab = p.linked_shorter ? std::string("lab\n")
                                                 : std::string(thesis.size() - 1, 'L') + "\n";
        const uid_t victim_owner = p.sweeper.uid;
        write_text(victim, thesis);
        write_text(shared, lab);
        ASSERT_TRUE(chown(victim.c_str(), victim_owner, p.sweeper.gid) == 0 &&
                    chmod(victim.c_str(), 0644) == 0);
        ASSERT_TRUE(chown(shared.c_str(), p.linked_owner, p.linked_group) == 0 &&
                    chmod(shared.c_str(), p.linked_mode) == 0);
        const std::string tail = ids.gone + "-1";
        if (p.kept_by_saver) {
            ASSERT_EQ(rename(shared.c_str(), (victim + scratch_old_mark + tail).c_str()), 0);
        }
        const outcome planted = run_as(colleague_in_lab, [&](std::string*) {
            write_text(victim + scratch_new_mark + tail, thesis + "more\n");
            return p.kept_by_saver ||
                   link(shared.c_str(), (victim + scratch_old_mark + tail).c_str()) == 0;
        });
        ASSERT_TRUE(planted.ran && planted.saved) << "the colleague could not plant the names";

        const outcome o = run_as(p.sweeper, [&](std::string* error) {
            return save_surface(dir.file("other.shp3"), "other", error);
        });
        ASSERT_TRUE(o.ran && o.saved) << o.error;
        EXPECT_EQ(read_text(victim), thesis);
        if (!p.kept_by_saver) {
            EXPECT_EQ(read_text(shared), lab);
        }
    }
}

// Two instances save at once into a file with a second hard link, which each
// writes in place: the file ends holding one save whole, never a mix.
TEST(saves_keep, two_saves_in_place_at_once_leave_one_whole)
{
    scratch_dir dir;
    const std::string path = dir.file("t.pcs"), second = dir.file("second.pcs");
    write_text(path, "session old\n");
    ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
    const std::size_t size = 4u << 20;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::fflush(nullptr);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                close(go[1]);
                char byte;
                pollfd started = {go[0], POLLIN, 0};
                if (poll(&started, 1, 10000) != 1 || ::read(go[0], &byte, 1) != 0) _exit(3);
                bool opened = false;
                std::string error;
                const bool ok = write_session_text(
                    path.c_str(), std::string(size - 1, i == 0 ? 'a' : 'b') + "\n", opened, error);
                _exit(ok ? 0 : 1);
            }
        }
        close(go[0]);
        close(go[1]);  // both start now
        int saved = 0;
        for (const pid_t child : children) {
            const int status = hostile_files::wait_for_child(child, std::chrono::seconds(60));
            ASSERT_TRUE(status != -1 && WIFEXITED(status));
            saved += WEXITSTATUS(status) == 0;
        }
        EXPECT_GE(saved, 1);
        const std::string text = read_text(second);
        EXPECT_TRUE(text == std::string(size - 1, 'a') + "\n" ||
                    text == std::string(size - 1, 'b') + "\n")
            << "a mix: " << std::count(text.begin(), text.end(), 'a') << " a, "
            << std::count(text.begin(), text.end(), 'b') << " b";
        EXPECT_EQ(sorted_entries(dir.path()), (std::vector<std::string>{"second.pcs", "t.pcs"}));
    }
}

// In a folder open to all, another user's link at the target's name is not
// followed by a save (root's above all): it could point at any file, made or
// not yet made.  The link stays, and what it points at is not touched.
TEST(saves_keep, a_link_another_user_made_in_a_folder_open_to_all_is_not_followed)
{
    if (!may_change_owners()) GTEST_SKIP() << "files cannot be given to other users here";
    const actor colleague = {false, colleague_uid, lab_gid, {lab_gid}};
    for (const saver& s : savers) {
        for (const bool made : {true, false}) {
            SCOPED_TRACE(std::string(s.label) + (made ? ": to a file of root's" : ": to no file"));
            scratch_dir dir, own;
            ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
            for (const std::string& name : s.names)
                if (made) write_text(own.file(name), "root's own\n");
            const outcome planted = run_as(colleague, [&](std::string*) {
                bool ok = true;
                for (const std::string& name : s.names)
                    ok = ok && symlink(own.file(name).c_str(), dir.file(name).c_str()) == 0;
                return ok;
            });
            ASSERT_TRUE(planted.ran && planted.saved) << "the colleague could not plant the links";

            const outcome o =
                run_as(as_root, [&](std::string* error) { return s.save(dir.path(), "new", error); });
            ASSERT_TRUE(o.ran);
            EXPECT_FALSE(o.saved);
            EXPECT_NE(o.error.find("a link another user made"), std::string::npos) << o.error;
            std::vector<std::string> names = made ? s.names : std::vector<std::string>();
            std::sort(names.begin(), names.end());
            EXPECT_EQ(sorted_entries(own.path()), names);
            for (const std::string& name : names) EXPECT_EQ(read_text(own.file(name)), "root's own\n");
            for (const std::string& name : s.names) {
                struct stat info;
                EXPECT_TRUE(lstat(dir.file(name).c_str(), &info) == 0 && S_ISLNK(info.st_mode));
            }
        }
    }
}

// A save killed while it copies a file it is to write in place leaves the
// file untouched, a cut copy and the new contents: the next save into the
// folder leaves the file as it is, also where the cut copy and the new
// contents together look like the file half rewritten.
TEST(saves_keep, a_copy_cut_by_a_kill_is_never_written_back)
{
    const std::string old_text = std::string(3 * 16384, 'o') + "\n";
    struct cut_case {
        const char* label;
        std::string new_text;
    } cases[] = {
        {"new contents that change only the first piece",
         "n" + old_text.substr(1)},
        {"new contents that add to the old", old_text + "more\n"},
    };
    const hostile_files::process_ids ids;
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.label);
        scratch_dir dir;
        const std::string path = dir.file("t.pcs"), second = dir.file("second.pcs");
        write_text(path, old_text);
        ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
        // What the killed save left: its scratch files as it made them.
        const std::string tail = ids.gone + "-1";
        write_text(path + scratch_new_mark + tail, c.new_text);
        ASSERT_EQ(chmod((path + scratch_new_mark + tail).c_str(), 0600), 0);
        write_text(path + scratch_old_mark + tail, old_text.substr(0, 16384));
        ASSERT_EQ(chmod((path + scratch_old_mark + tail).c_str(), 0600), 0);

        unrelated_save(dir);
        EXPECT_TRUE(read_text(second) == old_text) << read_text(second).size() << " bytes";
        EXPECT_EQ(sorted_entries(dir.path()), (std::vector<std::string>{"second.pcs", "t.pcs"}));
    }
}

}  // namespace
