// Hostile document files put together by hand (page counts and record counts that no bytes
// back, tables that a load would pad to millions of values, many pages of images that each
// decode to far more than they take in the file). The document tests check what each read
// answers; bench/hostile_loads.cpp reads each in a child process under a memory and time limit.
#pragma once

#include "DocFileFixture.h"

#include "document/DocFileFormat.h"
#include "document/DocFileReader.h"

#include <QBuffer>
#include <QImage>

#include <vector>

namespace hostiledoc {

using docfixture::DefaultOptions;
using docfixture::Header;
using docfixture::Le;

struct Fixture {
    const char* name;
    QByteArray bytes;
    DocFileResult::Status expected;
    // Reading it decodes page images: the tests read it under a lowered imaging limit.
    bool images = false;
    // What a document read holds: its pages, records and fields on page 0.
    int pages = 0;
    int records = 0;
    int fields = 0;
};

// The part of a document (not a template) between the header and the blocks.
inline QByteArray DocumentPart(bool withOptions)
{
    return Le({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + (withOptions ? DefaultOptions() : QByteArray());
}

// A record table's block for a page: `fields` fields and `records` records of NULL values.
inline QByteArray TableBlock(std::int32_t page, int fields, std::int32_t records)
{
    QByteArray b = Le({TAG_RECORD_TABLE, 0, page, 1, fields, records});
    for (int f = 0; f < fields; ++f)
        b += docfixture::StringValue("F" + QByteArray::number(f));
    return b + QByteArray(qsizetype(fields) * records * 4, '\0');
}

// A check mark's block, without the name that documents of version 7 on put after it.
inline QByteArray CheckMark()
{
    return Le({TAG_CHECKMARK}) + docfixture::Block(docfixture::Record(64, 2, {{24, 400}, {28, 400}, {36, 1}, {56, 1}}), {});
}

// A page image of about 2 MiB of pixels that compresses to a few KB.
inline QByteArray BlankPng()
{
    QImage image(820, 820, QImage::Format_RGB888);
    image.fill(Qt::white);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // At the strongest compression, as a hostile file would be.
    image.save(&buffer, "PNG", 0);
    return png;
}

// A version 8 document of `pages` pages, each with the same blank image and a table.
inline QByteArray ManyImagePages(int pages)
{
    const QByteArray png = BlankPng();
    QByteArray header = Le({40, 2, 0, 0, pages});
    header.resize(40, '\0');
    QByteArray bytes = Header(8, pages) + DocumentPart(true) + Le({TAG_IMAGES, 48 + 8 * pages, 40}) + header;
    for (int p = 0; p < pages; ++p)
        bytes += Le({0, 0, std::int32_t(png.size())}) + png;
    for (int p = 0; p < pages; ++p)
        bytes += TableBlock(p, 0, 1);
    return bytes + Le({TAG_END});
}

inline std::vector<Fixture> Fixtures()
{
    std::vector<Fixture> out;
    // 76 bytes: 10,000 pages of an older version, whose pages need no bytes, and one table
    // without fields claiming a million records, which every other page is padded to.
    out.push_back({"v6: 10,000 pages, one field-less table of 1,000,000 records",
                   Header(6, 10000) + TableBlock(0, 0, 1000000) + Le({TAG_END}), DocFileResult::Read, false, 10000,
                   1000000, 0});
    // A document stores a table for each page: the bytes cannot back 10,000 of them.
    out.push_back({"v8: 10,000 pages claimed, one table stored",
                   Header(8, 10000) + DocumentPart(true) + TableBlock(0, 0, 1) + Le({TAG_END}), DocFileResult::Refused});
    // Every page's own field-less table claiming a million records: kept as counts alone.
    {
        QByteArray bytes = Header(8, 10000) + DocumentPart(true);
        for (int p = 0; p < 10000; ++p)
            bytes += TableBlock(p, 0, 1000000);
        out.push_back({"v8: 10,000 pages, each table field-less of 1,000,000 records", bytes + Le({TAG_END}),
                       DocFileResult::Read, false, 10000, 1000000, 0});
    }
    // About 1.5 KB: a page's table of 90 fields joined by a second table of the same page
    // that has no fields but a million records.
    out.push_back({"v7: 90 fields joined by 1,000,000 field-less records",
                   Header(7, 1) + DocumentPart(false) + TableBlock(0, 90, 1) + TableBlock(0, 0, 1000000)
                       + Le({TAG_END}),
                   DocFileResult::Refused});
    // 100 check marks with their fields on page 0; page 1's field-less table claims a million
    // records, to which page 0's table would be padded.
    {
        QByteArray bytes = Header(8, 2) + DocumentPart(true);
        for (int i = 0; i < 100; ++i)
            bytes += CheckMark() + docfixture::Name("C" + QByteArray::number(i));
        bytes += TableBlock(0, 100, 1) + TableBlock(1, 0, 1000000);
        out.push_back({"v8: 100 fields padded to 1,000,000 records", bytes + Le({TAG_END}), DocFileResult::Refused});
    }
    // An older file (no names) of 50,000 check marks after a table of 30 records: each mark
    // gets a field in every record.
    {
        QByteArray bytes = Header(6, 1) + TableBlock(0, 0, 30);
        for (int i = 0; i < 50000; ++i)
            bytes += CheckMark();
        out.push_back({"v6: 50,000 check marks given fields in 30 records", bytes + Le({TAG_END}), DocFileResult::Read,
                       false, 1, 30, 50000});
    }
    // 100,000 tables of one field and one record for the same page, each joined to the others.
    {
        QByteArray bytes = Header(8, 1) + DocumentPart(true);
        for (int i = 0; i < 100000; ++i)
            bytes += TableBlock(0, 1, 1);
        out.push_back({"v8: 100,000 tables for one page", bytes + Le({TAG_END}), DocFileResult::Refused});
    }
    // A table of 100,000 fields on a page without text boxes or check marks: all of them go.
    out.push_back({"v8: 100,000 fields no object holds", Header(8, 1) + DocumentPart(true) + TableBlock(0, 100000, 1)
                                                              + Le({TAG_END}),
                   DocFileResult::Read, false, 1, 1, 0});
    // Many pages whose images decode to about a thousand times their bytes: they load, their
    // decoded pixels held within the document's memory budget.
    out.push_back({"v8: 1,000 pages of 2 MiB images", ManyImagePages(1000), DocFileResult::Read, true, 1000, 1, 0});
    out.push_back({"v8: 2,000 pages of 2 MiB images", ManyImagePages(2000), DocFileResult::Read, true, 2000, 1, 0});
    return out;
}

} // namespace hostiledoc
