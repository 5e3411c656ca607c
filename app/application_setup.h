#ifndef KORVEL_APP_APPLICATION_SETUP_H
#define KORVEL_APP_APPLICATION_SETUP_H

// What the program sets up once its QApplication exists, before the window.
// (The default surface format must be set before the application object.)

// LC_NUMERIC back to "C" after Qt adopted the environment's locale, so C-level
// formatting (the OBJ exporter among it) keeps '.'; and the font at which the
// form's captions fit their rectangles.
void prepare_application();

#endif
