// A push button drawn flat: no border until the mouse is over it, raised while hovered,
// sunken while pressed, showing a centred resource bitmap or its centred text.
#pragma once

#include <QAbstractButton>
#include <QImage>

class QPainter;

class CMyFlatButton : public QAbstractButton {
    Q_OBJECT
public:
    // Item states as the drawing functions take them.
    enum ItemState : unsigned { ODS_SELECTED = 0x0001, ODS_DISABLED = 0x0004 };

    explicit CMyFlatButton(QWidget* parent = nullptr);

    // Shows the bitmap "bitmaps/<id>.png" of the language resource file in place of the text;
    // its top-left pixel's colour is see-through.
    void SetIDBitmap(unsigned bitmapId, bool redraw = true);
    bool IsHovering() const { return m_hover; }
    bool HasBitmap() const { return m_hasBitmap; }
    unsigned BitmapId() const { return m_bitmapId; }
    QSize sizeHint() const override;

protected:
    virtual void DrawText(QPainter& painter, const QRect& rect, const QString& text, unsigned state);
    virtual void DrawBitmap(QPainter& painter, const QRect& rect, unsigned state);
    // Draws the border the state calls for and shrinks `rect` to the content's place.
    virtual void DrawBorders(QPainter& painter, QRect& rect, unsigned state);
    virtual void Draw(QPainter& painter, const QRect& rect, unsigned state);

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hover = false;
    bool m_hasBitmap = false;
    unsigned m_bitmapId = 0;
    QImage m_bitmap;
};
