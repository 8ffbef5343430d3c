// The print options dialog (what a print contains and the print offset) and the choice
// between the whole document and the current page. Each is a plain class holding its fields
// with a thin QDialog shown through the UI service.
#pragma once

#include "platform/StringIds.h"
#include "platform/WinTypes.h"

class QWidget;

class CPrintOptions {
public:
    enum { IDD = 168, IDC_OPTION = 1032, IDC_OFFSET_X = 1040, IDC_OFFSET_Y = 1044, kMaxOffsetChars = 10 };

    // 1 or 2 for the image choices, 0 for anything else.
    int GetPrintOption() const { return m_nPrintOption == 1 || m_nPrintOption == 2 ? m_nPrintOption : 0; }
    // The offsets matter only when the fields are printed alone.
    bool OffsetsEnabled() const { return m_nPrintOption == 0; }
    // An offset text may stay in its edit: empty, a sign, or wholly a number.
    static bool IsOffsetText(const CString& text);
    // IDOK with the fields read back, or IDCANCEL with them as they were.
    int DoModal(QWidget* parent = nullptr);

    int m_nPrintOption = 0;
    CString m_strOffsetX;
    CString m_strOffsetY;
};

class CSelectDocOrPage {
public:
    enum { IDD = 295, IDC_CHOICE = 1146 };
    enum { WHOLE_DOCUMENT = 0, CURRENT_PAGE = 1 };

    void SetCaption(unsigned id);
    int GetResult() const { return m_nChoice; }
    int DoModal(QWidget* parent = nullptr);

    CString m_strCaption;
    // Opens on the whole document every time.
    int m_nChoice = WHOLE_DOCUMENT;
};

// The TIFF choice of the options: 0 uncompressed, 1 PackBits. OK keeps the choice for the
// caller, which stores it as the option for the next time.
class CTIFFOptions {
public:
    enum { IDD = 201, IDC_CHOICE = 1076 };
    explicit CTIFFOptions(int choice) : m_nChoice(choice) {}
    int DoModal(QWidget* parent = nullptr);
    int m_nChoice;
};

// The JPEG compression level of the options, 0 (best quality) to 9 (smallest file).
class CJPEGOptions {
public:
    enum { IDD = 206, IDC_QUALITY = 1082, kLevels = 10 };
    explicit CJPEGOptions(int quality) : m_nQuality(quality) {}
    int DoModal(QWidget* parent = nullptr);
    int m_nQuality;
};

// The PNG choice of the options (0 or 1), as the TIFF choice.
class CPNGOptions {
public:
    enum { IDD = 202, IDC_CHOICE = 1078 };
    explicit CPNGOptions(int choice) : m_nChoice(choice) {}
    int DoModal(QWidget* parent = nullptr);
    int m_nChoice;
};

// A flag shown by two buttons: 1316 sets it, 1317 clears it.
class CPDFStfDlg {
public:
    enum { IDD = 373, IDC_SET = 1316, IDC_CLEAR = 1317 };
    int DoModal(QWidget* parent = nullptr);
    int m_nFlag = 1;
};
