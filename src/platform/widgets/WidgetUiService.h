// The UI service of the running program: real message boxes over the active window.
#pragma once

#include "platform/UiService.h"

class WidgetUiService final : public UiService {
public:
    int MessageBox(const MessageBoxRequest& request) override;
    bool FileDialog(FileDialogRequest& request) override;
    int DoModal(const ModalRequest& request) override;
};
