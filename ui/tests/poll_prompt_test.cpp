// The poll invitation: when it is asked, and what a Yes opens.

#include <gtest/gtest.h>

#include <string>

#include "pollprompt.h"
#include "support/configuration_fixture.h"

namespace papyrion::ui {
namespace {

using testing::ConfigurationTest;

// Checks the poll invitation in two ways. PollPage alone, given a start count and a country code,
// must return a page path only for seven fixed counts with the code "031". Through the
// configuration fixture, a program started from a settings file asks the question once at
// creation. On a Yes it opens that page in the browser, on a No it opens nothing, and in both
// cases it stores the incremented count.
TEST(PollPage, ComesAtFixedStartCountsForDutchUsersOnly) {
    struct Case {
        std::int64_t starts;
        const char* country;
        const char* page;  // null: no poll
    };
    // Each hit has a nearby miss. 12 is one past 11, and 104 and 111 share their last two digits
    // with 4 and 11, so the count must match as a whole, not by a remainder. The case -4 and the
    // codes "044" and "049" show that neither a sign nor another country gets a page.
    const Case cases[] = {
        {4, "031", "/Papyrion/vraag1_04/"},
        {11, "031", "/Papyrion/vraag2_11/"},
        {19, "031", "/Papyrion/vraag3_19/"},
        {23, "031", "/Papyrion/vraag4_23/"},
        {30, "031", "/Papyrion/vraag5_30/"},
        {37, "031", "/Papyrion/vraag6_37/"},
        {42, "031", "/Papyrion/vraag7_42/"},
        {12, "031", nullptr},
        {0, "031", nullptr},
        {1, "031", nullptr},
        {104, "031", nullptr},
        {111, "031", nullptr},
        {-4, "031", nullptr},
        {11, "044", nullptr},
        {4, "049", nullptr},
    };
    for (const Case& c : cases) {
        // All cases share one assertion, so each failure is labelled with its count and country.
        SCOPED_TRACE(std::to_string(c.starts) + " " + c.country);
        const auto page = PollPage(c.starts, c.country);
        if (c.page) {
            // ASSERT returns from the whole test, so the dereference below never runs on an empty
            // optional.
            ASSERT_TRUE(page.has_value());
            EXPECT_EQ(*page, c.page);
        } else {
            EXPECT_FALSE(page.has_value());
        }
    }
}

class PollPromptTest : public ConfigurationTest {
  protected:
    // The file is complete: the country "031" is there so that the start count alone decides
    // whether the poll is asked.
    void WriteStarts(int starts) {
        folder_.WriteSettings(std::string("[Run]\nSetUpStatus=1\n[Opties]\nCountry=031\n") +
                              "[Statistiek]\nProgramma starts=" + std::to_string(starts) + "\n");
    }
};

TEST_F(PollPromptTest, IsAskedAtCreationWithTheCountBeforeThisStart) {
    WriteStarts(11);
    answer_ = true;
    Start();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0],
              "Papyrion is inmiddels 11 keer gebruikt. \nWilt u deelnemen aan een poll? "
              "(duurt maximaal 30 seconden)");
    ASSERT_EQ(browser_->urls.size(), 1u);
    EXPECT_EQ(browser_->urls[0], "http://www.papyrion.example/Papyrion/vraag2_11/");
    // The box quotes 11, the value read from the file, while the stored count is already 11 + 1.
    EXPECT_EQ(Settings().Number(setting::kProgramStarts), 12);
}

TEST_F(PollPromptTest, ANoOpensNothingAndOtherCountsAskNothing) {
    WriteStarts(11);
    Start();
    // Without answer_ set to true the box is still shown once, but no URL is opened.
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(browser_->urls.empty());
    // The program is reset so the next Start builds a fresh one that reads the rewritten file, and
    // the boxes are cleared so only that start's boxes count.
    program_.reset();
    boxes_.clear();
    WriteStarts(12);
    Start();
    // 12 is not one of the fixed counts, so no box is shown at all.
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace papyrion::ui
