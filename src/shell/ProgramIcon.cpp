#include "shell/ProgramIcon.h"

#include <QImage>
#include <QPixmap>

extern const ProgramIconPixels kProgramIcon256;
extern const ProgramIconPixels kProgramIcon48;

QIcon ProgramIcon()
{
    QIcon icon;
    for (const ProgramIconPixels* size : {&kProgramIcon256, &kProgramIcon48})
        icon.addPixmap(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(size->pixels), size->width,
                                                 size->height, QImage::Format_ARGB32_Premultiplied)));
    return icon;
}
