// The progress of one long imaging call of the document: the wait cursor, the progress
// display with Esc allowed, and the bitmaps' status callbacks routed to that display.
#pragma once

#include "platform/Progress.h"

#include <optional>

class CImagingProgress {
public:
    CImagingProgress();
    ~CImagingProgress();
    CImagingProgress(const CImagingProgress&) = delete;
    CImagingProgress& operator=(const CImagingProgress&) = delete;

private:
    CWaitCursor m_wait;
    // Only the outermost of nested calls (a page cached while a file loads) shows progress,
    // so that the bar is not hidden half-way and one Esc ends the whole operation.
    std::optional<CProgressScope> m_scope;
};
