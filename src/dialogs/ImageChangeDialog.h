// The page image's change dialogs: brightness, contrast and rotation by any angle. Each shows
// its effect on a reduced copy of the page and hands back the chosen value; the page itself
// stays as it is, so the document's operation that applies the value keeps the image as it
// was for undo.
#pragma once

#include <QImage>

class LBitmapBase;
class QWidget;

class CImageChangeDialog {
public:
    enum Kind { BRIGHTNESS = 2, CONTRAST = 4, ROTATE = 1 };
    // The preview's longer side, in pixels.
    enum { PREVIEW_SIDE = 240 };

    CImageChangeDialog(Kind kind, const LBitmapBase* page, QWidget* parent = nullptr);
    // IDOK with the value in m_nValue, or IDCANCEL with m_nValue as it was. The value is a
    // change from -1000 to 1000 for brightness and contrast, hundredths of a degree from
    // -36000 to 36000 for a rotation.
    int DoModal();
    // The reduced copy with the value applied, as the dialog shows it.
    QImage Preview(int value) const;

    int m_nValue = 0;

private:
    Kind m_kind;
    QImage m_reduced;
    QWidget* m_pParent;
};
