/*
 * Defines the three editions' constants and points window_edition at Lite, an address fixed before
 * any constructor runs.
 */
#include "edition.h"

const edition_constants high_resolution_edition = {36, 70, 60, 60, 5, "(high resolution version)"};
const edition_constants low_resolution_edition = {36, 70, 60, 60, 4, "(low resolution version)"};
const edition_constants lite_edition = {22, 16, 30, 30, 4, "(Lite)"};

const edition_constants* window_edition = &lite_edition;
