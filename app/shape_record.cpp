/*
 * Moves shape coefficients between a file, a record and surfaces of differing degree. Reading
 * borrows a surface's own reader and gives that surface its content back by swaps; applying fits
 * the record's rows to the target's degree.
 */
#include "app/shape_record.h"

#include <algorithm>

#include "geometry/sh_surface.h"

namespace {

// The first rows of source, or zeros beyond them.
Eigen::MatrixXd rows_padded_or_cut(const Eigen::MatrixXd& source, Eigen::Index rows)
{
    Eigen::MatrixXd out = Eigen::MatrixXd::Zero(rows, source.cols());
    const Eigen::Index kept = std::min(rows, source.rows());
    out.topRows(kept) = source.topRows(kept);
    return out;
}

// Exchanges the coefficients, fields and names without copying them.
void swap_contents(shape_record& record, sh_surface& s)
{
    record.xc.swap(s.xc);
    record.yc.swap(s.yc);
    record.zc.swap(s.zc);
    record.field_coefficients.swap(s.field_coefficients);
    record.component_names.swap(s.component_names);
}

}  // namespace

bool read_shape_record(sh_surface& carrier, const char* path, shape_record& record,
                       std::string* error)
{
    // Copied before the read, which replaces the carrier's content.
    shape_record before{carrier.xc, carrier.yc, carrier.zc, carrier.field_coefficients,
                        carrier.component_names};
    const bool was_dirty = carrier.dirty;
    if (!carrier.read_shp3(path, error)) return false;

    // The first swap puts the file's data into the record and the record's old data into the
    // carrier. The second exchanges that old data for the saved copy, so it is dropped with before
    // on return.
    swap_contents(record, carrier);
    swap_contents(before, carrier);
    carrier.dirty = was_dirty;
    return true;
}

void apply_shape_record(const shape_record& record, sh_surface& target)
{
    // At degree 2 this gives 9 rows: a record of 16 rows is cut, one of 4 gains five zero rows.
    const Eigen::Index n = static_cast<Eigen::Index>(target.basis->L_max + 1) *
                           (target.basis->L_max + 1);
    target.xc = rows_padded_or_cut(record.xc, n);
    target.yc = rows_padded_or_cut(record.yc, n);
    target.zc = rows_padded_or_cut(record.zc, n);
    if (record.field_coefficients.cols() > 0)
        target.field_coefficients = rows_padded_or_cut(record.field_coefficients, n);
    else
        target.field_coefficients.resize(0, 0);
    target.component_names = record.component_names;
    target.dirty = true;
}
