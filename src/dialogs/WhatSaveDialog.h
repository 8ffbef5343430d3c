// The save-choice dialog of Save as Template: with or without the page images. The
// application shows it when the document asks its dialogs role (RunWhatSaveDialog).
#pragma once

#include "platform/StringIds.h"

class QWidget;

class CWhatSaveDialog {
public:
    enum { WITH_IMAGES = 0, WITHOUT_IMAGES = 1 };
    enum { IDD = 294, IDC_CHOICE = 1143 };

    explicit CWhatSaveDialog(QWidget* parent = nullptr) : m_pParent(parent) {}
    // IDOK with the choice in m_nValue, or IDCANCEL with m_nValue as it was.
    int DoModal();

    int m_nValue = WITH_IMAGES;

private:
    QWidget* m_pParent;
};
