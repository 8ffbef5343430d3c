// Scanners through SANE: the device list, one open device with its well-known options, and
// transfers that read on a worker thread while the calling thread runs a local event loop, so
// pages and percentages come back to the caller's thread.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct ScanDevice {
    QString name;     // what sane_open takes
    QString vendor;
    QString model;
    QString type;
};

// What the source dialog sets; an empty text or 0 leaves the device's own value.
struct ScanSettings {
    QString source;
    QString mode;
    int resolution = 0;
};

// The well-known options of the open device as it offers them.
struct ScanChoices {
    QStringList sources;
    QStringList modes;
    QList<int> resolutions;     // a list when the device gives one
    int resolutionMin = 0;      // else a range; both 0 when the device has no resolution option
    int resolutionMax = 0;
    ScanSettings current;
};

// How a transfer ended. Cancelled covers Esc and a page handler that asked to stop.
struct ScanOutcome {
    enum End { Finished, Cancelled, Failed };
    End end = Finished;
    int pages = 0;          // complete pages handed to the page handler
    int code = 1;           // the imaging result code of a failure
    QString detail;         // SANE's own words for it
};

class SaneScanner {
public:
    SaneScanner() = default;
    ~SaneScanner();
    SaneScanner(const SaneScanner&) = delete;
    SaneScanner& operator=(const SaneScanner&) = delete;

    // sane_init once per session; false when SANE cannot start.
    bool Init();
    QList<ScanDevice> Devices();
    // An imaging result code; the device stays open until Close or the next Open.
    int Open(const QString& name);
    bool IsOpen() const { return m_handle != nullptr; }
    QString OpenName() const { return m_openName; }

    ScanChoices Choices() const;
    // Sets source, mode and resolution where they are given and settable.
    int Apply(const ScanSettings& settings);
    // Any option by name, its value written as text ("true"/"false" for a switch); the
    // backend's own test options go through here. An imaging result code.
    int SetOption(const QString& name, const QString& value);
    QString OptionText(const QString& name) const;

    // Whether the source is a feeder, so pages repeat until it runs empty.
    bool FeederSource() const;

    // Scans one page, or every page of a feeder. page(image, dpi) takes a complete page and
    // answers false to stop; percent(p) answers true to cancel. Both run on this thread.
    ScanOutcome Scan(const std::function<bool(const QImage& image, int dpi)>& page,
                     const std::function<bool(int percent)>& percent);

    // Closes the device and ends the SANE session.
    void Close();

private:
    int Resolution() const;

    void* m_handle = nullptr;
    QString m_openName;
    bool m_initialised = false;
};
