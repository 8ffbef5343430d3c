/*
 * Lets the user pick a brightness, contrast or rotation value while watching its effect on a small
 * copy of the page. The constructor shrinks the page once, DoModal runs the window, and each
 * change of the number makes Preview work on the reduced image again. The result is a whole number
 * in m_nValue, which the spin box shows divided by 10 or 100.
 */
#include "dialogs/ImageChangeDialog.h"

#include "foundation/ErrorLog.h"
#include "imaging/LBitmapBase.h"
#include "platform/UiService.h"
#include "platform/WinTypes.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString DialogName(CImageChangeDialog::Kind kind)
{
    switch (kind) {
    case CImageChangeDialog::BRIGHTNESS: return QStringLiteral("ImageBrightness");
    case CImageChangeDialog::CONTRAST: return QStringLiteral("ImageContrast");
    default: return QStringLiteral("ImageRotate");
    }
}

} // namespace

// A null or unallocated page leaves m_reduced null, and Preview then returns a null image. The
// page is read only during this call.
CImageChangeDialog::CImageChangeDialog(Kind kind, const LBitmapBase* page, QWidget* parent)
    : m_kind(kind), m_pParent(parent)
{
    if (page && page->IsAllocated()) {
        const QImage image = page->ToImage();
        m_reduced = image.scaled(PREVIEW_SIDE, PREVIEW_SIDE, Qt::KeepAspectRatio, Qt::FastTransformation)
                        .convertToFormat(QImage::Format_RGB32);
    }
}

QImage CImageChangeDialog::Preview(int value) const
{
    DEF_TRY
    if (m_reduced.isNull())
        return {};
    // Each call starts from the unchanged reduced image, so going from 10 to 20 shows a change of
    // 20, not 30.
    LBitmapBase copy;
    if (copy.SetImage(m_reduced, 96, 96) != IMG_SUCCESS)
        return {};
    int rc = IMG_SUCCESS;
    switch (m_kind) {
    case BRIGHTNESS: rc = copy.ChangeIntensity(value); break;
    case CONTRAST: rc = copy.ChangeContrast(value); break;
    case ROTATE: rc = copy.Rotate(value, ROTATE_RESIZE, RGB(255, 255, 255)); break;
    }
    // A failed operation shows the reduced page without the change.
    return rc == IMG_SUCCESS ? copy.ToImage() : m_reduced;
    DEF_CATCH("CImageChangeDialog::Preview")
    return {};
}

int CImageChangeDialog::DoModal()
{
    const QString name = DialogName(m_kind);
    QDialog dialog(m_pParent);
    dialog.setObjectName(name);
    dialog.setWindowTitle(ApplicationTitle());
    auto* layout = new QVBoxLayout(&dialog);
    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("Preview"));
    preview->setMinimumSize(PREVIEW_SIDE, PREVIEW_SIDE);
    preview->setAlignment(Qt::AlignCenter);
    layout->addWidget(preview);
    auto* value = new QDoubleSpinBox(&dialog);
    value->setObjectName(QStringLiteral("Value"));
    // Rotations in degrees with hundredths, changes in tenths of a percent.
    const double scale = m_kind == ROTATE ? 100.0 : 10.0;
    value->setDecimals(m_kind == ROTATE ? 2 : 1);
    // The range must be set before the value: the spin box starts with 0 to 99.99 and would clamp
    // a negative angle to 0.
    value->setRange(m_kind == ROTATE ? -360.0 : -100.0, m_kind == ROTATE ? 360.0 : 100.0);
    value->setValue(m_nValue / scale);
    layout->addWidget(value);
    auto show = [this, preview, value, scale] {
        // Rounding matters here: 0.29 * 100 is slightly below 29 in binary, and a plain cast would
        // give 28.
        preview->setPixmap(QPixmap::fromImage(Preview(int(std::lround(value->value() * scale)))));
    };
    // The value was set before the signal is connected, so the first picture is drawn here.
    show();
    QObject::connect(value, &QDoubleSpinBox::valueChanged, &dialog, show);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const int result = Ui().DoModal({name, &dialog, [&dialog] { return dialog.exec(); }});
    if (result != IDOK && result != QDialog::Accepted)
        return IDCANCEL;
    m_nValue = int(std::lround(value->value() * scale));
    return IDOK;
}
