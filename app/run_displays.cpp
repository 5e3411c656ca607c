#include "plicora.h"

#include <vtkActor.h>
#include <vtkAxis.h>
#include <vtkCellArray.h>
#include <vtkChartXY.h>
#include <vtkContextScene.h>
#include <vtkContextView.h>
#include <vtkDepthSortPolyData.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPlot.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkTable.h>

#include "display_values.h"
#include "shell/shell_object.h"

namespace {

// The translucent constraint surface: sorted back to front along the
// camera, inside the pipeline so the order follows the camera as it moves.
void show_depth_sorted(vtkPolyData* polydata, vtkRenderer* renderer, vtkPolyDataMapper* mapper,
                       vtkActor* actor)
{
    vtkNew<vtkDepthSortPolyData> sort;
    sort->SetInputData(polydata);
    sort->SetDirectionToBackToFront();
    sort->SetVector(1, 1, 1);
    sort->SetCamera(renderer->GetActiveCamera());
    sort->SortScalarsOn();
    sort->Update();
    mapper->SetInputConnection(sort->GetOutputPort());
    actor->SetMapper(mapper);
    actor->GetProperty()->SetOpacity(0.35);
}

// A surface with its face geometry, vertex normals and thickness on mesh.
// The displays read the positions and what the face geometry derives from
// them, so the derivatives at the vertices (and their tables, half a
// gigabyte on the finest mesh) are left alone.
void place_with_thickness(spherical_mesh& mesh, const sh_surface& surface,
                          const Eigen::MatrixXd& thickness)
{
    mesh.evaluate_positions(surface.xc, surface.yc, surface.zc);
    mesh.compute_geometry();
    mesh.evaluate_scalar_field(thickness);
}

// Points X - o·N·offset per vertex of a mesh whose surface, geometry and
// thickness (vertex_field) are current.
void offset_points(const spherical_mesh& mesh, int orientation, double spacing, double half,
                   std::vector<mesh_point>& out)
{
    out.resize(mesh.n_vertices);
    for (int i = 0; i < mesh.n_vertices; ++i) {
        // With thickness 2, half 0.5, spacing 0.1 and orientation 1, d is 1.1 and the point moves
        // 1.1 against its normal; orientation -1 moves it 1.1 along the normal.
        const double d = orientation * (mesh.vertex_field[i] * half + spacing);
        for (int c = 0; c < 3; ++c) out[i][c] = mesh.points[i][c] - mesh.vertex_normals[i][c] * d;
    }
}

}  // namespace

void Plicora::build_constraint_surface()
{
    shell->update_reference_state();
    const spherical_mesh& mesh = *shell->midplane_surface->mesh;
    vtkNew<vtkCellArray> cells;
    fill_face_cells(mesh, cells);
    vtkNew<vtkPolyData> surface;
    surface->SetPolys(cells);
    set_points(surface, shell->constraint_surface_points, mesh.n_vertices);
    // The local polydata outlives this method because the sort filter, which the mapper is
    // connected to, keeps a reference to it.
    show_depth_sorted(surface, renderer, constraint_mapper, constraint_actor);
}

void Plicora::build_constraint_surface_hires()
{
    shell->update_reference_state();
    place_with_thickness(*display_mesh, *shell->undeformed_surface, shell->thickness_field);
    std::vector<mesh_point> points;
    offset_points(*display_mesh, shell->orientation, shell->constraint_spacing, 0.5, points);
    // Only the points are replaced; the faces already in constraint_polydata must follow the
    // vertex order of display_mesh.
    set_points(constraint_polydata, points, points.size());
    show_depth_sorted(constraint_polydata, renderer, constraint_mapper, constraint_actor);
}

void Plicora::colour_by_curvature(spherical_mesh& mesh, vtkPolyData* polydata)
{
    // vertex_mean_curvature must be current, so callers run compute_geometry first with
    // curvature_ready set.
    curvature_range(mesh.vertex_mean_curvature, scalar_range);
    vtkFloatArray* h = vtkFloatArray::New();
    h->Allocate(mesh.n_vertices);
    for (double v : mesh.vertex_mean_curvature)
        h->InsertNextValue(static_cast<float>(displayed_curvature(v)));
    polydata->GetPointData()->SetScalars(h);
    h->Delete();

    curvature_mapper->SetInputData(polydata);
    curvature_mapper->SetScalarRange(scalar_range);
    curvature_actor->SetMapper(curvature_mapper);
    // The bar shows the table that colours the surface.
    scalar_bar->SetLookupTable(curvature_mapper->GetLookupTable());
}

void Plicora::show_curvature_colours(spherical_mesh& mesh, vtkPolyData* polydata)
{
    colour_by_curvature(mesh, polydata);
    // The user's camera stays during a run: no axes, no reset.
    renderer->RemoveAllViewProps();
    scalar_bar->SetVisibility(1);
    renderer->AddActor2D(scalar_bar);
    renderer->AddActor(curvature_actor);
    if (show_constraint_surface) renderer->AddActor(constraint_actor);
    renderer->GetRenderWindow()->Render();
}

void Plicora::show_run_shape_hires()
{
    // The curvature comes from the same pass as the normals the offset uses.
    display_mesh->curvature_ready = true;
    place_with_thickness(*display_mesh, *shell->midplane_surface, shell->thickness_field);
    // The spacing is 0 here, so thickness 2 gives a shift of 1: the drawn shape lies half a
    // thickness from the midplane, without the gap that the constraint surface adds.
    offset_points(*display_mesh, shell->orientation, 0.0, 0.5, run_display_points);
    set_points(surface_polydata, run_display_points, run_display_points.size());
    show_curvature_colours(*display_mesh, surface_polydata);
}

void Plicora::show_run_shape()
{
    spherical_mesh& mesh = *shell->midplane_surface->mesh;
    vtkNew<vtkCellArray> cells;
    fill_face_cells(mesh, cells);
    vtkNew<vtkPolyData> outer;
    outer->SetPolys(cells);
    set_points(outer, shell->outer_surface_points, mesh.n_vertices);
    // Set before compute_geometry so that the same pass fills the curvature. The colours belong to
    // the midplane mesh and are laid on the outer points vertex by vertex, so both must share one
    // vertex order.
    mesh.curvature_ready = true;
    mesh.compute_geometry();
    show_curvature_colours(mesh, outer);
}

void Plicora::plot_energy(std::vector<double> history)
{
    // One value makes no line, so the plot already on screen stays.
    if (history.size() <= 1) return;
    const vtkIdType n = static_cast<vtkIdType>(history.size());

    vtkNew<vtkTable> table;
    vtkNew<vtkFloatArray> iteration;
    iteration->SetName("iteration number");
    vtkNew<vtkFloatArray> energy;
    energy->SetName("Energy");
    table->AddColumn(iteration);
    table->AddColumn(energy);
    // Sizes the columns the table has at this moment, so both must be added first; SetValue then
    // needs the rows to exist.
    table->SetNumberOfRows(n);
    for (vtkIdType i = 0; i < n; ++i) {
        table->SetValue(i, 0, static_cast<float>(i));
        table->SetValue(i, 1, static_cast<float>(history[i]));
    }

    vtkNew<vtkChartXY> chart;
    // The scene keeps its items between calls, and without this the new chart would be added to
    // the old one.
    energy_plot_view->GetScene()->ClearItems();
    energy_plot_view->GetScene()->AddItem(chart);
    chart->ClearPlots();
    chart->GetAxis(vtkAxis::LEFT)->SetTitle("Energy");
    chart->GetAxis(vtkAxis::BOTTOM)->SetTitle("iteration number");
    vtkPlot* line = chart->AddPlot(vtkChart::LINE);
    line->SetInputData(table, 0, 1);
    line->SetColor(0, 255, 0, 255);
    line->SetWidth(1.0);
    energy_plot_view->Render();
}
