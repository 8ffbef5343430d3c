// The text box's drawing: line layout, stepped cells, printing and the screen with its
// selection, caret and frame.
#include "objects/TranspText.h"

#include "platform/DeviceContext.h"
#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "objects/TranspTextLayout.h"
#include "foundation/UtilFn.h"

#include <algorithm>

namespace {
// Each character of a line with its bytes, in one pass over the line.
template <typename Visit> void forEachChar(const CString& text, Visit visit)
{
    // Steps by bytes, not characters: at is a byte offset and grows by the size of the character
    // just taken, so a character of several bytes reaches visit whole.
    for (qsizetype at = 0; at < text.size();) {
        // The rest of the line is wrapped without being copied, which keeps the walk from copying
        // the tail again for each character.
        const CString ch = ExtractLeftChar(QByteArray::fromRawData(text.constData() + at, text.size() - at), 1);
        // An empty result would leave at where it is and the loop would not end, so the walk stops
        // there.
        if (ch.isEmpty())
            break;
        visit(ch);
        at += ch.size();
    }
}
}

std::vector<LINEINFO> CTranspText::LayOutLines(CPoint position, const LayoutMetrics& metrics, int widest) const
{
    std::vector<LINEINFO> lines;
    lines.reserve(static_cast<std::size_t>(m_edit.GetLineCount()));
    int w = 0;
    for (const CString& text : m_edit.Lines()) {
        LINEINFO info;
        info.count = GetCharCount(text.constData());
        info.height = metrics.lineHeight;
        // A stepped line is as wide as its cells, whatever its glyphs measure: 5 characters at 12
        // pixels make 60.
        info.width = IsStepped() ? TextLayout::Times(metrics.stepPixels, info.count) : metrics.measure(text);
        w = std::max(w, info.width);
        lines.push_back(info);
    }
    // A width of zero or more replaces the measured one, even if a line is wider. DrawOnView
    // passes the extent of its text rectangle so that drawing aligns within the same block as
    // GetCaretPosFromPoint; DrawText passes nothing and keeps the measured width.
    if (widest >= 0)
        w = widest;
    const int orientation = m_style.orientation;
    const CPoint origin = TextLayout::FirstLineOrigin(position, metrics.lineHeight, orientation);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto d = TextLayout::AlignOffset(w, lines[i].width, m_style.alignment);
        const CPoint start = TextLayout::LineStart(origin, static_cast<std::int64_t>(i), metrics.lineHeight, d,
                                                   orientation);
        lines[i].x = start.x;
        lines[i].y = start.y;
    }
    return lines;
}

// Turns a length along the line into an x and y offset, so callers can advance through rotated
// text without a case for each orientation.
CSize CTranspText::ReadingStep(int distance) const { return TextLayout::Along(distance, m_style.orientation); }

// Places character k at the start plus k steps: from x 100 with a step of (12, 0) the third
// character lands at 124. The step is a vector, so the same loop serves rotated lines.
void CTranspText::SteppedTextOut(CDC* dc, int x, int y, const CSize* step, const CString& text)
{
    DEF_TRY
    if (!dc || !step)
        return;
    std::int64_t k = 0;
    forEachChar(text, [&](const CString& ch) {
        // k is 64 bits wide, so the product is formed in full before Clamp brings it back to a
        // coordinate.
        dc->TextOut(TextLayout::Clamp(x + k * step->cx), TextLayout::Clamp(y + k * step->cy), ch);
        ++k;
    });
    DEF_CATCH("CTranspText::SteppedTextOut")
}

// Runs along x whatever the box's orientation. The result is the distance advanced, so a caller
// can continue after the text: 5 characters at a step of 12 return 60, and a null dc returns 0.
int CTranspText::DrawSteppedText(CDC* dc, int x, int y, const CString& text, int step)
{
    DEF_TRY
    if (!dc)
        return 0;
    const CSize advance(step, 0);
    SteppedTextOut(dc, x, y, &advance, text);
    return TextLayout::Times(step, GetCharCount(text.constData()));
    DEF_CATCH("CTranspText::DrawSteppedText")
    return 0;
}

// One run of a line: cell by cell when stepped, else as one string.
void CTranspText::DrawPiece(CDC* dc, int x, int y, const CString& text, int stepPixels)
{
    if (text.isEmpty())
        return;
    if (IsStepped()) {
        const CSize step = ReadingStep(stepPixels);
        SteppedTextOut(dc, x, y, &step, text);
    } else {
        dc->TextOut(x, y, text);
    }
}

void CTranspText::Draw(CDC* dc, bool printing, const CPoint* resolution)
{
    DEF_TRY
    if (printing)
        DrawText(dc, resolution);
    else
        DrawOnView(dc, true, 0xFF, nullptr);
    DEF_CATCH("CTranspText::Draw")
}

// Draws the text alone, without selection, caret or frame. The font must be selected before the
// layout, since both the line height and the measured widths come from the device context.
void CTranspText::DrawText(CDC* dc, const CPoint* dpi)
{
    DEF_TRY
    if (!dc || IsEmpty())
        return;
    const int saved = dc->SaveDC();
    const int deviceY = dc->GetDeviceCaps(LOGPIXELSY);
    const CPoint resolution = dpi ? *dpi : CPoint(dc->GetDeviceCaps(LOGPIXELSX), deviceY);
    // A resolution other than the device's own (a preview) scales the font with it.
    const double factor = dpi && deviceY > 0 ? static_cast<double>(dpi->y) / deviceY : 1.0;
    LOGFONT lf = m_style.lf;
    // Scales a copy, so the stored style keeps its height. With dpi->y at 300 on a device of 600
    // the factor is 0.5 and a height of 120 becomes 60; a device reporting 0 is kept out of the
    // division and leaves the factor at 1.
    lf.lfHeight = Round(lf.lfHeight * factor);
    CFont font;
    font.CreatePointFontIndirect(&lf, dc);
    dc->SelectObject(font);
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    CPoint position = m_position;
    UnitToDevicePt(dc, &position, &resolution);
    // The step is converted on both axes because horizontal and vertical resolution may differ;
    // the next choice takes the axis the text runs along.
    CPoint step(m_style.step, m_style.step);
    UnitToDevicePt(dc, &step, &resolution);
    const int stepPixels = m_style.orientation == TEXT_HORIZONTAL ? step.x : step.y;
    const LayoutMetrics metrics{tm.tmHeight, stepPixels, [dc](const CString& s) { return dc->GetTextExtent(s).cx; }};
    const std::vector<LINEINFO> lines = LayOutLines(position, metrics);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_style.color);
    for (std::size_t i = 0; i < lines.size(); ++i)
        DrawPiece(dc, lines[i].x, lines[i].y, m_edit.Lines()[static_cast<qsizetype>(i)], stepPixels);
    dc->RestoreDC(saved);
    DEF_CATCH("CTranspText::DrawText")
}

// Draws in the order lines, caret, frame, as flags and frame ask. caretBox is written in client
// coordinates, and only when the box is focused but not selected, its view has the focus and there
// is a line; otherwise the caller's rectangle stays as it was.
void CTranspText::DrawOnView(CDC* dc, bool frame, unsigned flags, CRect* caretBox)
{
    DEF_TRY
    if (!dc || dc->IsPrinting())
        return;
    const int saved = dc->SaveDC();
    // False for a null view, so the later uses of m_view that depend on this flag need no null
    // test of their own.
    const bool viewFocused = m_view && m_view->HasFocus();
    if ((flags & DRAW_CARET) && m_focused && viewFocused)
        m_view->HideCaret();

    const LOGFONT lf = ScreenFont(true);
    CFont font;
    font.CreatePointFontIndirect(&lf, dc);
    const CFont oldFont = dc->SelectObject(font);
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    const int h = tm.tmHeight;
    const int orientation = m_style.orientation;
    CPoint position = m_position;
    UnitToPagePt(&position);
    PageToViewPt(&position);
    const CSize step = StepOnScreen();
    const int stepPixels = orientation == TEXT_HORIZONTAL ? step.cx : step.cy;
    CRect textRect;
    GetTextRect(&textRect);
    // The extent in reading direction: the rectangle's width for horizontal text, its height for
    // rotated text.
    const int widest = orientation == TEXT_HORIZONTAL ? textRect.Width() : textRect.Height();
    // Measures a piece the way DrawPiece advances through it, so the three pieces of a line join
    // without gap or overlap.
    auto width = [&](const CString& s) {
        return IsStepped() ? TextLayout::Times(stepPixels, GetCharCount(s.constData())) : dc->GetTextExtent(s).cx;
    };
    const LayoutMetrics metrics{h, stepPixels, [dc](const CString& s) { return dc->GetTextExtent(s).cx; }};
    const std::vector<LINEINFO> lines = LayOutLines(position, metrics, widest);
    const CPoint origin = TextLayout::FirstLineOrigin(position, h, orientation);
    const CRect block = TextLayout::BlockRect(origin, widest, h, static_cast<std::int64_t>(lines.size()), orientation);
    // Must come before the caret and selection are read: the caret's line is used below as an
    // index into lines without a further check.
    ClampPositions();

    if (flags & DRAW_LINES) {
        CPoint s = m_edit.GetSelectionAnchor();
        CPoint e = m_edit.GetSelectionEnd();
        // Orders the local copies only, so a selection dragged backwards is drawn like a forward
        // one while the editor keeps its anchor and end.
        NormalizeCaretPositions(&s, &e);
        const bool selection = IsSelection();
        dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const CString& text = m_edit.Lines()[i];
            const int count = lines[static_cast<std::size_t>(i)].count;
            int a = 0;
            int b = 0;
            if (selection) {
                a = i == s.y ? s.x : 0;
                if (i == e.y)
                    b = e.x;
                else if (i == s.y || (i > s.y && i < e.y))
                    b = count;
            }
            const CString first = ExtractLeftChar(text, a);
            const CString middle = ExtractMidChar(text, a, b - a);
            const CString last = ExtractMidChar(text, b, count - b);
            const CPoint start(lines[static_cast<std::size_t>(i)].x, lines[static_cast<std::size_t>(i)].y);
            const int w1 = first.isEmpty() ? 0 : width(first);
            const int w2 = middle.isEmpty() ? 0 : width(middle);
            const CPoint at2 = start + ReadingStep(w1);
            const CPoint at3 = start + ReadingStep(TextLayout::Clamp(static_cast<std::int64_t>(w1) + w2));
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(m_style.color);
            DrawPiece(dc, start.x, start.y, first, stepPixels);
            // Opaque mode makes the text output fill its background with the highlight colour; the
            // pieces on either side go back to transparent so that they leave the background
            // alone.
            dc->SetBkMode(OPAQUE);
            dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
            DrawPiece(dc, at2.x, at2.y, middle, stepPixels);
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(m_style.color);
            // An empty form field shows nothing where a box shows its placeholder.
            const bool hidden = !IsStepped() && m_fieldObject && !last.isEmpty() && last[0] == kPlaceholderChar;
            if (!hidden)
                DrawPiece(dc, at3.x, at3.y, last, stepPixels);
        }
    }

    // A selected box shows no caret, even if it is focused and whatever the flags say.
    if (m_selected) {
        if (m_view)
            m_view->HideCaret();
    } else if (m_focused && viewFocused && !lines.empty()) {
        const CPoint caretPos = m_edit.GetCaretPos();
        const LINEINFO& line = lines[static_cast<std::size_t>(caretPos.y)];
        const CString before = ExtractLeftChar(m_edit.Lines()[caretPos.y], caretPos.x);
        const int offset = IsStepped() ? TextLayout::Times(stepPixels, caretPos.x) : dc->GetTextExtent(before).cx;
        // The caret's thickness comes from an integer eighth of the average character width: 16
        // gives 2, and anything below 8 gives 0.
        const CRect box = TextLayout::CaretBox(CPoint(line.x, line.y), offset, h, tm.tmAveCharWidth / 8, orientation);
        CPoint corner = box.TopLeft();
        ViewToClientPt(&corner);
        if (flags & DRAW_CARET) {
            CCaret& caret = m_view->Caret();
            caret.Create(box.Width(), box.Height());
            caret.SetPos(corner);
            caret.Show();
            // With a selection the caret is set up but hidden again. While this box is the source
            // of a drag it stays visible, because it then marks where the text would land.
            if (IsSelection() && !m_dragSource)
                m_view->HideCaret();
        }
        if (caretBox)
            *caretBox = CRect(corner, box.Size());
    }
    dc->SelectObject(oldFont);

    if (frame && (m_focused || m_selected || m_fieldObject)) {
        CRect frameRect = block;
        frameRect.left -= 2;
        // The header strip is one line height wide and ends where the frame begins: with
        // block.left at 100 and h at 16 the frame starts at 98 and the header spans 84 to 98.
        const CRect header(block.left - h, block.top, block.left - 2, block.bottom);
        // Without a brush the rectangles are outlines; a filled one would cover the text drawn
        // above.
        dc->SelectStockObject(NULL_BRUSH);
        if (m_selected) {
            DrawSelectFrame(dc, frameRect, false);
        } else if (m_focused) {
            dc->SelectObject(CPen(PS_DOT, 1, RGB(0, 0, 0)));
            dc->Rectangle(frameRect);
            dc->Rectangle(header);
        } else if (IsEmpty()) {
            dc->SelectObject(CPen(PS_SOLID, 1, RGB(0, 0, 0)));
            dc->Rectangle(frameRect);
        }
    }
    dc->RestoreDC(saved);
    DEF_CATCH("CTranspText::DrawOnView")
}

// The view paints only in its paint event, so the box asks for one; the caret is placed
// again by that drawing.
void CTranspText::RefreshView()
{
    DEF_TRY
    Repaint();
    DEF_CATCH("CTranspText::RefreshView")
}
