/*
 * Scales work done into a percent range, which Part narrows so that nested steps feed one
 * callback.
 */
#include "imaging/StatusReporter.h"

#include "imaging/ImagingErrors.h"

#include <algorithm>
#include <cmath>

StatusReporter::StatusReporter(Callback callback) : m_callback(std::move(callback)) {}

int StatusReporter::Report(qint64 done, qint64 total)
{
    if (!m_callback)
        return IMG_SUCCESS;
    const double fraction = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 1.0;
    // Index 1 of 4 spans 25 to 50, so half done gives 37.5, reported as 37.
    const int percent = static_cast<int>(std::floor(m_from + (m_to - m_from) * fraction));
    if (percent <= *m_last)
        return IMG_SUCCESS;
    *m_last = percent;
    return m_callback(percent);
}

StatusReporter StatusReporter::Part(qint64 index, qint64 count) const
{
    // The copy shares m_last, so a later part never repeats a percent already reported.
    StatusReporter part = *this;
    if (count > 0) {
        const double step = (m_to - m_from) / double(count);
        part.m_from = m_from + step * double(index);
        part.m_to = part.m_from + step;
    }
    return part;
}
