// Writes the pixels of a picture as a C++ source file, for the program to show the picture without decoding it: the
// first picture a Qt program decodes loads every image-format plugin, which the start-up would wait for.
//   iconpixels NAME PICTURE OUTPUT   ->  const ProgramIconPixels NAME = {width, height, pixels}, the pixels
//   premultiplied ARGB32 in the build machine's byte order, as QImage holds them.
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: iconpixels NAME PICTURE OUTPUT\n");
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[2]);
    const QImage image = QImage(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "iconpixels: cannot read %s\n", argv[2]);
        return 1;
    }
    // The rows are read as 32-bit pixels in place: the array is aligned for them.
    QByteArray text = "// Made by iconpixels from " + QFile::encodeName(picture) + ": not to be edited.\n" +
                      "#include \"shell/ProgramIcon.h\"\n\nalignas(4) static const char pixels[] =";
    // Every byte as an octal escape, which never runs on into the next character.
    const auto* bits = reinterpret_cast<const unsigned char*>(image.constBits());
    const qsizetype size = image.sizeInBytes();
    for (qsizetype i = 0; i < size; ++i) {
        if (i % 32 == 0) text += "\n\"";
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\%03o", bits[i]);
        text += escape;
        if (i % 32 == 31 || i + 1 == size) text += '"';
    }
    text += ";\n\nextern const ProgramIconPixels " + QByteArray(argv[1]) + ";\nconst ProgramIconPixels " + argv[1] +
            " = {" + QByteArray::number(image.width()) + ", " + QByteArray::number(image.height()) + ", pixels};\n";
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
        std::fprintf(stderr, "iconpixels: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
