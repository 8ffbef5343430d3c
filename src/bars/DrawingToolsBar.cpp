/*
 * Fills the boxes for line colour, line width and eraser size, and carries their selected rows
 * from one run to the next. The constructor loads the record, CreateBox (called back from the base
 * class's Create) makes each box and selects its stored row, and the destructor collects the rows
 * and stores them. The getters turn a row into a value by indexing the table the box was filled
 * from, so rows and tables must keep the same order. Without a box or a selection they answer
 * false and leave the output alone.
 */
#include "bars/DrawingToolsBar.h"

#include "platform/LanguageResources.h"
#include "platform/StringIds.h"

#include <QPainter>
#include <QPixmap>
#include <QtEndian>

#include <cmath>

namespace {
enum : unsigned { IDR_DRAWINGTOOLSBAR = 224 };

// Text units are 0.00001 inch; the samples are drawn for a 96 dpi screen.
constexpr double kInchPerTextunit = 0.00001;
constexpr int kScreenDpi = 96;

QPixmap Swatch(COLORREF value)
{
    QPixmap pixmap(10, 10);
    // A COLORREF holds red in its lowest byte, then green, then blue. kAutoColor has only a higher
    // bit set, so its swatch comes out black.
    pixmap.fill(QColor(GetRValue(value), GetGValue(value), GetBValue(value)));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // An outline of width 9 drawn with a one-pixel pen covers pixels 0 to 9, the whole edge of the
    // pixmap.
    painter.drawRect(0, 0, 9, 9);
    return pixmap;
}

QPixmap WidthSample(int penWidth)
{
    QPixmap pixmap(25, 10);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, penWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(0, 5), QPointF(24, 5));
    return pixmap;
}

// arg() replaces both places at once: 8 gives "8x8".
QString EraseSizeText(int size) { return QStringLiteral("%1x%1").arg(size); }

void PrepareBox(QComboBox* box, unsigned controlId)
{
    box->setObjectName(QString::number(controlId));
    // Wide enough for the longest row in the user's font, which fixed pixel widths are not.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMaxVisibleItems(12);
    // The boxes only choose; the view keeps the keyboard.
    box->setFocusPolicy(Qt::NoFocus);
}

// A stored row outside the box leaves it without a selection.
void SelectStoredRow(QComboBox* box, int row) { box->setCurrentIndex(row >= 0 && row < box->count() ? row : -1); }
}

QByteArray DrawingToolsBarSettings::ToBytes() const
{
    QByteArray bytes(int(kBytes), '\0');
    // The order fixes the record's layout, at offsets 0, 4 and 8, and FromBytes must match it. The
    // defaults give eleven zero bytes and a 6 at offset 8.
    const std::int32_t words[] = {colorRow, widthRow, eraseRow};
    for (int i = 0; i < 3; ++i)
        qToLittleEndian(words[i], bytes.data() + 4 * i);
    return bytes;
}

DrawingToolsBarSettings DrawingToolsBarSettings::FromBytes(const QByteArray& bytes)
{
    DrawingToolsBarSettings settings;
    if (bytes.size() != int(kBytes))
        return settings;
    // The rows are taken as they are; SelectStoredRow checks them against the box once it is
    // filled.
    settings.colorRow = qFromLittleEndian<std::int32_t>(bytes.constData());
    settings.widthRow = qFromLittleEndian<std::int32_t>(bytes.constData() + 4);
    settings.eraseRow = qFromLittleEndian<std::int32_t>(bytes.constData() + 8);
    return settings;
}

const std::array<ColorRow, kColorRows>& ColorTable()
{
    // Values are written as 0xBBGGRR, so Maroon is 0x000080 and Navy 0x800000. The bar's record
    // stores row numbers, so moving or inserting a row changes which colour a stored record
    // selects.
    static const std::array<ColorRow, kColorRows> table = {{
        {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
        {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
        {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
        {"Auto", kAutoColor},
    }};
    return table;
}

CColorComboBox::CColorComboBox(unsigned controlId, QWidget* parent) : QComboBox(parent)
{
    PrepareBox(this, controlId);
    setIconSize(QSize(10, 10));
    for (const ColorRow& row : ColorTable())
        addItem(QIcon(Swatch(row.value)), QString::fromLatin1(row.name));
}

// `color` may be null when the caller only wants to know whether a row is selected.
bool CColorComboBox::GetColor(COLORREF* color) const
{
    const int row = currentIndex();
    if (row < 0 || row >= kColorRows)
        return false;
    if (color)
        *color = ColorTable()[std::size_t(row)].value;
    return true;
}

void CColorComboBox::SetColor(COLORREF color)
{
    for (int row = 0; row < kColorRows && row < count(); ++row) {
        if (ColorTable()[std::size_t(row)].value == color) {
            // Selecting a row from code does not send activated(), so the bar's LineColorChosen
            // stays silent.
            setCurrentIndex(row);
            return;
        }
    }
}

CComboLineWidth::CComboLineWidth(unsigned controlId, QWidget* parent) : QComboBox(parent)
{
    PrepareBox(this, controlId);
    setIconSize(QSize(25, 10));
    for (int width : kWidths)
        addItem(QIcon(WidthSample(PenWidth(width))), WidthText(width));
}

int CComboLineWidth::PenWidth(int width) { return int(std::floor(width * kInchPerTextunit * kScreenDpi + 0.5)) + 1; }

QString CComboLineWidth::WidthText(int width)
{
    // A width of 0 draws the thinnest line there is; it is offered as a thousandth of an inch.
    // QString::asprintf formats in the C locale, so the decimal point stays a point.
    if (width == 0)
        return QString::asprintf("%.3f''", 0.001);
    // 1000 units are 0.01 inch and give "0.01''".
    return QString::asprintf("%.2f''", width * kInchPerTextunit);
}

bool CComboLineWidth::GetWidth(int* width) const
{
    const int row = currentIndex();
    if (row < 0 || row >= int(kWidths.size()))
        return false;
    if (width)
        *width = kWidths[std::size_t(row)];
    return true;
}

void CComboLineWidth::SetWidth(int width)
{
    // Only an exact match counts; a width between two rows is not rounded to either.
    for (int row = 0; row < int(kWidths.size()); ++row) {
        if (kWidths[std::size_t(row)] == width) {
            if (currentIndex() != row)
                setCurrentIndex(row);
            return;
        }
    }
}

CDrawingToolsBar::CDrawingToolsBar(QWidget* parent, BarRecordStore store)
    : CCommandBar(IDR_DRAWINGTOOLSBAR, ResString(IDS_DRAWING_TOOLS_BAR), parent), m_store(std::move(store))
{
    QByteArray bytes(int(DrawingToolsBarSettings::kBytes), '\0');
    // The boxes do not exist yet, so the rows wait in m_settings until CreateBox uses them. If the
    // read fails, the defaults 0, 0 and 6 stand.
    if (m_store.read && m_store.read(bytes.data(), std::size_t(bytes.size())))
        m_settings = DrawingToolsBarSettings::FromBytes(bytes);
}

// A box that was never made leaves its row as loaded, so a bar that was not built writes back the
// settings it started with.
CDrawingToolsBar::~CDrawingToolsBar()
{
    // The boxes are still alive here: Qt deletes the children after this body.
    if (m_colorBox)
        m_settings.colorRow = m_colorBox->currentIndex();
    if (m_widthBox)
        m_settings.widthRow = m_widthBox->currentIndex();
    if (m_eraseBox)
        m_settings.eraseRow = m_eraseBox->currentIndex();
    if (m_store.write) {
        const QByteArray bytes = m_settings.ToBytes();
        m_store.write(bytes.constData(), std::size_t(bytes.size()));
    }
}

bool CDrawingToolsBar::Create(const ActionForCommand& actionFor)
{
    if (!CCommandBar::Create(actionFor, {32901, 32919, 32902, 32903, 32904, 32906, 32970, 32971, 32915, 32916}))
        return false;
    // The base class succeeds even when the resource has no line for a box, so the presence of all
    // three is checked here.
    return m_colorBox && m_widthBox && m_eraseBox;
}

QWidget* CDrawingToolsBar::CreateBox(unsigned id)
{
    switch (id) {
    case IDC_LINE_COLOR:
        // Made once: a second request for the same id answers the existing box and keeps its
        // selection and its single connection.
        if (!m_colorBox) {
            m_colorBox = new CColorComboBox(id, this);
            SelectStoredRow(m_colorBox, m_settings.colorRow);
            // activated() is sent only for a choice by the user, which is what LineColorChosen
            // promises.
            connect(m_colorBox, &QComboBox::activated, this, &CDrawingToolsBar::LineColorChosen);
        }
        return m_colorBox;
    case IDC_LINE_WIDTH:
        if (!m_widthBox) {
            m_widthBox = new CComboLineWidth(id, this);
            SelectStoredRow(m_widthBox, m_settings.widthRow);
            connect(m_widthBox, &QComboBox::activated, this, &CDrawingToolsBar::LineWidthChosen);
        }
        return m_widthBox;
    case IDC_ERASE_SIZE:
        if (!m_eraseBox) {
            m_eraseBox = new QComboBox(this);
            PrepareBox(m_eraseBox, id);
            for (int size : kEraseSizes)
                m_eraseBox->addItem(EraseSizeText(size));
            // The eraser box has no signal of its own here; its current size is read through
            // GetEraseSize.
            SelectStoredRow(m_eraseBox, m_settings.eraseRow);
        }
        return m_eraseBox;
    default:
        return nullptr;
    }
}

// Before Create there is no box, and the answer is false, as it is without a selection.
bool CDrawingToolsBar::GetLineColor(COLORREF* color) const { return m_colorBox && m_colorBox->GetColor(color); }

void CDrawingToolsBar::SetLineColor(COLORREF color)
{
    if (m_colorBox)
        m_colorBox->SetColor(color);
}

bool CDrawingToolsBar::GetLineWidth(int* width) const { return m_widthBox && m_widthBox->GetWidth(width); }

void CDrawingToolsBar::SetLineWidth(int width)
{
    if (m_widthBox)
        m_widthBox->SetWidth(width);
}

bool CDrawingToolsBar::GetEraseSize(int* size) const
{
    // -1 stands for both a missing box and an empty selection. Row 6, the default, gives 32.
    const int row = m_eraseBox ? m_eraseBox->currentIndex() : -1;
    if (row < 0 || row >= int(kEraseSizes.size()))
        return false;
    if (size)
        *size = kEraseSizes[std::size_t(row)];
    return true;
}
