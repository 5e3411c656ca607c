/*
 * Builds the main window's starting state and holds helpers that later loads and redraws can
 * reuse. The constructor goes from the form and the edition's settings to the shell, then to the
 * display meshes sized from the shell's degrees, and last to the VTK scene drawn from both. That
 * order matters: the per-vertex fold vectors take their length from a display mesh, the axes take
 * theirs from the shell's coefficients, and the first draw needs the renderer, actors and triangle
 * lists in place.
 */
#include "plicora.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <vtkActor.h>
#include <vtkAxesActor.h>
#include <vtkCellArray.h>
#include <vtkContextView.h>
#include <vtkCubeAxesActor.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkTextProperty.h>

#include <omp.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "display_values.h"
#include "edition.h"
#include "shell/shell_object.h"

namespace {

// The progress labels keep one width so the dialog does not resize.
QString padded(const char* text, int width)
{
    // leftJustified adds spaces but cuts nothing, so a text longer than width comes back whole.
    return QString::fromLatin1(text).leftJustified(width, QLatin1Char(' '));
}

// The constructor keeps the GUI thread busy, so the event loop is run by hand here to let the
// dialog repaint between stages.
void step(QProgressDialog& progress, int value, const QString& label)
{
    progress.setValue(value);
    progress.setLabelText(label);
    QCoreApplication::processEvents();
}

}  // namespace

Plicora::Plicora(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    QProgressDialog progress("Starting KORVEL components...", "Abort", 0, 100);
    progress.setWindowModality(Qt::WindowModal);

    // Creates the widgets, so it must precede the search for line edits below and each use of ui.
    ui.setupUi(this);
    // The form's defaults shown from their first character, as every value
    // the program writes later.
    for (QLineEdit* field : findChildren<QLineEdit*>()) field->setCursorPosition(0);
    srand(time(0));

    // The edition is dereferenced at once, so window_edition must be set before a window is
    // constructed.
    const edition_constants& edition = *window_edition;
    std::ostringstream banner;
    banner << "Thick-shell mechanics of tissue folding on spherical-harmonic surfaces "
           << edition.banner_suffix << std::endl;
    banner << "Written by the KORVEL developers" << std::endl;
    banner << "(c) 2026 The KORVEL project. All rights reserved." << std::endl;
    banner << "-------------------------------------------------------------" << std::endl;
    banner << std::endl;

    // Above legacy_session_version (1000), so sessions of this version include the two model check
    // boxes.
    session_version = 2000;
    current_lmax = edition.lmax;
    current_glmax = edition.glmax;
    current_gdim = edition.gdim;
    gdim_fit = edition.gdim_fit;
    const int shell_mesh_id = 2;
    const int display_mesh_id = edition.display_mesh_id;
    run_mesh_index = 1;
    optimizer = nullptr;

    // Set before the first geometry computation, so that the OpenMP regions and Eigen products
    // below already run with two threads.
    omp_set_num_threads(2);
    Eigen::setNbThreads(2);

    step(progress, 10, padded("Initializing the shell object: 1 of 3 (please wait)....", 76));
    shell = new shell_object(current_lmax, current_gdim, shell_mesh_id, current_glmax);
    shell->midplane_surface->compute_geometry();
    shell->midplane_surface->compute_mesh_geometry();

    step(progress, 20, padded("Initializing the shell object: 2 of 3 (please wait)....", 76));
    shell->undeformed_surface->compute_geometry();
    shell->undeformed_surface->compute_mesh_geometry();

    step(progress, 30, padded("Initializing the shell object: 3 of 3 (please wait)....", 76));
    shell->expression_field_surface->compute_geometry();
    shell->expression_field_surface->compute_mesh_geometry();

    step(progress, 40,
         "Initializing the surface visualization components: 1 of 2 (please wait) ....");
    display_mesh = new spherical_mesh(shell->midplane_surface->basis->L_max, display_mesh_id);

    step(progress, 80,
         "Initializing the surface visualization components: 2 of 2 (please wait) ....");
    // Same mesh id as display_mesh but the expression field's degree, which can differ from the
    // mid-plane's, hence a second mesh object.
    field_display_mesh = new spherical_mesh(shell->get_expression_lmax(), display_mesh_id);
    // Sizes the six vectors to one zero per vertex of field_display_mesh, so the mesh has to exist
    // first.
    for (std::vector<double>* v : fold_vertex_vectors()) v->assign(field_display_mesh->n_vertices, 0.0);

    step(progress, 90, padded("Initializing the optimization components....", 77));
    // One row per coefficient, (L+1)² in number: degree 16 gives 17² = 289, and each mask gets
    // that length.
    const int n_coefficients = shell->midplane_surface->xc.rows();
    set_all_free(symmetry_mask_x, n_coefficients);
    set_all_free(symmetry_mask_y, n_coefficients);
    set_all_free(symmetry_mask_z, n_coefficients);
    lmax_fit = shell->midplane_surface->basis->L_max;
    // These three switches, the resolution flag and the plot step start at the same values as the
    // defaults in session_settings.
    intersection_test_vm = true;
    intersection_test_inner = true;
    intersection_test_outer = true;
    show_hi_resolution = true;
    fitting_plot_step = 20;
    volume_penalty_weight = 1e10;
    intersection_penalty_weight = 1e15;
    topology_penalty_weight = 1000;
    evaluation_count = 0;
    axes_scale_factor = 3;
    shape_file_path.clear();
    stop_requested = false;
    show_constraint_surface = false;

    step(progress, 95, padded("Configuring visualization environment....", 77));
    scalar_range[0] = -0.5;
    scalar_range[1] = 1.3;
    renderer = vtkRenderer::New();
    ui.vtkWidget1->renderWindow()->AddRenderer(renderer);
    // Nonzero selects the whole surface; draw_export_scene takes 0 as the section view.
    view_mode = 1;
    show_axes = false;
    show_cube_axes = false;
    cube_axes_actor = vtkCubeAxesActor::New();
    axes_actor = vtkAxesActor::New();
    axes_actor->SetShaftTypeToLine();
    axes_actor->SetConeRadius(0.1);
    axes_actor->SetXAxisLabelText("x");
    axes_actor->SetYAxisLabelText("y");
    axes_actor->SetZAxisLabelText("z");

    // Scaling comes before update_axes_length so that the axes fit the enlarged shape. The 1.0
    // stands if the shape has no degree-1 terms, and dirty marks the geometry computed earlier as
    // out of date.
    shell->midplane_surface->scale(100);
    inverse_degree_one_max = 1.0;
    update_axes_length();
    shell->midplane_surface->dirty = true;

    surface_mapper = vtkPolyDataMapper::New();
    section_mapper_2 = vtkPolyDataMapper::New();
    section_mapper_3 = vtkPolyDataMapper::New();
    curvature_mapper = vtkPolyDataMapper::New();
    constraint_mapper = vtkPolyDataMapper::New();
    surface_actor = vtkActor::New();
    section_actor_2 = vtkActor::New();
    section_actor_3 = vtkActor::New();
    curvature_actor = vtkActor::New();
    constraint_actor = vtkActor::New();

    background_colour[0] = background_colour[1] = background_colour[2] = 0.5;
    renderer->SetBackground(background_colour);

    // Under VTK 9 the view must draw into the widget's own render window.
    energy_plot_view = vtkContextView::New();
    energy_plot_view->GetRenderer()->SetBackground(1, 1, 1);
    energy_plot_view->SetRenderWindow(ui.vtkWidget2->renderWindow());
    energy_plot_view->SetInteractor(ui.vtkWidget2->interactor());

    // Title and labels share this one property object, so a later change to it alters both.
    vtkTextProperty* text_property = vtkTextProperty::New();
    text_property->SetColor(0.02, 0.06, 0.62);
    text_property->SetFontFamilyToArial();
    text_property->SetFontSize(32);
    scalar_bar = vtkScalarBarActor::New();
    scalar_bar->SetNumberOfLabels(4);
    scalar_bar->SetTitleTextProperty(text_property);
    scalar_bar->SetTitle("Curvature");
    scalar_bar->SetMaximumWidthInPixels(80);
    scalar_bar->SetLabelTextProperty(text_property);
    text_property->Delete();  // the scalar bar holds it

    step(progress, 99, padded("Inializing fast processing capability....", 77));
    display_triangles = vtkCellArray::New();
    // Both polydata below share this one cell array, so the points given to either must follow
    // display_mesh's vertex order.
    fill_face_cells(*display_mesh, display_triangles);
    surface_polydata = vtkPolyData::New();
    surface_polydata->SetPolys(display_triangles);
    constraint_polydata = vtkPolyData::New();
    constraint_polydata->SetPolys(display_triangles);

    // Reaching the maximum of 100 makes the dialog reset and hide itself.
    step(progress, 100, padded("Launching application!", 77));
    for (const spherical_mesh* m : {shell->midplane_surface->mesh.get(), display_mesh})
        report_missing_neighbour_file(*m);
    draw_current_view();
    report(banner.str());
}

// The shell, the display meshes and the VTK objects live until the process
// ends; the widgets go with the Qt parent tree.
Plicora::~Plicora() {}

// The pointers lead into the current shell's own vectors: fetch them anew after shell is replaced
// rather than keeping them.
std::vector<std::vector<double>*> Plicora::fold_vertex_vectors()
{
    return {&shell->fold1_sf1_at_vertices, &shell->fold1_sf2_at_vertices,
            &shell->fold1_sf3_at_vertices, &shell->fold2_sf1_at_vertices,
            &shell->fold2_sf2_at_vertices, &shell->fold2_sf3_at_vertices};
}

void Plicora::update_axes_length()
{
    // A shape without degree-1 terms keeps the previous length.
    const double largest = max_degree_one_coefficient(*shell->midplane_surface);
    // Written as a negated comparison so that NaN is turned away along with zero, before the
    // division.
    if (!(largest > 0.0)) return;
    inverse_degree_one_max = 1.0 / largest;
    // Equals the scale factor times the largest coefficient: with factor 3 and largest 50, the
    // inverse is 0.02 and the length 150.
    const double length = axes_scale_factor / inverse_degree_one_max;
    axes_actor->SetTotalLength(length, length, length);
}

// AllocateExact does not preserve earlier contents, so calling this again for another mesh
// replaces the triangles instead of appending to them.
void Plicora::fill_face_cells(const spherical_mesh& mesh, vtkCellArray* cells)
{
    // The face tables count from 1, VTK from 0.
    cells->AllocateExact(mesh.n_faces, 3 * mesh.n_faces);
    for (int f = 0; f < mesh.n_faces; ++f) {
        // A face stored as 1, 5, 9 becomes points 0, 4, 8; unshifted, the highest vertex number
        // would point past the last point.
        const vtkIdType ids[3] = {mesh.face_a[f] - 1, mesh.face_b[f] - 1, mesh.face_c[f] - 1};
        cells->InsertNextCell(3, ids);
    }
}

// Judges by the first vertex's ring alone: an empty ring list or a zero count there is reported. A
// mesh without vertices passes silently, and a report does not stop the start.
void Plicora::report_missing_neighbour_file(const spherical_mesh& mesh)
{
    // The shell switches curvature_ready on and off; the rings tell what was read.
    if (mesh.n_vertices == 0 || (!mesh.vertex_rings.empty() && mesh.vertex_rings[0].count > 0))
        return;
    report(std::string("Could not initialize curvature information for curvature calculation "
                       "from triangular mesh: neighbour file ") +
           mesh.tri_file_name + " not found or not matching");
}
