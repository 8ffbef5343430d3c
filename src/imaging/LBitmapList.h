// The imaging library's list of bitmaps: every page of a multi-page file, or pages gathered to
// be saved into one.
#pragma once

#include "imaging/LBitmapBase.h"

#include <vector>

class LBitmapList {
public:
    LBitmapList() = default;
    LBitmapList(const LBitmapList&) = delete;
    LBitmapList& operator=(const LBitmapList&) = delete;
    virtual ~LBitmapList() = default;

    int GetItemsCount() const { return int(m_items.size()); }
    // Copies item index into bitmap.
    int GetItem(int index, LBitmapBase& bitmap) const;
    // Moves item index out of the list into bitmap; the items after it move up.
    int ExtractItem(int index, LBitmapBase& bitmap);
    // Inserts a copy of bitmap before item index; -1 appends.
    int InsertItem(const LBitmapBase& bitmap, int index = -1);
    void Destroy() { m_items.clear(); }

    void EnableStatusCallBack(bool enable) { m_statusCallBack = enable; }
    bool IsStatusCallBackEnabled() const { return m_statusCallBack; }
    // As for LBitmapBase: 1 goes on, anything else stops the call with that code.
    virtual int StatusCallBack(int percent);

    // Replaces the list by every page of the file; on failure the list is left as it was.
    int Load(const QString& path);
    // All items into one file: any number of pages as TIFF, one page in the other formats.
    int Save(const QString& path, int format, int quality);

private:
    StatusReporter Reporter();

    std::vector<LBitmapBase> m_items;
    bool m_statusCallBack = false;
};
