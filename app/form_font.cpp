/*
 * Finds a font size by trial: readable_form_font builds the form on a window that is not shown,
 * and cut_captions measures its texts at each candidate size. The measuring uses the metrics of
 * the font passed in, so the widgets' own fonts are neither read nor changed.
 */
#include "form_font.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "ui_plicora.h"

namespace {

// Widest line and line count of a caption.
void text_extent(const QFontMetrics& metrics, const QString& text, int& width, int& lines)
{
    width = 0;
    lines = 0;
    // Empty parts count as lines, so a trailing line break adds one.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        width = std::max(width, metrics.horizontalAdvance(line));
        ++lines;
    }
}

}  // namespace

QStringList cut_captions(QWidget* root, const QFont& font)
{
    const QFontMetrics metrics(font);
    QStringList cut;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Only the fixed rectangles: a layout sizes its widgets to their text.
        QWidget* parent = w->parentWidget();
        // Only the parent's own layout is asked, and indexOf gives -1 for a widget it does not
        // hold directly.
        if (parent && parent->layout() && parent->layout()->indexOf(w) >= 0) continue;
        QString text;
        int room_w = w->width(), room_h = w->height();
        QStyle* style = w->style();
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Wrapped and rich text have no fixed line width to compare, so such labels are passed
            // over.
            if (label->wordWrap() || label->textFormat() == Qt::RichText) continue;
            text = label->text();
            room_w -= 2 * label->margin() + 2 * label->frameWidth();
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            text = check->text();
            room_w -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            text = button->text();
            room_w -= style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) + 2 * frame;
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            text = edit->text();
            // QLineEdit's own inner margin is 2 pixels a side.
            room_w -= 2 * frame + 4;
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            text = group->title();
            // A title is drawn in the frame's top line, so its room is one text line, not the box
            // height.
            room_h = metrics.height();
        } else {
            continue;
        }
        if (text.isEmpty()) continue;
        text.remove(QLatin1Char('&'));
        int width = 0, lines = 0;
        text_extent(metrics, text, width, lines);
        // The last line needs no leading below it, hence the allowance, with 2 pixels of
        // tolerance.
        if (width > room_w || lines * metrics.lineSpacing() > room_h + metrics.leading() + 2)
            cut << w->objectName() + ": " + text;
    }
    return cut;
}

QFont readable_form_font()
{
    QFont font = QApplication::font();
    QMainWindow probe;
    Ui::PlicoraClass form;
    form.setupUi(&probe);
    // pointSizeF is -1 for a font set in pixels; the search then starts at 9 points.
    const double largest = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    // From 9 points this tries 9, 8.5 and so on down to 5, and the first size without a cut
    // caption wins. If none fits, the last size tried is returned.
    for (double size = largest; size >= 5.0; size -= 0.5) {
        font.setPointSizeF(size);
        if (cut_captions(&probe, font).isEmpty()) return font;
    }
    return font;
}
