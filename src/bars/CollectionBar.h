// The collection shelf: a bar at the right edge that keeps object blocks with a label each
// between runs, in the shelf file of the user's data folder. Objects come onto it from the
// view's Add to Collection command, by dropping objects, bitmaps or image files on it, and
// leave it by being dragged onto a page (always as copies).
#pragma once

#include "bars/CollectionFile.h"
#include "platform/CommandIds.h"
#include "platform/DragDrop.h"

#include <QDockWidget>
#include <QListWidget>
#include <QStringList>

#include <memory>

class QLabel;
class QMenu;
class CMyFlatButton;

class CCollectionBar;

// The list (control 115): it starts the drags out and takes the Delete key.
class CCollectionList final : public QListWidget {
    Q_OBJECT
public:
    CCollectionList(CCollectionBar& bar, QWidget* parent);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CCollectionBar& m_bar;
};

class CCollectionBar final : public QDockWidget {
    Q_OBJECT
public:
    enum : unsigned {
        IDD = 239,
        IDC_CAPTION = 1097,
        IDC_LIST = 115,
        IDC_TOGGLE = 1137,
        // The toggle's pictures: fold the open shelf, open the folded one.
        kOpenBitmap = 283, kSmallBitmap = 284,
        IDR_MENU = 240,
    };
    // Item data roles: the object block's bytes, and the label's bytes as stored.
    enum : int { BlockRole = Qt::UserRole + 1, LabelRole };

    // `small` is the collapsed state the last run left.
    CCollectionBar(const QString& title, bool small, QWidget* parent);
    ~CCollectionBar() override;

    // Takes the shelf file's path; the file is read when the bar is first shown.
    bool CreateBar(const QString& shelfPath);
    // Reads the file unless this run has read it; the first show does it, and anything that
    // adds an entry before that must, or the entry would not be written.
    void EnsureRead();
    QString ShelfPath() const { return m_path; }

    // Appends an entry; the label comes from the block's kind when none is given. False for a
    // block that is not a sound block of a kind the shelf keeps.
    bool AddItem(const CMemBlock& block, const QByteArray* label = nullptr);
    bool AddDIB(const CMemBlock& dib);
    bool AddImageFile(const QString& path);

    // Reads the file (false when it is there but damaged: 61453 has been shown) and writes it
    // (false after 61459). Writing goes to a temporary file renamed over the old one; a file
    // that could not be read is kept beside it as "<name>.bak" first.
    bool LoadCollection();
    bool StoreCollection();
    // Writes the shelf when it was read in this run; a run that never showed the bar leaves
    // the file alone. Runs once; the destructor calls it too.
    void Shutdown();

    void SetSmall(bool small);
    bool GetSmall() const { return m_small; }

    void FreeAllListItems();
    void FreeListItem(int index);
    void FreeSelectedListItem();
    static std::int32_t GetItemType(const CMemBlock& block);
    int GetItemCount(std::int32_t kind) const;
    bool IsSelectedItem() const;
    int Count() const;
    ShelfEntry Entry(int index) const;

    // Drags and drops in the program's own terms; the Qt events come here.
    DROPEFFECT OnDragOver(const QMimeData* data, unsigned keyState, QPoint barPoint) const;
    bool OnDrop(const QMimeData* data, DROPEFFECT effect);
    // Dropped files: the pictures go onto the shelf, then every file goes on to the main window.
    void OnDropFiles(const QStringList& paths);
    // Starts dragging a copy of the entry out; the entry stays. Answers the drop's effect.
    DROPEFFECT BeginDrag(int index);
    // Tests hold the drag themselves; null goes back to the real one on the list.
    void SetDragSource(DragSource* source) { m_testDragSource = source; }

    // The list's menu, its items enabled as a selection allows; the caller owns it.
    QMenu* CreateContextMenu();
    void OnCollectionbarDelete() { FreeSelectedListItem(); }
    void OnCollectionbarRename();

    QListWidget* List() const { return m_list; }
    CMyFlatButton* ToggleButton() const { return m_toggle; }

signals:
    // Files dropped on the bar, for the main window to open.
    void FilesDropped(const QStringList& paths);

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AnswerDrag(QDropEvent* event);
    QByteArray MakeLabel(const CMemBlock& block, std::int32_t kind) const;
    std::vector<ShelfEntry> Entries() const;

    QString m_path;
    bool m_firstShow = true;
    bool m_read = false;
    bool m_readFailed = false;
    bool m_shutDown = false;
    bool m_small = false;
    int m_collapsedWidth = 12;
    int m_expandedWidth = 160;
    QWidget* m_content = nullptr;
    QLabel* m_caption = nullptr;
    CMyFlatButton* m_toggle = nullptr;
    CCollectionList* m_list = nullptr;
    DragSource* m_testDragSource = nullptr;
    std::unique_ptr<QtDragSource> m_dragSource;
};
