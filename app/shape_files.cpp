// Shape files (open as the model, open as the starting shape, save), drops of
// shape files on the window, OBJ export of the 3-D scene, and exit.

#include "plicora.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkAssemblyNode.h>
#include <vtkAssemblyPath.h>
#include <vtkAxesActor.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkOBJExporter.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include <sys/stat.h>

#include "app/local_paths.h"
#include "app/obj_export_files.h"
#include "app/shape_record.h"
#include "geometry/platform_io.h"
#include "shell/shell_object.h"

namespace {

// Pads the label to 72 characters so that a shorter text does not change its length from step to
// step. processEvents lets the dialog repaint while the import holds the event loop, which also
// means that other waiting events are handled between two steps.
void import_step(QProgressDialog& progress, Plicora& window, int value, const char* label,
                 const char* report_text)
{
    progress.setValue(value);
    progress.setLabelText(QString(label).leftJustified(72, ' '));
    QCoreApplication::processEvents();
    window.report(report_text);
}

// Centring comes first, so that the computed geometry belongs to the surface in its final
// position.
void centre_and_compute(sh_surface& s)
{
    s.center_at_origin();
    s.dirty = true;
    s.compute_geometry();
}

}  // namespace

void Plicora::import_shp3(std::string path)
{
    if (refuse_during_run("shape import")) return;
    // The whole file is read and checked once, before anything changes; the
    // record is then cut or padded to each surface's own degree.
    sh_surface* carrier = shell->midplane_surface.get();
    // Reads with the surface of the highest degree, so that the record is not cut below what
    // another surface can use. With degrees 8 for the midplane, 8 and 12, the carrier is the one
    // with 12; on a tie the midplane stays.
    for (sh_surface* s : {shell->undeformed_surface.get(), shell->expression_field_surface.get()})
        if (s->basis->L_max > carrier->basis->L_max) carrier = s;
    shape_record record;
    std::string reason;
    if (!read_shape_record(*carrier, path.c_str(), record, &reason)) {
        show_message("The shape file " + path + " was not imported: " + reason + ".");
        return;
    }

    QProgressDialog progress("Starting Plicora components...", "Abort", 0, 100);
    progress.setWindowModality(Qt::WindowModal);
    QCoreApplication::processEvents();

    std::ostringstream s;
    s << "Importing shp3 data from disk.\nFile: " << path << std::endl << " please wait ..... ";
    report(s.str());

    // Live signals: each box that changes clears its Fold 1 slot and redraws.
    ui.comboBox_sf1->setCurrentIndex(0);
    // These resets come before any surface is replaced, so the redraws they set off still find the
    // old, complete shell.
    ui.comboBox_sf2->setCurrentIndex(0);
    ui.comboBox_sf3->setCurrentIndex(0);

    import_step(progress, *this, 20, "Configuring gene expression pattern .....",
                "\nConfiguring gene expression pattern ..... ");
    // The same record goes to all three surfaces in turn; each is centred and computed before the
    // next one is touched.
    apply_shape_record(record, *shell->expression_field_surface);
    centre_and_compute(*shell->expression_field_surface);

    import_step(progress, *this, 40, "Configuring undeformed geometry .....",
                "\nConfiguring undeformed geometry ..... ");
    apply_shape_record(record, *shell->undeformed_surface);
    centre_and_compute(*shell->undeformed_surface);

    import_step(progress, *this, 60, "Configuring working geometry .....",
                "\nConfiguring working geometry ..... ");
    apply_shape_record(record, *shell->midplane_surface);
    centre_and_compute(*shell->midplane_surface);

    import_step(progress, *this, 80, "Configuring shell material .....",
                "\nConfiguring shell object ..... ");
    // Needs the midplane in its final state, which is why it follows the last apply and compute.
    shell->copy_midplane_to_undeformed();
    // The orientation found for the old shape does not carry over. It is reset before the offset
    // surfaces are rebuilt.
    shell->orientation_set = false;
    shell->orientation = 1;
    shell->update_offset_surfaces();
    fill_scalar_field_combos();
    // An old index could lie beyond the columns of the new shape. The combo box resets above
    // concern Fold 1 only, so all six are cleared here.
    for (std::int32_t* index : {&shell->fold1_sf1_index, &shell->fold1_sf2_index,
                                &shell->fold1_sf3_index, &shell->fold2_sf1_index,
                                &shell->fold2_sf2_index, &shell->fold2_sf3_index})
        *index = -1;
    // No field is selected, so every per-vertex vector is zero again.
    for (std::vector<double>* v : fold_vertex_vectors()) v->assign(field_display_mesh->n_vertices, 0.0);

    import_step(progress, *this, 90, "Configuring display parameters .....",
                "\nConfiguring display parameters ..... ");
    build_constraint_surface();
    update_axes_length();
    setWindowTitle(display_path(path));
    // Drawing waits until surfaces, indices, per-vertex vectors and constraint surface all belong
    // to the new shape.
    draw_current_view();

    report("\nDone!\n");
    progress.setValue(100);
}

void Plicora::on_pushButton_load_undeformed_clicked()
{
    if (refuse_during_run("shape import")) return;
    shape_file_path =
        local_path(QFileDialog::getOpenFileName(ui.vtkWidget1, "Open shape file ...", "*.shp3", ""));
    // An empty path means that no file was chosen, and the model stays as it is.
    if (!shape_file_path.empty()) import_shp3(shape_file_path);
    ui.checkBox_symmetry->setChecked(false);
}

void Plicora::on_pushButton_load_starting_clicked()
{
    if (refuse_during_run("starting shape load")) return;
    shape_file_path = local_path(
        QFileDialog::getOpenFileName(ui.vtkWidget1, "Open starting shape file ...", "*.shp3", ""));
    if (shape_file_path.empty()) return;
    load_starting_shape(shape_file_path);
}

void Plicora::load_starting_shape(const std::string& path)
{
    // Only the working surface is replaced. The undeformed and the expression-field surface keep
    // the model, so the calculation starts from another shape of the same shell.
    sh_surface& working = *shell->midplane_surface;
    std::string reason;
    // The reader leaves the surface as it was when it refuses the file.
    if (!working.read_shp3(path.c_str(), &reason)) {
        show_message("The starting shape " + path + " was not loaded: " + reason + ".");
        return;
    }
    centre_and_compute(working);
    // Reset before the offset surfaces are updated, as in import_shp3, since the new shape may be
    // oriented differently.
    shell->orientation_set = false;
    shell->orientation = 1;
    shell->update_offset_surfaces();
    update_axes_length();
    draw_current_view();
}

void Plicora::on_actionSave_shp3_triggered()
{
    if (refuse_during_run("shape save")) return;
    const std::string path =
        local_path(QFileDialog::getSaveFileName(nullptr, "Save shape to file ...", "*.shp3", ""));
    if (path.empty()) return;
    if (is_pattern_name(path)) {
        show_message("The shape was not saved to " + path + ": " + pattern_name_reason() + ".");
        return;
    }
    save_shape(path);
}

bool Plicora::save_shape(const std::string& path)
{
    // The lower degree is brought to the higher one, so that the borrowed field columns match the
    // working surface. With 8 for the working surface and 12 for the fields, set_lmax(12) is
    // called; equal degrees call neither. This changes the model itself, not just the file.
    const int a = shell->expression_field_surface->basis->L_max;
    const int b = shell->midplane_surface->basis->L_max;
    if (b < a)
        set_lmax(a);
    else if (a < b)
        set_glmax(b);

    // Header names and columns both come from the expression-field surface, so
    // a starting shape with other fields cannot make the two disagree.
    sh_surface& working = *shell->midplane_surface;
    // Taken after the degrees were matched, so that both references see the surfaces as they now
    // are.
    const sh_surface& fields = *shell->expression_field_surface;
    // The working surface gets its own names and columns back afterwards, so
    // that it stays a consistent surface (a session written next reads back).
    std::vector<std::string> own_names = working.component_names;
    Eigen::MatrixXd own_fields = working.field_coefficients;
    working.component_names = fields.component_names;
    working.field_coefficients = fields.field_coefficients;
    std::string reason;
    // The result is kept rather than returned at once, because the swaps below must run after a
    // failed write too.
    const bool written = working.write_shp3(path.c_str(), &reason);
    working.component_names.swap(own_names);
    working.field_coefficients.swap(own_fields);
    // Shown only after the swaps, when the working surface has its own names and columns back.
    if (!written) show_message("The shape was not saved to " + path + ": " + reason + ".");
    return written;
}

namespace {

// In the report pane, where the export's progress goes, and in a message box.
void say_not_exported(Plicora& window, const std::string& obj_path, const std::string& reason)
{
    const std::string said = "The scene was not exported to " + obj_path + ": " + reason + ".";
    window.report("\n" + said + "\n");
    window.show_message(said);
}

}  // namespace

void Plicora::on_actionExport_obj_triggered()
{
    const std::string path = local_path(QFileDialog::getSaveFileName(nullptr, "", "*.obj", ""));
    if (path.empty()) return;
    if (is_pattern_name(path)) {
        say_not_exported(*this, obj_export_files(path).obj_path(), pattern_name_reason());
        return;
    }
    export_obj(path);
}

// Rebuilds the renderer's contents from the current shell, so that the export does not depend on
// what was drawn last. View mode 0 shows the cut shell as three parts, the others the whole
// surface.
void Plicora::draw_export_scene()
{
    renderer->RemoveAllViewProps();
    if (view_mode == 0) {
        // The section lists are those of the last section view unless made now.
        shell->compute_section();
        vtkNew<vtkPolyData> inner, outer, rim;
        // The three data sets are local, but each mapper holds a reference to its input, so they
        // live on after this function returns.
        update_section_polydata(shell, inner, outer, rim);
        vtkPolyDataMapper* const mappers[3] = {surface_mapper, section_mapper_2, section_mapper_3};
        vtkActor* const actors[3] = {surface_actor, section_actor_2, section_actor_3};
        vtkPolyData* const parts[3] = {inner, outer, rim};
        for (int i = 0; i < 3; ++i) {
            mappers[i]->SetInputData(parts[i]);
            // One common range gives equal values the same colour on all three parts.
            mappers[i]->SetScalarRange(scalar_range[0], scalar_range[1]);
            actors[i]->SetMapper(mappers[i]);
        }
        if (show_axes) renderer->AddActor(axes_actor);
        for (vtkActor* actor : actors) renderer->AddActor(actor);
        renderer->ResetCamera();
    } else {
        // The offset surfaces are brought up to date before the polydata is filled.
        shell->update_offset_surfaces();
        update_midplane_polydata();
        surface_mapper->SetInputData(surface_polydata);
        surface_actor->SetMapper(surface_mapper);
        if (show_axes) renderer->AddActor(axes_actor);
        renderer->AddActor(surface_actor);
    }
    renderer->GetRenderWindow()->Render();
}

namespace {

// What the OBJ exporter writes for the renderer's scene, walked as it walks
// it: every drawn part of every actor, assemblies included.
obj_scene_counts scene_counts(vtkRenderer* renderer)
{
    obj_scene_counts counts;
    vtkActorCollection* actors = renderer->GetActors();
    vtkCollectionSimpleIterator it;
    actors->InitTraversal(it);
    while (vtkActor* actor = actors->GetNextActor(it)) {
        if (!actor->GetMapper()) continue;
        actor->InitPathTraversal();
        while (vtkAssemblyPath* path = actor->GetNextPath()) {
            vtkActor* part = vtkActor::SafeDownCast(path->GetLastNode()->GetViewProp());
            if (!part || !part->GetMapper() || !part->GetVisibility()) continue;
            ++counts.materials;
            vtkPolyData* data = vtkPolyData::SafeDownCast(part->GetMapper()->GetInput());
            if (!data) continue;
            counts.vertices += data->GetNumberOfPoints();
            counts.faces += data->GetNumberOfPolys();
            vtkCellArray* strips = data->GetStrips();
            for (vtkIdType c = 0; c < strips->GetNumberOfCells(); ++c)
                counts.faces += std::max<vtkIdType>(strips->GetCellSize(c) - 2, 0);
        }
    }
    return counts;
}

}  // namespace

bool Plicora::export_obj(const std::string& chosen_path)
{
    // The exporter makes no file of a name too long for the system and
    // cannot say why; that is said before the scene is redrawn (".mtl" has
    // the length of ".obj").
    const std::string obj_target = obj_export_files(chosen_path).obj_path();
    struct stat target_info;
    if (stat(obj_target.c_str(), &target_info) != 0 && errno == ENAMETOOLONG) {
        say_not_exported(*this, obj_target,
                         std::string("the name cannot be used (") + std::strerror(errno) + ")");
        return false;
    }
    draw_export_scene();
    std::string reason, obj_path;
    {
        // Its scratch directory goes before anything is said.
        obj_export_files files(chosen_path);
        obj_path = files.obj_path();
        if (files.ready(&reason)) {
            vtkNew<vtkOBJExporter> exporter;
            exporter->SetRenderWindow(renderer->GetRenderWindow());
            exporter->SetFilePrefix(files.scratch_prefix().c_str());
            {
                c_numeric_scope c_numbers;  // '.' in every number, whatever the user's locale
                exporter->Write();
            }
            if (files.commit(scene_counts(renderer), &reason)) return true;
        }
    }
    say_not_exported(*this, obj_path, reason);
    return false;
}

std::string Plicora::dropped_file_path(const QMimeData* mime_data)
{
    if (!mime_data || !mime_data->hasUrls()) return std::string();
    // Returns the first URL that names a local file and ignores the rest: for a web link followed
    // by a file, toLocalFile() is empty for the link and the file is taken.
    for (const QUrl& url : mime_data->urls()) {
        const QString local = url.toLocalFile();
        if (!local.isEmpty()) return local_path(local);
    }
    return std::string();
}

void Plicora::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends a drop only if the drag was accepted here. The file's extension is not tested;
    // import_shp3 reports a file that it cannot read.
    if (!dropped_file_path(event->mimeData()).empty()) event->acceptProposedAction();
}

void Plicora::dropEvent(QDropEvent* event)
{
    shape_file_path = dropped_file_path(event->mimeData());
    if (shape_file_path.empty()) return;
    event->acceptProposedAction();
    // The check for a run in progress is made inside import_shp3, so it applies to drops as well.
    import_shp3(shape_file_path);
}

void Plicora::on_actionExit_application_triggered()
{
    if (run_in_progress) {
        // The run still uses the window: it stops at its next evaluation and
        // the program quits once it has unwound.
        stop_requested = true;
        quit_after_run = true;
        return;
    }
    // Ends the event loop, so control returns to the caller of exec().
    QCoreApplication::exit(0);
}
