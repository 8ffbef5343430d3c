#include "app/DocumentViewWidget.h"

#include "app/ChildFrame.h"
#include "document/KestraneDoc.h"
#include "imaging/LBitmapBase.h"

#include <QPainter>

CPagePreview::CPagePreview(CKestraneDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("DocumentView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    setMinimumSize(120, 90);
}

void CPagePreview::SetActivePage(int index)
{
    if (!m_doc || index < 0 || index >= m_doc->GetPageCount())
        return;
    m_page = index;
    update();
}

bool CPagePreview::IsPageImageAvailable() const { return m_doc && m_doc->IsImageAvailable(m_page); }

void CPagePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const LBitmapBase* bitmap = m_doc ? m_doc->GetBitmapPage(m_page) : nullptr;
    if (!bitmap || bitmap->Image().isNull())
        return;
    const QImage& image = bitmap->Image();
    QSize size = image.size();
    size.scale(rect().size() - QSize(16, 16), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.fillRect(target, Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

DocumentViewWidget* CreateDocumentViewWidget(CKestraneDoc* doc, CChildFrame* frame)
{
    return new CPagePreview(doc, frame);
}
