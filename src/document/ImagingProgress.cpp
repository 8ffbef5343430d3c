/*
 * Counts nested imaging calls so that only the outermost installs the progress handler and removes
 * it when it ends.
 */
#include "document/ImagingProgress.h"

#include "imaging/LMyBitmap.h"
#include "platform/ProcessState.h"

namespace {
ProcessGlobal<int> depth{0};
}

CImagingProgress::CImagingProgress()
{
    if (depth.get()++ == 0) {
        m_scope.emplace(true);
        SetImagingProgressHandler(m_scope->Callback());
    }
}

CImagingProgress::~CImagingProgress()
{
    --depth.get();
    if (m_scope)
        SetImagingProgressHandler({});
}
