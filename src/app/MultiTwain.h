// The main window's scanner: each page the source delivers becomes a document of its own,
// progress goes to the status bar (Esc cancels), and the source is chosen in dialogs of our
// own (the devices SANE lists; source, mode and resolution).
#pragma once

#include "imaging/LTwain.h"

#include <QDialog>

class CKestraneApp;
class CMainFrame;
class QComboBox;
class QListWidget;
class QSpinBox;

class LMultiTwain final : public LTwain {
public:
    // Where the chosen device is kept between runs.
    static constexpr char kScanDeviceValue[] = "ScanDevice";

    LMultiTwain(CMainFrame& frame, CKestraneApp& app);

    int StatusCallBack(int percent) override;
    int AcquireCallBack() override;
    int Select() override;

protected:
    int ChooseSource(const QList<ScanDevice>& devices, int current) override;
    bool SourceInterface(const ScanChoices& choices, ScanSettings& settings) override;

private:
    CMainFrame& m_frame;
    CKestraneApp& m_app;
};

// The list of devices; the chosen row is the device.
class CSelectSourceDialog final : public QDialog {
    Q_OBJECT
public:
    enum { IDC_SOURCES = 1001 };
    CSelectSourceDialog(const QList<ScanDevice>& devices, int current, QWidget* parent = nullptr);
    int Selected() const;
    QListWidget* List() const { return m_list; }

private:
    QListWidget* m_list;
};

// The source's own settings: where the paper lies, the colours and the resolution.
class CScanSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    enum { IDC_SOURCE = 1002, IDC_MODE = 1003, IDC_RESOLUTION = 1004 };
    CScanSettingsDialog(const ScanChoices& choices, QWidget* parent = nullptr);
    ScanSettings Settings() const;
    QComboBox* Source() const { return m_source; }
    QComboBox* Mode() const { return m_mode; }
    // A list of the device's resolutions, or an editable box for a range.
    QComboBox* Resolution() const { return m_resolution; }

private:
    QComboBox* m_source;
    QComboBox* m_mode;
    QComboBox* m_resolution;
};
