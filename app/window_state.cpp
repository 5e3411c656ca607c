#include "plicora.h"

#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <chrono>

#include <sstream>

#include "display_values.h"
#include "shell/shell_object.h"

namespace {

// A steady clock, because only differences are used and a change of the system time must not stall
// or rush the painting.
std::int64_t steady_milliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void Plicora::report(std::string text)
{
    // Plain text, one paragraph per call: a line separator keeps the lines
    // of one report inside its paragraph.
    QString paragraph = QString::fromStdString(text);
    paragraph.replace(QLatin1Char('\n'), QChar::LineSeparator);
    report_pending.push_back(std::move(paragraph));

    // Outside a run the text is in the pane when report returns.  During a
    // run, laying out and painting each paragraph would cost more than its
    // evaluations; a person reads no faster than this anyway.
    const std::int64_t waited = steady_milliseconds() - report_last_paint_ms;
    if (!run_in_progress || waited >= report_paint_interval_ms) return paint_pending_report();
    if (!report_paint_timer) {
        report_paint_timer = new QTimer(this);
        report_paint_timer->setSingleShot(true);
        connect(report_paint_timer, &QTimer::timeout, this, &Plicora::paint_pending_report);
    }
    if (!report_paint_timer->isActive())
        report_paint_timer->start(static_cast<int>(report_paint_interval_ms - waited));
}

void Plicora::paint_pending_report()
{
    if (report_pending.empty()) return;
    QTextBrowser* pane = ui.textBrowser_report;
    // One insertion for all of them: the paragraph separators start the
    // new paragraphs, the first one too unless the pane is empty.
    QString text;
    for (const QString& paragraph : report_pending) {
        // Three waiting paragraphs get three separators when the pane already holds text, but two
        // when it is empty, so the pane does not open with a blank paragraph.
        if (!text.isEmpty() || !pane->document()->isEmpty()) text += QChar::ParagraphSeparator;
        text += paragraph;
    }
    report_pending.clear();
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    // Works on a separate cursor, so the reader's own selection is not used as the insertion
    // point, and passes a default format so that the text does not inherit the one before it.
    cursor.insertText(text, QTextCharFormat());

    QScrollBar* bar = pane->verticalScrollBar();
    bar->setSliderPosition(bar->maximum());
    // Synchronous, so that text shows during runs that do not return to
    // the event loop.
    pane->viewport()->repaint();
    // Taken after the paint, so the interval runs from its end and a slow paint is not followed at
    // once by another.
    report_last_paint_ms = steady_milliseconds();
}

// Blocks the caller until the box is dismissed. exec() runs its own event loop, so timers and
// queued events are still handled meanwhile.
void Plicora::show_message(std::string text)
{
    QMessageBox box;
    box.setText(QString::fromStdString(text));
    box.setInformativeText("Press OK to continue.");
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void Plicora::replace_display_mesh(spherical_mesh*& mesh, int L)
{
    spherical_mesh* replacement = new spherical_mesh(L, mesh->mesh_id);
    delete mesh;
    mesh = replacement;
    report_missing_neighbour_file(*mesh);
    // Every change of a surface's degree replaces a display mesh (set_lmax,
    // set_glmax, a session open), so the degree fields follow here,
    // whatever path changed it.
    show_resolution_fields();
}

void Plicora::set_gdim(int n)
{
    shell->set_gdim(n);
    current_gdim = n;
    show_resolution_fields();
}

void Plicora::set_lmax(int L)
{
    // A degree that is not positive or not new returns before anything is rebuilt or reported.
    if (L <= 0 || L == current_lmax) return;

    std::ostringstream message;
    message << "Setting new L_max value " << L << " with gdim: " << current_gdim
            << " please wait ..... ";
    report(message.str());
    message.str("");

    current_lmax = L;
    shell->set_lmax(L);
    shell->midplane_surface->dirty = true;
    shell->undeformed_surface->dirty = true;
    shell->midplane_surface->compute_geometry();
    shell->undeformed_surface->compute_geometry();

    // Reset ahead of the offset update, so that it does not start from an orientation found at the
    // old degree.
    shell->orientation_set = false;
    shell->orientation = 1;
    shell->update_offset_surfaces();

    replace_display_mesh(display_mesh, shell->midplane_surface->basis->L_max);
    replace_display_mesh(field_display_mesh, shell->get_expression_lmax());
    for (std::vector<double>* v : {&shell->fold1_sf1_at_vertices, &shell->fold1_sf2_at_vertices,
                                   &shell->fold1_sf3_at_vertices})
        v->resize(field_display_mesh->n_vertices);

    build_constraint_surface();
    update_axes_length();

    // Read after the shell has changed degree, so the masks get the new length. A degree L has
    // (L+1)^2 coefficients per coordinate: 1369 for L = 36.
    const int n_coefficients = shell->midplane_surface->xc.rows();
    if (ui.checkBox_symmetry->isChecked()) {
        apply_symmetry_masks();
    } else {
        set_all_free(symmetry_mask_x, n_coefficients);
        set_all_free(symmetry_mask_y, n_coefficients);
        set_all_free(symmetry_mask_z, n_coefficients);
    }
    if (ui.checkBox_symmetry_vfi->isChecked()) apply_vfi_prior();

    report("Done!\n");
    draw_current_view();
}

void Plicora::set_glmax(int gL)
{
    current_glmax = gL;
    shell->set_expression_lmax(gL);
    replace_display_mesh(field_display_mesh, shell->get_expression_lmax());

    // Every vector follows its field index; an index that names no column
    // any more is dropped.
    const sh_surface& fields = *shell->expression_field_surface;
    std::int32_t* indices[6] = {&shell->fold1_sf1_index, &shell->fold1_sf2_index,
                                &shell->fold1_sf3_index, &shell->fold2_sf1_index,
                                &shell->fold2_sf2_index, &shell->fold2_sf3_index};
    const std::vector<std::vector<double>*> vectors = fold_vertex_vectors();
    // Indices and vectors are paired by position, so fold_vertex_vectors has to list them in the
    // same order as the array above.
    for (int b = 0; b < 6; ++b) {
        std::vector<double>& v = *vectors[b];
        // Sized and zeroed before the index is checked, so a dropped field leaves a vector of the
        // right length. With 4 columns, index 3 is kept and index 4 becomes -1.
        v.assign(field_display_mesh->n_vertices, 0.0);
        std::int32_t& index = *indices[b];
        if (index < 0 || index >= fields.field_coefficients.cols()) {
            index = -1;
            continue;
        }
        field_display_mesh->evaluate_scalar_field(fields.field_coefficients.col(index));
        // Copied out at once because the mesh has a single vertex_field, which the next pass
        // overwrites.
        v = field_display_mesh->vertex_field;
    }
}

// Expects masks and surfaces of the same degree, so set_lmax calls it only after the shell has
// been resized. Besides the masks it changes the undeformed surface itself.
void Plicora::apply_symmetry_masks()
{
    shell->midplane_surface->mirror_symmetrize_masks(symmetry_mask_x, symmetry_mask_y,
                                                     symmetry_mask_z);
    // The centre never moves in a fit.
    symmetry_mask_x[0] = false;
    symmetry_mask_y[0] = false;
    symmetry_mask_z[0] = false;
    shell->undeformed_surface->mirror_symmetrize();
    draw_current_view();
}

void Plicora::apply_vfi_prior() {}
