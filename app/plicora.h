#ifndef KORVEL_APP_PLICORA_H
#define KORVEL_APP_PLICORA_H

// The main window: owner of the form, the shell model, the two display
// meshes, the VTK scene, the report pane and the optimizers' state.
//
// Its sources are split by concern:
//   startup.cpp          constructor, destructor, banner
//   window_state.cpp     report pane, message box, degree changes, masks
//   scene_views.cpp      the four views of the upper 3-D widget
//   run_displays.cpp     constraint surface, run shapes, energy plot
//   parameter_slots.cpp  line edits, scalar-field boxes, check boxes
//   view_slots.cpp       view buttons, rotations, status, clear
//   shape_files.cpp      shape import and save, drag and drop, OBJ, exit
//   session_file.cpp     whole-session save and open
//   run_control.cpp      start and stop slots of the NLopt methods
//   nlopt_drivers.cpp    the NLopt runs and their callbacks
//   own_optimizers.cpp   Monte Carlo and particle swarm, their start slots

#include <QMainWindow>

#include <nlopt.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/parameter_limits.h"
#include "optimization/shape_intersection.h"
#include "ui_plicora.h"

class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QTimer;

class vtkActor;
class vtkAxesActor;
class vtkCellArray;
class vtkContextView;
class vtkCubeAxesActor;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkRenderer;
class vtkScalarBarActor;

class shell_object;
class sh_surface;
class spherical_mesh;
struct sbplx_settings;
struct cobyla_settings;
struct isres_settings;
struct monte_carlo_settings;
struct particle_swarm_settings;
using mesh_point = std::array<double, 3>;  // as in geometry/spherical_mesh.h

class Plicora : public QMainWindow {
    Q_OBJECT

public:
    Plicora(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    virtual ~Plicora();

    // ---- data members ------------------------------------------------------
    bool intersection_test_vm;      // outer surface against the constraint surface
    bool intersection_test_inner;   // inner offset surface against itself
    bool intersection_test_outer;   // outer offset surface against itself
    double volume_penalty_weight;
    double intersection_penalty_weight;
    double topology_penalty_weight;
    nlopt_opt optimizer;            // valid only during an NLopt run
    std::vector<double> parameter_scale_inverse;  // coefficient -> parameter
    std::vector<double> parameter_scale;          // parameter -> coefficient
    std::vector<double> energy_history;
    std::int32_t current_lmax;
    std::int32_t current_gdim;
    std::int32_t gdim_fit;
    std::int32_t evaluation_count;
    std::int32_t fitting_plot_step;
    std::int32_t session_version;
    shell_object* shell;
    spherical_mesh* display_mesh;
    spherical_mesh* field_display_mesh;
    std::string shape_file_path;
    std::int32_t view_mode;         // 0 section, 1 mid-plane, 2 active region, 3 curvature
    std::int32_t run_mesh_index;
    double scalar_range[2];
    bool show_axes;
    bool show_cube_axes;
    bool stop_requested;
    bool show_constraint_surface;
    vtkRenderer* renderer;
    vtkAxesActor* axes_actor;
    vtkCubeAxesActor* cube_axes_actor;
    vtkPolyDataMapper* surface_mapper;
    vtkPolyDataMapper* section_mapper_2;
    vtkPolyDataMapper* section_mapper_3;
    vtkPolyDataMapper* curvature_mapper;
    vtkPolyDataMapper* constraint_mapper;
    vtkActor* surface_actor;
    vtkActor* section_actor_2;
    vtkActor* section_actor_3;
    vtkActor* curvature_actor;
    vtkActor* constraint_actor;
    vtkCellArray* display_triangles;
    vtkPolyData* surface_polydata;
    vtkPolyData* constraint_polydata;
    vtkScalarBarActor* scalar_bar;
    vtkContextView* energy_plot_view;
    double background_colour[3];
    double axes_scale_factor;
    double inverse_degree_one_max;
    std::int32_t current_glmax;
    std::vector<bool> symmetry_mask_x;
    std::vector<bool> symmetry_mask_y;
    std::vector<bool> symmetry_mask_z;
    std::vector<std::int32_t> free_parameter_index;
    std::vector<double> full_parameters;
    std::int32_t lmax_fit;
    bool show_hi_resolution;
    std::vector<double> mc_step_size;
    Ui::PlicoraClass ui;

    // Set while an optimizer run is in progress (one run at a time).
    bool run_in_progress = false;

    // ---- report pane, message box, resolution (window_state.cpp) -----------
    void report(std::string text);
    void show_message(std::string text);
    void set_lmax(int L);
    void set_glmax(int gL);
    // Gauss grid of all three surfaces; the resolution fields follow.
    void set_gdim(int n);
    void apply_symmetry_masks();
    void apply_vfi_prior();

    // ---- views (scene_views.cpp) -------------------------------------------
    void draw_current_view();
    void draw_section_view();
    void draw_midplane_view();
    void draw_active_region_view();
    void draw_curvature_view();
    void update_midplane_polydata();
    void update_active_region_polydata();
    void update_section_polydata(shell_object* shell, vtkPolyData* inner_polydata,
                                 vtkPolyData* outer_polydata, vtkPolyData* rim_polydata);

    // ---- run displays (run_displays.cpp) -----------------------------------
    void build_constraint_surface();
    void build_constraint_surface_hires();
    void show_run_shape();
    void show_run_shape_hires();
    void plot_energy(std::vector<double> history);

    // ---- parameter fields (parameter_slots.cpp) ----------------------------
    void fill_scalar_field_combos();
    void apply_scalar_field_selection();
    void refresh_parameter_fields();
    // A text the program writes into a field, shown from its first
    // character however narrow the field; a value in 'g' format, six digits.
    static void write_field(QLineEdit* field, const QString& text);
    static void write_field(QLineEdit* field, double value);
    // "L max", "L max for scalar fields" and the grid field from the
    // surfaces themselves.
    void show_resolution_fields();

    // ---- shape files (shape_files.cpp) -------------------------------------
    void import_shp3(std::string path);
    std::string dropped_file_path(const QMimeData* mime_data);

    // ---- optimizers (nlopt_drivers.cpp, own_optimizers.cpp) ----------------
    int shape_intersects();
    bool shell_intersects();
    void run_cobyla();
    void run_sbplx();
    void run_isres();
    void run_metropolis_monte_carlo();
    void propose_monte_carlo_move(int& column, int& row, double& old_value);
    void run_particle_swarm();

public slots:
    virtual void on_checkBox_symmetry_stateChanged(int state);
    virtual void on_checkBox_symmetry_vfi_stateChanged(int state);
    virtual void on_checkBox_C_o_model_stateChanged(int state);
    virtual void on_checkBox_vm_stateChanged(int state);
    virtual void on_checkBox_inner_stateChanged(int state);
    virtual void on_checkBox_outer_stateChanged(int state);
    virtual void on_checkBox_HiRes_stateChanged(int state);
    virtual void on_pushButton_load_starting_clicked();
    virtual void on_pushButton_load_undeformed_clicked();
    virtual void on_pushButton_reset_view_clicked();
    virtual void on_pushButton_section_clicked();
    virtual void on_pushButton_mid_plane_clicked();
    virtual void on_pushButton_axis_toggle_clicked();
    virtual void on_pushButton_rot_z_clicked();
    virtual void on_pushButton_rot_y_clicked();
    virtual void on_pushButton_rot_x_clicked();
    virtual void on_pushButton_set_undef_clicked();
    virtual void on_pushButton_start_clicked();
    virtual void on_pushButton_status_clicked();
    virtual void on_pushButton_clear_clicked();
    virtual void on_pushButton_active_region_view_clicked();
    virtual void on_pushButton_cube_axis_toggle_clicked();
    virtual void on_pushButton_stop_clicked();
    virtual void on_pushButton_curvature_clicked();
    virtual void on_pushButton_constraint_surface_clicked();
    virtual void on_pushButton_start_PSO_clicked();
    virtual void on_pushButton_stop_PSO_clicked();
    virtual void on_pushButton_start_COBYLA_clicked();
    virtual void on_pushButton_stop_COBYLA_clicked();
    virtual void on_pushButton_start_SBPLX_clicked();
    virtual void on_pushButton_stop_SBPLX_clicked();
    virtual void on_pushButton_start_ISRES_clicked();
    virtual void on_pushButton_stop_ISRES_clicked();
    virtual void on_actionOpen_session_triggered();
    virtual void on_actionSave_session_triggered();
    virtual void on_actionExit_application_triggered();
    virtual void on_actionExport_obj_triggered();
    virtual void on_actionSave_shp3_triggered();
    virtual void on_lineEdit_D_editingFinished();
    virtual void on_lineEdit_active_region_curvature_editingFinished();
    virtual void on_lineEdit_active_region_curvature_2_editingFinished();
    virtual void on_lineEdit_stiff_fac_editingFinished();
    virtual void on_lineEdit_stiff_fac_2_editingFinished();
    virtual void on_lineEdit_poisson_editingFinished();
    virtual void on_lineEdit_young_editingFinished();
    virtual void on_lineEdit_VMscale_editingFinished();
    virtual void on_lineEdit_gdim_editingFinished();
    virtual void on_lineEdit_Lmax_editingFinished();
    virtual void on_lineEdit_gLmax_editingFinished();
    virtual void on_lineEdit_gamma1_editingFinished();
    virtual void on_lineEdit_gamma2_editingFinished();
    virtual void on_lineEdit_gamma3_editingFinished();
    virtual void on_lineEdit_gamma1_2_editingFinished();
    virtual void on_lineEdit_gamma2_2_editingFinished();
    virtual void on_lineEdit_gamma3_2_editingFinished();
    virtual void on_lineEdit_mp_cutoff_editingFinished();
    virtual void on_lineEdit_mp_cutoff_2_editingFinished();
    virtual void on_lineEdit_opt_plot_frequency_editingFinished();
    virtual void on_comboBox_sf1_currentIndexChanged(int val);
    virtual void on_comboBox_sf2_currentIndexChanged(int val);
    virtual void on_comboBox_sf3_currentIndexChanged(int val);
    virtual void on_comboBox_sf1_2_currentIndexChanged(int val);
    virtual void on_comboBox_sf2_2_currentIndexChanged(int val);
    virtual void on_comboBox_sf3_2_currentIndexChanged(int val);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public:
    // Helpers of each concern, beside the members above.

    // ---- start-up (startup.cpp) --------------------------------------------
    // The six per-vertex field vectors of the shell, Fold 1 sf1..sf3 then Fold 2.
    std::vector<std::vector<double>*> fold_vertex_vectors();
    // Axes length from the working surface's degree-1 coefficients.
    void update_axes_length();
    // One 0-based triangle per face of the mesh.
    static void fill_face_cells(const spherical_mesh& mesh, vtkCellArray* cells);
    // Says in the report pane when a mesh has no neighbour records.
    void report_missing_neighbour_file(const spherical_mesh& mesh);
    // Replaces a display mesh by a new one of degree L with the same mesh id.
    void replace_display_mesh(spherical_mesh*& mesh, int L);
    // Ends every view: toggled actors, the view's actors, camera reset, render.
    void finish_view(std::initializer_list<vtkActor*> actors, vtkActor* bounds_actor);
    // The working surface on the display mesh, as the points of surface_polydata.
    void update_surface_points();
    // Discrete mean curvature of mesh (its geometry computed with
    // curvature_ready set) as the scalars of polydata, shown by the
    // curvature mapper and actor and the scalar bar.
    void colour_by_curvature(spherical_mesh& mesh, vtkPolyData* polydata);
    // Curvature colours of a run display on mesh (geometry as for
    // colour_by_curvature), into polydata, and render.
    void show_curvature_colours(spherical_mesh& mesh, vtkPolyData* polydata);
    // Double-precision points from a list, into polydata.
    static void set_points(vtkPolyData* polydata, const std::vector<mesh_point>& points,
                           std::size_t count);
    // Outer points of the high-resolution run display, kept between calls.
    std::vector<mesh_point> run_display_points;

    // ---- parameter slots (parameter_slots.cpp) -----------------------------

    // ---- view slots (view_slots.cpp) ---------------------------------------

    // ---- shape files (shape_files.cpp) -------------------------------------
    // The actions behind the file dialogs, for a path already chosen.
    void load_starting_shape(const std::string& path);
    bool save_shape(const std::string& path);
    bool export_obj(const std::string& chosen_path);
    // The plain scene that the OBJ export writes.
    void draw_export_scene();

    // ---- session file (session_file.cpp) -----------------------------------
    // The actions behind the file dialogs.  A file that cannot be written or
    // read is said in a message box and changes nothing.
    bool save_session(const std::string& path);
    void open_session(const std::string& path);
    // The refusal line of every SBPLX, COBYLA and ISRES field that its Start
    // would refuse, as Start gives it; a session save refuses with them.
    std::vector<std::string> start_refusals();

    // ---- run control and NLopt runs (run_control.cpp, nlopt_drivers.cpp) ---
    // While a run is in progress: reports "Optimization in progress: <what>
    // refused" and returns true; otherwise returns false.  Every action that
    // would start a second run or change the degree, grid, mesh, shape or
    // session calls it first.
    bool refuse_during_run(const char* what);
    // Set when the window was closed or the program asked to exit during a
    // run; the run's start slot quits once the run has unwound.
    bool quit_after_run = false;
    // Closing during a run raises the stop flag and waits for the run to end.
    void closeEvent(QCloseEvent* event) override;
    // Redraw of the run shape and the energy plot when call number
    // evaluation_count is due.
    void redraw_run_if_due();
    // The fitting degree from a tab's field, or -1 (reported) when it does
    // not convert, lies outside 1 .. the degree cap, or is a raise the degree
    // field would refuse.  With refused given, the refusal line goes there
    // instead of the report pane.
    int read_fitting_degree(QLineEdit* field, const char* tab,
                            std::vector<std::string>* refused = nullptr);
    // Preparation shared by the COBYLA and SBPLX starts for fitting degree L:
    // degree, grid, run mesh, centring, E0 and the status block appended to
    // message.  Returns the mesh id to restore.
    int prepare_nlopt_run(int L, std::string& message);
    // Run mesh, centring, E0 with a full update; the status block completes
    // message, which is reported and emptied.  Returns the mesh id to restore.
    int start_on_run_mesh(std::string& message);
    // Ends a start slot: mesh restored, run flag cleared, quit if asked.
    void finish_run(int own_mesh_id);
    // One number of an optimizer tab: its field, the caption a refusal
    // names, the rule, and the whole or real value it goes into.
    struct setting_field {
        setting_field(QLineEdit* f, const char* n, parameter_rule r, int& v)
            : field(f), name(n), rule(r), whole(&v) {}
        setting_field(QLineEdit* f, const char* n, parameter_rule r, double& v)
            : field(f), name(n), rule(r), real(&v) {}
        QLineEdit* field;
        const char* name;
        parameter_rule rule;
        int* whole = nullptr;
        double* real = nullptr;
    };
    // Reads every field through its rule and reports each refused text in
    // the refusal form (into refused instead, when given); true when all
    // were taken.  A Start reads its tab's settings before anything changes,
    // so a typing slip runs nothing.
    bool read_settings(std::initializer_list<setting_field> fields,
                       std::vector<std::string>* refused = nullptr);
    // One tab's settings, fitting degree aside (read_fitting_degree).
    bool read_settings(sbplx_settings& s, std::vector<std::string>* refused = nullptr);
    bool read_settings(cobyla_settings& s, std::vector<std::string>* refused = nullptr);
    bool read_settings(isres_settings& s, std::vector<std::string>* refused = nullptr);
    bool read_settings(monte_carlo_settings& s);
    bool read_settings(particle_swarm_settings& s);
    // Runs the optimizer set up in `optimizer` from x (left at the result,
    // or at the start when no evaluation was finite), reports the outcome,
    // NLopt's reason and the time, evaluates objective once more at x and
    // destroys the optimizer.
    void optimize_and_finish(const char* method, nlopt_func objective, std::vector<double>& x,
                             double best_value);
    // Set by the objectives once an evaluation of the NLopt run in progress
    // gave a finite value.
    bool finite_energy_found = false;
    // Boxes and orders the intersection test keeps between calls (the
    // constraint surface's for as long as it stays the same).
    intersection_workspace intersection_work;

    // ---- report pane painting (window_state.cpp) ---------------------------
    // Outside a run every report is in the pane before report returns.
    // During a run reports wait in report_pending and go into the pane, in
    // order, with one scroll to the end and one paint, at most once per
    // report_paint_interval_ms; the timer puts in the last ones of a burst,
    // and the run's end puts in the rest.
    static constexpr int report_paint_interval_ms = 33;
    void paint_pending_report();
    QTimer* report_paint_timer = nullptr;
    std::vector<QString> report_pending;
    std::int64_t report_last_paint_ms = -1000000;

    // ---- Monte Carlo and particle swarm (own_optimizers.cpp) ---------------
};

#endif
