// The save-choice dialog of Save as Template: with or without the page images. The window
// itself belongs to the application, which shows it through the document shell.
#pragma once

class CWhatSaveDialog {
public:
    enum { WITH_IMAGES = 0, WITHOUT_IMAGES = 1 };
    enum { IDD = 294, IDC_CHOICE = 1143 };

    CWhatSaveDialog() = default;
    // IDOK with the choice in m_nValue, or IDCANCEL with m_nValue as it was.
    int DoModal();

    int m_nValue = WITH_IMAGES;
};
