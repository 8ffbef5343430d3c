/*
 * Measures a font's name in that font, sizes a borderless tooltip window to it and paints the name
 * there; ShowTips stores the name and font that paintEvent later draws.
 */
#include "bars/TipWnd.h"

#include <QFontMetrics>
#include <QPainter>

CTipWnd::CTipWnd() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TipWnd"));
    setAttribute(Qt::WA_ShowWithoutActivating);
}

bool CTipWnd::Create()
{
    setGeometry(0, 0, 0, 0);
    return true;
}

void CTipWnd::ShowTips(int x, int y, const QString& fontName)
{
    if (fontName == m_fontName)
        return;
    m_fontName = fontName;
    m_font = QFont(fontName);
    m_font.setPixelSize(18);
    const QSize text = QFontMetrics(m_font).size(Qt::TextSingleLine, fontName);
    // The text is drawn centred, so the 8 extra pixels leave 4 on each side.
    setGeometry(x, y, text.width() + 8, text.height() + 8);
    show();
    repaint();
}

void CTipWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    // drawRect reaches one pixel past the given width and height, so the rectangle is shrunk to
    // keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(m_font);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_fontName);
}
