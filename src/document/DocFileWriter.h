// The document file's writer: version 8 onto an archive over any byte stream, reading the
// document through the narrow interface below. Any failure throws, so that a save can keep
// the old file; it shows nothing.
#pragma once

#include "document/DocFileFormat.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <QByteArray>

#include <array>
#include <cstdint>

class CArchive;
class CTranspBaseClass;
class CTranspText;
class PAGEINFO;

// What the writer needs of the document it writes.
class CDocFileContent {
public:
    struct Values {
        double scale = 0.0;
        CPoint printOffset;
        bool fromVirtualPrinter = false;
        bool isTemplate = false;
        // Text boxes that are form fields are written as fields.
        bool saveFieldsMode = false;
        // The page-image block is written.
        bool withImages = false;
        std::int32_t currentRecord = 0;
        std::array<std::int32_t, DOCFILE_NAME_COUNTERS> nameCounters{};
        QByteArray options;
        CString sourceImagePath;
    };

    virtual ~CDocFileContent() = default;
    virtual Values FileValues() const = 0;
    virtual int PageCount() const = 0;
    virtual PAGEINFO* Page(int page) = 0;
    // The current record's values go from the objects into the tables before they are written.
    virtual void StoreFieldValues() = 0;
    // The view's pending new text box, which is not written while it was left empty.
    virtual CTranspText* PendingTextBox() const = 0;
    // No record holds a value in the object's field.
    virtual bool FieldNeverFilled(CTranspBaseClass* object) = 0;
};

class CDocFileWriter {
public:
    explicit CDocFileWriter(CDocFileContent& content) : m_content(content) {}

    // The whole file.
    void Write(CArchive& archive);
    // The page-image block, after its tag; the pages' images count as saved afterwards.
    void WriteImageBlock(CArchive& archive);
    static void WriteString(CArchive& archive, const CString& text);

private:
    void WritePageBlocks(CArchive& archive, int page, const CDocFileContent::Values& values);

    CDocFileContent& m_content;
};
