// The program: one main window of the edition this program was built as.
#include <QApplication>
#include <QSurfaceFormat>

#include <QVTKOpenGLNativeWidget.h>

#include <clocale>

#include "edition.h"
#include "form_font.h"
#include "plicora.h"

int main(int argc, char** argv)
{
    // Must precede the application object for the VTK widgets to get their context.
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    // Qt adopts the environment's locale; numbers written by C formatting
    // (the OBJ exporter among them) must keep '.'.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setFont(readable_form_font());

    window_edition = &program_edition;
    Plicora window;
    window.show();
    return application.exec();
}
