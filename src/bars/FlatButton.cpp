/*
 * Paints a button whose look depends on the pressed and disabled states, which paintEvent packs
 * into state bits, and on hover, which the enter and leave handlers keep in m_hover. Draw first
 * calls DrawBorders, which shrinks the rectangle it is given, then hands the smaller rectangle to
 * DrawBitmap or DrawText. SetIDBitmap settles which of the two runs: text is painted as long as no
 * bitmap has been set.
 */
#include "bars/FlatButton.h"

#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyle>

CMyFlatButton::CMyFlatButton(QWidget* parent) : QAbstractButton(parent)
{
    // The parent's background shows through wherever the button draws nothing.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_Hover, true);
}

void CMyFlatButton::SetIDBitmap(unsigned bitmapId, bool redraw)
{
    m_bitmapId = bitmapId;
    m_hasBitmap = true;
    m_bitmap = QImage(LanguageResourcePath(QStringLiteral("bitmaps/%1.png").arg(bitmapId)));
    if (!m_bitmap.isNull()) {
        // With 32-bit pixels the loop can compare and overwrite whole QRgb values. The key is
        // copied first because pixel (0, 0) is itself among those cleared to 0, which is fully
        // transparent.
        m_bitmap = m_bitmap.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = m_bitmap.pixel(0, 0);
        for (int y = 0; y < m_bitmap.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_bitmap.scanLine(y));
            for (int x = 0; x < m_bitmap.width(); ++x)
                if (line[x] == key)
                    line[x] = 0;
        }
    }
    if (redraw)
        update();
}

QSize CMyFlatButton::sizeHint() const
{
    const QSize content = m_hasBitmap && !m_bitmap.isNull()
        ? m_bitmap.size()
        : fontMetrics().size(Qt::TextShowMnemonic, text());
    // The 6 extra pixels cover the 2-pixel inset DrawBorders takes from each side and leave 2
    // more, so pressed content has room to shift by 1. A 16x16 bitmap asks for 22x22 and is drawn
    // at offset 3, or 4 when pressed.
    return content + QSize(6, 6);
}

void CMyFlatButton::DrawBorders(QPainter& painter, QRect& rect, unsigned state)
{
    const bool pressed = state & ODS_SELECTED;
    if (pressed || m_hover) {
        const QColor topLeft = pressed ? palette().color(QPalette::Dark) : palette().color(QPalette::Light);
        const QColor bottomRight = pressed ? palette().color(QPalette::Light) : palette().color(QPalette::Dark);
        // The last row and column belong to the bottom-right colour, as a 3-D frame has it.
        painter.setPen(topLeft);
        painter.drawLine(rect.left(), rect.top(), rect.right() - 1, rect.top());
        painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom() - 1);
        painter.setPen(bottomRight);
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
    // The inset applies even when no border is drawn, so the content stays put when the mouse
    // enters.
    rect.adjust(2, 2, -2, -2);
    if (pressed)
        rect.translate(1, 1);
}

void CMyFlatButton::DrawBitmap(QPainter& painter, const QRect& rect, unsigned)
{
    if (m_bitmap.isNull())
        return;
    const int left = rect.left() + (rect.width() - m_bitmap.width()) / 2;
    const int top = rect.top() + (rect.height() - m_bitmap.height()) / 2;
    painter.drawImage(QPoint(left, top), m_bitmap);
}

void CMyFlatButton::DrawText(QPainter& painter, const QRect& rect, const QString& text, unsigned state)
{
    painter.save();
    const bool disabled = state & ODS_DISABLED;
    QPalette colours = palette();
    // drawItemText takes the ButtonText colour from the palette's current group, so the group has
    // to match the state.
    colours.setCurrentColorGroup(disabled ? QPalette::Disabled : QPalette::Active);
    style()->drawItemText(&painter, rect, Qt::AlignCenter | Qt::TextShowMnemonic, colours, !disabled, text,
                          QPalette::ButtonText);
    painter.restore();
}

void CMyFlatButton::Draw(QPainter& painter, const QRect& rect, unsigned state)
{
    QRect inner = rect;
    DrawBorders(painter, inner, state);
    if (m_hasBitmap)
        DrawBitmap(painter, inner, state);
    else if (!text().isEmpty())
        DrawText(painter, inner, text(), state);
}

void CMyFlatButton::paintEvent(QPaintEvent*)
{
    DEF_TRY
    QPainter painter(this);
    unsigned state = 0;
    if (isDown())
        state |= ODS_SELECTED;
    if (!isEnabled())
        state |= ODS_DISABLED;
    Draw(painter, rect(), state);
    DEF_CATCH("CMyFlatButton::paintEvent")
}

void CMyFlatButton::enterEvent(QEnterEvent* event)
{
    if (!m_hover) {
        m_hover = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void CMyFlatButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
