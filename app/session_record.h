#ifndef KORVEL_APP_SESSION_RECORD_H
#define KORVEL_APP_SESSION_RECORD_H

// The session file (*.pcs) as plain data, without widgets: the writer, and a
// reader that takes the whole file apart and checks every item before the
// window takes anything from it.
//
// Layout: "version", the session version, the shell label, the shell block,
// then the window's items (labelled flags and the plot step, the two
// model check boxes for versions above 1000, the optimizer tab and the
// settings of the SBPLX, COBYLA and ISRES tabs).  Labels are skipped unread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "app/parameter_limits.h"

class shell_object;

constexpr int legacy_session_version = 1000;  // files up to this have no model check boxes
constexpr int optimizer_tab_count = 5;        // ISRES, SBPLX, COBYLA, PSO, MMC

// The optimizer-tab line edits kept in a session, in file order.
struct tab_setting {
    const char* line_edit;  // object name in the form
    bool whole_number;      // written as an int, else as a double
    parameter_rule rule;    // what the reader accepts, as the field's own check
};
constexpr int tab_setting_count = 16;
extern const tab_setting tab_settings[tab_setting_count];

// The window's own items of a session.
struct session_settings {
    bool intersection_test_vm = true;
    bool intersection_test_inner = true;
    bool intersection_test_outer = true;
    bool show_hi_resolution = true;
    int fitting_plot_step = 20;
    bool preferred_curvature_model = false;  // checkBox_C_o_model
    bool use_mirror_symmetry = false;        // checkBox_symmetry
    int optimizer_tab = 1;
    // In the order of tab_settings; whole numbers are held exactly.  The
    // form's defaults.
    double tab_values[tab_setting_count] = {36,    500000, 1e24, 0.1, 0.05, 8,   10000, 1e-4,
                                            0.1,   1e-6,   9,    10000, 0,  -0.1, 0.1,  1e-6};
};

// Writes the whole session.  The stream should carry the classic locale.
// The shell block is judged by the reader's own check as printed: a value
// that six digits would carry over its bound is written with the digits it
// needs to read back exactly.  What the reader would refuse even so is not
// written: the stream's failbit is set instead, and session_refusal says why.
std::ostream& write_session(std::ostream& os, int session_version, const shell_object& shell,
                            const session_settings& settings);
// Why write_session refuses (a shell its reader would not read back, with
// the reader's reason; a window item that is not a finite number or that the
// reader's rule refuses), or empty.
std::string session_refusal(const shell_object& shell, const session_settings& settings);

// Largest session file the reader accepts: far beyond what the degree and
// grid caps let three surfaces fill, small enough to hold in memory.
constexpr std::size_t max_session_file_bytes = std::size_t(256) << 20;

// Reads a regular file of at most max_session_file_bytes into text.  On
// failure returns false; opened tells whether the file could be opened at all.
bool read_session_text(const char* path, std::string& text, bool& opened, std::string& error);

// Replaces the file at path by text through a temporary file: on any failure
// the old file stays as it was.  A text longer than max_session_file_bytes is
// refused before anything is touched.  opened is false only when the file
// could not be opened for writing.
bool write_session_text(const char* path, const std::string& text, bool& opened,
                        std::string& error);

struct session_record {
    int version = 0;
    session_settings settings;
    std::size_t shell_block_begin = 0;  // byte range of the shell block in the text
    std::size_t shell_block_end = 0;
    // The shell the block describes, built by stage_shell_block.
    std::unique_ptr<shell_object> shell;
};

// First step: the version and the window's items, found from the end of the
// text, which nothing may follow.  Builds nothing.  When they are not there,
// the file is read forward and error says in which block and at which item
// it stops ("shell: midplane_surface: the file ends in xc value 12 of 289",
// "window settings: the file ends in lineEdit_ISRES_vtol").
bool parse_session_items(const std::string& text, session_record& record, std::string& error);

// The window a session is opened into: the working degree that the shapes
// are brought to and the mesh ids of the two display meshes.
struct window_resolution {
    int lmax;
    int display_mesh_id;
    int field_display_mesh_id;
};

// Resolution of one surface as a file gives it.
struct surface_layout {
    int L_max;
    int gdim;
    int mesh_id;
};

// Bytes of tables the window holds once a session with these surfaces
// (mid-plane, undeformed, expression field) is open: each surface at the
// larger of its file degree and the degree it is brought to, and with a
// window the two display meshes; -1 when too large to count.
std::int64_t session_table_bytes(const surface_layout (&surfaces)[3],
                                 const window_resolution* window);
// Empty when such a session may be opened; otherwise why not.  Checks what
// the degree, grid and L max fields check for the same settings, then the
// whole session against max_session_bytes.
std::string session_resolution_refusal(const surface_layout (&surfaces)[3],
                                       const window_resolution* window);

// Second step: reads the shell block into a new shell that takes from current
// what a session does not keep (the fold 2 items of a legacy block, the
// preferred-curvature switch, the per-vertex fields), and checks that the
// block ends where the window's items begin and that every scalar-field
// index names a column.  Before anything is built it applies the fields'
// rules to the values the form also sets, requires every coefficient, field
// value, modulus and thickness value to be finite, and checks the
// resolutions (session_resolution_refusal, with window when given).  On
// failure current is untouched and nothing is kept.
bool stage_shell_block(const std::string& text, const shell_object& current,
                       session_record& record, std::string& error,
                       const window_resolution* window = nullptr);

#endif
