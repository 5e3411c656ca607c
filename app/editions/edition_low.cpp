// The edition of korvel_low.
#include "app/edition.h"

const edition_constants& program_edition = low_resolution_edition;
