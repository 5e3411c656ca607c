// The edition of korvel_lite.
#include "app/edition.h"

const edition_constants& program_edition = lite_edition;
