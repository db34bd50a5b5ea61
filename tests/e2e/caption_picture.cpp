// tf-caption-picture CAPTION WIDTH: draws CAPTION as a label of the main window draws it, in the
// window's stored font and colours, but with no width limit, and prints which pixels it inks:
// one line per pixel row of the label's 13, "#" for ink and "." for paper, WIDTH + 8 columns.
// It runs on the display under test, so the fonts are drawn as the program draws them there.
// Exits 1 when the caption needs more than WIDTH columns.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "platform/forms/color.h"
#include "platform/forms/font.h"

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const QString caption = QString::fromUtf8(argv[1]);
    const int width = std::atoi(argv[2]);
    const tf::TFont font;  // the window's stored font is the default one: MS Sans Serif, 11 px
    const QPalette palette = QApplication::palette();
    const QColor paper = tf::TColor::system(QPalette::Button).resolve(palette);

    QImage picture(width + 8, 13, QImage::Format_RGB32);
    picture.fill(paper);
    {
        QPainter painter(&picture);
        painter.setFont(font.toQFont());
        painter.setPen(font.color.resolve(palette));
        painter.drawText(picture.rect(), Qt::AlignLeft | Qt::AlignTop, caption);
    }
    bool fits = true;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            bool ink = picture.pixel(x, y) != paper.rgb();
            fits = fits && !(ink && x >= width);
            std::putchar(ink ? '#' : '.');
        }
        std::putchar('\n');
    }
    return fits ? 0 : 1;
}
