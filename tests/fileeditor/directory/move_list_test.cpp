#include <gtest/gtest.h>

#include <vector>

#include "fileeditor/directory/move_copy.h"

namespace {

TEST(MoveList, TokensAsTyped) {
    struct Case {
        const char* line;
        std::vector<int> list;
    } cases[] = {
        {"1,3,5", {1, 3, 5}},
        {"3, 4", {3, 4}},            // leading blanks of a token are allowed
        {"3 ,4", {0, 4}},            // trailing ones make it fail
        {"12,1234,5", {12, 123, 5}}, // a token keeps its first 3 characters
        {",5", {0, 5}},
        {"1,,3", {1, 0, 3}}, // the empty token ends the list when it is walked
        {"1,99,3", {1, 99, 3}},
        {"2,", {2, 0}},
        {"x,2", {0, 2}},
        {"$A,2", {10, 2}}, // as ReadNumber converts
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases) EXPECT_EQ(fe::dir::ParseMoveList(c.line), c.list) << c.line;
}

} // namespace
