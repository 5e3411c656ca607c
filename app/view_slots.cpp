// View buttons, view toggles, quarter turns of the working shape, the
// undeformed reference and the status report.

#include "plicora.h"

#include <vtkActor.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <iterator>
#include <sstream>

#include "app/parameter_reports.h"
#include "shell/shell_object.h"

namespace {

// A quarter turn in radians, pi/2.
constexpr double quarter_turn = 1.5707963267948966;

// Turns only the midplane surface, so the undeformed reference keeps its pose and the two can
// differ in orientation afterwards. The redraw comes last, once the surface is marked as changed.
void rotate_working_shape(Plicora& window, double a0, double a1, double a2, const char* text)
{
    sh_surface& s = *window.shell->midplane_surface;
    s.rotate(a0, a1, a2);
    s.dirty = true;
    window.report(text);
    window.draw_current_view();
}

}  // namespace

// The refusal comes before view_mode is touched, so a click during a run leaves the current view
// selected.
void Plicora::on_pushButton_section_clicked()
{
    if (refuse_during_run("section view")) return;
    view_mode = 0;
    draw_current_view();
}

void Plicora::on_pushButton_mid_plane_clicked()
{
    view_mode = 1;
    draw_current_view();
}

// Switches the active region view on and off. Leaving it leads to mode 1 whatever was shown
// before: from curvature (3), one click gives 2 and the next gives 1.
void Plicora::on_pushButton_active_region_view_clicked()
{
    const std::int32_t indices[6] = {shell->fold1_sf1_index, shell->fold1_sf2_index,
                                     shell->fold1_sf3_index, shell->fold2_sf1_index,
                                     shell->fold2_sf2_index, shell->fold2_sf3_index};
    // A negative index means no field is assigned. One assigned field in either fold is enough to
    // go on; with none, the click changes neither the mode nor the report.
    if (std::none_of(std::begin(indices), std::end(indices), [](std::int32_t i) { return i >= 0; }))
        return;
    view_mode = view_mode == 2 ? 1 : 2;
    // Has to precede the report and the redraw, which both work from the shell's current state.
    shell->update_active_region();
    report(fold_fractions_short_text(*shell));
    draw_current_view();
}

void Plicora::on_pushButton_curvature_clicked()
{
    view_mode = 3;
    draw_current_view();
}

void Plicora::on_pushButton_axis_toggle_clicked()
{
    show_axes = !show_axes;
    draw_current_view();
}

void Plicora::on_pushButton_cube_axis_toggle_clicked()
{
    show_cube_axes = !show_cube_axes;
    draw_current_view();
}

void Plicora::on_pushButton_constraint_surface_clicked()
{
    show_constraint_surface = !show_constraint_surface;
    constraint_actor->SetVisibility(show_constraint_surface ? 1 : 0);
    draw_current_view();
}

// Draws first so that ResetCamera fits the bounds of what is now visible. ResetCamera only moves
// the camera, hence the explicit Render afterwards.
void Plicora::on_pushButton_reset_view_clicked()
{
    draw_current_view();
    renderer->ResetCamera();
    renderer->GetRenderWindow()->Render();
}

// Needs all three angles, where the y turn uses the first alone and the z turn the second alone: a
// quarter turn about z carried out between a quarter turn about y and its reverse amounts to a
// turn about x.
void Plicora::on_pushButton_rot_x_clicked()
{
    rotate_working_shape(*this, quarter_turn, quarter_turn, -quarter_turn,
                         "Rotating current shape only around x-axis by pi/2 ");
}

void Plicora::on_pushButton_rot_y_clicked()
{
    rotate_working_shape(*this, quarter_turn, 0, 0,
                         "Rotating current shape only around y-axis by pi/2 ");
}

void Plicora::on_pushButton_rot_z_clicked()
{
    rotate_working_shape(*this, 0, quarter_turn, 0,
                         "Rotating current shape only around z-axis by pi/2 ");
}

void Plicora::on_pushButton_set_undef_clicked()
{
    report("Setting the undeformed shape to current one");
    shell->copy_midplane_to_undeformed();
    sh_surface& undeformed = *shell->undeformed_surface;
    // The copy makes everything derived from the old reference stale, so geometry, mesh and mesh
    // geometry are recomputed in that order before the constraint surface is built.
    undeformed.dirty = true;
    undeformed.compute_geometry();
    undeformed.update_mesh();
    undeformed.compute_mesh_geometry();
    build_constraint_surface();
    draw_current_view();
}

void Plicora::on_pushButton_status_clicked()
{
    if (refuse_during_run("status report")) return;
    std::ostringstream s;
    shell->print_report(s, *shell);
    if (ui.comboBox_sf1->currentIndex() > 0 && ui.comboBox_sf2->currentIndex() > 0 &&
        ui.comboBox_sf3->currentIndex() > 0) {
        sh_surface& working = *shell->midplane_surface;
        // Remembered because the energy is evaluated on the run mesh, while the surface has to
        // return to the mesh it came with.
        const int own_mesh = working.mesh->mesh_id;
        working.set_mesh(run_mesh_index);
        // Evaluated into E ahead of the output, so that the shell members streamed below are read
        // after the evaluation and not before it.
        const double E = shell->energy(1);
        s << "\n"
          << "Active region area fraction:" << shell->fold1_area_fraction << std::endl
          << "Volume enclosed by outer surface\t" << shell->outer_volume << std::endl
          << "Area of outer surface\t" << shell->outer_area << std::endl
          << "Volume enclosed by inner surface\t\t" << shell->inner_volume << std::endl
          << "Area of inner surface\t" << shell->inner_area << std::endl
          << "Shear and stretch: " << shell->stretch_energy << "\tBending: "
          << shell->bending_energy << "\nTotal energy:\n"
          << E << std::endl;
        // The offsets and mesh positions were made on the run mesh; rebuild them
        // on the restored one so that views and tests see one consistent state.
        working.set_mesh(own_mesh);
        shell->update_offset_surfaces();
    }
    report(s.str());
}

// A paint timer may still be running after this; it then finds an empty queue and does nothing.
void Plicora::on_pushButton_clear_clicked()
{
    report_pending.clear();  // waiting reports go with the rest
    ui.textBrowser_report->clear();
}
