/*
 * Checks the text a CException gives from what(), built directly or thrown by the macro: the
 * message, then file and line in one pair of brackets.
 */
#include "basictools/CException.h"

#include <gtest/gtest.h>

using Meridane::CException;

TEST(CException, TextCarriesMessageFileAndLine)
{
    struct Case
    {
        const char* message;
        const char* file;
        int line;
        const char* text;
    };
    const Case cases[] = {
        {"Bad attribute", "Reader", 42, "Bad attribute(Reader::Line 42)"},
        {"", "Reader", 7, "(Reader::Line 7)"},
        {"x", "a/b.cpp", 0, "x(a/b.cpp::Line 0)"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CException(c.message, c.file, c.line).what(), c.text);
}

TEST(CException, CaughtAsStdExceptionGivesTheSameText)
{
    try
    {
        THROW_CEXCEPTION("Broken");
    }
    catch (const std::exception& e)
    {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Broken(", 0), 0u);
        // The search accepts a path before the file name and leaves the line number open.
        EXPECT_NE(text.find("CExceptionTest.cpp::Line "), std::string::npos);
    }
}
