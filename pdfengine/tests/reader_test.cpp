// Reading files: header, cross-reference tables and streams, repairs, lazy parsing.

#include <gtest/gtest.h>

#include <string>

#include "document/page_lookup.h"
#include "document/pdf_document.h"
#include "object/pdf_keys.h"
#include "reader/page_leaf_scan.h"
#include "support/pdf_fixtures.h"
#include "writer/pdf_text.h"

namespace papyrion::pdf {
namespace {

using testing::BuildClassicPdf;
using testing::ClassicOptions;
using testing::FixtureObject;
using testing::ReplaceOnce;
using testing::SimplePageObjects;
using testing::XrefStreamPdf;

// One read case: a label for failure messages, the file bytes, and the number of pages
// CollectPages must find.
struct ReadCase {
    const char* what;
    std::string pdf;
    int pages;
};

TEST(Reader, ReadsTablesOfEveryEntryWidthAndTheKnownDamage) {
    auto pages = SimplePageObjects(2);
    ClassicOptions nineteen;
    // entry_end sets what follows each entry's offset, generation and type, so "\n" makes 19-byte
    // entries and " \r\n" 21-byte ones instead of the usual 20; the reader must still find every
    // entry at the right place.
    nineteen.entry_end = "\n";
    ClassicOptions twenty_one;
    twenty_one.entry_end = " \r\n";
    ClassicOptions off_by_one;
    // Numbers the first subsection from 1 instead of 0, so every entry is one off from the object
    // it describes.
    off_by_one.first_number = 1;
    ClassicOptions short_junk;
    short_junk.junk = std::string(100, 'J');
    ClassicOptions long_junk;
    long_junk.junk = "garbage line\n" + std::string(3000, '#');
    ClassicOptions postscript;
    postscript.header = "%!PS-Adobe-3.0 PDF-1.3\n";
    std::string plain = BuildClassicPdf(pages);
    // Puts a comment on the line of the startxref number, just before %%EOF.
    std::string startxref_comment = ReplaceOnce(plain, "\n%%EOF", " % the table\n%%EOF");
    std::string truncated_eof = plain.substr(0, plain.size() - 3);  // ends in "%%E"

    const ReadCase cases[] = {
        {"20-byte entries", plain, 2},
        {"19-byte entries", BuildClassicPdf(pages, nineteen), 2},
        {"21-byte entries", BuildClassicPdf(pages, twenty_one), 2},
        {"first subsection numbered from 1", BuildClassicPdf(pages, off_by_one), 2},
        {"100 bytes before the header", BuildClassicPdf(pages, short_junk), 2},
        {"3000 bytes before the header", BuildClassicPdf(pages, long_junk), 2},
        {"PostScript-style header", BuildClassicPdf(pages, postscript), 2},
        {"comment after the startxref number", startxref_comment, 2},
        {"file cut inside %%EOF", truncated_eof, 2},
        {"xref stream and object stream", XrefStreamPdf(), 1},
    };
    // Every case must read and give its stated page count: 2 for the classic files, 1 for the
    // stream fixture.
    for (const auto& c : cases) {
        TPDFDocument document;
        ASSERT_EQ(document.Read(c.pdf, ""), ReadResult::kRead) << c.what;
        EXPECT_EQ(static_cast<int>(CollectPages(document).size()), c.pages) << c.what;
    }
}

TEST(Reader, OffByOneRepairGivesTheRightNumbers) {
    ClassicOptions off_by_one;
    off_by_one.first_number = 1;
    TPDFDocument document;
    ASSERT_EQ(document.Read(BuildClassicPdf(SimplePageObjects(1), off_by_one), ""),
              ReadResult::kRead);
    ASSERT_NE(document.Catalog(), nullptr);
    // The catalog must come out as object 1 with its Type and the highest number must be 3, the
    // fixture's three objects, so the repair pairs each entry with the object it really describes.
    EXPECT_TRUE(document.Catalog()->HasName(key::kType, name::kCatalog));
    EXPECT_EQ(document.HighestObjectNumber(), 3);
}

TEST(Reader, ReportsUnreadableFilesAsTwoAndLeavesTheDocumentEmpty) {
    auto objects = SimplePageObjects(1);
    std::string plain = BuildClassicPdf(objects);
    ClassicOptions bad_version;
    bad_version.header = "%PDF-x.y\n";
    std::vector<FixtureObject> no_pages = {{1, "<< /Type /Catalog >>"}};
    // substr(9) removes the file's first nine bytes, taking the header away, and the last two
    // cases name no page tree at all; each case must be refused.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"no header", plain.substr(9)},
        {"version is not a number", BuildClassicPdf(objects, bad_version)},
        {"catalog without page tree", BuildClassicPdf(no_pages)},
        {"no catalog anywhere", ReplaceOnce(plain, "/Pages 2 0 R", "/Pagez 2 0 R")},
    };
    for (const auto& [what, pdf] : cases) {
        TPDFDocument document;
        EXPECT_EQ(document.Read(pdf, ""), ReadResult::kNotReadable) << what;
        // A refused read leaves nothing behind: no indirect objects and no bytes of the file kept.
        EXPECT_TRUE(document.IndirectObjects().empty()) << what;
        EXPECT_TRUE(document.FileBytes().empty()) << what;
    }
}

TEST(Reader, RebuildsDamagedCrossReferencesByScanningForObjects) {
    // Three pages painted red, green and blue, each with its own content stream.
    std::vector<FixtureObject> objects = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [ 3 0 R 4 0 R 5 0 R ] /Count 3 >>"}};
    const char* colours[] = {"1 0 0", "0 1 0", "0 0 1"};
    for (int i = 0; i < 3; ++i) {
        objects.push_back(
            {3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 300 ] /Contents " +
                        std::to_string(6 + i) + " 0 R >>"});
    }
    for (int i = 0; i < 3; ++i) {
        std::string data = std::string(colours[i]) + " rg 0 0 200 300 re f";
        objects.push_back({6 + i, "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                                      data + "\nendstream"});
    }
    const std::string plain = BuildClassicPdf(objects);
    // Offset of the classic table's keyword; the cases below damage entries in it or cut the file
    // just before it.
    const std::size_t table = plain.find("xref\n");
    // Entry 4 (the second page) made unreadable.
    const std::size_t entry4 = table + 5 + 5 + 4 * 20;
    std::string invalid_entry = plain;
    // Letters in the offset make the entry unreadable; the next copy keeps a well-formed offset,
    // 9, that points at the wrong place.
    invalid_entry.replace(entry4, 10, "00000abcde");
    std::string wrong_entry = plain;
    wrong_entry.replace(entry4, 10, "0000000009");
    ClassicOptions junk;
    junk.junk = "junk\n";
    // "startxref\n9" puts a 9 in front of the real number, and "startxrex" removes the keyword so
    // no table can be found from the end.
    const std::pair<const char*, std::string> cases[] = {
        {"invalid entry", invalid_entry},
        {"entry pointing at the wrong place", wrong_entry},
        {"wrong startxref", ReplaceOnce(plain, "startxref\n", "startxref\n9")},
        {"no startxref", ReplaceOnce(plain, "startxref", "startxrex")},
        {"junk before the header", BuildClassicPdf(objects, junk)},
        {"truncated end: no table, trailer or %%EOF", plain.substr(0, table)},
        {"trailer names no catalog", ReplaceOnce(plain, "/Root 1 0 R", "/Root 9 0 R")},
        {"page tree count too high", ReplaceOnce(plain.substr(0, table), "/Count 3", "/Count 7")},
        // A sound table whose page tree lies about its count.
        {"sound file, count too high", ReplaceOnce(plain, "/Count 3", "/Count 7")},
        {"sound file, count too low", ReplaceOnce(plain, "/Count 3", "/Count 1")},
    };
    for (const auto& [what, pdf] : cases) {
        TPDFDocument document;
        ASSERT_EQ(document.Read(pdf, ""), ReadResult::kRead) << what;
        auto pages = CollectPages(document);
        // Whatever the damage, three pages come back in their order, and the page tree's Count
        // reads 3 even where the file claims 7 or 1.
        ASSERT_EQ(pages.size(), 3u) << what;
        EXPECT_EQ(testing::Deref(document.Catalog()->TryDictionary(page_key::kPages))
                      .TryInteger(page_key::kCount),
                  3)
            << what;
        for (int i = 0; i < 3; ++i) {
            const auto* content = pages[i]->Resolve(page_key::kContents);
            const auto* stream = content != nullptr ? content->As<TPDFStream>() : nullptr;
            ASSERT_NE(stream, nullptr) << what << " page " << i + 1;
            // Each page must reach its own content stream, so a rebuild that mixed up object
            // numbers fails on the colour text.
            EXPECT_EQ(stream->Data(), std::string(colours[i]) + " rg 0 0 200 300 re f") << what;
        }
        // Every repaired case must leave at least one warning, while the sound file below must
        // leave none.
        EXPECT_FALSE(document.Warnings().empty()) << what;
    }
    // A sound file takes the table as it is and reports nothing.
    TPDFDocument sound;
    ASSERT_EQ(sound.Read(plain, ""), ReadResult::kRead);
    EXPECT_TRUE(sound.Warnings().empty());
}

TEST(Reader, ScanTakesTheLastDefinitionAndObjectsFromObjectStreams) {
    // An update appended without a table: the scan takes the newer page.
    std::string base = BuildClassicPdf(SimplePageObjects(1));
    // Renaming startxref to startxrex hides the table and forces the scan, and the appended object
    // 3 comes later in the file than the original one.
    std::string updated =
        ReplaceOnce(base, "startxref", "startxrex") +
        "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 500 600 ] >>\nendobj\n";
    TPDFDocument document;
    ASSERT_EQ(document.Read(updated, ""), ReadResult::kRead);
    auto box = InheritedMediaBox(testing::Deref(CollectPages(document).at(0)));
    ASSERT_TRUE(box);
    // Index 2 is the box's upper-right x; 500 belongs to the appended page, not the original.
    EXPECT_EQ((*box)[2], 500);

    // Objects held in an object stream, with the cross-reference stream gone.
    std::string streamed = XrefStreamPdf();
    // With its type renamed, object 5 no longer lists where the objects are, so the scan must open
    // the object stream itself to find object 3.
    streamed = ReplaceOnce(streamed, "/Type /XRef", "/Type /XRaf");
    TPDFDocument from_stream;
    // No trailer names the catalog: it is found by its type.
    ASSERT_EQ(from_stream.Read(streamed, ""), ReadResult::kRead);
    EXPECT_EQ(CollectPages(from_stream).size(), 1u);
    EXPECT_TRUE(from_stream.FindIndObj(3)->in_object_stream);
}

TEST(Reader, IncrementalUpdateNewestObjectWins) {
    std::string base = BuildClassicPdf(SimplePageObjects(1));
    std::string updated = testing::AppendIncrementalUpdate(
        base, {{3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 500 600 ] >>"}}, 4);
    TPDFDocument document;
    ASSERT_EQ(document.Read(updated, ""), ReadResult::kRead);
    auto pages = CollectPages(document);
    ASSERT_EQ(pages.size(), 1u);
    auto box = InheritedMediaBox(*pages[0]);
    ASSERT_TRUE(box);
    EXPECT_EQ((*box)[2], 500);
    // Both sections, the base table and the update, are recorded, and the trailer the document
    // keeps carries no Prev entry.
    EXPECT_EQ(document.SectionOffsets().size(), 2u);
    EXPECT_FALSE(document.Trailer().Contains(trailer_key::kPrev));
}

TEST(Reader, RepairsStreamLengthsByLookingForEndstream) {
    const std::pair<const char*, const char*> lengths[] = {
        {"too short", "/Length 3"},
        {"too long", "/Length 5000"},
        {"missing", ""},
        {"negative", "/Length -4"},
        {"indirect", "/Length 5 0 R"},
        {"indirect, pointing at itself", "/Length 4 0 R"},
    };
    for (const auto& [what, length] : lengths) {
        auto objects = SimplePageObjects(1);
        // "BT 1 2 Td ET" is 12 bytes and object 5 holds 12, so only the plain indirect case has a
        // correct Length; the others are short, long, absent, negative or point at the stream
        // itself.
        objects.push_back(
            {4, std::string("<< ") + length + " >>\nstream\nBT 1 2 Td ET\nendstream"});
        objects.push_back({5, "12"});
        TPDFDocument document;
        ASSERT_EQ(document.Read(BuildClassicPdf(objects), ""), ReadResult::kRead) << what;
        TPDFObject* object = document.ObjectByNumber(4);
        ASSERT_NE(object, nullptr) << what;
        const auto* stream = object->As<TPDFStream>();
        ASSERT_NE(stream, nullptr) << what;
        EXPECT_EQ(stream->Data(), "BT 1 2 Td ET") << what;
        // After reading, Length is the plain number 12 in every case, the indirect one included,
        // so the dictionary agrees with the data actually read.
        EXPECT_EQ(stream->Dictionary().TryNumber(key::kLength), 12.0) << what;
    }
}

TEST(Reader, ParsesOnlyWhatIsNeeded) {
    auto objects = SimplePageObjects(1);
    objects.push_back({4, "<< /Big [ 1 2 3 ] >>"});
    TPDFDocument document;
    ASSERT_EQ(document.Read(BuildClassicPdf(objects), ""), ReadResult::kRead);
    EXPECT_EQ(CollectPages(document).size(), 1u);
    // Collecting pages never touches object 4, so it is still unparsed; ObjectByNumber parses it
    // on demand and sets the flag.
    EXPECT_FALSE(document.FindIndObj(4)->parsed);
    ASSERT_NE(document.ObjectByNumber(4), nullptr);
    EXPECT_TRUE(document.FindIndObj(4)->parsed);
}

TEST(Reader, ObjectsWithWrongHeadersReadAsNull) {
    auto objects = SimplePageObjects(1);
    objects.push_back({4, "(fine)"});
    // Object 4's entry now points at a header that says 7 0 obj; the object is still returned, but
    // as null.
    std::string pdf = ReplaceOnce(BuildClassicPdf(objects), "4 0 obj", "7 0 obj");
    TPDFDocument document;
    ASSERT_EQ(document.Read(pdf, ""), ReadResult::kRead);
    ASSERT_NE(document.ObjectByNumber(4), nullptr);
    EXPECT_EQ(testing::Deref(document.ObjectByNumber(4)).Kind(), ObjectKind::kNull);
}

TEST(Reader, RemovesLinearisationParameters) {
    auto objects = SimplePageObjects(1);
    // Inserted at the front so the linearisation dictionary, object 9, is the first object in the
    // file.
    objects.insert(objects.begin(), {9, "<< /Linearized 1 /L 1000 /O 3 /N 1 >>"});
    TPDFDocument document;
    ASSERT_EQ(document.Read(BuildClassicPdf(objects), ""), ReadResult::kRead);
    EXPECT_TRUE(document.IsLinearised());
    // The document remembers it was linearised, while object 9 is left as an empty dictionary.
    EXPECT_EQ(
        testing::Deref(testing::Deref(document.ObjectByNumber(9)).As<TPDFDictionary>()).Count(),
        0u);
}

TEST(Reader, HybridFileTakesObjectStreamEntriesFromXRefStm) {
    // The classic table lists the object stream itself; the page objects
    // are only in the stream section named by "XRefStm".
    std::string pdf = XrefStreamPdf();
    std::size_t xref_stream = pdf.find("5 0 obj");
    std::size_t objstm = pdf.find("4 0 obj");
    char entry[64];
    // A classic entry of 20 bytes: a ten-digit offset, a space, a five-digit generation, a space,
    // the type, a space and a newline; this one points at object stream 4.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", objstm);
    // The table lists only the free entry 0 and object 4, and XRefStm points at xref stream object
    // 5, the only place the page objects are listed.
    std::string table = "xref\n0 1\n0000000000 65535 f \n4 1\n" + std::string(entry) +
                        "trailer\n<< /Size 6 /Root 1 0 R /XRefStm " + std::to_string(xref_stream) +
                        " >>\n";
    // The new table replaces the fixture's startxref and %%EOF, and the new startxref gives the
    // table's start, which is the length of everything before it.
    std::size_t cut = pdf.find("startxref");
    std::string hybrid = pdf.substr(0, cut);
    const std::size_t table_offset = hybrid.size();
    hybrid += table + "startxref\n" + std::to_string(table_offset) + "\n%%EOF\n";
    TPDFDocument document;
    ASSERT_EQ(document.Read(hybrid, ""), ReadResult::kRead);
    EXPECT_EQ(CollectPages(document).size(), 1u);
    // Page object 3 must come from the object stream, reachable only through the XRefStm section.
    EXPECT_TRUE(document.FindIndObj(3)->in_object_stream);
}

}  // namespace
}  // namespace papyrion::pdf

namespace papyrion::pdf {
namespace {

// Pages are told from page-tree nodes by their text when counting; anything
// unusual is left to the parser (false), never counted wrongly.
TEST(Reader, PageLeafTextIsToldFromNodesByItsOwnKeys) {
    // Across these cases true comes only for object 3 generation 0 whose dictionary text shows
    // neither Kids nor Pages anywhere; a wrong number or generation, an array body, a stream, a
    // misspelt obj keyword, or names written with # escapes all give false.
    const std::pair<const char*, bool> cases[] = {
        {"3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 10 20] >> endobj", true},
        {"3 0 obj\n<</Parent 2 0 R/Contents[4 0 R 5 0 R]>>\nendobj", true},
        {"3 0 obj << /Type /Page /Resources << /Font << /F1 5 0 R >> >> /T (a \\) [) >>", true},
        {"3 0 obj << /Type /Pages /Kids [4 0 R] /Count 1 >>", false},
        {"3 0 obj << /Kids [4 0 R] >>", false},
        {"3 0 obj << /Type /Page /K#69ds [4 0 R] >>", false},
        {"3 0 obj << /Type /Pag#65s >>", false},
        {"3 0 obj << /Length 0 >> stream\n\nendstream", false},
        {"4 0 obj << /Type /Page >>", false},
        {"3 1 obj << /Type /Page >>", false},
        {"3 0 obj [ /Type /Page ]", false},
        {"3 0 objx << /Type /Page >>", false},
        // Left to the parser, which reads them as pages: rare, and never wrong.
        {"3 0 obj << /Type /Page /Annots [ << /Type /Pages /Kids [ ] >> ] >>", false},
        {"3 0 obj << /Type /Page /T (Kids) >>", false},
    };
    for (const auto& [text, leaf] : cases) {
        EXPECT_EQ(IsPageLeafText(text, 3, 0), leaf) << text;
    }
    const std::string deep =
        "3 0 obj << /Type /Page /A " + std::string(300, '[') + std::string(300, ']') + " >>";
    // 300 levels of brackets inside the dictionary give false as well, the depth being one the
    // parser refuses.
    EXPECT_FALSE(IsPageLeafText(deep, 3, 0)) << "nesting the parser refuses";
}

}  // namespace
}  // namespace papyrion::pdf
