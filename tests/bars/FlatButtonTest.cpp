// The flat button's looks: no border at rest, raised under the mouse, sunken and shifted
// while pressed, a bitmap see-through where its top-left colour is, or centred text.
#include "bars/FlatButton.h"

#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The colours all differ, so the value of one pixel tells whether it came from the background, a
// frame edge, enabled text or disabled text.
const QRgb kBackground = qRgb(200, 200, 200);
const QRgb kLight = qRgb(255, 0, 0);
const QRgb kDark = qRgb(0, 0, 255);
const QRgb kText = qRgb(0, 128, 0);
const QRgb kDisabledText = qRgb(128, 0, 128);

class FlatButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Window and Button take the same grey that Picture() fills with, so a face painted in
        // either role still counts as background.
        QPalette colours;
        colours.setColor(QPalette::Window, QColor(kBackground));
        colours.setColor(QPalette::Button, QColor(kBackground));
        colours.setColor(QPalette::Light, QColor(kLight));
        colours.setColor(QPalette::Dark, QColor(kDark));
        // The button is never shown, so its enabled state need not use the Active group; Active
        // and Inactive both get kText to make the result the same either way.
        colours.setColor(QPalette::Active, QPalette::ButtonText, QColor(kText));
        colours.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(kText));
        colours.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(kDisabledText));
        button.setPalette(colours);
        button.resize(40, 30);
    }
    // What the button draws over its background.
    QImage Picture()
    {
        QImage image(button.size(), QImage::Format_RGB32);
        image.fill(kBackground);
        // DrawChildren without DrawWindowBackground keeps the fill above, so a pixel the button
        // leaves alone stays kBackground.
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    void Hover(bool in)
    {
        // The events are sent straight to the button, so the real mouse plays no part and the
        // hover state has changed when Hover() returns.
        if (in) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(&button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&button, &leave);
        }
    }
    // Matches are exact: a blended pixel at the edge of smoothed text counts neither as text nor
    // as background.
    static int Count(const QImage& image, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    }

    CMyFlatButton button;
};
}

TEST_F(FlatButtonTest, BordersFollowTheMouseAndThePress)
{
    struct Case {
        const char* name;
        bool hover, pressed;
        QRgb topLeft, bottomRight;
    };
    // The last row fixes the precedence: a press under the mouse looks sunken, not raised.
    const Case cases[] = {
        {"at rest", false, false, kBackground, kBackground},
        {"hovered: raised", true, false, kLight, kDark},
        {"pressed: sunken", false, true, kDark, kLight},
        {"pressed under the mouse: sunken", true, true, kDark, kLight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both states are set for each case, so none leans on what the case before it left.
        Hover(c.hover);
        EXPECT_EQ(button.IsHovering(), c.hover);
        button.setDown(c.pressed);
        const QImage image = Picture();
        // In a 40 x 30 button the last column is 39 and the last row 29. Each edge is sampled at
        // its middle, and the top-left and bottom-right corners as well; the other two corners,
        // where the colours meet, are left open.
        EXPECT_EQ(image.pixel(0, 0), c.topLeft);
        EXPECT_EQ(image.pixel(20, 0), c.topLeft);
        EXPECT_EQ(image.pixel(0, 15), c.topLeft);
        EXPECT_EQ(image.pixel(39, 29), c.bottomRight);
        EXPECT_EQ(image.pixel(39, 15), c.bottomRight);
        EXPECT_EQ(image.pixel(20, 29), c.bottomRight);
        EXPECT_EQ(image.pixel(1, 1), kBackground) << "a one-pixel frame";
    }
}

TEST_F(FlatButtonTest, ABitmapCentredAndSeeThroughWhereItsCornerColourIs)
{
    // Bitmap 285 is 30 x 15 with a magenta background.
    button.SetIDBitmap(285);
    EXPECT_TRUE(button.HasBitmap());
    EXPECT_EQ(button.BitmapId(), 285u);
    const QImage rest = Picture();
    EXPECT_EQ(Count(rest, qRgb(255, 0, 255)), 0);
    // Inside the 36 x 26 content rectangle from (2, 2), centred: from (5, 7) to (34, 21).
    int left = 40, top = 30, right = -1, bottom = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (rest.pixel(x, y) != kBackground) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // These are bounds, not equalities, because see-through pixels at the bitmap's rim shrink the
    // box that is found.
    EXPECT_GE(left, 5);
    EXPECT_GE(top, 7);
    EXPECT_LE(right, 34);
    EXPECT_LE(bottom, 21);
    EXPECT_GT(right - left, 15) << "both icons are drawn";

    // Pressed, the picture moves one pixel right and down.
    button.setDown(true);
    const QImage pressed = Picture();
    // The same 30 x 15 area is copied one pixel further on. It ends at (35, 22), clear of the
    // frame, so the sunken edge does not disturb the comparison.
    EXPECT_EQ(pressed.copy(6, 8, 30, 15), rest.copy(5, 7, 30, 15));
}

TEST_F(FlatButtonTest, TextCentredAndDimmedWhenDisabled)
{
    button.setText(QStringLiteral("&Hi"));
    const QImage enabled = Picture();
    EXPECT_GT(Count(enabled, kText), 0);
    EXPECT_EQ(Count(enabled, kDisabledText), 0);
    // Centred: as much ink on the left half as the text's width allows on the right.
    int left = 40, right = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (enabled.pixel(x, y) != kBackground) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Columns run from 0 to 39, so a centred text has left + right near 39: ink from 14 to 24 sums
    // to 38 and passes. The slack of 3 in the sum is a shift of one and a half pixels.
    EXPECT_LE(std::abs((left + right) - 39), 3);

    button.setEnabled(false);
    const QImage disabled = Picture();
    EXPECT_EQ(Count(disabled, kText), 0);
    EXPECT_GT(Count(disabled, kDisabledText), 0);

    // No text and no bitmap: nothing but the background.
    button.setText(QString());
    button.setEnabled(true);
    // All 1200 pixels must match, so a single stray one, from a frame or an icon, fails the check.
    EXPECT_EQ(Count(Picture(), kBackground), 40 * 30);
}
