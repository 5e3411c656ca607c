// The program: one main window of the edition this program was built as.
#include <QApplication>
#include <QSurfaceFormat>

#include <QVTKOpenGLNativeWidget.h>

#include "application_setup.h"
#include "edition.h"
#include "plicora.h"

int main(int argc, char** argv)
{
    // Must precede the application object for the VTK widgets to get their context.
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    prepare_application();

    window_edition = &program_edition;
    Plicora window;
    window.show();
    return application.exec();
}
