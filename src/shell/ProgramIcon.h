#pragma once

#include <QIcon>

// The pixels of one of the program's icons, premultiplied ARGB32 rows, made from resources/icons at build time.
struct ProgramIconPixels
{
    int width;
    int height;
    const char* pixels;
};

// The program's icon, in both of its sizes (256 and 48 pixels), made without decoding a picture.
QIcon ProgramIcon();
