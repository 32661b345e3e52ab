#pragma once
// Evaluator of the small arithmetic expressions that numeric UI attributes may be written in,
// for example "WIDTH-2*MARGIN". The four operations with the usual precedence, parentheses,
// unary minus, decimal numbers (digits with an optional point; ".5" is 0.5; no exponent) and
// names of numeric constants. Blanks (' ' only) are ignored anywhere: "1 2" reads as 12.
//
// A constant is the first name of the map, in its ascending order, that the remaining text
// begins with: the first match wins, not the longest (with W and WIDTH defined, "WIDTH" reads
// W and then fails on "IDTH").
//
// Each evaluation has its own state; any thread may evaluate as long as the constants map is
// not changed meanwhile.

#include <map>
#include <string>

namespace Meridane {

class ArithmeticExpression
{
public:
    using Constants = std::map<std::string, double>;

    // The value of `text`, in double precision (a zero divisor gives an infinity or a NaN).
    // Throws CException on a malformed text:
    //  - "Unknown character in expression " + text: text left after a complete expression, or
    //    no constant matches where a factor is expected;
    //  - "Mismatching parenthesis in expression" + text: a "(" without its ")";
    //  - "Unexpected end of expression " + text: the text ends where a factor is expected
    //    (also an empty text);
    //  - "Expression nested too deeply " + text: more nested parentheses or unary minus signs
    //    than kMaxDepth.
    // `text` in the messages is the text with its blanks removed.
    static double evaluate(const std::string& text, const Constants& constants);

    // Nesting limit of parentheses and unary minus signs, so a hostile attribute cannot
    // exhaust the stack.
    static constexpr int kMaxDepth = 200;

private:
    ArithmeticExpression(const std::string& text, const Constants& constants);

    double expression();
    double term();
    double factor();
    double number();
    double constant();
    char peek() const;
    char get();
    bool isNumberStart() const;

    const char mEnd = '$';
    std::string mText;
    int mPosition = 0;
    const Constants& mConstants;
    int mDepth = 0;
};

}  // namespace Meridane
