/*
 * Joins the scanner layer to the program: each scanned bitmap becomes a new document, and progress
 * goes to the main frame's status bar, where Esc stops the scan. The base class LTwain does the
 * scanning and calls back into LMultiTwain for progress, for finished images and for the user's
 * choices. Those choices are made in two modal dialogs, one for the device and one for source,
 * mode and resolution. The chosen device name is kept in the profile, read by the constructor and
 * written after a successful selection.
 */
#include "app/MultiTwain.h"

#include "app/CommandIds.h"
#include "app/KestraneApp.h"
#include "app/MainFrame.h"
#include "app/Profile.h"
#include "foundation/ErrorLog.h"
#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapBase.h"
#include "platform/LanguageResources.h"
#include "platform/UiService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
const QString kSettings = QString::fromLatin1(Profile::kSettingsSection);

// The box has the dialog as its parent, so Qt deletes it together with the dialog.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QComboBox* Choices(QWidget* parent, int id, const QStringList& items, const QString& current)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::number(id));
    box->addItems(items);
    // A value that is not in the list gives index -1, which max turns into 0, so the first entry
    // is chosen. With an empty list there is nothing to select and the box is disabled.
    box->setCurrentIndex(std::max(0, int(items.indexOf(current))));
    box->setEnabled(!items.isEmpty());
    return box;
}
}  // namespace

LMultiTwain::LMultiTwain(CMainFrame& frame, CKestraneApp& app) : m_frame(frame), m_app(app)
{
    EnableCallBack(true);
    EnableStatusCallBack(true);
    SetSourceName(Profile::GetString(kSettings, QString::fromLatin1(kScanDeviceValue)));
}

// DoProgress returns true once the user has pressed Esc; that becomes the abort code for the
// scanner layer.
int LMultiTwain::StatusCallBack(int percent)
{
    DEF_TRY
    return m_frame.DoProgress(percent, true) ? IMG_ERROR_USER_ABORT : IMG_SUCCESS;
    DEF_CATCH("LMultiTwain::StatusCallBack")
    return 0;
}

int LMultiTwain::AcquireCallBack()
{
    DEF_TRY
    LBitmapBase* bitmap = GetBitmap();
    if (!bitmap || !bitmap->IsAllocated()) {
        // The progress display swallows input; the message needs it.
        if (m_frame.ProgressVisible())
            m_frame.HideProgress();
        ErrorBox(IDS_IMAGE_OPERATION_FAILED);
        return -1;
    }
    m_app.CreateDocFromBitmap(bitmap, nullptr);
    // Freed only after CreateDocFromBitmap has had the image; the other way round, it would be
    // given an empty bitmap.
    bitmap->Free();
    return IMG_SUCCESS;
    DEF_CATCH("LMultiTwain::AcquireCallBack")
    return 0;
}

int LMultiTwain::Select()
{
    const int rc = LTwain::Select();
    // The name is stored only on success, so a cancelled or failed selection keeps the device
    // remembered before.
    if (rc == IMG_SUCCESS)
        Profile::WriteString(kSettings, QString::fromLatin1(kScanDeviceValue), GetSourceName());
    return rc;
}

// Returns an index into devices, or -1 when the user cancels.
int LMultiTwain::ChooseSource(const QList<ScanDevice>& devices, int current)
{
    CSelectSourceDialog dialog(devices, current, &m_frame);
    const int result = Ui().DoModal({QStringLiteral("SelectSource"), &dialog,
                                     [&dialog] { return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL; }});
    return result == IDOK ? dialog.Selected() : -1;
}

// settings is written only on OK; after Cancel the caller's values are unchanged.
bool LMultiTwain::SourceInterface(const ScanChoices& choices, ScanSettings& settings)
{
    CScanSettingsDialog dialog(choices, &m_frame);
    const int result = Ui().DoModal({QStringLiteral("ScanSettings"), &dialog,
                                     [&dialog] { return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL; }});
    if (result != IDOK)
        return false;
    settings = dialog.Settings();
    return true;
}

// ---------------------------------------------------------------------------------------

CSelectSourceDialog::CSelectSourceDialog(const QList<ScanDevice>& devices, int current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectSource"));
    setWindowTitle(ResString(IDS_SCAN_SELECT_SOURCE_TITLE));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(IDC_SOURCES));
    // One row is added for each device in list order, so a row number is also the device's index.
    // Vendor V, model M and name N show as "V M (N)"; with vendor and model both empty, N stands
    // alone.
    for (const ScanDevice& device : devices) {
        const QString label = QStringLiteral("%1 %2").arg(device.vendor, device.model).trimmed();
        m_list->addItem(label.isEmpty() ? device.name : QStringLiteral("%1 (%2)").arg(label, device.name));
    }
    m_list->setCurrentRow(current);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(m_list);
    layout->addWidget(OkCancel(this));
}

// Gives -1 when no row is current, the same value ChooseSource returns for Cancel.
int CSelectSourceDialog::Selected() const { return m_list->currentRow(); }

CScanSettingsDialog::CScanSettingsDialog(const ScanChoices& choices, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ScanSettings"));
    setWindowTitle(ResString(IDS_SCAN_SETTINGS_TITLE));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_source = Choices(this, IDC_SOURCE, choices.sources, choices.current.source);
    m_mode = Choices(this, IDC_MODE, choices.modes, choices.current.mode);
    QStringList resolutions;
    for (int dpi : choices.resolutions)
        resolutions << QString::number(dpi);
    // When the scanner lists no resolutions this box comes back empty and disabled, and the block
    // below fills and enables it if there is a range.
    m_resolution = Choices(this, IDC_RESOLUTION, resolutions, QString::number(choices.current.resolution));
    if (choices.resolutions.isEmpty() && choices.resolutionMax > 0) {
        // A range: common values to pick from, any value in range to type.
        m_resolution->setEditable(true);
        m_resolution->setValidator(new QIntValidator(choices.resolutionMin, choices.resolutionMax, m_resolution));
        // With a range of 100 to 400, for example, the list offers 100, 150, 200 and 300.
        for (int dpi : {75, 100, 150, 200, 300, 600})
            if (dpi >= choices.resolutionMin && dpi <= choices.resolutionMax)
                m_resolution->addItem(QString::number(dpi));
        // Must follow the loop, because the first item added to an empty box becomes its current
        // text. As the box is editable, a value outside the list, such as 240, can be shown too.
        m_resolution->setCurrentText(QString::number(choices.current.resolution));
        m_resolution->setEnabled(true);
    }
    form->addRow(ResString(IDS_SCAN_SOURCE_LABEL), m_source);
    form->addRow(ResString(IDS_SCAN_MODE_LABEL), m_mode);
    form->addRow(ResString(IDS_SCAN_RESOLUTION_LABEL), m_resolution);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

ScanSettings CScanSettingsDialog::Settings() const
{
    // toInt gives 0 for text that is not a number, including an empty box.
    return {m_source->currentText(), m_mode->currentText(), m_resolution->currentText().toInt()};
}
