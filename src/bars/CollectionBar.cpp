/*
 * Keeps a shelf of drawing objects in a dockable list that can be collapsed to a strip. Each list
 * item holds the object's bytes under BlockRole and the label's raw UTF-8 under LabelRole; the
 * visible text is decoded from the latter. Dropped objects, pictures and the entries of the shelf
 * file all enter through AddItem, and a drag hands out a copy of the block. CreateBar sets the
 * path of the shelf file, the first show after that reads it, and Shutdown writes it back only if
 * a read was begun.
 */
#include "bars/CollectionBar.h"

#include "bars/FlatButton.h"

#include "document/KestraneDoc.h"
#include "foundation/ErrorLog.h"
#include "imaging/LMyBitmap.h"
#include "objects/TranspBaseClass.h"
#include "objects/TranspImage.h"
#include "objects/ViewHost.h"
#include "platform/Clipboard.h"
#include "platform/LanguageResources.h"
#include "platform/MenuResource.h"
#include "platform/StringIds.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A shelf file larger than this is not one the program wrote; reading it would only eat memory.
constexpr qint64 kMaxShelfFileSize = qint64(512) << 20;

// The path is put in by plain replacement, so a resource text without %1 comes back unchanged.
QString ShelfText(unsigned id, const QString& path)
{
    return ResString(id).replace(QLatin1String("%1"), path);
}

// The words are fixed English and become part of the stored label, as in "2 Rectangle"; they do
// not follow the language resources. A kind not listed gives an empty word.
const char* LabelWord(std::int32_t kind)
{
    switch (kind) {
    case OBDATA_RECTANGLE: return "Rectangle";
    case OBDATA_ELLIPSE: return "Ellipse";
    case OBDATA_LINE: return "Line";
    case OBDATA_FREEHAND: return "Freehand";
    case OBDATA_CHECKMARK: return "Check mark";
    case OBDATA_IMAGE: return "Picture";
    case OBDATA_CIRCLE: return "Circle";
    default: return "";
    }
}

// The 16-pixel picture of each kind; text entries have none.
QIcon KindIcon(std::int32_t kind)
{
    if (kind == OBDATA_TEXT)
        return QIcon();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Smoothing is off for the two pictures drawn as upright rectangles on whole pixels, which
    // keeps their edges sharp.
    p.setRenderHint(QPainter::Antialiasing, kind != OBDATA_RECTANGLE && kind != OBDATA_IMAGE);
    p.setPen(QPen(Qt::black, 1));
    switch (kind) {
    case OBDATA_RECTANGLE: p.drawRect(2, 3, 11, 9); break;
    case OBDATA_ELLIPSE: p.drawEllipse(QRectF(1.5, 3.5, 13, 9)); break;
    case OBDATA_CIRCLE: p.drawEllipse(QRectF(2.5, 2.5, 11, 11)); break;
    case OBDATA_LINE: p.drawLine(QPointF(2, 13), QPointF(14, 3)); break;
    case OBDATA_FREEHAND: {
        QPainterPath path(QPointF(1, 11));
        path.cubicTo(QPointF(5, 1), QPointF(9, 15), QPointF(15, 4));
        p.drawPath(path);
        break;
    }
    case OBDATA_CHECKMARK:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(3, 8), QPointF(6, 12));
        p.drawLine(QPointF(6, 12), QPointF(13, 3));
        break;
    case OBDATA_IMAGE:
        // A one-pixel pen makes drawRect cover one pixel more than its size each way: 11 by 9 from
        // (2, 3) covers 12 by 10. The fill is therefore given as 12 by 10 and ends exactly under
        // the frame.
        p.fillRect(2, 3, 12, 10, QColor(0xCC, 0xE0, 0xF8));
        p.drawRect(2, 3, 11, 9);
        p.setBrush(QColor(0x30, 0x80, 0x30));
        p.drawPolygon(QPolygon({QPoint(3, 12), QPoint(7, 7), QPoint(10, 10), QPoint(13, 6), QPoint(13, 12)}));
        break;
    // An unlisted kind gets a fully transparent picture rather than no icon, so its label still
    // lines up with the others.
    default: break;
    }
    return QIcon(pixmap);
}

// A null item gives a null block, so callers may pass the result of item() for a row that does not
// exist.
CMemBlock BlockOf(const QListWidgetItem* item)
{
    return item ? CMemBlock(item->data(CCollectionBar::BlockRole).toByteArray()) : CMemBlock();
}

} // namespace

// ---------------------------------------------------------------------------------------
// The list

CCollectionList::CCollectionList(CCollectionBar& bar, QWidget* parent) : QListWidget(parent), m_bar(bar)
{
    setObjectName(QString::number(CCollectionBar::IDC_LIST));
    setViewMode(QListView::ListMode);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the platform's edit key starts an edit from the list itself; a double click does not.
    // The menu's rename calls editItem directly.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    // Drops are the bar's: it chooses among objects, pictures and files.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// Replaces the base class's drag, which would offer the list's own item format. With no current
// row the index is -1, and BeginDrag answers that with no drag.
void CCollectionList::startDrag(Qt::DropActions)
{
    m_bar.BeginDrag(currentRow());
}

void CCollectionList::keyPressEvent(QKeyEvent* event)
{
    // During a label edit Delete belongs to the text, so the entry is removed only outside the
    // editing state.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        m_bar.FreeSelectedListItem();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------
// The bar

CCollectionBar::CCollectionBar(const QString& title, bool small, QWidget* parent)
    : QDockWidget(title, parent), m_small(small)
{
    setObjectName(QStringLiteral("Bar239"));
    setAllowedAreas(Qt::RightDockWidgetArea);
    setAcceptDrops(true);
    // The caption row with the toggle stands in the dock's title, so the collapsed bar is a
    // strip just as wide as the toggle.
    auto* header = new QWidget(this);
    auto* top = new QHBoxLayout(header);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    m_toggle = new CMyFlatButton(header);
    m_toggle->setObjectName(QString::number(IDC_TOGGLE));
    m_toggle->SetIDBitmap(kOpenBitmap, false);
    m_toggle->setFixedWidth(m_collapsedWidth);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { SetSmall(!GetSmall()); });
    m_caption = new QLabel(title, header);
    m_caption->setObjectName(QString::number(IDC_CAPTION));
    m_caption->setIndent(4);
    top->addWidget(m_toggle);
    top->addWidget(m_caption, 1);
    setTitleBarWidget(header);
    m_content = new QWidget(this);
    m_content->setObjectName(QString::number(IDD));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_list = new CCollectionList(*this, m_content);
    m_list->setMinimumWidth(120);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    m_list->setPalette(palette);
    column->addWidget(m_list, 1);
    setWidget(m_content);
    // Storing the label emits itemChanged again; on that second call the stored and the shown text
    // agree, which ends the recursion. The comparison also filters out changes that do not touch
    // the text.
    connect(m_list, &QListWidget::itemChanged, this, [](QListWidgetItem* item) {
        // An edited label replaces the stored bytes; untouched labels keep theirs exactly.
        if (QString::fromUtf8(item->data(LabelRole).toByteArray()) != item->text())
            item->setData(LabelRole, item->text().toUtf8());
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu's commands work on the selection, so a right click on an entry selects it
        // first. A click on empty space leaves the selection as it was.
        if (QListWidgetItem* item = m_list->itemAt(at))
            m_list->setCurrentItem(item);
        // The menu has the bar as parent and would live as long as the bar; the pointer deletes it
        // once exec returns.
        std::unique_ptr<QMenu> menu(CreateContextMenu());
        if (menu)
            menu->exec(m_list->viewport()->mapToGlobal(at));
    });
}

// The child widgets are deleted only after this body, by the base class, so the list can still be
// read and stored here.
CCollectionBar::~CCollectionBar()
{
    Shutdown();
}

// Only notes the path and applies the collapsed state. The file is left for EnsureRead, so a bar
// that is never shown need not read it.
bool CCollectionBar::CreateBar(const QString& shelfPath)
{
    m_path = shelfPath;
    SetSmall(m_small);
    return true;
}

void CCollectionBar::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    EnsureRead();
}

void CCollectionBar::EnsureRead()
{
    // The flag is cleared before loading, so a show event that arrives during the load cannot
    // start a second one. While the path is empty the flag stays set, and a later call can still
    // load.
    if (m_firstShow && !m_path.isEmpty()) {
        m_firstShow = false;
        LoadCollection();
    }
}

void CCollectionBar::Shutdown()
{
    if (m_shutDown)
        return;
    // Set before storing, so an explicit Shutdown followed by the destructor stores once, even if
    // that store failed. StoreCollection runs only after a read was begun; otherwise the list,
    // still without the file's entries, would overwrite them.
    m_shutDown = true;
    DEF_TRY
    if (m_read)
        StoreCollection();
    FreeAllListItems();
    DEF_CATCH("CCollectionBar::Shutdown")
}

// ---------------------------------------------------------------------------------------
// Entries

int CCollectionBar::Count() const { return m_list->count(); }

// An index out of range gives an empty entry.
ShelfEntry CCollectionBar::Entry(int index) const
{
    const QListWidgetItem* item = m_list->item(index);
    if (!item)
        return {};
    return {BlockOf(item), item->data(LabelRole).toByteArray()};
}

std::vector<ShelfEntry> CCollectionBar::Entries() const
{
    std::vector<ShelfEntry> entries;
    for (int i = 0; i < m_list->count(); ++i)
        entries.push_back(Entry(i));
    return entries;
}

// The kind is the 32-bit value at byte offset 4 of the block. A block too short to hold it gives
// 0, which AddItem treats as no kind.
std::int32_t CCollectionBar::GetItemType(const CMemBlock& block)
{
    std::int32_t kind = 0;
    return block.ReadInt32(4, kind) ? kind : 0;
}

int CCollectionBar::GetItemCount(std::int32_t kind) const
{
    int count = 0;
    for (int i = 0; i < m_list->count(); ++i)
        if (GetItemType(BlockOf(m_list->item(i))) == kind)
            ++count;
    return count;
}

bool CCollectionBar::IsSelectedItem() const { return !m_list->selectedItems().isEmpty(); }

// A text entry is labelled with its own text, cut to kTextLabelBytes. Other kinds get a running
// number: with two rectangles on the shelf the next is "3 Rectangle". The number is a count, not
// an identity, so after a deletion a label can occur twice.
QByteArray CCollectionBar::MakeLabel(const CMemBlock& block, std::int32_t kind) const
{
    if (kind == OBDATA_TEXT)
        return CollectionFile::CutUtf8(CollectionFile::TextOfBlock(block), CollectionFile::kTextLabelBytes);
    return QByteArray::number(GetItemCount(kind) + 1) + ' ' + LabelWord(kind);
}

bool CCollectionBar::AddItem(const CMemBlock& block, const QByteArray* label)
{
    DEF_TRY
    const std::int32_t kind = CollectionFile::ShelfKind(block);
    if (kind == 0)
        return false;
    // The label must be made before the item joins the list, or the new entry would count itself.
    // Entries from the shelf file bring their own label and are not renumbered.
    const QByteArray text = label ? *label : MakeLabel(block, kind);
    auto* item = new QListWidgetItem(KindIcon(kind), QString::fromUtf8(text));
    // Both roles are set while the item is not yet in the list, so the itemChanged handler does
    // not run for them.
    item->setData(BlockRole, block.Bytes());
    item->setData(LabelRole, text);
    // List items are not editable by default; without this flag renaming would have no effect.
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    m_list->addItem(item);
    return true;
    DEF_CATCH("CCollectionBar::AddItem")
    return false;
}

bool CCollectionBar::AddDIB(const CMemBlock& dib)
{
    DEF_TRY
    if (dib.IsNull())
        return false;
    // The picture is wrapped as an image object first, so it is stored, labelled and dragged like
    // other entries.
    return AddItem(CTranspImage::GetObjectHandle(dib));
    DEF_CATCH("CCollectionBar::AddDIB")
    return false;
}

bool CCollectionBar::AddImageFile(const QString& path)
{
    DEF_TRY
    LMyBitmap bitmap;
    // A file that does not load is skipped without a word.
    if (bitmap.Load(path) != IMG_SUCCESS)
        return false;
    return AddDIB(bitmap.ConvertToDIB());
    DEF_CATCH("CCollectionBar::AddImageFile")
    return false;
}

void CCollectionBar::FreeAllListItems() { m_list->clear(); }

void CCollectionBar::FreeListItem(int index)
{
    // takeItem passes ownership to the caller, so the item must be deleted here. An index out of
    // range, such as -1, is ignored.
    if (index >= 0 && index < m_list->count())
        delete m_list->takeItem(index);
}

void CCollectionBar::FreeSelectedListItem()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        FreeListItem(m_list->row(selected.first()));
}

void CCollectionBar::OnCollectionbarRename()
{
    // Only opens the editor; the new text reaches LabelRole through the itemChanged handler set up
    // in the constructor.
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        m_list->editItem(selected.first());
}

QMenu* CCollectionBar::CreateContextMenu()
{
    // The menu is built from the children of the resource's first popup; nested popups are left
    // out. Null means the resource has no such popup. The caller deletes the menu.
    const QList<MenuItem> menus = LoadMenuResource(IDR_MENU);
    if (menus.isEmpty() || !menus.first().IsPopup())
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(IDR_MENU));
    const bool selected = IsSelectedItem();
    for (const MenuItem& entry : menus.first().children) {
        if (entry.IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (entry.kind != MenuItem::Command)
            continue;
        QAction* action = menu->addAction(entry.text);
        action->setObjectName(QString::number(entry.id));
        // The handler outlives the loop and the local menu list, so it captures a copy of the id
        // and not the entry.
        const unsigned id = entry.id;
        if (id == ID_COLLECTIONBAR_DELETE || id == ID_COLLECTIONBAR_RENAME)
            action->setEnabled(selected);
        connect(action, &QAction::triggered, this, [this, id] {
            if (id == ID_COLLECTIONBAR_DELETE)
                OnCollectionbarDelete();
            else if (id == ID_COLLECTIONBAR_RENAME)
                OnCollectionbarRename();
        });
    }
    return menu;
}

// ---------------------------------------------------------------------------------------
// Collapsing

void CCollectionBar::SetSmall(bool small)
{
    m_small = small;
    m_caption->setVisible(!small);
    m_list->setVisible(!small);
    m_toggle->SetIDBitmap(small ? kSmallBitmap : kOpenBitmap);
    // The width is remembered only when it exceeds the strip's. A second call with true, when the
    // bar is already collapsed, thus keeps the width to return to.
    if (small) {
        if (m_content->width() > m_collapsedWidth)
            m_expandedWidth = m_content->width();
        m_content->setFixedWidth(m_collapsedWidth);
    } else {
        // setFixedWidth pinned both the minimum and the maximum, so both must be released before
        // the bar can widen again.
        m_content->setMinimumWidth(0);
        m_content->setMaximumWidth(QWIDGETSIZE_MAX);
        // Without a main window as parent no dock layout sets the width, so the content is resized
        // directly.
        if (!qobject_cast<QMainWindow*>(parentWidget()))
            m_content->resize(m_expandedWidth, m_content->height());
    }
    m_toggle->update();
    m_content->updateGeometry();
    // Inside a main window the dock layout owns the widths and must be asked for the change. The
    // area test skips this while the bar has not been added to the window yet.
    if (auto* window = qobject_cast<QMainWindow*>(parentWidget()); window && window->dockWidgetArea(this) != Qt::NoDockWidgetArea)
        window->resizeDocks({this}, {small ? m_collapsedWidth : m_expandedWidth}, Qt::Horizontal);
}

// ---------------------------------------------------------------------------------------
// The shelf file

bool CCollectionBar::LoadCollection()
{
    // m_read is set first, so even a failed read lets Shutdown store. A missing file counts as
    // success and leaves the list alone; an existing one replaces what the list holds.
    DEF_TRY
    m_read = true;
    QFile file(m_path);
    if (m_path.isEmpty() || !file.exists())
        return true;
    FreeAllListItems();
    std::vector<ShelfEntry> entries;
    // Starting from Damaged makes a file that cannot be opened or is too large count as a failed
    // read. The size is tested before readAll takes the content into memory.
    CollectionFile::ReadResult result = CollectionFile::ReadResult::Damaged;
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxShelfFileSize)
        result = CollectionFile::Read(file.readAll(), &entries);
    // Entries that were read are shown even when the result is not Complete.
    for (const ShelfEntry& entry : entries)
        AddItem(entry.block, &entry.label);
    if (result == CollectionFile::ReadResult::Complete)
        return true;
    // Tells StoreCollection to copy the file aside before writing over it.
    m_readFailed = true;
    ErrorBox(ShelfText(IDS_SHELF_READ_FAILED, m_path));
    return false;
    DEF_CATCH("CCollectionBar::LoadCollection")
    return false;
}

bool CCollectionBar::StoreCollection()
{
    DEF_TRY
    if (m_path.isEmpty())
        return true;
    const auto fail = [this] {
        ErrorBox(ShelfText(IDS_SHELF_WRITE_FAILED, m_path));
        return false;
    };
    // A file this run could not read may still hold what the user collected: it stays as
    // the backup rather than being replaced by the entries that could be read.
    if (m_readFailed && QFile::exists(m_path)) {
        const QString backup = m_path + QStringLiteral(".bak");
        // QFile::copy does not overwrite an existing file, so an older backup must go first. If
        // the copy then fails, nothing is written and the shelf file stays as it is.
        QFile::remove(backup);
        if (!QFile::copy(m_path, backup))
            return fail();
        // Cleared once the copy exists; otherwise the next store would replace the backup with the
        // file written below.
        m_readFailed = false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit. A failed open
    // or a short write leaves the previous shelf file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    const QByteArray bytes = CollectionFile::Write(Entries());
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail();
    return true;
    DEF_CATCH("CCollectionBar::StoreCollection")
    return false;
}

// ---------------------------------------------------------------------------------------
// Dragging out, dropping in

DROPEFFECT CCollectionBar::BeginDrag(int index)
{
    DEF_TRY
    const CMemBlock block = BlockOf(m_list->item(index));
    const unsigned format = CTranspBaseClass::GetClipboardFormat();
    if (block.IsNull() || format == 0)
        return DROPEFFECT_NONE;
    // The entry stays: the drag carries a copy of its block.
    if (m_testDragSource) {
        // With m_testDragSource set, the same bytes go through COleDataSource to that object, and
        // no QDrag is started.
        COleDataSource source;
        if (!source.CacheGlobalData(format, CMemBlock(block.Bytes())))
            return DROPEFFECT_NONE;
        return source.DoDragDrop(DROPEFFECT_COPY, m_testDragSource);
    }
    // Owned here until setMimeData takes it over, so the early return below does not leak it.
    auto data = std::make_unique<QMimeData>();
    if (!SetMimeFormat(*data, format, block))
        return DROPEFFECT_NONE;
    // Qt deletes the drag object itself after exec, so it is created on the heap and not freed
    // here.
    auto* drag = new QDrag(m_list);
    drag->setMimeData(data.release());
    drag->setPixmap(m_list->item(index)->icon().pixmap(16, 16));
    // Copy is the only action offered, so a target cannot turn the drag into a move and expect the
    // entry to vanish.
    return drag->exec(Qt::CopyAction, Qt::CopyAction) == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    DEF_CATCH("CCollectionBar::BeginDrag")
    return DROPEFFECT_NONE;
}

DROPEFFECT CCollectionBar::OnDragOver(const QMimeData* data, unsigned keyState, QPoint barPoint) const
{
    // A collapsed bar hides its list and so refuses objects and pictures.
    if (!data || !m_list->isVisible())
        return DROPEFFECT_NONE;
    // The point is in the bar's coordinates, so the list's rectangle is mapped to them before the
    // test. A point over the caption row is refused.
    const QRect listRect(m_list->mapTo(this, QPoint(0, 0)), m_list->size());
    if (!listRect.contains(barPoint))
        return DROPEFFECT_NONE;
    const DROPEFFECT effect = DropEffectForKeys((keyState & MK_CONTROL) != 0, (keyState & MK_SHIFT) != 0);
    if (HasMimeFormat(*data, CTranspBaseClass::GetClipboardFormat()) || HasMimeFormat(*data, CF_DIB))
        return effect;
    return DROPEFFECT_NONE;
}

bool CCollectionBar::OnDrop(const QMimeData* data, DROPEFFECT effect)
{
    DEF_TRY
    if (!data || (effect != DROPEFFECT_COPY && effect != DROPEFFECT_MOVE))
        return false;
    const unsigned format = CTranspBaseClass::GetClipboardFormat();
    // The program's own format is tried before CF_DIB, so data that offers both arrives as the
    // object and not as a mere picture of it.
    if (format != 0 && HasMimeFormat(*data, format))
        return AddItem(CollectionFile::TakeOfferedBlock(GetMimeFormat(*data, format)));
    if (HasMimeFormat(*data, CF_DIB))
        return AddDIB(GetMimeFormat(*data, CF_DIB));
    DEF_CATCH("CCollectionBar::OnDrop")
    return false;
}

void CCollectionBar::OnDropFiles(const QStringList& paths)
{
    DEF_TRY
    for (const QString& path : paths)
        if (CKestraneDoc::IsImageFormatSupported(CString(path.toUtf8())))
            AddImageFile(path);
    DEF_CATCH("CCollectionBar::OnDropFiles")
    // The main window opens every dropped file as well, pictures included.
    emit FilesDropped(paths);
}

void CCollectionBar::AnswerDrag(QDropEvent* event)
{
    // Qt's modifiers are translated to the MK_ flags OnDragOver expects. The event comes to the
    // bar itself, as the list refuses drops, so its position is already in bar coordinates.
    const unsigned keys = (event->modifiers() & Qt::ControlModifier ? MK_CONTROL : 0u)
                          | (event->modifiers() & Qt::ShiftModifier ? MK_SHIFT : 0u);
    AnswerDropEvent(event, [&] { return OnDragOver(event->mimeData(), keys, event->position().toPoint()); });
}

void CCollectionBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted at once so that the moves keep coming; each move answers its own point.
    AnswerDrag(event);
    event->accept();
}

void CCollectionBar::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(event); }

void CCollectionBar::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void CCollectionBar::dropEvent(QDropEvent* event)
{
    // Files are handled before the point is tested, so the list's rectangle does not matter for
    // them here.
    const QStringList files = DroppedLocalFiles(event->mimeData());
    if (!files.isEmpty()) {
        event->acceptProposedAction();
        OnDropFiles(files);
        return;
    }
    // The answer is worked out anew for the point of the drop; the action it leaves in the event
    // decides between copy and move below.
    AnswerDrag(event);
    if (!event->isAccepted())
        return;
    const DROPEFFECT effect = event->dropAction() == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    // If nothing was added the drop is refused, so a source that was moving its data is not told
    // that it was taken.
    if (!OnDrop(event->mimeData(), effect))
        event->ignore();
}
