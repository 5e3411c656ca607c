#ifndef KORVEL_APP_EDITION_H
#define KORVEL_APP_EDITION_H

// The constants that tell the three programs apart.  Each program names its
// edition in app/editions/; the window's constructor reads window_edition.

struct edition_constants {
    int lmax;             // degree of the working and undeformed surfaces
    int glmax;            // degree of the expression-field surface
    int gdim;             // Gauss grid dimension
    int gdim_fit;         // minimum grid dimension for a fit
    int display_mesh_id;  // mesh of both display meshes
    const char* banner_suffix;
};

extern const edition_constants high_resolution_edition;
extern const edition_constants low_resolution_edition;
extern const edition_constants lite_edition;

// Defined by each program's own edition source, never by the library.
extern const edition_constants& program_edition;

// The edition of the running program (set by main before the window exists);
// Lite until then, so that tests build a light window by default.
extern const edition_constants* window_edition;

#endif
