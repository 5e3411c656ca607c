// The edition of korvel_high.
#include "app/edition.h"

const edition_constants& program_edition = high_resolution_edition;
