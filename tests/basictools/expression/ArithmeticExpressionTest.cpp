/*
 * Fixes the results and error texts of ArithmeticExpression::evaluate, which takes an expression
 * and a set of named constants. The tables cover precedence, signs, blanks, number forms,
 * constants and refused input. The last test looks at the location in the exception text and at
 * the nesting limit from the accepted side.
 */
#include "basictools/expression/ArithmeticExpression.h"

#include "basictools/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Meridane::ArithmeticExpression;

TEST(ArithmeticExpression, Values)
{
    const ArithmeticExpression::Constants constants{{"W", 10}, {"WIDTH", 99}, {"H", 4.5}};
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* text;
        double value;
    };
    // Values are compared exactly, not within a tolerance. Blanks do not separate numbers, so "1
    // 2" is 12, and division by zero follows floating-point rules instead of throwing.
    const Case cases[] = {
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"2*-3", -6},
        {"--2", 2},
        {"-(1+2)", -3},
        {"8/2/2", 2},
        {"10-2-3", 5},
        {"1/0", inf},
        {"-1/0", -inf},
        {"1 2", 12},
        {" 2 * ( 3 + 4 ) ", 14},
        {".5", 0.5},
        {"5.", 5},
        {"0.3", 3 * 0.1},
        {"1.25", 1.25},
        {"W+1", 11},
        {"W*H", 45},
        {"-W", -10},
        {"(W)", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArithmeticExpression::evaluate(c.text, constants), c.value) << c.text;
    // NaN is unequal even to itself, so this case cannot be a row of the table.
    EXPECT_TRUE(std::isnan(ArithmeticExpression::evaluate("0/0", constants)));
    // Shows that the 3 * 0.1 expected above is a different double from the literal 0.3.
    EXPECT_NE(ArithmeticExpression::evaluate("0.3", constants), 0.3);
}

TEST(ArithmeticExpression, Errors)
{
    const ArithmeticExpression::Constants constants{{"W", 10}, {"WIDTH", 99}, {"1X", 5}};
    struct Case
    {
        std::string text;
        std::string message;
    };
    // Messages quote the expression with its blanks removed, so "2 * $" comes back as 2*$. A minus
    // sign counts as nesting just like a parenthesis, so a long run of them reaches the depth
    // limit too.
    const Case cases[] = {
        {"", "Unexpected end of expression "},
        {"   ", "Unexpected end of expression "},
        {"1+", "Unexpected end of expression 1+"},
        {"1e3", "Unknown character in expression 1e3"},
        {"(1+2", "Mismatching parenthesis in expression(1+2"},
        {"1+2)", "Unknown character in expression 1+2)"},
        {"WIDTH", "Unknown character in expression WIDTH"},  // W matches first
        {"1X", "Unknown character in expression 1X"},        // digits are a number first
        {"2 * $", "Unknown character in expression 2*$"},
        {"Q", "Unknown character in expression Q"},
        {std::string(1000, '('), "Expression nested too deeply " + std::string(1000, '(')},
        {std::string(100000, '-') + "1",
         "Expression nested too deeply " + std::string(100000, '-') + "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageThrownBy([&] { ArithmeticExpression::evaluate(c.text, constants); }),
                  c.message)
            << c.text.substr(0, 20);
}

TEST(ArithmeticExpression, ErrorsAreLocatedAtTheParserOperation)
{
    try
    {
        ArithmeticExpression::evaluate("(1", {});
        FAIL();
    }
    catch (const std::exception& e)
    {
        // The search stops before the line number, so moving code inside the parser does not break
        // the test.
        EXPECT_NE(std::string(e.what()).find("(Meridane::ArithmeticExpression::factor::Line "),
                  std::string::npos);
    }
    // Nesting within the limit still evaluates.
    const std::string deep = std::string(ArithmeticExpression::kMaxDepth - 1, '(') + "7" +
                             std::string(ArithmeticExpression::kMaxDepth - 1, ')');
    // Here kMaxDepth - 1 parentheses must pass, while 1000 must fail in the Errors table, so
    // raising kMaxDepth above 1000 breaks that table.
    EXPECT_EQ(ArithmeticExpression::evaluate(deep, {}), 7);
}
