/*
 * Builds the scene for the chosen view: section, midplane, active region or curvature. A draw
 * method brings the shell's derived data up to date, fills in points or colours, connects mapper
 * and actor, empties the renderer and ends in finish_view, which adds the actors and renders. The
 * midplane, active region and curvature views share surface_polydata, so its scalars are whatever
 * was last put there. The section view builds its own polydata each time and colours it from the
 * Fold 1 fields.
 */
#include "plicora.h"

#include <vtkActor.h>
#include <vtkAxesActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCubeAxesActor.h>
#include <vtkExtractEdges.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkUnsignedCharArray.h>

#include "display_values.h"
#include "shell/shell_object.h"

namespace {

// A colour array of rgb triples (0..255, fractions dropped by the array).
vtkUnsignedCharArray* colour_array(const std::vector<double>& rgb)
{
    // The caller owns the returned array and must Delete it once the point data holds its own
    // reference.
    vtkUnsignedCharArray* colours = vtkUnsignedCharArray::New();
    colours->SetNumberOfComponents(3);
    const vtkIdType n = static_cast<vtkIdType>(rgb.size() / 3);
    colours->SetNumberOfTuples(n);
    for (vtkIdType i = 0; i < n; ++i)
        colours->SetTuple3(i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return colours;
}

}  // namespace

// Copies the points into a new vtkPoints and leaves cells and scalars alone, so the polydata's
// cells must not refer to a vertex at or past count.
void Plicora::set_points(vtkPolyData* polydata, const std::vector<mesh_point>& points,
                         std::size_t count)
{
    vtkPoints* p = vtkPoints::New();
    p->SetDataTypeToDouble();
    // A count above the vector's size is cut down: 100 asked of 80 points copies 80.
    if (count > points.size()) count = points.size();
    p->SetNumberOfPoints(static_cast<vtkIdType>(count));
    for (std::size_t i = 0; i < count; ++i)
        p->SetPoint(static_cast<vtkIdType>(i), points[i][0], points[i][1], points[i][2]);
    polydata->SetPoints(p);
    p->Delete();
}

// The caller empties the renderer first, since nothing is removed here, and must have given
// bounds_actor its mapper, from which GetBounds gets the box.
void Plicora::finish_view(std::initializer_list<vtkActor*> actors, vtkActor* bounds_actor)
{
    if (show_axes) renderer->AddActor(axes_actor);
    if (show_cube_axes) {
        cube_axes_actor->SetBounds(bounds_actor->GetBounds());
        cube_axes_actor->SetCamera(renderer->GetActiveCamera());
        renderer->AddActor(cube_axes_actor);
    }
    if (show_constraint_surface) renderer->AddActor(constraint_actor);
    for (vtkActor* a : actors) renderer->AddActor(a);
    // Fits the camera to the props in the renderer, so it has to follow the AddActor calls.
    renderer->ResetCamera();
    renderer->GetRenderWindow()->Render();
}

void Plicora::draw_current_view()
{
    if (view_mode == 0) draw_section_view();
    if (view_mode == 1) draw_midplane_view();
    if (view_mode == 2) draw_active_region_view();
    if (view_mode == 3) draw_curvature_view();
}

void Plicora::update_surface_points()
{
    // Evaluates positions only, on the display mesh and from the coefficients, so the surface's
    // own mesh is not used; the curvature view computes the geometry afterwards itself.
    display_mesh->evaluate_positions(shell->midplane_surface->xc, shell->midplane_surface->yc,
                                     shell->midplane_surface->zc);
    set_points(surface_polydata, display_mesh->points, display_mesh->points.size());
}

void Plicora::update_midplane_polydata()
{
    update_surface_points();

    QComboBox* boxes[6] = {ui.comboBox_sf1,   ui.comboBox_sf2,   ui.comboBox_sf3,
                           ui.comboBox_sf1_2, ui.comboBox_sf2_2, ui.comboBox_sf3_2};
    const std::vector<std::vector<double>*> vectors = fold_vertex_vectors();
    const std::vector<double>* fields[6];
    // Entry 0 is no field and 1 to 3 are coordinate components, so field k sits at entry k + 4;
    // entry 5 is field 1. Null pointers keep their place, so a position still tells which fold and
    // slot it came from.
    for (int b = 0; b < 6; ++b) fields[b] = boxes[b]->currentIndex() > 3 ? vectors[b] : nullptr;

    std::vector<double> rgb;
    field_colours(fields, 6, display_mesh->n_vertices, scalar_range, rgb);
    vtkUnsignedCharArray* colours = colour_array(rgb);
    surface_polydata->GetPointData()->SetScalars(colours);
    colours->Delete();
}

void Plicora::update_active_region_polydata()
{
    // Fold 1 red, Fold 2 blue, both magenta, neither black.
    const Eigen::MatrixXd& fold1 = shell->fold1_vertex_mask;
    const Eigen::MatrixXd& fold2 = shell->fold2_vertex_mask;
    const int n = display_mesh->n_vertices;
    std::vector<double> rgb(3 * static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        // A vertex beyond the rows of a mask counts as outside that fold. Mask values 1 and 0 give
        // the triple (255, 0, 0).
        rgb[3 * i] = i < fold1.rows() ? fold1(i, 0) * 255 : 0.0;
        rgb[3 * i + 2] = i < fold2.rows() ? fold2(i, 0) * 255 : 0.0;
    }
    vtkUnsignedCharArray* colours = colour_array(rgb);
    surface_polydata->GetPointData()->SetScalars(colours);
    colours->Delete();
}

void Plicora::update_section_polydata(shell_object* shell, vtkPolyData* inner_polydata,
                                      vtkPolyData* outer_polydata, vtkPolyData* rim_polydata)
{
    vtkCellArray* triangles = vtkCellArray::New();
    for (const section_triangle& t : shell->section_triangles) {
        const vtkIdType ids[3] = {t[0], t[1], t[2]};
        triangles->InsertNextCell(3, ids);
    }
    // Both sides share one triangle array, so vertex i of the inner points must correspond to
    // vertex i of the outer points. The rim quads index their own points.
    inner_polydata->SetPolys(triangles);
    outer_polydata->SetPolys(triangles);
    triangles->Delete();
    set_points(inner_polydata, shell->inner_surface_points, shell->inner_surface_points.size());
    set_points(outer_polydata, shell->outer_surface_points, shell->outer_surface_points.size());

    vtkCellArray* quads = vtkCellArray::New();
    for (const section_quad& q : shell->section_rim_quads) {
        const vtkIdType ids[4] = {q[0], q[1], q[2], q[3]};
        quads->InsertNextCell(4, ids);
    }
    rim_polydata->SetPolys(quads);
    quads->Delete();
    set_points(rim_polydata, shell->section_rim_points, shell->section_rim_points.size());

    // The Fold 1 boxes colour the two sides, evaluated at the vertices the
    // sides are drawn on (the working surface's own mesh); a coordinate
    // component counts as a zero field.
    QComboBox* boxes[3] = {ui.comboBox_sf1, ui.comboBox_sf2, ui.comboBox_sf3};
    const std::int32_t indices[3] = {shell->fold1_sf1_index, shell->fold1_sf2_index,
                                     shell->fold1_sf3_index};
    spherical_mesh& field_mesh = *shell->expression_field_surface->mesh;
    const Eigen::MatrixXd& columns = shell->expression_field_surface->field_coefficients;
    const int n = static_cast<int>(shell->inner_surface_points.size());
    // Field values can be laid on the drawn vertices only if both surfaces use the same mesh;
    // equal counts alone would not show that, so the ids are compared too.
    const bool same_vertices = field_mesh.n_vertices == n &&
                               field_mesh.mesh_id == shell->midplane_surface->mesh->mesh_id;
    std::vector<double> values[3];
    const std::vector<double>* fields[3] = {nullptr, nullptr, nullptr};
    bool any = false;
    // evaluate_scalar_field overwrites vertex_field, so the field mesh's own values are saved here
    // and put back after the loop.
    const std::vector<double> kept_field = field_mesh.vertex_field;
    for (int b = 0; b < 3; ++b) {
        if (boxes[b]->currentIndex() <= 0) continue;
        any = true;
        // The zeros stay when the entry is a coordinate component, the index is out of range or
        // the meshes differ; the box still counts as chosen.
        values[b].assign(n, 0.0);
        if (boxes[b]->currentIndex() > 3 && indices[b] >= 0 && indices[b] < columns.cols() &&
            same_vertices) {
            field_mesh.evaluate_scalar_field(columns.col(indices[b]));
            values[b] = field_mesh.vertex_field;
        }
        fields[b] = &values[b];
    }
    field_mesh.vertex_field = kept_field;

    if (!any) {
        // Without scalars the mappers fall back to the plain actor colour.
        inner_polydata->GetPointData()->SetScalars(nullptr);
        outer_polydata->GetPointData()->SetScalars(nullptr);
        return;
    }
    std::vector<double> rgb;
    field_colours(fields, 3, n, scalar_range, rgb);
    vtkUnsignedCharArray* colours = colour_array(rgb);
    inner_polydata->GetPointData()->SetScalars(colours);
    outer_polydata->GetPointData()->SetScalars(colours);
    colours->Delete();
}

void Plicora::draw_section_view()
{
    shell->compute_section();
    // These local objects stay alive after the method returns because the mappers hold references
    // to them.
    vtkNew<vtkPolyData> inner, outer, rim;
    update_section_polydata(shell, inner, outer, rim);
    refresh_parameter_fields();

    surface_mapper->SetInputData(inner);
    section_mapper_2->SetInputData(outer);
    section_mapper_3->SetInputData(rim);
    for (vtkPolyDataMapper* m : {surface_mapper, section_mapper_2, section_mapper_3})
        m->SetScalarRange(scalar_range);
    surface_actor->SetMapper(surface_mapper);
    section_actor_2->SetMapper(section_mapper_2);
    section_actor_3->SetMapper(section_mapper_3);

    vtkNew<vtkExtractEdges> edges;
    edges->SetInputData(rim);
    vtkNew<vtkPolyDataMapper> edge_mapper;
    edge_mapper->SetInputConnection(edges->GetOutputPort());
    vtkNew<vtkActor> edge_actor;
    edge_actor->SetMapper(edge_mapper);
    edge_actor->GetProperty()->SetColor(1, 0.5, 0.5);

    renderer->RemoveAllViewProps();
    finish_view({surface_actor, section_actor_2, section_actor_3, edge_actor}, section_actor_2);
}

void Plicora::draw_midplane_view()
{
    shell->update_offset_surfaces();
    update_midplane_polydata();
    refresh_parameter_fields();
    surface_mapper->SetInputData(surface_polydata);
    surface_actor->SetMapper(surface_mapper);
    renderer->RemoveAllViewProps();
    finish_view({surface_actor}, surface_actor);
}

void Plicora::draw_active_region_view()
{
    shell->update_active_region();
    shell->update_offset_surfaces();
    update_active_region_polydata();
    refresh_parameter_fields();
    surface_mapper->SetInputData(surface_polydata);
    surface_actor->SetMapper(surface_mapper);
    renderer->RemoveAllViewProps();
    finish_view({surface_actor}, surface_actor);
}

void Plicora::draw_curvature_view()
{
    renderer->RemoveAllViewProps();
    shell->update_offset_surfaces();
    update_surface_points();

    // The working surface is on the display mesh by now, so the curvature computed here belongs to
    // the points drawn.
    display_mesh->curvature_ready = true;
    display_mesh->compute_geometry();
    colour_by_curvature(*display_mesh, surface_polydata);
    // finish_view does not know about the bar, so it is added here; this has to come after
    // RemoveAllViewProps, which would take it out again.
    renderer->AddActor2D(scalar_bar);

    finish_view({curvature_actor}, curvature_actor);
    ui.vtkWidget1->update();
}
