// A progress dialog that runs a piece of work on a worker thread and shows the status text
// the work reports. The work learns of Cancel through an atomic flag and ends the dialog by
// posting its end; the dialog never closes before the worker has ended.
#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class QWidget;

class CImpExpProgressDlg {
public:
    enum { IDD = 330, IDC_STATUS = 1225, kTimerMs = 200 };
    using Worker = std::function<void(CImpExpProgressDlg& dialog)>;

    CImpExpProgressDlg() = default;
    ~CImpExpProgressDlg();
    CImpExpProgressDlg(const CImpExpProgressDlg&) = delete;
    CImpExpProgressDlg& operator=(const CImpExpProgressDlg&) = delete;

    void SetCaption(const QString& caption) { m_strCaption = caption; }
    void SetWorker(Worker worker) { m_worker = std::move(worker); }

    // For the worker thread: the status text shown on the next tick, whether the user
    // cancelled, and the end of the work, which closes the dialog.
    void SetText1(const QString& text);
    bool IsCancelled() const { return m_bCancel.load(); }
    void PostEnd();

    // Runs the dialog (and the worker) until the work ends or the user cancels; IDCANCEL.
    int DoModal(QWidget* parent = nullptr);
    QString Text1() const;

private:
    friend class ProgressWindow;
    // Cancel, the close button and the worker's end: stop the work and wait for it.
    void OnCancel();
    void StopWorker();

    QString m_strCaption;
    Worker m_worker;
    std::atomic<bool> m_bCancel{false};
    std::thread m_thread;
    mutable std::mutex m_lock;
    QString m_strText1;
    class ProgressWindow* m_window = nullptr;
};
