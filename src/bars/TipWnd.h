// The pop-up that shows a font's name drawn in that font. The font box owns one; nothing in
// the program asks it to show anything yet.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class CTipWnd final : public QWidget {
    Q_OBJECT
public:
    CTipWnd();
    // A bordered pop-up at (0, 0) of no size, not shown.
    bool Create();
    // Shows fontName in that font at (x, y), sized to the text plus 8 pixels, without taking
    // the focus; nothing happens when that name is already shown.
    void ShowTips(int x, int y, const QString& fontName);
    const QString& FontName() const { return m_fontName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QString m_fontName;
};
