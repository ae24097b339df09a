// Life-like rules and the field's topology.
//
// A rule is a set of birth counts and a set of survival counts, 0 ... 8 each:
// a dead cell with n live neighbours is born when n is a birth count, a live
// one survives when n is a survival count. Conway's Life is B3/S23, the
// default everywhere.
//
//     const CRuleText parsed = ParseRule("B36/S23:T100,80");
//     if (!parsed.IsValid())
//         Report(parsed.strError);   // names the rule and says why
//
// Rules with birth on 0 neighbours would make the whole empty field come
// alive; the engines run them through EffectiveRule (below), which keeps the
// state shown free of the background's flashing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Bit n (0 ... 8) of a count set stands for n live neighbours.
using CCountSet = std::uint16_t;

constexpr CCountSet kAllCounts = 0x1FF;

struct CRule
{
    CCountSet nBirth = 1u << 3;
    CCountSet nSurvival = (1u << 2) | (1u << 3);

    [[nodiscard]] bool Births(int n) const { return ((nBirth >> n) & 1u) != 0; }
    [[nodiscard]] bool Survives(int n) const { return ((nSurvival >> n) & 1u) != 0; }
    [[nodiscard]] bool IsConway() const;

    friend bool operator==(const CRule&, const CRule&) = default;
};

constexpr CRule kConwayRule{};

// Bounded: the cells outside the field are dead. Wrapped: the field is a
// torus, the neighbours of an edge cell lie on the opposite edge.
enum class CTopology
{
    Bounded,
    Wrapped,
};

// A rule as text, "B36/S23" (the counts ascending), without a suffix.
[[nodiscard]] std::string RuleText(const CRule& rule);

// Where the value of a field's side stops growing as its digits are read.
constexpr std::int64_t kRuleFieldSideCap = 999'999'999'999'999;

// A rule text as files and users write it, parsed.
struct CRuleText
{
    CRule rule;
    // Bounded unless a ":T" suffix names a torus.
    CTopology topology = CTopology::Bounded;
    // The field a ":Pw,h" or ":Tw,h" suffix names; 0 x 0 when none (no suffix,
    // or ":P0,0", the unbounded plane). At most kRuleFieldSideCap each: a
    // side written longer reads as that, and every reader of a field refuses
    // it against its own, far smaller limit, naming the limit.
    std::int64_t nFieldWidth = 0;
    std::int64_t nFieldHeight = 0;
    // Empty for a valid rule; otherwise why it was refused, naming the rule:
    // rule "B3/S23/3" refused: ...
    std::string strError;

    [[nodiscard]] bool IsValid() const { return strError.empty(); }
};

// Accepts "B36/S23" and "b36/s23" (either letter in either case), "23/36"
// (survival, then birth) and a missing part as the empty set ("B2/S", "B2",
// "S23", "/2"), each optionally followed by ":Pw,h" (a bounded field of w x
// h; ":P0,0" none) or ":Tw,h" (a torus of w x h, both at least 1), P and T in
// either case. Counts may repeat. Surrounding blanks are not allowed; anything
// else (a third part, a count of 9, a name, another suffix) is refused.
[[nodiscard]] CRuleText ParseRule(std::string_view text);

// The rule and the field's topology a game runs: what the engines take.
struct CRuleSetting
{
    CRule rule;
    CTopology topology = CTopology::Bounded;

    friend bool operator==(const CRuleSetting&, const CRuleSetting&) = default;
};

// The rule an engine applies in the step from generation `generation` to the
// next, so that the state shown never has a living background:
// - a rule without birth on 0 is itself;
// - with birth on 0 and survival on 8, the complement rule every step: birth on
//   8 - n for every n that is not a survival count, survival on 8 - n for every
//   n that is not a birth count;
// - with birth on 0 and no survival on 8, even generations step by the rule
//   with its result inverted, odd ones by the rule with its input inverted (n
//   read as 8 - n, the cell's state inverted).
// The result never has birth on 0, so the cells outside a bounded field stay
// dead in the state shown.
[[nodiscard]] CRule EffectiveRule(const CRule& rule, std::int64_t generation);

// The rules offered by name, in the order a list shows them.
struct CNamedRule
{
    const char* pszName;
    const char* pszRule;
};

constexpr std::array<CNamedRule, 9> kNamedRules{{
    {"Life", "B3/S23"},
    {"HighLife", "B36/S23"},
    {"Day & Night", "B3678/S34678"},
    {"Seeds", "B2/S"},
    {"Life without Death", "B3/S012345678"},
    {"2\u00D72", "B36/S125"},
    {"Replicator", "B1357/S1357"},
    {"Morley", "B368/S245"},
    {"Maze", "B3/S12345"},
}};
