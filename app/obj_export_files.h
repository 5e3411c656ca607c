#ifndef KORVEL_APP_OBJ_EXPORT_FILES_H
#define KORVEL_APP_OBJ_EXPORT_FILES_H

// The two files of an OBJ export (prefix + ".obj" and ".mtl").  The exporter
// writes them into a scratch directory beside the targets.  Only when both
// hold the whole scene are they copied beside the targets, made complete on
// disk, and replaced (replacing_file) one right after the other; a failure
// of the second puts the first target back.  So a failed export leaves a user's
// earlier pair as it was.  A kill between the two leaves a note
// (pair_journal) by which the next save into the folder puts the earlier
// .obj back, unless the .obj was changed since.
//
// The scratch directory is named .korvel-export-PID-XXXXXX and held locked
// while in use; a later save or export into the same folder removes the ones
// whose process is gone (remove_stale_scratch_files).

#include <string>

// What the exporter must have written for a scene: a "v" line per point, an
// "f" line per polygon (a strip of n points gives n - 2), and a material per
// drawn actor.
struct obj_scene_counts {
    long long vertices = 0;
    long long faces = 0;
    long long materials = 0;
};

// The counts of an exported pair, read back from its two files.
bool count_obj_export(const std::string& obj_path, const std::string& mtl_path,
                      obj_scene_counts& counts, std::string* error);

class obj_export_files {
public:
    // A chosen name already ending in ".obj" is taken as prefix + ".obj".
    explicit obj_export_files(const std::string& chosen_path);
    ~obj_export_files();
    obj_export_files(const obj_export_files&) = delete;
    obj_export_files& operator=(const obj_export_files&) = delete;

    const std::string& prefix() const { return prefix_; }
    std::string obj_path() const { return prefix_ + ".obj"; }
    std::string mtl_path() const { return prefix_ + ".mtl"; }

    // Creates the scratch directory; false with a reason when it cannot.
    bool ready(std::string* error);
    // The prefix to give the exporter (same file name, scratch directory).
    const std::string& scratch_prefix() const { return scratch_prefix_; }
    // Both written files into place; false with a reason when either does
    // not hold the expected scene or cannot replace its target.
    bool commit(const obj_scene_counts& expected, std::string* error);

private:
    std::string prefix_;
    std::string scratch_dir_;
    std::string scratch_prefix_;
    int scratch_lock_ = -1;
};

#endif
