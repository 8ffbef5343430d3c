/*
 * Keeps an ordered vector of bitmaps that owns its items, and moves whole sets of pages between it
 * and image files. Bitmaps go in and out as copies, except in ExtractItem, which moves one out and
 * closes the gap. Progress of a load or save goes through the list's own callback switch, not
 * those of its items.
 */
#include "imaging/LBitmapList.h"

#include "imaging/ImageFiles.h"
#include "imaging/StatusReporter.h"

int LBitmapList::StatusCallBack(int) { return IMG_SUCCESS; }

StatusReporter LBitmapList::Reporter()
{
    if (!m_statusCallBack)
        return StatusReporter();
    return StatusReporter([this](int percent) { return StatusCallBack(percent); });
}

int LBitmapList::GetItem(int index, LBitmapBase& bitmap) const
{
    if (index < 0 || index >= GetItemsCount())
        return IMG_ERROR_INVALID_PARAMETER;
    return bitmap.Copy(m_items[size_t(index)]);
}

int LBitmapList::ExtractItem(int index, LBitmapBase& bitmap)
{
    if (index < 0 || index >= GetItemsCount())
        return IMG_ERROR_INVALID_PARAMETER;
    bitmap = std::move(m_items[size_t(index)]);
    m_items.erase(m_items.begin() + index);
    return IMG_SUCCESS;
}

int LBitmapList::InsertItem(const LBitmapBase& bitmap, int index)
{
    if (!bitmap.IsAllocated())
        return IMG_ERROR_NO_BITMAP;
    if (index < -1 || index > GetItemsCount())
        return IMG_ERROR_INVALID_PARAMETER;
    // With 3 items, index -1 and index 3 both append, and index 0 puts the copy first.
    m_items.insert(index < 0 ? m_items.end() : m_items.begin() + index, bitmap);
    return IMG_SUCCESS;
}

int LBitmapList::Load(const QString& path)
{
    std::vector<BitmapData> pages;
    StatusReporter status = Reporter();
    if (const int rc = imagefile::LoadFile(path, 0, -1, status, pages); rc != IMG_SUCCESS)
        return rc;
    std::vector<LBitmapBase> items;
    for (BitmapData& page : pages)
        items.emplace_back(std::move(page));
    // Replaced only now, so a failed or cancelled load keeps the old items.
    m_items = std::move(items);
    return IMG_SUCCESS;
}

int LBitmapList::Save(const QString& path, int format, int quality)
{
    std::vector<const BitmapData*> pages;
    // These pointers borrow the items' data, so a status callback must not change the list during
    // the save.
    for (const LBitmapBase& item : m_items)
        pages.push_back(&item.Data());
    StatusReporter status = Reporter();
    return imagefile::SaveFile(path, format, quality, pages, 0, status);
}
