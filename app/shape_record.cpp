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

}  // namespace

bool read_shape_record(sh_surface& carrier, const char* path, shape_record& record,
                       std::string* error)
{
    shape_record before{carrier.xc, carrier.yc, carrier.zc, carrier.field_coefficients,
                        carrier.component_names};
    const bool was_dirty = carrier.dirty;
    if (!carrier.read_shp3(path, error)) return false;

    record.xc.swap(carrier.xc);
    record.yc.swap(carrier.yc);
    record.zc.swap(carrier.zc);
    record.field_coefficients.swap(carrier.field_coefficients);
    record.component_names.swap(carrier.component_names);
    carrier.xc.swap(before.xc);
    carrier.yc.swap(before.yc);
    carrier.zc.swap(before.zc);
    carrier.field_coefficients.swap(before.field_coefficients);
    carrier.component_names.swap(before.component_names);
    carrier.dirty = was_dirty;
    return true;
}

void apply_shape_record(const shape_record& record, sh_surface& target)
{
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
