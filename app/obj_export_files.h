#ifndef KORVEL_APP_OBJ_EXPORT_FILES_H
#define KORVEL_APP_OBJ_EXPORT_FILES_H

// The two files of an OBJ export (prefix + ".obj" and ".mtl").  The exporter
// writes them into a scratch directory beside the targets; only when both
// are complete do they replace the targets, so a failed export leaves a
// user's earlier files as they were.

#include <string>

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
    // Both written files into place; false with a reason when either is
    // missing or empty or cannot replace its target.
    bool commit(std::string* error);

private:
    std::string prefix_;
    std::string scratch_dir_;
    std::string scratch_prefix_;
};

#endif
