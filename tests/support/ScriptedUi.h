// A UI service for tests: records every message box and answers from a queue, so a test
// states which boxes it expects and nothing ever waits for a user.
#pragma once

#include "platform/UiService.h"

#include <QList>

#include <deque>
#include <functional>

class ScriptedUi final : public UiService {
public:
    int MessageBox(const MessageBoxRequest& request) override;
    bool FileDialog(FileDialogRequest& request) override;
    int DoModal(const ModalRequest& request) override;

    // The next file dialog chooses this path (an empty path cancels it); with nothing queued
    // file dialogs are cancelled.
    void QueueFile(const QString& path, int filterIndex = 0) { m_files.push_back({path, filterIndex}); }
    const QList<FileDialogRequest>& FileDialogs() const { return m_fileDialogs; }
    // Answers every modal dialog: the handler may work the dialog's controls, then gives the
    // result. Without one, dialogs are cancelled unseen.
    void OnModal(std::function<int(const ModalRequest&)> handler) { m_modal = std::move(handler); }
    const QList<QString>& Modals() const { return m_modals; }

    // The next box gets this answer; with nothing queued a box gets the answer that
    // changes nothing (CautiousAnswer).
    void QueueAnswer(int answer) { m_answers.push_back(answer); }

    const QList<MessageBoxRequest>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); m_answers.clear(); m_files.clear(); m_fileDialogs.clear(); m_modals.clear(); }

private:
    QList<MessageBoxRequest> m_boxes;
    std::deque<int> m_answers;
    std::deque<std::pair<QString, int>> m_files;
    QList<FileDialogRequest> m_fileDialogs;
    std::function<int(const ModalRequest&)> m_modal;
    QList<QString> m_modals;
};
