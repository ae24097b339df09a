// The rules the text formats name.
#include "patterns/pattern_rule.h"

#include "core/rule.h"

#include <string>

namespace
{

// Puts the rule's own text in front of a reason found in this file; ParseRule's strError goes out
// without this wrapping.
[[noreturn]] void Refuse(std::string_view text, std::size_t ruleAt, std::string_view rule,
                         const std::string& why)
{
    ThrowPatternError(text, ruleAt, "rule \"" + std::string(rule) + "\" refused: " + why);
}

} // namespace

void ReadPatternRule(std::string_view text, std::size_t ruleAt, std::string_view rule,
                     CTextPattern& pattern)
{
    rule = TrimBlanks(rule);
    const CRuleText parsed = ParseRule(rule);
    if (!parsed.IsValid())
        ThrowPatternError(text, ruleAt, parsed.strError);
    // Every refusal comes before the first write to pattern, so a refused rule leaves it as it
    // was. Testing the limit here also keeps the narrowing casts below from overflowing.
    if (parsed.nFieldWidth > kMaxPatternSide || parsed.nFieldHeight > kMaxPatternSide)
    {
        Refuse(text, ruleAt, rule,
               "its field of " + std::to_string(parsed.nFieldWidth) + " x " +
                   std::to_string(parsed.nFieldHeight) + " cells exceeds the limit of " +
                   std::to_string(kMaxPatternSide) + " x " + std::to_string(kMaxPatternSide));
    }
    // ":P0,0" is the unbounded plane: no field of its own.
    pattern.m_rule = parsed.rule;
    pattern.m_topology = parsed.topology;
    pattern.m_nFieldWidth = static_cast<std::int32_t>(parsed.nFieldWidth);
    pattern.m_nFieldHeight = static_cast<std::int32_t>(parsed.nFieldHeight);
}

// Kept apart from ReadPatternRule because the box is final only once the cells have been read,
// while the rule stands ahead of them.
void CheckPatternFitsField(std::string_view text, std::size_t ruleAt, const CTextPattern& pattern)
{
    // Width 0 stands for no field. A box exactly as large as the field passes: 5 x 3 fits 5 x 3,
    // while 6 x 3 is refused.
    if (pattern.m_nFieldWidth == 0 ||
        (pattern.m_nWidth <= pattern.m_nFieldWidth && pattern.m_nHeight <= pattern.m_nFieldHeight))
        return;
    ThrowPatternError(
        text, ruleAt,
        "the pattern's box of " + std::to_string(pattern.m_nWidth) + " x " +
            std::to_string(pattern.m_nHeight) + " cells does not fit the field of its rule, " +
            std::to_string(pattern.m_nFieldWidth) + " x " + std::to_string(pattern.m_nFieldHeight));
}
