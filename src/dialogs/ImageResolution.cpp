/*
 * Turns the texts typed for an image's resolution or printed size into checked numbers. The
 * strings in the dialog objects hold the state: an edit goes into them first, the window is then
 * refreshed from them, and OnOK reads them before the window may close. The resize dialog needs
 * SetImage first, since its conversions divide by the image's size and resolution; it keeps width
 * and height in proportion and ends with a new resolution worked out from the width. The small
 * helpers at the top are shared by these classes.
 */
#include "dialogs/ImageResolution.h"

#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kMmPerInch = 25.4;

QString Fixed3(double value) { return QString::fromUtf8(FormatFixed(value, 3)); }

// The whole text as a number that is not negative.
bool ReadNonNegative(const QString& text, double* out)
{
    // Writing the test as !(value >= 0) also turns away NaN, which fails every comparison. On
    // failure *out is left alone.
    double value = 0;
    if (!StrToDouble(text.toUtf8(), &value) || !(value >= 0) || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

// A text that already says the value being written is left as typed ("17" for 17.000), so
// the exchange between the two sizes rests without rewriting what the user is typing.
bool SameShownValue(const QString& formatted, const QString& current)
{
    double value = 0;
    return formatted == current || (ReadNonNegative(current, &value) && Fixed3(value) == formatted);
}

// Typing keeps the text only when it is a whole number, with or without a minus sign.
QString KeptInteger(const QString& previous, const QString& typed, bool allowMinus, int maxChars)
{
    // The sign counts towards maxChars, so a limit of 6 leaves five digits after a minus.
    if (typed.size() > maxChars || !IsValidInt(typed.toUtf8()) || (!allowMinus && typed.startsWith(QLatin1Char('-'))))
        return previous;
    return typed;
}

// OK closes the dialog only when the check passes; the check shows its own message.
int RunCheckedModal(QDialog& dialog, QVBoxLayout* layout, const std::function<bool()>& ok)
{
    // The handlers hold references to ok and dialog, which is sound because the modal loop ends
    // before this function returns. The dialog's object name must be set by the caller beforehand,
    // as it is passed on with the request.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (ok())
            dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return Ui().DoModal({dialog.objectName(), &dialog,
                         [&dialog] { return dialog.exec() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL); }});
}

// Runs a window with one edit line over the caller's string. *text is updated at each edit, so ok,
// which reads the same string, judges what is on screen; Cancel does not restore the earlier text.
int DoResolutionModal(const char* name, QString* text, int maxChars, bool allowMinus, const std::function<bool()>& ok,
                      QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setWindowTitle(ApplicationTitle());
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(*text, &dialog);
    edit->setObjectName(QStringLiteral("Resolution"));
    edit->setMaxLength(maxChars);
    layout->addWidget(edit);
    QObject::connect(edit, &QLineEdit::textEdited, &dialog, [=](const QString& typed) {
        *text = KeptInteger(*text, typed, allowMinus, maxChars);
        // A refused edit is replaced by the last accepted text. setText does not emit textEdited,
        // so this cannot call itself, and writing only on a difference leaves the cursor in place
        // after an accepted edit.
        if (edit->text() != *text)
            edit->setText(*text);
    });
    return RunCheckedModal(dialog, layout, ok);
}

} // namespace

// ---------------------------------------------------------------------------------------
// CImageResolution

void CImageResolution::SetResolution(int dpi) { m_strResolution = QString::number(dpi); }

int CImageResolution::GetResolution() const
{
    DEF_TRY
    int value = 0;
    if (!StrToInt(m_strResolution.toUtf8(), &value))
        return 0;
    // The lowest int has no positive counterpart, so abs would overflow on it; it counts as
    // unreadable. Otherwise "-300" gives 300.
    return value == std::numeric_limits<int>::min() ? 0 : std::abs(value);
    DEF_CATCH("CImageResolution::GetResolution")
    return 0;
}

void CImageResolution::OnEditChange(const QString& typed)
{
    m_strResolution = KeptInteger(m_strResolution, typed, m_bAllowMinus, MAX_CHARS);
}

// Negative numbers pass here because GetResolution drops the sign.
bool CImageResolution::OnOK()
{
    DEF_TRY
    int value = 0;
    if (StrToInt(m_strResolution.toUtf8(), &value) && value != 0)
        return true;
    WarningBox(IDS_BAD_RESOLUTION);
    DEF_CATCH("CImageResolution::OnOK")
    return false;
}

int CImageResolution::DoModal(QWidget* parent)
{
    return DoResolutionModal("ImageResolution", &m_strResolution, MAX_CHARS, m_bAllowMinus, [this] { return OnOK(); },
                             parent);
}

// ---------------------------------------------------------------------------------------
// CNoResolutionDialog

int CNoResolutionDialog::GetResolution() const
{
    int value = 0;
    return StrToInt(m_strResolution.toUtf8(), &value) ? value : 0;
}

// A minus is accepted while typing and is turned away only by OnOK.
void CNoResolutionDialog::OnEditChange(const QString& typed)
{
    m_strResolution = KeptInteger(m_strResolution, typed, true, MAX_CHARS);
}

bool CNoResolutionDialog::OnOK()
{
    DEF_TRY
    // An image needs a positive resolution: 0 and negative values are refused alike.
    int value = 0;
    if (StrToInt(m_strResolution.toUtf8(), &value) && value > 0)
        return true;
    WarningBox(IDS_BAD_RESOLUTION);
    DEF_CATCH("CNoResolutionDialog::OnOK")
    return false;
}

// ---------------------------------------------------------------------------------------
// CResizeDlg

bool CResizeDlg::SetImage(int width, int height, int xdpi, int ydpi, int pageWidth, int pageHeight, int printableWidth,
                          int printableHeight)
{
    // Zeros are refused before anything is stored, so a false return leaves the earlier image in
    // place and the divisions below have nonzero divisors.
    DEF_TRY
    if (width == 0 || height == 0 || xdpi == 0 || ydpi == 0)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    m_nXRes = xdpi;
    m_nYRes = ydpi;
    m_dRatio = double(width) / height;
    m_nPageWidth = pageWidth;
    m_nPageHeight = pageHeight;
    m_nPrintableWidth = printableWidth;
    m_nPrintableHeight = printableHeight;
    double w = 0, h = 0;
    // The sizes come out in the unit already held in m_nUnit. 2480 by 3508 pixels at 300 dpi in
    // inches give "8.267" and "11.693".
    ConvertPixelsToUnits(width, height, &w, &h);
    m_strWidth = Fixed3(w);
    m_strHeight = Fixed3(h);
    return true;
    DEF_CATCH("CResizeDlg::SetImage")
    return false;
}

void CResizeDlg::ConvertPixelsToUnits(int width, int height, double* w, double* h) const
{
    *w = *h = 0;
    // Without a resolution or with an unknown unit both results stay 0, which GetNewResolution
    // takes as having no present size.
    if (m_nXRes == 0 || m_nYRes == 0 || (m_nUnit != INCHES && m_nUnit != MILLIMETRES))
        return;
    const double factor = m_nUnit == MILLIMETRES ? kMmPerInch : 1.0;
    *w = double(width) / m_nXRes * factor;
    *h = double(height) / m_nYRes * factor;
}

// When only the height fails to read, *w has already been written, so callers must look at the
// return value first.
bool CResizeDlg::ReadSizes(double* w, double* h) const
{
    return ReadNonNegative(m_strWidth, w) && ReadNonNegative(m_strHeight, h);
}

// Writing one text answers as a change of that text: the exchange rests once a text would
// be written with what it holds already.
void CResizeDlg::OnWidthChanged(const QString& text)
{
    m_strWidth = text;
    double w = 0;
    // Unreadable text is kept as typed, and the height stays as it was until the width reads
    // again.
    if (!ReadNonNegative(text, &w))
        return;
    // With a ratio of 2, typing "3" writes the height "1.500"; that answers with the width
    // "3.000", which "3" already says, so the exchange ends.
    const QString height = Fixed3(w / m_dRatio);
    if (!SameShownValue(height, m_strHeight))
        OnHeightChanged(height);
}

void CResizeDlg::OnHeightChanged(const QString& text)
{
    m_strHeight = text;
    double h = 0;
    if (!ReadNonNegative(text, &h))
        return;
    // The reverse of the width's step: with a ratio of 2, a height of "1.5" gives the width
    // "3.000".
    const QString width = Fixed3(h * m_dRatio);
    if (!SameShownValue(width, m_strWidth))
        OnWidthChanged(width);
}

void CResizeDlg::OnUnit(int unit)
{
    if (unit == m_nUnit || (unit != INCHES && unit != MILLIMETRES))
        return;
    double w = 0, h = 0;
    // The sizes are read in the old unit before m_nUnit changes. If they do not read, the unit
    // still changes and the texts stay.
    const bool read = ReadSizes(&w, &h);
    m_nUnit = unit;
    if (!read)
        return;
    const double factor = unit == MILLIMETRES ? kMmPerInch : 1.0 / kMmPerInch;
    // Both texts are converted directly, without going through the ratio: 8.267 inches become
    // 209.982 millimetres. Choosing the current unit again returns earlier, so nothing is
    // converted twice.
    m_strWidth = Fixed3(w * factor);
    m_strHeight = Fixed3(h * factor);
}

// Takes the target area in pixels at the image's own resolution, as the result is converted with
// m_nXRes and m_nYRes.
void CResizeDlg::FitTo(int width, int height)
{
    m_bEditsEnabled = false;
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return;
    // The smaller scale makes both sides fit. A 1000 by 500 image in a 2000 by 2000 area gets
    // min(2, 4) = 2 and becomes 2000 by 1000, or 10 by 5 inches at 200 dpi. Rounding down below
    // keeps it from passing the edge.
    const double scale = std::min(double(width) / m_nWidth, double(height) / m_nHeight);
    double w = 0, h = 0;
    ConvertPixelsToUnits(int(std::floor(m_nWidth * scale)), int(std::floor(m_nHeight * scale)), &w, &h);
    m_strWidth = Fixed3(w);
    m_strHeight = Fixed3(h);
}

void CResizeDlg::OnSizeMode(int mode)
{
    m_nSizeMode = mode;
    switch (mode) {
    case FIT_PAGE: FitTo(m_nPageWidth, m_nPageHeight); break;
    case FIT_PRINTABLE: FitTo(m_nPrintableWidth, m_nPrintableHeight); break;
    // Returning to a free size only unlocks the edits; the texts keep the last fitted size as a
    // starting point.
    default: m_bEditsEnabled = true; break;
    }
}

void CResizeDlg::GetNewResolution(int* xdpi, int* ydpi, int* fitPrintable) const
{
    *xdpi = m_nXRes;
    *ydpi = m_nYRes;
    *fitPrintable = 0;
    DEF_TRY
    double w = 0, h = 0;
    // On this and the next early return the caller gets the present resolution and fitPrintable 0,
    // as set at the top.
    if (!ReadSizes(&w, &h))
        return;
    double current = 0, unused = 0;
    // The present width is computed in the current unit, so the unit cancels out of the scale.
    ConvertPixelsToUnits(m_nWidth, m_nHeight, &current, &unused);
    if (current <= 0 || w <= 0)
        return;
    const double scale = w / current;
    // The texts hold three decimals of a size that is seldom exact in binary: a width typed
    // back as shown must give the resolution it came from, not one less.
    auto floored = [scale](int dpi) {
        // The pixels stay, so half the width doubles the resolution: 10 inches at 300 dpi typed as
        // 5 gives 600. The upper limit is one above the permitted maximum, which keeps the cast
        // within int and still lets OnOK recognise a value that is too high.
        return int(std::clamp(std::floor(dpi / scale * (1 + 1e-9)), 0.0, double(kMaxImageResolution) + 1));
    };
    *xdpi = floored(m_nXRes);
    *ydpi = floored(m_nYRes);
    *fitPrintable = m_nSizeMode == FIT_PRINTABLE;
    // Without this return the results would be overwritten by the zeros below, which OnOK refuses.
    return;
    DEF_CATCH("CResizeDlg::GetNewResolution")
    *xdpi = *ydpi = 0;
}

bool CResizeDlg::OnOK()
{
    DEF_TRY
    // A width of 0, or one so small or large that the resolution leaves what a page can
    // have, is refused like text that does not read.
    double w = 0, h = 0;
    // These checks cannot be left to GetNewResolution: for unreadable text or a width of 0 it
    // returns the present resolution, which could pass the range test.
    if (ReadSizes(&w, &h) && w > 0) {
        int x = 0, y = 0, fit = 0;
        GetNewResolution(&x, &y, &fit);
        if (x >= 1 && y >= 1 && x <= kMaxImageResolution && y <= kMaxImageResolution)
            return true;
    }
    ErrorBox(IDS_BAD_IMAGE_SIZE);
    DEF_CATCH("CResizeDlg::OnOK")
    return false;
}

int CResizeDlg::DoModal(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ImageResize"));
    dialog.setWindowTitle(ApplicationTitle());
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* width = new QLineEdit(&dialog);
    width->setObjectName(QString::number(IDC_WIDTH));
    auto* height = new QLineEdit(&dialog);
    height->setObjectName(QString::number(IDC_HEIGHT));
    form->addRow(ResString(IDS_RESIZE_WIDTH), width);
    form->addRow(ResString(IDS_RESIZE_HEIGHT), height);
    // Copies the members into the widgets. The edits listen to textEdited, which setText does not
    // emit, so a refresh is not taken for typing.
    auto show = [&] {
        width->setText(m_strWidth);
        height->setText(m_strHeight);
        width->setEnabled(m_bEditsEnabled);
        height->setEnabled(m_bEditsEnabled);
    };
    QObject::connect(width, &QLineEdit::textEdited, &dialog, [&](const QString& t) {
        // A text that is too long is not stored, and show then puts the previous one back.
        if (t.size() <= MAX_CHARS) {
            OnWidthChanged(t);
        }
        show();
    });
    QObject::connect(height, &QLineEdit::textEdited, &dialog, [&](const QString& t) {
        if (t.size() <= MAX_CHARS) {
            OnHeightChanged(t);
        }
        show();
    });
    auto addGroup = [&](std::initializer_list<std::pair<int, unsigned>> radios, int checked,
                        const std::function<void(int)>& chosen) {
        // Radio buttons under one parent exclude each other, so each set needs its own group for
        // unit and size mode to be chosen separately.
        auto* group = new QButtonGroup(&dialog);
        int index = 0;
        for (const auto& [id, text] : radios) {
            auto* radio = new QRadioButton(ResString(text), &dialog);
            radio->setObjectName(QString::number(id));
            radio->setChecked(index == checked);
            // The position in the list becomes the button's id and is passed to OnUnit or
            // OnSizeMode, so the lists below must keep the order of the Unit and SizeMode values.
            group->addButton(radio, index++);
            layout->addWidget(radio);
        }
        // chosen is copied because the function passed in is gone once addGroup returns, while
        // show lives as long as the window.
        QObject::connect(group, &QButtonGroup::idClicked, &dialog, [&, chosen](int i) {
            chosen(i);
            show();
        });
    };
    addGroup({{IDC_INCHES, IDS_RESIZE_INCHES}, {IDC_MILLIMETRES, IDS_RESIZE_MILLIMETRES}}, m_nUnit,
             [this](int i) { OnUnit(i); });
    addGroup({{IDC_FIT_PAGE, IDS_RESIZE_FIT_PAGE},
              {IDC_FIT_PRINTABLE, IDS_RESIZE_FIT_PRINTABLE},
              {IDC_USER_DEFINED, IDS_RESIZE_USER_DEFINED}},
             m_nSizeMode, [this](int i) { OnSizeMode(i); });
    show();
    return RunCheckedModal(dialog, layout, [this] { return OnOK(); });
}

// ---------------------------------------------------------------------------------------
// CRotatePictureDlg, CBitDepthDialog

void CRotatePictureDlg::OnSpin(int delta) { m_nAngle = std::clamp(m_nAngle + (delta < 0 ? 1 : -1), -360, 360); }

// A choice outside 1 to 3, including the initial -1, means 1 bit.
int CBitDepthDialog::GetBitsPerPixel() const
{
    switch (m_nChoice) {
    case 1: return 4;
    case 2: return 8;
    case 3: return 24;
    default: return 1;
    }
}

// A depth that is not offered, such as 16, selects the first choice and reads back as 1.
void CBitDepthDialog::SetBitsPerPixel(int bits) { m_nChoice = bits == 4 ? 1 : bits == 8 ? 2 : bits == 24 ? 3 : 0; }
