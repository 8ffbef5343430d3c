// The choice of the printer (a fax queue) for Send by Fax; the last one chosen comes first
// next time.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;

class CSendFaxDialog final : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 258, IDC_PRINTER = 1118 };

    // The print system's queues in its own order, and the name chosen last time.
    CSendFaxDialog(const QStringList& printers, const QString& lastChosen, QWidget* parent = nullptr);
    // Runs the dialog through the UI service: IDOK or IDCANCEL.
    int DoModal();
    // After OK: the chosen queue's name and its port, which stays empty (printing needs the
    // queue alone, and a queue's device address may carry a password). False when there is
    // no printer to choose.
    bool GetSelectedPrinter(QString& name, QString& port) const;

    QComboBox* Printers() const { return m_combo; }
    // With no printer, OK says so and leaves the dialog open.
    void accept() override;

private:
    QStringList m_printers;
    QComboBox* m_combo;
    int m_chosen = 0;
};
