/*
 * Tests the mail template composer and the per-user template files. Table-driven preview cases pin
 * how placeholders, subject, recipient and comment lines, and line breaks come out. A second test
 * contrasts preview with message use, and a third builds placeholders from translated words. The
 * file tests check creation from model lines, restoration from a model file, and saves that
 * replace the file or fail without touching a blocking folder.
 */
#include "delivery/mailtemplate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "testsupport/files.h"

namespace papyrion {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// A fixed clock, 10 December 2026 at 09:05:07, fixes every date and time in the expectations.
// December also makes month offsets cross into the next year.
const LocalDateTime kToday{2026, 12, 10, 9, 5, 7};

// Joins subject and body into one string so each case compares a single value. The attachment text
// has blanks at both ends to show they survive.
std::string Preview(const std::vector<std::string>& lines, LocalDateTime now = kToday) {
    const ComposedMessage preview =
        ComposeFromTemplate(lines, MailPlaceholders{}, now, " de naam van de aangemaakte bijlage ",
                            TemplateUse::kPreview);
    return "[" + preview.subject + "]" + preview.body;
}

TEST(MailTemplatePreview, ShowsSubjectAndBodyAsTheEditorDoes) {
    const std::string eighty(80, 's');
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        LocalDateTime now;
        std::string shown;  // "[subject]" then the body
    };
    // The subject case keeps 80 characters after "SUBJECT:", a blank then 79 s's, and trimming
    // leaves the 79. 10-12-2026 plus 14 days is 24-12-2026. :MAAND+1: in December gives Januari,
    // and :maand-1: in January 2027 gives December 2026.
    const Case cases[] = {
        {"recipient and comment lines are hidden, also with a line break",
         {"TO: a@x.nl", "cc: b@x.nl:BR:zichtbaar?", "Bcc: c@x.nl", "// uitleg:BR:meer", "tekst"},
         kToday,
         "[]tekst\r\n"},
        {"a blank before // makes a body line",
         {" // geen commentaar"},
         kToday,
         "[] // geen commentaar\r\n"},
        {"the subject is cut to 80 characters after the prefix, then trimmed",
         {"SUBJECT: " + eighty + "xyz"},
         kToday,
         "[" + eighty.substr(1) + "]"},
        {"the subject gets every replacement and loses its blank pairs",
         {"subject:  Om :TIJD:  voor :BIJLAGE:"},
         kToday,
         "[Om 09:05:07 voor de naam van de aangemaakte bijlage]"},
        {"the previous month in January is December of the year before",
         {"Over :maand-1:"},
         {2027, 1, 15, 12, 0, 0},
         "[]Over December 2026\r\n"},
        {"the attachment shows as the explaining text, blanks and all",
         {"Bijlage::BIJLAGE:."},
         kToday,
         "[]Bijlage: de naam van de aangemaakte bijlage .\r\n"},
        {"a second fourteen-day placeholder shows today and +14:",
         {"Voor :DATUM+14: of :DATUM+14:"},
         kToday,
         "[]Voor  24-12-2026  of 10-12-2026+14:\r\n"},
        {"a later plain date keeps its colon and gets no blanks",
         {"Van :DATUM: tot :datum:"},
         kToday,
         "[]Van  10-12-2026  tot 10-12-2026:\r\n"},
        {"body lines keep their blank pairs; a line break makes two lines",
         {"a  b:BR:c", ""},
         kToday,
         "[]a  b\r\nc\r\n\r\n"},
        {"month offsets and the time",
         {":MAAND+1: om :tijd:"},
         kToday,
         "[]Januari om 09:05:07\r\n"},
        {"the later subject line wins", {"SUBJECT: een", "SUBJECT: twee"}, kToday, "[twee]"},
    };
    for (const Case& c : cases) {
        // The case description goes out with a failure, so the failing row can be told apart.
        EXPECT_EQ(Preview(c.lines, c.now), c.shown) << c.what;
    }
}

TEST(MailTemplatePreview, DiffersFromTheMessageOnlyWhereTheUseSaysSo) {
    const std::vector<std::string> lines{"TO:  jan@x.nl", "SUBJECT: Rapport :TIJD: :DATUM:",
                                         "Van :DATUM: tot :DATUM:", "Bijlage :BIJLAGE:"};
    const MailPlaceholders words;
    const ComposedMessage message =
        ComposeFromTemplate(lines, words, kToday, "a.pdf", TemplateUse::kMessage);
    // The blanks after "TO:" are dropped from the recipient.
    EXPECT_EQ(message.recipients, std::vector<std::string>{"jan@x.nl"});
    // In message use, :TIJD: stays as written in the subject while the date is replaced; the
    // preview below replaces both.
    EXPECT_EQ(message.subject, "Rapport :TIJD: 10-12-2026");
    // Three blanks before the later date: one pass leaves two.
    EXPECT_EQ(message.body, "Van 10-12-2026 tot  10-12-2026 \r\nBijlage a.pdf\r\n");

    const ComposedMessage preview =
        ComposeFromTemplate(lines, words, kToday, "a.pdf", TemplateUse::kPreview);
    EXPECT_EQ(preview.recipients, message.recipients);
    EXPECT_EQ(preview.subject, "Rapport 09:05:07 10-12-2026");
    EXPECT_EQ(preview.body, "Van  10-12-2026  tot 10-12-2026:\r\nBijlage a.pdf\r\n");
}

TEST(MailTemplatePreview, TranslatedWordsMakeThePlaceholders) {
    // Keys map to English words, and "maanden" holds twelve comma-separated month names; any other
    // key gets "*".
    std::map<std::string, std::string> english{{"datum", "date"},
                                               {"maand", "month"},
                                               {"tijd", "time"},
                                               {"bijlage", "attachment"},
                                               {"maanden",
                                                "Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,"
                                                "Oct,Nov,Dec"}};
    const MailPlaceholders words = MailPlaceholders::FromTranslations([&](std::string_view key) {
        auto it = english.find(std::string(key));
        return it == english.end() ? std::string("*") : it->second;
    });
    // The attachment placeholder is ":" + the word + ":", never ":*:".
    const ComposedMessage preview =
        ComposeFromTemplate({"File :ATTACHMENT: of :month-1: at :TIME:", "Lost :*:"}, words, kToday,
                            "the file", TemplateUse::kPreview);
    // In December, :month-1: gives the eleventh name, Nov, with the year 2026.
    EXPECT_EQ(preview.body, "File the file of Nov 2026 at 09:05:07\r\nLost :*:\r\n");
}

std::map<std::string, std::string> ModelTexts() {
    std::map<std::string, std::string> texts;
    // Keys run usremal01 to usremal20, padded to two digits, each with "regel" and its number. The
    // 16-byte buffer holds the nine characters and the terminator.
    for (int i = 1; i <= 20; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "usremal%02d", i);
        texts[key] = "regel " + std::to_string(i);
    }
    texts["usremal06"] = "";   // an empty text is a text
    texts.erase("usremal11");  // missing: "*"
    texts["usremal12"] = "*";
    return texts;
}

TEST(UserMailTemplate, SystemModelIsTwentyLinesWithBlanksForMissingTexts) {
    const auto texts = ModelTexts();
    const std::vector<std::string> model = SystemMailModel([&](std::string_view key) {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? std::string("*") : it->second;
    });
    // Index i holds key usremal(i+1). An empty text stays empty, while a missing key (looked up as
    // "*") and a literal "*" both become a single blank.
    ASSERT_EQ(model.size(), 20u);
    EXPECT_EQ(model[0], "regel 1");
    EXPECT_EQ(model[5], "");
    EXPECT_EQ(model[10], " ");
    EXPECT_EQ(model[11], " ");
    EXPECT_EQ(model[19], "regel 20");
}

TEST(UserMailTemplate, CreatedOnceFromTheModelLinesWithCrLf) {
    TempFolder dir;
    const auto file = UserTemplatePath(dir.Path(), "031");
    EXPECT_EQ(file, dir / "Email_user031.txt");
    UserMailTemplate user(file, dir / "Email_Model.txt");
    // Returns true only when the file was written. The lines are joined with CRLF, including after
    // the last one, so the empty middle line gives a bare CRLF.
    EXPECT_TRUE(user.CreateWhenMissing({"SUBJECT: x", "", "tekst"}));
    EXPECT_EQ(ReadFile(file), "SUBJECT: x\r\n\r\ntekst\r\n");
    // A second call with other lines returns false and leaves the existing file's bytes as they
    // were.
    EXPECT_FALSE(user.CreateWhenMissing({"anders"}));
    EXPECT_EQ(ReadFile(file), "SUBJECT: x\r\n\r\ntekst\r\n");
    EXPECT_EQ(user.Load(), (std::vector<std::string>{"SUBJECT: x", "", "tekst"}));
}

TEST(UserMailTemplate, AMissingTemplateIsRestoredFromTheModelFile) {
    TempFolder dir;
    UserMailTemplate user(dir / "data/Email_user044.txt", dir / "prog/Email_Model.txt");
    std::filesystem::create_directories(dir / "data");
    // With neither file present, Load returns nullopt and creates no template.
    EXPECT_EQ(user.Load(), std::nullopt);  // neither file: nothing, and nothing made
    EXPECT_FALSE(user.Exists());

    WriteFile(dir / "prog/Email_Model.txt", "// model\r\nSUBJECT: m\nlaatste");
    // Once the model exists, Load copies it byte for byte, mixed line ends and missing last line
    // end included, and splits lines at both CRLF and LF.
    EXPECT_EQ(user.Load(), (std::vector<std::string>{"// model", "SUBJECT: m", "laatste"}));
    EXPECT_EQ(ReadFile(user.File()), "// model\r\nSUBJECT: m\nlaatste");
}

TEST(UserMailTemplate, SaveReplacesTheFileAndAFailedSaveLeavesItAsItWas) {
    TempFolder dir;
    const auto file = dir / "Email_user031.txt";
    WriteFile(file, "oud\r\n");
    // A second name for the old file: a save that truncated and rewrote in
    // place would change what it shows.
    std::filesystem::create_hard_link(file, dir / "old-link");
    UserMailTemplate user(file, dir / "Email_Model.txt");
    user.Save({"nieuw", "twee"});
    EXPECT_EQ(ReadFile(file), "nieuw\r\ntwee\r\n");
    EXPECT_EQ(ReadFile(dir / "old-link"), "oud\r\n");
    // After the save, only the template may carry an extension, so a temporary file left with one
    // fails here.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().extension(), entry.path() == file ? ".txt" : "")
            << "left behind: " << entry.path();
    }

    // A folder in the template's place cannot be replaced.
    std::filesystem::create_directories(dir / "Email_user049.txt/x");
    UserMailTemplate blocked(dir / "Email_user049.txt", dir / "Email_Model.txt");
    try {
        blocked.Save({"tekst"});
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The error text names the template file.
        EXPECT_NE(std::string(error.what()).find("Email_user049.txt"), std::string::npos);
    }
    // The folder and its content survive the failed save, and Load on the same path throws too.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Email_user049.txt/x"));
    EXPECT_THROW(blocked.Load(), std::runtime_error);
}

}  // namespace
}  // namespace papyrion
