// The general page of the document's properties: the four information strings of the
// document options record, which go into the PDF's document information.
#pragma once

#include "dialogs/PropertySheet.h"
#include "platform/WinTypes.h"

class DOCOPTIONS;

class CDocGenPropPage : public CPropertyPageData {
public:
    enum { IDD = 366, IDC_INFO_A = 1230, IDC_INFO_B = 1231, IDC_INFO_C = 1232, IDC_INFO_D = 1233 };
    static constexpr int kInfoCount = 4;
    // Each string has a 255-byte place with its terminating zero.
    static constexpr int kInfoLimit = 254;

    // Copies the strings in; shown at once when the page's window exists.
    void SetOptions(const DOCOPTIONS& options);
    // Copies the strings out (read from the controls first when the window exists); false
    // when the controls cannot be read.
    bool GetOptions(DOCOPTIONS& options);
    // The page's window, for a sheet; the read-only flag must be set before.
    CPropertyPage* CreatePage(QWidget* parent = nullptr);
    // An edit changed.
    void OnChangeEdit() { SetModified(true); }

    CString m_strText[kInfoCount];
    int m_bReadOnly = 0;
};
