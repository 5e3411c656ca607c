/*
 * Sets the C numeric locale and the font, whose measuring needs a live QApplication.
 */
#include "application_setup.h"

#include <QApplication>

#include <clocale>

#include "form_font.h"

void prepare_application()
{
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setFont(readable_form_font());
}
