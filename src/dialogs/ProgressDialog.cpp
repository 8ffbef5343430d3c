/*
 * Runs the work on its own thread while a modal window polls its status text with a timer. The
 * mutex guards the text and the window pointer, and the atomic flag carries the cancel request to
 * the worker. Cancel and the worker's end both arrive at OnCancel in the window's thread, which
 * joins the worker before closing the window.
 */
#include "dialogs/ProgressDialog.h"

#include "platform/UiService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

// Escape and the close box call reject, which is diverted to OnCancel so that the worker is
// stopped first. Close goes straight to the base reject; calling the override from there would
// recurse.
class ProgressWindow final : public QDialog {
public:
    ProgressWindow(CImpExpProgressDlg& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}
    void reject() override { m_owner.OnCancel(); }
    void Close() { QDialog::reject(); }

private:
    CImpExpProgressDlg& m_owner;
};

CImpExpProgressDlg::~CImpExpProgressDlg() { StopWorker(); }

void CImpExpProgressDlg::SetText1(const QString& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_strText1 = text;
}

QString CImpExpProgressDlg::Text1() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strText1;
}

void CImpExpProgressDlg::PostEnd()
{
    // Holding the lock keeps DoModal from clearing the pointer between the test and the post. The
    // call must be queued to the window's thread, because OnCancel joins the worker and a thread
    // cannot join itself.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_window)
        QMetaObject::invokeMethod(m_window, [this] { OnCancel(); }, Qt::QueuedConnection);
}

void CImpExpProgressDlg::StopWorker()
{
    // The flag is set before the join so that the work can stop early. It is also set after a
    // normal end. Repeated calls do no harm, since a joined thread is no longer joinable.
    m_bCancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CImpExpProgressDlg::OnCancel()
{
    // The user-interface thread waits here for the work to notice and end.
    StopWorker();
    if (m_window)
        m_window->Close();
}

int CImpExpProgressDlg::DoModal(QWidget* parent)
{
    ProgressWindow window(*this, parent);
    window.setObjectName(QString::number(IDD));
    window.setWindowTitle(m_strCaption);
    auto* layout = new QVBoxLayout(&window);
    auto* status = new QLabel(&window);
    status->setObjectName(QString::number(IDC_STATUS));
    layout->addWidget(status);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, [this] { OnCancel(); });
    layout->addWidget(buttons);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &window, [this, status] { status->setText(Text1()); });
    timer.start(kTimerMs);
    {
        // The window is published before the thread starts; otherwise a very short job could call
        // PostEnd while the pointer is still null, and its end would be lost.
        std::lock_guard<std::mutex> guard(m_lock);
        m_window = &window;
    }
    // An earlier run left the flag set by StopWorker, so it is cleared before the new worker can
    // read it.
    m_bCancel = false;
    if (m_worker)
        m_thread = std::thread([this] { m_worker(*this); });

    ModalRequest request;
    request.name = QStringLiteral("CImpExpProgressDlg");
    request.dialog = &window;
    request.run = [&window] {
        window.exec();
        return IDCANCEL;
    };
    Ui().DoModal(request);
    timer.stop();
    // However the dialog went, the worker has ended before it goes.
    StopWorker();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_window = nullptr;
    }
    return IDCANCEL;
}
