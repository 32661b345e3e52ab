/*
 * Evaluates an arithmetic text by recursive descent, computing the value while it reads, with no
 * tree in between. Precedence comes from the call chain: expression adds what term returns, term
 * multiplies what factor returns, and factor reads a number, a constant, a negation or a
 * parenthesised expression. They advance one shared position, and errors leave as exceptions.
 */
#include "basictools/expression/ArithmeticExpression.h"

#include "basictools/CException.h"

#include <algorithm>

namespace Meridane {

namespace {

constexpr char kEvaluateLocation[] = "Meridane::ArithmeticExpression::evaluate";
constexpr char kFactorLocation[] = "Meridane::ArithmeticExpression::factor";
constexpr char kConstantLocation[] = "Meridane::ArithmeticExpression::constant";

}  // namespace

ArithmeticExpression::ArithmeticExpression(const std::string& text, const Constants& constants)
    : mText(text), mConstants(constants)
{
    // Blanks go before parsing, so no method has to skip them, and a constant whose name holds a
    // blank can never match.
    mText.erase(std::remove(mText.begin(), mText.end(), ' '), mText.end());
}

double ArithmeticExpression::evaluate(const std::string& text, const Constants& constants)
{
    ArithmeticExpression parser(text, constants);
    const double value = parser.expression();
    // expression stops at the first character it cannot use: "2(3)" returns 2 with the position at
    // 1 of 4, which is an error here.
    if (static_cast<std::size_t>(parser.mPosition) < parser.mText.size())
        throw CException("Unknown character in expression " + parser.mText, kEvaluateLocation,
                         __LINE__);
    return value;
}

double ArithmeticExpression::expression()
{
    double value = term();
    for (;;)
    {
        const char c = peek();
        if (c == '+')
        {
            get();
            value += term();
        }
        else if (c == '-')
        {
            get();
            // Applied at once to the running value, which makes the operators left-associative:
            // "8-3-2" is 5-2, so 3.
            value -= term();
        }
        else
        {
            return value;
        }
    }
}

double ArithmeticExpression::term()
{
    double value = factor();
    for (;;)
    {
        const char c = peek();
        if (c == '*')
        {
            get();
            value *= factor();
        }
        else if (c == '/')
        {
            get();
            value /= factor();
        }
        else
        {
            return value;
        }
    }
}

double ArithmeticExpression::factor()
{
    if (mDepth >= kMaxDepth)
        throw CException("Expression nested too deeply " + mText, kFactorLocation, __LINE__);
    struct DepthGuard
    {
        // Goes down on return and on a throw alike, so mDepth counts only the factor calls now on
        // the stack and a long flat sum does not add up to the limit.
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(mDepth);

    const char c = peek();
    if (c == '-')
    {
        get();
        return -factor();
    }
    if (isNumberStart())
        return number();
    if (c == '(')
    {
        get();
        const double value = expression();
        if (peek() == ')')
        {
            get();
            return value;
        }
        throw CException("Mismatching parenthesis in expression" + mText, kFactorLocation,
                         __LINE__);
    }
    // Tests the position, not peek, because a '$' in the text looks the same as the end marker.
    if (static_cast<std::size_t>(mPosition) < mText.size())
        return constant();
    throw CException("Unexpected end of expression " + mText, kFactorLocation, __LINE__);
}

double ArithmeticExpression::number()
{
    double value = 0.0;
    // For "12.5" this gives 1, then 12; the loop after the point adds 5 * 0.1.
    while (peek() >= '0' && peek() <= '9')
        value = value * 10.0 + (get() - '0');
    if (peek() == '.')
    {
        get();
        double weight = 0.1;
        while (peek() >= '0' && peek() <= '9')
        {
            value += (get() - '0') * weight;
            weight *= 0.1;
        }
    }
    return value;
}

double ArithmeticExpression::constant()
{
    const std::size_t position = static_cast<std::size_t>(mPosition);
    for (const auto& [name, value] : mConstants)
    {
        // factor calls this only with text left, so position is a valid start for compare. An
        // empty name is skipped because it would match without consuming anything.
        if (!name.empty() && mText.compare(position, name.size(), name) == 0 &&
            position + name.size() <= mText.size())
        {
            mPosition += static_cast<int>(name.size());
            return value;
        }
    }
    throw CException("Unknown character in expression " + mText, kConstantLocation, __LINE__);
}

char ArithmeticExpression::peek() const
{
    return static_cast<std::size_t>(mPosition) < mText.size()
               ? mText[static_cast<std::size_t>(mPosition)]
               : mEnd;
}

char ArithmeticExpression::get()
{
    const char c = peek();
    if (static_cast<std::size_t>(mPosition) < mText.size())
        ++mPosition;
    return c;
}

bool ArithmeticExpression::isNumberStart() const
{
    const char c = peek();
    return (c >= '0' && c <= '9') || c == '.';
}

}  // namespace Meridane
