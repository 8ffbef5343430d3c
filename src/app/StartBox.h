// The box that greets the user once the main window is up, with a check box that turns it
// off for later starts.
#pragma once

#include <QDialog>

class QCheckBox;

class CStartBox final : public QDialog {
    Q_OBJECT
public:
    explicit CStartBox(QWidget* parent = nullptr);

    // Runs the box modally through the UI service.
    int DoModal();
    // In: ticks the check box; out: its state however the box was closed (Esc included).
    bool m_showAtStart = false;

    void done(int result) override;

private:
    void OnButtonVisitPage();
    QCheckBox* m_check;
};

// The maker's web page, a setting of the build.
QString MakerWebPage();
