// The rules the text formats name.
#include "patterns/pattern_rule.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace
{

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// A side of the ":Pw,h" suffix: its digits as written and its value, capped
// just past the limit (a side of any length is only compared with it).
struct CFieldSide
{
    std::string_view digits;
    std::int64_t nValue = 0;
};

bool ReadSide(std::string_view digits, CFieldSide& side)
{
    if (digits.empty())
        return false;
    side.digits = digits;
    side.nValue = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return false;
        side.nValue = std::min<std::int64_t>(side.nValue * 10 + (c - '0'), kMaxPatternSide + 1);
    }
    return true;
}

[[noreturn]] void Refuse(std::string_view text, std::size_t ruleAt, std::string_view rule,
                         const std::string& why)
{
    ThrowPatternError(text, ruleAt, "rule " + Quoted(rule) + " refused: " + why);
}

} // namespace

void ReadPatternRule(std::string_view text, std::size_t ruleAt, std::string_view rule,
                     CTextPattern& pattern)
{
    rule = TrimBlanks(rule);

    const std::size_t colon = rule.find(':');
    std::string base(rule.substr(0, colon));
    for (char& c : base)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (base != "b3/s23" && base != "23/3")
        Refuse(text, ruleAt, rule, "only Conway's Life (B3/S23) is played here");
    if (colon == std::string_view::npos)
        return;

    const std::string_view suffix = rule.substr(colon + 1);
    if (suffix.empty() || (suffix[0] != 'P' && suffix[0] != 'p'))
        Refuse(text, ruleAt, rule,
               "of the bounded grids only a plane (:Pwidth,height) is played here");
    const std::size_t comma = suffix.find(',');
    if (comma == std::string_view::npos)
        Refuse(text, ruleAt, rule, "the plane :Pwidth,height needs a width and a height");
    CFieldSide width;
    CFieldSide height;
    if (!ReadSide(suffix.substr(1, comma - 1), width) ||
        !ReadSide(suffix.substr(comma + 1), height))
        Refuse(text, ruleAt, rule,
               "the plane's width and height are written with the digits 0 to 9 alone");
    if (width.nValue == 0 && height.nValue == 0)
        return; // the unbounded plane: no field of its own
    if (width.nValue == 0)
        Refuse(text, ruleAt, rule,
               "a width of 0 leaves the plane unbounded from left to right, which is not played "
               "here");
    if (height.nValue == 0)
        Refuse(text, ruleAt, rule,
               "a height of 0 leaves the plane unbounded from top to bottom, which is not played "
               "here");
    if (width.nValue > kMaxPatternSide || height.nValue > kMaxPatternSide)
    {
        Refuse(text, ruleAt, rule,
               "its field of " + std::string(width.digits) + " x " + std::string(height.digits) +
                   " cells exceeds the limit of " + std::to_string(kMaxPatternSide) + " x " +
                   std::to_string(kMaxPatternSide));
    }
    pattern.m_nFieldWidth = static_cast<std::int32_t>(width.nValue);
    pattern.m_nFieldHeight = static_cast<std::int32_t>(height.nValue);
}
