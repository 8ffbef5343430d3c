// The state the document file's readers share while one file is read.
#pragma once

#include "document/KestraneDoc.h"

#include <cstdint>
#include <vector>

struct CKestraneDoc::FileHeader {
    std::int32_t version = 0;
    double scale = 0.0;
    CPoint printOffset;
    CPoint imageOffset;     // text units; only version 2 files use it
    bool fromVirtualPrinter = false;
    std::int32_t pageCount = 0;
};

struct CKestraneDoc::LoadState {
    CString path;
    std::int32_t version = 0;
    bool templateExtension = false;
    // A template, or a version 7 file saved under the template extension as a document (a
    // legacy template: its records and names are read and dropped).
    bool isTemplate = false;
    bool legacyTemplate = false;
    bool namesStored = false;
    bool imageBlockRead = false;
    // Per page: the fields its table keeps (those it had plus one per text box and check
    // mark read), and whether the file gave the page an erase list.
    std::vector<int> notedFields;
    std::vector<bool> eraseListRead;
    // The text boxes and check marks read since the last record table, whose fields that
    // table holds in the same order, and the places of those the reader dropped: their
    // fields are taken out of the table, so that no other object takes their values.
    int recordObjectsInRun = 0;
    std::vector<int> droppedFields;
};
