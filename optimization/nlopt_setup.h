#ifndef KORVEL_OPTIMIZATION_NLOPT_SETUP_H
#define KORVEL_OPTIMIZATION_NLOPT_SETUP_H

// NLopt optimizers of the three fitting methods, set up from their tabs'
// settings.  Setter results are ignored: NLopt keeps its own meaning of the
// values passed.  The caller owns the optimizer and destroys it.

#include <nlopt.h>

#include <string>
#include <vector>

struct cobyla_settings {
    int max_fun = 10000;
    double xtol = 1e-4;
    double dx = 1e-1;
    double vtol = 1e-6;
};

struct sbplx_settings {
    int max_fun = 500000;
    double gamma_inter = 1e24;
    double dx = 1e-1;
    double gamma_v = 5e-2;
};

struct isres_settings {
    int max_fun = 10000;
    int population = 0;
    double vtol = 1e-6;
    double lower = -0.1;  // bound offsets from each starting value
    double upper = 0.1;
};

// objective and its data; the two constraint records (volume, intersection)
// stay owned by the caller and must outlive the optimizer.
nlopt_opt setup_cobyla(unsigned n, const cobyla_settings& s, nlopt_func objective,
                       void* objective_data, nlopt_func constraint, void* volume_record,
                       void* intersection_record);

nlopt_opt setup_sbplx(unsigned n, const sbplx_settings& s, nlopt_func objective,
                      void* objective_data);

nlopt_opt setup_isres(unsigned n, const isres_settings& s, const std::vector<double>& lower,
                      const std::vector<double>& upper, nlopt_func objective,
                      void* objective_data, nlopt_func constraint, void* volume_record,
                      void* intersection_record);

// NLopt's own word for a result code.
std::string nlopt_reason(nlopt_result result);

#endif
