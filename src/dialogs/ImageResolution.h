// The page image's resolution and size dialogs. Each is a plain class holding the texts the
// user sees and answering the user's actions, which tests drive without a window, and a thin
// Qt window over it (DoModal).
#pragma once

#include <QString>

class QWidget;

// The highest resolution the resolution text can hold (six digits).
inline constexpr int kMaxImageResolution = 999999;

// One resolution for the page image, in dots per inch.
class CImageResolution {
public:
    enum { IDD = 208, IDC_RESOLUTION = 1083, MAX_CHARS = 6 };

    void SetResolution(int dpi);
    // The text as a whole number without its sign; 0 when it does not read.
    int GetResolution() const;
    // The user typed: the text is kept only when it is digits with at most a leading "+".
    void OnEditChange(const QString& typed);
    // False, after warning 61490, unless the text is a whole number other than 0.
    bool OnOK();
    int DoModal(QWidget* parent = nullptr);

    QString m_strResolution;
    // Whether signs may be typed; the dialog for an image without a resolution allows them.
    bool m_bAllowMinus = false;
};

// A resolution for an image that has none. Unlike a typed page resolution it may be given
// with a sign, but only a positive value passes OK.
class CNoResolutionDialog {
public:
    enum { IDD = 179, IDC_TEXT = 1070, IDC_RESOLUTION = 1072, MAX_CHARS = 5 };

    void SetResolution(int dpi) { m_strResolution = QString::number(dpi); }
    // The text as a whole number, sign kept; 0 when it does not read.
    int GetResolution() const;
    void OnEditChange(const QString& typed);
    // False, after warning 61490, unless the text is a whole number above 0.
    bool OnOK();

    QString m_strText;
    QString m_strResolution;
};

// A new printed size for the page image, turned into a new resolution: the pixels stay.
class CResizeDlg {
public:
    enum { IDD = 223, IDC_WIDTH = 1088, IDC_HEIGHT = 1089, IDC_INCHES = 1090, IDC_MILLIMETRES = 1091,
           IDC_FIT_PAGE = 1085, IDC_FIT_PRINTABLE = 1086, IDC_USER_DEFINED = 1087, MAX_CHARS = 7 };
    enum Unit { INCHES = 0, MILLIMETRES = 1 };
    enum SizeMode { FIT_PAGE = 0, FIT_PRINTABLE = 1, USER_DEFINED = 2 };

    // False, and the dialog is not to be shown, when the image size or a resolution is 0.
    bool SetImage(int width, int height, int xdpi, int ydpi, int pageWidth, int pageHeight, int printableWidth,
                  int printableHeight);
    // The new resolution from the width text (the height text follows it), and whether the
    // image is to go to the printable area's corner.
    void GetNewResolution(int* xdpi, int* ydpi, int* fitPrintable) const;
    void ConvertPixelsToUnits(int width, int height, double* w, double* h) const;

    void OnWidthChanged(const QString& text);
    void OnHeightChanged(const QString& text);
    void OnUnit(int unit);
    void OnSizeMode(int mode);
    // False, after error 61528, unless both texts are non-negative numbers giving a
    // resolution from 1 to the highest the resolution dialog takes.
    bool OnOK();
    bool EditsEnabled() const { return m_bEditsEnabled; }
    int DoModal(QWidget* parent = nullptr);

    QString m_strWidth;
    QString m_strHeight;
    int m_nUnit = INCHES;
    int m_nSizeMode = USER_DEFINED;

private:
    bool ReadSizes(double* w, double* h) const;
    void FitTo(int width, int height);

    int m_nWidth = 0, m_nHeight = 0, m_nXRes = 0, m_nYRes = 0;
    double m_dRatio = 1.0;
    int m_nPageWidth = 0, m_nPageHeight = 0, m_nPrintableWidth = 0, m_nPrintableHeight = 0;
    bool m_bEditsEnabled = true;
};

// An angle in whole degrees from -360 to 360, stepped by a spin button.
class CRotatePictureDlg {
public:
    enum { IDD = 301, IDC_ANGLE = 1149, IDC_SPIN = 1150 };
    // A spin click: a negative position change adds a degree, any other takes one away.
    void OnSpin(int delta);

    int m_nAngle = 0;
};

// A choice of bits per pixel: 1, 4, 8 or 24, the middle two possibly disabled.
class CBitDepthDialog {
public:
    enum { IDD = 259, IDC_DEPTH = 1119, IDC_DEPTH4 = 1120, IDC_DEPTH8 = 1121 };
    int GetBitsPerPixel() const;
    void SetBitsPerPixel(int bits);

    int m_nChoice = -1;
    bool m_bDisable4 = false;
    bool m_bDisable8 = false;
};
