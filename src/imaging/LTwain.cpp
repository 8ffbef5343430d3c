/*
 * Runs a scan from the choice of device to the delivered pages, on top of m_scanner. Acquire opens
 * the source, lets SourceInterface edit the settings if the flag asks for it, then scans. Every
 * page goes into the one bitmap behind m_bitmap, so AcquireCallBack has to take a page before the
 * next replaces it. Select stores the chosen name in m_source, which OpenSource looks up again at
 * each scan.
 */
#include "imaging/LTwain.h"

#include "imaging/ImagingErrors.h"
#include "imaging/LBitmapBase.h"

LTwain::~LTwain() { m_scanner.Close(); }

bool LTwain::IsAvailable() { return m_scanner.Init() && !m_scanner.Devices().isEmpty(); }

int LTwain::ChooseSource(const QList<ScanDevice>& /*devices*/, int current) { return current; }

bool LTwain::SourceInterface(const ScanChoices& /*choices*/, ScanSettings& /*settings*/) { return true; }

int LTwain::Select()
{
    const QList<ScanDevice> devices = m_scanner.Devices();
    if (devices.isEmpty())
        return IMG_ERROR_FILE_OPEN;
    // Stays 0, the first device, when the remembered name is no longer listed.
    int current = 0;
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name == m_source)
            current = i;
    const int chosen = ChooseSource(devices, current);
    // An index outside the list counts as a cancel and leaves m_source unchanged.
    if (chosen < 0 || chosen >= devices.size())
        return IMG_ERROR_USER_ABORT;
    m_source = devices[chosen].name;
    return IMG_SUCCESS;
}

int LTwain::OpenSource()
{
    const QList<ScanDevice> devices = m_scanner.Devices();
    if (devices.isEmpty())
        return IMG_ERROR_FILE_OPEN;
    // The first device is the fallback for this scan only; m_source keeps its name.
    QString name = devices.front().name;
    for (const ScanDevice& device : devices)
        if (device.name == m_source)
            name = device.name;
    return m_scanner.Open(name);
}

int LTwain::Acquire(unsigned flags)
{
    m_lastFailure.clear();
    if (const int rc = OpenSource(); rc != IMG_SUCCESS) {
        m_lastFailure = QStringLiteral("the scanner could not be opened");
        return rc;
    }
    if (flags & LTWAIN_SHOW_USER_INTERFACE) {
        const ScanChoices choices = m_scanner.Choices();
        ScanSettings settings = choices.current;
        if (!SourceInterface(choices, settings))
            return IMG_ERROR_USER_ABORT;
        if (const int rc = m_scanner.Apply(settings); rc != IMG_SUCCESS) {
            m_lastFailure = QStringLiteral("the scanner refused the settings");
            return rc;
        }
    }
    const ScanOutcome outcome = m_scanner.Scan(
        [this](const QImage& image, int dpi) {
            if (!m_bitmap)
                return false;
            // Emptied on failure, so the callback does not get the previous page a second time.
            if (m_bitmap->SetImage(image, dpi, dpi) != IMG_SUCCESS)
                m_bitmap->Free();
            return !m_callBack || AcquireCallBack() == IMG_SUCCESS;
        },
        [this](int percent) { return m_statusCallBack && StatusCallBack(percent) == IMG_ERROR_USER_ABORT; });
    switch (outcome.end) {
    case ScanOutcome::Finished:
        return IMG_SUCCESS;
    case ScanOutcome::Cancelled:
        return IMG_ERROR_USER_ABORT;
    case ScanOutcome::Failed:
        break;
    }
    m_lastFailure = outcome.detail;
    // A failed scan must not answer success, so an outcome without an error code becomes
    // IMG_FAILURE.
    return outcome.code == IMG_SUCCESS ? IMG_FAILURE : outcome.code;
}

int LTwain::CloseSession()
{
    m_scanner.Close();
    return IMG_SUCCESS;
}
