// Hostile and broken input: every case must end in a clean result without
// crashing, hanging, overflowing the stack or taking memory out of
// proportion to the file.

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <string>

#include "document/page_lookup.h"
#include "document/pdf_document.h"
#include "filters/decode.h"
#include "reader/stream_decoding.h"
#include "support/pdf_fixtures.h"

namespace papyrion::pdf {
namespace {

using testing::BuildClassicPdf;
using testing::ClassicOptions;
using testing::FixtureObject;
using testing::ReplaceOnce;
using testing::SimplePageObjects;

// Returns the startxref number as text: StartXrefValue gives its position in the file, and the
// substring runs from there to the next newline; with no newline after it, find yields npos and
// substr stops at the end of the file.
std::string TableOffset(const std::string& pdf) {
    std::size_t value = testing::StartXrefValue(pdf);
    return pdf.substr(value, pdf.find('\n', value) - value);
}

// `raw_size` zero bytes deflated without ever holding them in memory.
std::string DeflatedZeros(std::size_t raw_size) {
    // One 1 MiB buffer of zeros is fed in again for every chunk, so memory stays at that buffer
    // plus the 64 KiB output buffer whatever raw_size is; 256 MiB, for example, goes in as 256
    // chunks.
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    std::size_t left = raw_size;
    int flush = Z_NO_FLUSH;
    do {
        std::size_t chunk = std::min(left, zeros.size());
        left -= chunk;
        // The last chunk is sent with Z_FINISH, which also ends the outer loop; with raw_size zero
        // the first pass is already the last, giving a finished stream with no input.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(chunk);
        // deflate is called again while it fills the whole output buffer, since a full buffer
        // means it may have more to emit for this input; each pass appends only the bytes written,
        // sizeof buffer minus avail_out.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

// Each case must still read and yield its single page, so following the chain has to stop once it
// comes back to a table it has already taken.
TEST(HostileInput, CrossReferenceChainsThatLoopEnd) {
    std::string plain = BuildClassicPdf(SimplePageObjects(1));
    ClassicOptions self_prev;
    std::string offset = TableOffset(plain);
    // The file's own table offset, so this Prev leads straight back to the table that holds it.
    self_prev.trailer_extra = "/Prev " + offset;
    ClassicOptions self_xrefstm;
    self_xrefstm.trailer_extra = "/XRefStm " + offset;
    // Two tables whose "Prev" point at each other; the placeholder keeps
    // every offset in place when the real value is filled in.
    ClassicOptions placeholder;
    placeholder.trailer_extra = "/Prev 00000000";
    std::string updated =
        testing::AppendIncrementalUpdate(BuildClassicPdf(SimplePageObjects(1), placeholder),
                                         {{3, "<< /Type /Page /Parent 2 0 R >>"}}, 4);
    char newest[16];
    // The newest table's offset is written as exactly eight digits, the width of the placeholder,
    // so the replacement changes no byte count and every offset stays valid; the number must fit
    // in eight digits for that to hold.
    std::snprintf(newest, sizeof newest, "%08d", std::stoi(TableOffset(updated)));
    std::string ping_pong = ReplaceOnce(updated, "/Prev 00000000", std::string("/Prev ") + newest);
    const std::pair<const char*, std::string> cases[] = {
        {"Prev pointing at its own table", BuildClassicPdf(SimplePageObjects(1), self_prev)},
        {"XRefStm pointing at its own table", BuildClassicPdf(SimplePageObjects(1), self_xrefstm)},
        {"two tables whose Prev point at each other", ping_pong},
    };
    for (const auto& [what, pdf] : cases) {
        TPDFDocument document;
        EXPECT_EQ(document.Read(pdf, ""), ReadResult::kRead) << what;
        EXPECT_EQ(CollectPages(document).size(), 1u) << what;
    }
}

// Object 4's Length refers to object 5 and object 5's to object 4, both streams, so neither length
// can be resolved without the other; the expected "abc" is the text between stream and endstream
// of object 4.
TEST(HostileInput, ObjectsThatNeedThemselvesReadAsNullOrRepaired) {
    auto objects = SimplePageObjects(1);
    objects.push_back({4, "<< /Length 5 0 R >>\nstream\nabc\nendstream"});
    objects.push_back({5, "<< /Length 4 0 R >>\nstream\nxyz\nendstream"});
    TPDFDocument document;
    ASSERT_EQ(document.Read(BuildClassicPdf(objects), ""), ReadResult::kRead);
    const auto* four = testing::Deref(document.ObjectByNumber(4)).As<TPDFStream>();
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->Data(), "abc");

    // An object stream listed as held in itself is never read from itself;
    // the rebuild finds it in the file and reads its objects from there.
    TPDFDocument cyclic;
    ASSERT_EQ(cyclic.Read(testing::XrefStreamPdf("", true), ""), ReadResult::kRead);
    // in_object_stream being false shows object 4 was taken from its place in the file, not from
    // the object stream that lists it.
    EXPECT_FALSE(cyclic.FindIndObj(4)->in_object_stream);
    EXPECT_EQ(CollectPages(cyclic).size(), 1u);
}

TEST(HostileInput, DeepNestingAndDeepPageTrees) {
    auto objects = SimplePageObjects(1);
    // 20000 balanced brackets form a complete array that is still read as null, like the 5000
    // unclosed dictionaries of object 5; only those two objects are lost and the file as a whole
    // still reads.
    objects.push_back({4, std::string(20000, '[') + std::string(20000, ']')});
    std::string dicts;
    for (int i = 0; i < 5000; ++i) dicts += "<< /A ";
    objects.push_back({5, dicts});
    TPDFDocument document;
    ASSERT_EQ(document.Read(BuildClassicPdf(objects), ""), ReadResult::kRead);
    EXPECT_EQ(testing::Deref(document.ObjectByNumber(4)).Kind(), ObjectKind::kNull);
    EXPECT_EQ(testing::Deref(document.ObjectByNumber(5)).Kind(), ObjectKind::kNull);

    // A page tree 3000 levels deep, each level its own object, and a node
    // that lists itself among its kids.
    const int depth = 3000;
    std::vector<FixtureObject> tree = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
    for (int level = 0; level < depth; ++level) {
        int number = 2 + level;
        // Node n lists n+1 and itself as kids and names n-1 as parent, so level 0 (object 2) hangs
        // under the catalog and the last node, object 3001, has the leaf 3002 as its first kid.
        tree.push_back({number, "<< /Type /Pages /Kids [ " + std::to_string(number + 1) + " 0 R " +
                                    std::to_string(number) + " 0 R ] /Count 1 /Parent " +
                                    std::to_string(number - 1) + " 0 R >>"});
    }
    // Only the leaf has a MediaBox, so InheritedMediaBox finding one shows the walk reached the
    // leaf through all 3000 levels while the self-references added no pages.
    tree.push_back({2 + depth, "<< /Type /Page /Parent " + std::to_string(1 + depth) +
                                   " 0 R /MediaBox [ 0 0 10 20 ] >>"});
    TPDFDocument deep;
    ASSERT_EQ(deep.Read(BuildClassicPdf(tree), ""), ReadResult::kRead);
    auto pages = CollectPages(deep);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(InheritedMediaBox(*pages[0]));
}

// The rebuild scan looks at every "trailer" keyword and object header; a
// file made of them must not make it parse its whole self once per keyword.
// Before the bound, the first file below (180 KB) took ten seconds and a
// gigabyte.
TEST(HostileInput, RebuildScanOfKeywordFloodsStaysInProportion) {
    const std::string pages =
        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
        "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 20] >>\nendobj\n";
    // Object 4 is never closed: 20000 "/trailer[" pieces open nested arrays, each carrying a
    // trailer keyword the scan may try.
    std::string nested_trailers = "%PDF-1.4\n" + pages + "4 0 obj\n";
    for (int i = 0; i < 20000; ++i) nested_trailers += "/trailer[";
    std::string many_trailers = "%PDF-1.4\n";
    // 100000 trailer dictionaries, 50000 headers and 3000 copies of the same three objects; the
    // duplicate definitions must still come out as one page.
    for (int i = 0; i < 100000; ++i) many_trailers += "trailer\n<< /Size 3 /A [1 2 3] >>\n";
    for (int i = 0; i < 50000; ++i) many_trailers += "%PDF-1.4\n";
    for (int i = 0; i < 3000; ++i) many_trailers += pages;
    std::string many_xref_streams = "%PDF-1.4\n" + pages;
    // Objects 5 to 19999 each claim to be an xref stream but stop inside 300 open brackets of
    // their W array.
    for (int i = 5; i < 20000; ++i) {
        many_xref_streams +=
            std::to_string(i) + " 0 obj\n<< /Type /XRef /W " + std::string(300, '[') + "\nendobj\n";
    }
    for (const std::string* pdf : {&nested_trailers, &many_trailers, &many_xref_streams}) {
        const auto start = std::chrono::steady_clock::now();
        TPDFDocument document;
        ASSERT_EQ(document.Read(*pdf, ""), ReadResult::kRead);
        EXPECT_EQ(CollectPages(document).size(), 1u);
        // Time and object count are both bounded, so neither a slow scan nor one that keeps
        // everything it builds per keyword passes.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // What the scan made lives with the document: a few objects per
        // trailer tried, not millions.
        EXPECT_LT(document.Structure().ObjectCount(), 100000u);
    }
}

TEST(HostileInput, AbsurdCountsWidthsAndOffsetsAreRefused) {
    std::string plain = BuildClassicPdf(SimplePageObjects(1));
    // Each table may be read or refused as a whole, but no object number may come out above
    // 8388607 whatever the table claims; the third case points the first entry's offset far past
    // the end of the file.
    const std::pair<const char*, std::string> tables[] = {
        {"subsection count of a billion", ReplaceOnce(plain, "xref\n0 4\n", "xref\n0 999999999\n")},
        {"first number near the integer limit",
         ReplaceOnce(plain, "xref\n0 4\n", "xref\n999999999999999 4\n")},
        {"offsets beyond the file", ReplaceOnce(plain, "0000000009 00000 n", "9999999999 00000 n")},
    };
    for (const auto& [what, pdf] : tables) {
        TPDFDocument document;
        ReadResult result = document.Read(pdf, "");
        EXPECT_TRUE(result == ReadResult::kRead || result == ReadResult::kNotReadable) << what;
        EXPECT_LE(document.HighestObjectNumber(), 8388607) << what;
    }

    std::string stream = testing::XrefStreamPdf();
    // The fixture's xref stream declares field widths 1, 4 and 2 and Size 6; each case swaps in
    // one absurd value: a width, an Index pair whose count or start (1e308, a real) is out of
    // range, or a Size of about 10^15.
    const std::pair<const char*, std::string> streams[] = {
        {"field width of 9 bytes", ReplaceOnce(stream, "/W [ 1 4 2 ]", "/W [ 1 9 2 ]")},
        {"field width of a billion", ReplaceOnce(stream, "/W [ 1 4 2 ]", "/W [ 1 1000000000 2 ]")},
        {"index count of two billion",
         ReplaceOnce(stream, "/Size 6", "/Size 6 /Index [ 0 2147483647 ]")},
        {"index start beyond every number",
         ReplaceOnce(stream, "/Size 6", "/Size 6 /Index [ 1e308 6 ]")},
        {"size of 10^15", ReplaceOnce(stream, "/Size 6", "/Size 999999999999999")},
    };
    for (const auto& [what, pdf] : streams) {
        TPDFDocument document;
        ReadResult result = document.Read(pdf, "");
        EXPECT_TRUE(result == ReadResult::kRead || result == ReadResult::kNotReadable) << what;
        EXPECT_LE(document.HighestObjectNumber(), 8388607) << what;
    }
}

TEST(HostileInput, DecompressionBombsStopAtTheCap) {
    // 256 MB of zeros deflated twice: a few hundred bytes on disk.
    std::string bomb = FlateEncode(DeflatedZeros(std::size_t{256} << 20));
    ASSERT_LT(bomb.size(), 4096u);
    auto objects = SimplePageObjects(1);
    // Two FlateDecode filters in a row, so reading the stream has to undo both layers.
    objects.push_back({4, "<< /Filter [ /FlateDecode /FlateDecode ] /Length " +
                              std::to_string(bomb.size()) + " >>\nstream\n" + bomb +
                              "\nendstream"});
    TPDFDocument document;
    ASSERT_EQ(document.Read(BuildClassicPdf(objects), ""), ReadResult::kRead);
    const auto* stream = testing::Deref(document.ObjectByNumber(4)).As<TPDFStream>();
    ASSERT_NE(stream, nullptr);
    std::string decoded = document.DecodedStreamData(*stream);
    // The decoded data may not exceed DecodeLimitFor of the encoded size, and that limit is itself
    // at most 16 << 20 bytes, one sixteenth of the 256 MiB the stream would expand to.
    EXPECT_LE(decoded.size(), DecodeLimitFor(bomb.size()));
    EXPECT_LE(DecodeLimitFor(bomb.size()), std::size_t{16} << 20);
}

TEST(HostileInput, ArbitraryDamageNeverCrashes) {
    // Every prefix and a spread of single-byte changes of two real layouts.
    const std::string sources[] = {BuildClassicPdf(SimplePageObjects(2)), testing::XrefStreamPdf()};
    for (const std::string& source : sources) {
        // Prefixes start at length 0, the empty file, and grow by 7 bytes; a 700-byte source gives
        // 100 reads.
        for (std::size_t cut = 0; cut < source.size(); cut += 7) {
            TPDFDocument document;
            ReadResult result = document.Read(source.substr(0, cut), "");
            if (result == ReadResult::kRead) {
                CollectPages(document);
                std::ostringstream out;
                document.Write(out);
            }
        }
        // Every third byte is replaced in turn by each of five characters, so a 700-byte source
        // gives 234 positions and 1170 reads for that layout alone.
        for (std::size_t at = 0; at < source.size(); at += 3) {
            for (char replacement : {'\0', '(', '[', '9', '<'}) {
                std::string damaged = source;
                damaged[at] = replacement;
                TPDFDocument document;
                if (document.Read(damaged, "") == ReadResult::kRead) {
                    CollectPages(document);
                    std::ostringstream out;
                    document.Write(out);
                }
            }
        }
    }
}

}  // namespace
}  // namespace papyrion::pdf
