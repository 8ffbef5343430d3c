/*
 * Maps standard cursor ids to Qt's shapes and builds the program's own cursors from numbered PNG
 * images. Loading and the existence test go through the same helper, so they agree on what counts
 * as missing. No cursor is kept, so a repeated call reads the image again.
 */
#include "platform/Cursors.h"

#include "platform/LanguageResources.h"

#include <QImage>
#include <QPixmap>

QCursor LoadStandardCursor(int id)
{
    switch (id) {
    case IDC_IBEAM: return QCursor(Qt::IBeamCursor);
    case IDC_WAIT: return QCursor(Qt::WaitCursor);
    case IDC_CROSS: return QCursor(Qt::CrossCursor);
    case IDC_UPARROW: return QCursor(Qt::UpArrowCursor);
    case IDC_SIZENWSE: return QCursor(Qt::SizeFDiagCursor);
    case IDC_SIZENESW: return QCursor(Qt::SizeBDiagCursor);
    case IDC_SIZEWE: return QCursor(Qt::SizeHorCursor);
    case IDC_SIZENS: return QCursor(Qt::SizeVerCursor);
    case IDC_SIZEALL: return QCursor(Qt::SizeAllCursor);
    case IDC_NO: return QCursor(Qt::ForbiddenCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

static QImage CursorImage(unsigned id)
{
    return QImage(LanguageResourcePath(QStringLiteral("cursors/%1.png").arg(id)));
}

bool CursorResourceExists(unsigned id)
{
    return !CursorImage(id).isNull();
}

QCursor LoadCursor(unsigned id)
{
    const QImage image = CursorImage(id);
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    // A hot spot outside the image is taken as missing; Qt then uses the centre.
    auto coordinate = [&](const char* key, int limit) {
        bool ok = false;
        const int v = image.text(QString::fromLatin1(key)).toInt(&ok);
        // Missing or non-numeric text leaves ok false and gives -1. For an image 32 pixels wide, 0
        // to 31 are accepted.
        return ok && v >= 0 && v < limit ? v : -1;
    };
    int x = coordinate("HotspotX", image.width());
    int y = coordinate("HotspotY", image.height());
    // One bad coordinate discards the other too, so the hot spot is not half given and half
    // centred.
    if (x < 0 || y < 0)
        x = y = -1;
    return QCursor(QPixmap::fromImage(image), x, y);
}
