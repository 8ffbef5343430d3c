// The library's scanner class: availability, the choice of source, an acquisition that hands
// every page to AcquireCallBack through the current bitmap and reports progress through
// StatusCallBack, and the session's end. It runs on SANE; the dialogs come from the class
// above it.
#pragma once

#include "imaging/SaneScanner.h"

#include <QString>

class LBitmapBase;
class QObject;

// Acquire's flags: show the source's own settings first, modally; keep the source open after
// the acquisition (it stays open here until CloseSession in any case).
inline constexpr unsigned LTWAIN_SHOW_USER_INTERFACE = 0x01;
inline constexpr unsigned LTWAIN_MODAL_USER_INTERFACE = 0x02;
inline constexpr unsigned LTWAIN_KEEP_OPEN = 0x08;

class LTwain {
public:
    LTwain() = default;
    virtual ~LTwain();
    LTwain(const LTwain&) = delete;
    LTwain& operator=(const LTwain&) = delete;

    void SetWindow(QObject* owner) { m_owner = owner; }
    QObject* GetWindow() const { return m_owner; }
    void SetBitmap(LBitmapBase* bitmap) { m_bitmap = bitmap; }
    LBitmapBase* GetBitmap() const { return m_bitmap; }
    void EnableCallBack(bool enable) { m_callBack = enable; }
    void EnableStatusCallBack(bool enable) { m_statusCallBack = enable; }

    // 1 to go on; anything else ends the acquisition.
    virtual int AcquireCallBack() { return 1; }
    // 1 to go on, -29 to abort the transfer.
    virtual int StatusCallBack(int /*percent*/) { return 1; }

    // SANE started and lists at least one device.
    virtual bool IsAvailable();
    // Lets the user choose the source; 1 when one was chosen, -29 on Cancel.
    virtual int Select();
    // 1 when the source delivered its pages, -29 when the user stopped it, else the failure.
    virtual int Acquire(unsigned flags);
    virtual int CloseSession();

    // The source the next acquisition uses; empty for the first device listed.
    QString GetSourceName() const { return m_source; }
    void SetSourceName(const QString& name) { m_source = name; }
    // The last failure in SANE's words, for the log.
    QString LastFailure() const { return m_lastFailure; }
    SaneScanner& Scanner() { return m_scanner; }

protected:
    // The choices the class above offers. ChooseSource answers the index of the chosen device
    // or -1 on Cancel; SourceInterface false on Cancel.
    virtual int ChooseSource(const QList<ScanDevice>& devices, int current);
    virtual bool SourceInterface(const ScanChoices& choices, ScanSettings& settings);

private:
    // Opens the chosen source, or the first device when it is gone.
    int OpenSource();

    SaneScanner m_scanner;
    QObject* m_owner = nullptr;
    LBitmapBase* m_bitmap = nullptr;
    bool m_callBack = false;
    bool m_statusCallBack = false;
    QString m_source;
    QString m_lastFailure;
};
