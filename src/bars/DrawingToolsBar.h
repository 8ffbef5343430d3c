// The drawing tools bar with its three boxes (line colour, line width, eraser size), the
// colour box that the text style bar shares, and the bar's stored record.
#pragma once

#include "bars/CommandBar.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QComboBox>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

// Control ids of the boxes (the main frame tells their selection changes apart by them).
enum : unsigned {
    IDC_LINE_COLOR = 32907,
    IDC_LINE_WIDTH = 32908,
    IDC_ERASE_SIZE = 32972,
};

// Where a bar keeps its binary record: `read` fills the buffer and answers true only when a
// record of exactly that size is stored; `write` stores it.
struct BarRecordStore {
    std::function<bool(void* buffer, std::size_t size)> read;
    std::function<bool(const void* data, std::size_t size)> write;
};

inline constexpr char kDrawingToolsBarSettingsValue[] = "DRAWINGTOOLSBARSETTINGS";

// Three little-endian int32: the colour row, the width row and the eraser size row; -1 for a
// box without a selection.
struct DrawingToolsBarSettings {
    static constexpr std::size_t kBytes = 12;
    std::int32_t colorRow = 0;
    std::int32_t widthRow = 0;
    std::int32_t eraseRow = 6;

    QByteArray ToBytes() const;
    // The defaults unless `bytes` is exactly kBytes long.
    static DrawingToolsBarSettings FromBytes(const QByteArray& bytes);
    bool operator==(const DrawingToolsBarSettings&) const = default;
};

struct ColorRow {
    const char* name;
    COLORREF value;
};
// The program's colours in their box order; "Auto" is a colour like the others, stored as its
// value wherever colours are stored.
inline constexpr COLORREF kAutoColor = 0x20000000;
inline constexpr int kColorRows = 17;
const std::array<ColorRow, kColorRows>& ColorTable();

// The colour table with a framed swatch per row.
class CColorComboBox : public QComboBox {
    Q_OBJECT
public:
    CColorComboBox(unsigned controlId, QWidget* parent);
    // The selected row's value; false without a selection.
    bool GetColor(COLORREF* color) const;
    // Selects the first row of that value; a colour not in the table changes nothing.
    void SetColor(COLORREF color);
};

// Five line widths in text units, each row with a sample line of its width.
class CComboLineWidth : public QComboBox {
    Q_OBJECT
public:
    static constexpr std::array<int, 5> kWidths = {0, 1000, 2000, 3000, 4000};
    CComboLineWidth(unsigned controlId, QWidget* parent);
    bool GetWidth(int* width) const;
    // Selects the row of that width; a width not in the list changes nothing.
    void SetWidth(int width);
    // The sample line's pen width in screen pixels for a width in text units.
    static int PenWidth(int width);
    static QString WidthText(int width);
};

class CDrawingToolsBar final : public CCommandBar {
    Q_OBJECT
public:
    static constexpr std::array<int, 7> kEraseSizes = {1, 2, 3, 4, 8, 16, 32};

    // Reads the stored record; the defaults when there is none of the right length.
    CDrawingToolsBar(QWidget* parent, BarRecordStore store);
    // Writes the three boxes' rows back.
    ~CDrawingToolsBar() override;
    bool Create(const ActionForCommand& actionFor);

    bool GetLineColor(COLORREF* color) const;
    void SetLineColor(COLORREF color);
    bool GetLineWidth(int* width) const;
    void SetLineWidth(int width);
    // 1 to 32 pixels; false without a selection.
    bool GetEraseSize(int* size) const;

    CColorComboBox* ColorBox() const { return m_colorBox; }
    CComboLineWidth* WidthBox() const { return m_widthBox; }
    QComboBox* EraseSizeBox() const { return m_eraseBox; }
    const DrawingToolsBarSettings& Settings() const { return m_settings; }

signals:
    // The user chose a row in one of the boxes (not sent when the program selects one).
    void LineColorChosen();
    void LineWidthChosen();

protected:
    QWidget* CreateBox(unsigned id) override;

private:
    BarRecordStore m_store;
    DrawingToolsBarSettings m_settings;
    CColorComboBox* m_colorBox = nullptr;
    CComboLineWidth* m_widthBox = nullptr;
    QComboBox* m_eraseBox = nullptr;
};
