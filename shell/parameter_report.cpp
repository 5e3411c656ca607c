/*
 * Prints a shell's material, fold 1 and midplane values as labelled text, reading stored members
 * without recomputing them, so the geometry shown is that of the last update.
 */
#include "shell/shell_object.h"

std::ostream& shell_object::print_report(std::ostream& os, shell_object& shell) {
    const sh_surface& midplane = *shell.midplane_surface;
    os << " ------------------------------------------" << std::endl;
    os << " ------------- SHP SHELL OBJECT -----------" << std::endl;
    os << "Physical Parameters:------------------" << std::endl;
    os << "\tYoung's modulus: " << shell.young_modulus << std::endl;
    os << "\tPoisson's ratio: " << shell.poisson_ratio << std::endl;
    os << "\tlambda (Lame's first parameter): " << shell.lame_lambda << std::endl;
    os << "\tmiu (shear modulus, Lame's second parameter): " << shell.shear_modulus << std::endl;
    os << "\tbulk modulus: " << shell.bulk_modulus << std::endl;
    os << "\tbending modulus: " << shell.bending_modulus << std::endl;
    // This is the first coefficient of the thickness expansion, printed unscaled, not a mean taken
    // over points; the field must not be empty.
    os << "\tAverage thickness: " << shell.thickness_field(0) << std::endl;
    os << "Other Parameters:------------------" << std::endl;
    // The exponents, threshold and stiffness factor below belong to fold 1; fold 2 is not printed.
    os << "\tSF1 exponent: " << shell.fold1_sf1_exponent << std::endl;
    os << "\tSF2 exponent: " << shell.fold1_sf2_exponent << std::endl;
    os << "\tSF3 exponent: " << shell.fold1_sf3_exponent << std::endl;
    os << "\tActive region threshold: " << shell.fold1_threshold << std::endl;
    os << "\tActive region stiffness factor: " << shell.fold1_stiffness_factor << std::endl;
    // update_reference_state adds this value to the half thickness as a distance, so it does not
    // act there as a ratio.
    os << "\tSpacing factor for outer constraint on shell (>1.0): " << shell.constraint_spacing
       << std::endl;
    os << "Geometric properties:----------------------" << std::endl;
    os << "\tmid-plane Area: " << midplane.area << std::endl;
    os << "\tmid-plane enclosed volume: " << midplane.volume << std::endl;
    os << "\tTotal Gaussian curvature /(4*pi): " << midplane.total_gaussian_curvature << std::endl;
    return os;
}
