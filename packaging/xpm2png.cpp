// Turns one of the program's XPM pictures into a PNG for the desktop's icon theme:
//   mnemox_xpm2png <picture.xpm> <icon.png> <size>
// Fails unless the picture is square and <size> pixels wide, so a wrong picture never ends up
// in the wrong icon folder.

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <picture.xpm> <icon.png> <size>\n", argv[0]);
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const int size = std::atoi(argv[3]);

    QImage image;
    if (!image.load(in, "XPM")) {
        std::fprintf(stderr, "%s: cannot read %s as XPM\n", argv[0], argv[1]);
        return 1;
    }
    if (image.width() != size || image.height() != size) {
        std::fprintf(stderr, "%s: %s is %dx%d, expected %dx%d\n", argv[0], argv[1], image.width(), image.height(),
                     size, size);
        return 1;
    }
    // The icon is opaque; a plain RGB image keeps the PNG small and free of an alpha channel.
    if (!image.convertToFormat(QImage::Format_RGB32).save(out, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
