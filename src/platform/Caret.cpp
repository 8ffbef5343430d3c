/*
 * Keeps the caret's state and reports the areas whose look changes. Each state change runs inside
 * Update, which compares what was drawn before and after, so changes to a hidden caret cause no
 * repainting. Create comes first, since Show, Hide and SetPos fail without a caret.
 */
#include "platform/Caret.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <climits>

namespace {
// Sizes and positions come from text layout of any font size; kept where sums cannot overflow.
constexpr int kSideLimit = 1 << 20;
// Even the far edge fits an int: 2^27 + 2^20 is well below 2^31.
constexpr int kPositionLimit = 1 << 27;

int Side(int v)
{
    return v <= 0 ? 1 : std::min(v, kSideLimit);
}
} // namespace

template <typename Change> void CCaret::Update(Change&& change)
{
    const bool wasDrawn = IsDrawn();
    const CRect before = Rect();
    // The old rectangle must be taken before this call, and the handler runs after it, so painting
    // it triggers sees the new state.
    change();
    const bool drawn = IsDrawn();
    const CRect after = Rect();
    if (!m_repaint || (wasDrawn == drawn && (!drawn || before == after)))
        return;
    if (wasDrawn)
        m_repaint(before);
    if (drawn)
        m_repaint(after);
}

void CCaret::Create(int width, int height)
{
    Update([&] {
        m_exists = true;
        m_hideCount = 1;
        m_size = CSize(Side(width), Side(height));
        m_lit = true;
    });
}

void CCaret::Destroy()
{
    Update([&] {
        m_exists = false;
        m_hideCount = 0;
    });
}

bool CCaret::Show()
{
    if (!m_exists)
        return false;
    Update([&] {
        if (m_hideCount > 0)
            --m_hideCount;
        m_lit = true;
    });
    return true;
}

bool CCaret::Hide()
{
    if (!m_exists)
        return false;
    // Hides add up: two after Create make the count 3, so three Shows are needed.
    Update([&] {
        if (m_hideCount < INT_MAX)
            ++m_hideCount;
    });
    return true;
}

bool CCaret::SetPos(CPoint position)
{
    if (!m_exists)
        return false;
    Update([&] {
        m_position = CPoint(std::clamp(position.x, -kPositionLimit, kPositionLimit),
                            std::clamp(position.y, -kPositionLimit, kPositionLimit));
        m_lit = true;
    });
    return true;
}

void CCaret::Blink()
{
    Update([&] { m_lit = !m_lit; });
}

int CCaret::BlinkInterval()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    return std::max(0, QGuiApplication::styleHints()->cursorFlashTime() / 2);
}
