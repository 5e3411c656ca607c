#ifndef KORVEL_APP_SHAPE_RECORD_H
#define KORVEL_APP_SHAPE_RECORD_H

// A shape file's content held apart from any surface, so that one file can
// be checked whole before it replaces several surfaces of different degrees.

#include <Eigen/Dense>

#include <string>
#include <vector>

class sh_surface;

struct shape_record {
    Eigen::MatrixXd xc, yc, zc;          // (L+1)² × 1
    Eigen::MatrixXd field_coefficients;  // (L+1)² × f, or 0×0 without scalar fields
    std::vector<std::string> component_names;
};

// Reads path at carrier's degree through the surface's own reader and gives
// the carrier back exactly as it was.  Callers pass the surface of highest
// degree that the record will be applied to.  False (record untouched, reason
// in *error) when the reader refuses the file.
bool read_shape_record(sh_surface& carrier, const char* path, shape_record& record,
                       std::string* error);

// Coefficients, field columns and names into target at its own degree,
// padded with zeros or cut as the reader does; marks it dirty.
void apply_shape_record(const shape_record& record, sh_surface& target);

#endif
