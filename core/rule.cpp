#include "core/rule.h"

#include <algorithm>
#include <optional>

namespace
{

bool IsLetter(char c, char upper)
{
    return c == upper || c == static_cast<char>(upper - 'A' + 'a');
}

// A run of counts "0" ... "8" as a set; nullopt for any other character.
std::optional<CCountSet> ParseCounts(std::string_view digits)
{
    CCountSet set = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '8')
            return std::nullopt;
        set = static_cast<CCountSet>(set | (1u << (c - '0')));
    }
    return set;
}

// "B<counts>" or "S<counts>" with the letter given; nullopt otherwise.
std::optional<CCountSet> ParseLettered(std::string_view part, char letter)
{
    if (part.empty() || !IsLetter(part[0], letter))
        return std::nullopt;
    return ParseCounts(part.substr(1));
}

// The rule without its suffix, in one of the notations ParseRule accepts.
std::optional<CRule> ParseBase(std::string_view text)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
    {
        // One lettered part alone; the other set is empty.
        if (const auto birth = ParseLettered(text, 'B'))
            return CRule{*birth, 0};
        if (const auto survival = ParseLettered(text, 'S'))
            return CRule{0, *survival};
        return std::nullopt;
    }
    const std::string_view first = text.substr(0, slash);
    const std::string_view second = text.substr(slash + 1);
    if (second.find('/') != std::string_view::npos)
        return std::nullopt;
    const bool lettered = !first.empty() && (first[0] < '0' || first[0] > '9');
    if (lettered || (!second.empty() && (second[0] < '0' || second[0] > '9')))
    {
        const auto birth = ParseLettered(first, 'B');
        const auto survival = ParseLettered(second, 'S');
        if (!birth || !survival)
            return std::nullopt;
        return CRule{*birth, *survival};
    }
    // Digits only: survival, then birth.
    const auto survival = ParseCounts(first);
    const auto birth = ParseCounts(second);
    if (!birth || !survival)
        return std::nullopt;
    return CRule{*birth, *survival};
}

// A side of a field: the digits 0 ... 9 alone, as many as written; the value
// stops growing at kRuleFieldSideCap.
bool ParseSize(std::string_view digits, std::int64_t& value)
{
    if (digits.empty())
        return false;
    value = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return false;
        value = std::min<std::int64_t>(value * 10 + (c - '0'), kRuleFieldSideCap);
    }
    return true;
}

// The counts n for which 8 - n is in `set`.
CCountSet Mirrored(CCountSet set)
{
    CCountSet mirrored = 0;
    for (int n = 0; n <= 8; ++n)
        if (((set >> (8 - n)) & 1u) != 0)
            mirrored = static_cast<CCountSet>(mirrored | (1u << n));
    return mirrored;
}

CCountSet Inverted(CCountSet set)
{
    return static_cast<CCountSet>(~set & kAllCounts);
}

} // namespace

bool CRule::IsConway() const
{
    return *this == kConwayRule;
}

std::string RuleText(const CRule& rule)
{
    std::string text = "B";
    for (int n = 0; n <= 8; ++n)
        if (rule.Births(n))
            text += static_cast<char>('0' + n);
    text += "/S";
    for (int n = 0; n <= 8; ++n)
        if (rule.Survives(n))
            text += static_cast<char>('0' + n);
    return text;
}

CRuleText ParseRule(std::string_view text)
{
    CRuleText parsed;
    const auto refuse = [&](const char* why)
    {
        parsed.strError = "rule \"" + std::string(text) + "\" refused: " + why;
        return parsed;
    };
    const std::size_t colon = text.find(':');
    const auto rule = ParseBase(text.substr(0, colon));
    if (!rule)
        return refuse("not a rule of birth and survival counts 0 to 8 such as B3/S23");
    parsed.rule = *rule;
    if (colon == std::string_view::npos)
        return parsed;

    const std::string_view suffix = text.substr(colon + 1);
    const std::size_t comma = suffix.find(',');
    std::int64_t width = 0;
    std::int64_t height = 0;
    const bool plane = !suffix.empty() && IsLetter(suffix[0], 'P');
    const bool torus = !suffix.empty() && IsLetter(suffix[0], 'T');
    if ((!plane && !torus) || comma == std::string_view::npos)
        return refuse("of the grids only a plane (:Pwidth,height) or a torus (:Twidth,height) "
                      "is played here");
    if (!ParseSize(suffix.substr(1, comma - 1), width) ||
        !ParseSize(suffix.substr(comma + 1), height))
        return refuse("the field's width and height are written with the digits 0 to 9 alone");
    if (plane && width == 0 && height != 0)
        return refuse("a width of 0 leaves the plane unbounded from left to right, which is not "
                      "played here");
    if (plane && height == 0 && width != 0)
        return refuse("a height of 0 leaves the plane unbounded from top to bottom, which is not "
                      "played here");
    if (torus && (width == 0 || height == 0))
        return refuse("a torus needs both sides of at least 1");
    parsed.topology = torus ? CTopology::Wrapped : CTopology::Bounded;
    parsed.nFieldWidth = width;
    parsed.nFieldHeight = height;
    return parsed;
}

CRule EffectiveRule(const CRule& rule, std::int64_t generation)
{
    if (!rule.Births(0))
        return rule;
    if (rule.Survives(8))
        return CRule{Mirrored(Inverted(rule.nSurvival)), Mirrored(Inverted(rule.nBirth))};
    if (generation % 2 == 0)
        return CRule{Inverted(rule.nBirth), Inverted(rule.nSurvival)};
    // The input inverted: a cell shown dead is alive in the rule's terms and
    // survives on 8 - n; one shown alive is dead there and is born on 8 - n.
    return CRule{Mirrored(rule.nSurvival), Mirrored(rule.nBirth)};
}
