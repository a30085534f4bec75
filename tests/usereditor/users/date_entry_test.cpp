/*
 * Runs typed logon dates through ParseLogonDate and checks both the verdict and the packed date.
 * The month is judged first, then the day from 1 to 31, and then whether that month has such a
 * day, so 02/30/88 fails on the last step.
 */
#include <gtest/gtest.h>

#include "usereditor/users/date_entry.h"

namespace ue::users {
namespace {

TEST(DateEntryTest, AnswersAndTheirChecks) {
    struct Case {
        const char* answer;
        DateCheck check;
        double date;
    };
    // A date is year, month and day digits followed by the weekday with Sunday as 0: Thursday 5
    // March 1987 is 198703054. Without slashes 010188 is one month number and fails there; 1/88
    // takes 88 as the day.
    const Case cases[] = {
        {"3/5/87", DateCheck::kOk, 198703054},
        {"03/05/87", DateCheck::kOk, 198703054},
        {"1/1/05", DateCheck::kOk, 200501016},
        {"12/31/99", DateCheck::kOk, 199912315},
        {"2/29/88", DateCheck::kOk, 198802291},
        {"6/15/87", DateCheck::kOk, 198706151},
        {"13/01/88", DateCheck::kMonth, 0},
        {"0/01/88", DateCheck::kMonth, 0},
        {"x/01/88", DateCheck::kMonth, 0},
        {"010188", DateCheck::kMonth, 0},
        {"1/32/88", DateCheck::kDay, 0},
        {"1/0/88", DateCheck::kDay, 0},
        {"1/a/88", DateCheck::kDay, 0},
        {"1/88", DateCheck::kDay, 0},
        {"02/30/88", DateCheck::kNoSuchDay, 0},
        {"2/29/87", DateCheck::kNoSuchDay, 0},
        {"4/31/90", DateCheck::kNoSuchDay, 0},
        {"1/1/79", DateCheck::kOk, 207901010}, // only 80-99 are taken as 19xx
        {"1/1/ab", DateCheck::kOk, 200001016}, // a year that is not a number counts as 0
    };
    for (const Case& c : cases) {
        double date = 0;
        EXPECT_EQ(ParseLogonDate(c.answer, date), c.check) << c.answer;
        if (c.check == DateCheck::kOk) {
            EXPECT_EQ(date, c.date) << c.answer;
        }
    }
    EXPECT_STREQ(DateCheckText(DateCheck::kNoSuchDay), "Date out of range i.e. <> 1-31");
    EXPECT_STREQ(DateCheckText(DateCheck::kYear), "Year out of range i.e. <> 1980-2099");
    EXPECT_STREQ(DateCheckText(DateCheck::kMonth), "Month out of range i.e. <> 1-12");
}

} // namespace
} // namespace ue::users
