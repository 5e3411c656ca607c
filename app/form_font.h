#ifndef KORVEL_APP_FORM_FONT_H
#define KORVEL_APP_FORM_FONT_H

// The form's rectangles are fixed; the font is chosen to fit them.

#include <QFont>
#include <QStringList>

class QWidget;

// Texts under root (captions, check-box and button texts, line-edit texts)
// that do not fit their widget's rectangle at font, as "objectName: text".
QStringList cut_captions(QWidget* root, const QFont& font);

// The platform's default family at the largest size, at most the default
// size, at which no caption of the main window's form is cut.
QFont readable_form_font();

#endif
