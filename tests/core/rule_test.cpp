// The rule parser on a table of notations, and the rules the engines apply to
// rules with birth on 0.
#include "core/rule.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct GoodRule
{
    const char* text;
    const char* canonical;
    CTopology topology;
    std::int64_t width;
    std::int64_t height;
};

TEST(RuleParser, AcceptsEveryNotation)
{
    const GoodRule cases[] = {
        {"B3/S23", "B3/S23", CTopology::Bounded, 0, 0},
        {"b36/s23", "B36/S23", CTopology::Bounded, 0, 0},
        {"B36/s23", "B36/S23", CTopology::Bounded, 0, 0},
        {"23/36", "B36/S23", CTopology::Bounded, 0, 0},
        {"23/3", "B3/S23", CTopology::Bounded, 0, 0},
        {"/2", "B2/S", CTopology::Bounded, 0, 0},
        {"12345/", "B/S12345", CTopology::Bounded, 0, 0},
        {"B2/S", "B2/S", CTopology::Bounded, 0, 0},
        {"B/S", "B/S", CTopology::Bounded, 0, 0},
        {"B234", "B234/S", CTopology::Bounded, 0, 0},
        {"S23", "B/S23", CTopology::Bounded, 0, 0},
        {"B3678/S34678", "B3678/S34678", CTopology::Bounded, 0, 0},
        {"B0123/S012345678", "B0123/S012345678", CTopology::Bounded, 0, 0},
        {"B63/S32", "B36/S23", CTopology::Bounded, 0, 0},
        {"B33/S2", "B3/S2", CTopology::Bounded, 0, 0},
        {"B3/S23:P30,20", "B3/S23", CTopology::Bounded, 30, 20},
        {"B3/S23:p0,0", "B3/S23", CTopology::Bounded, 0, 0},
        {"B36/S23:T100,80", "B36/S23", CTopology::Wrapped, 100, 80},
        {"23/3:t1,1", "B3/S23", CTopology::Wrapped, 1, 1},
        {"B3/S23:T999999999,2", "B3/S23", CTopology::Wrapped, 999999999, 2},
        // Sides past any field's limit are read, for the reader to name its limit.
        {"B3/S23:P2147483648,1", "B3/S23", CTopology::Bounded, 2147483648, 1},
        {"B3/S23:T1,00000000000000000000000000000000000000000000000000000000000000002", "B3/S23",
         CTopology::Wrapped, 1, 2},
        {"B3/S23:T1,99999999999999999999", "B3/S23", CTopology::Wrapped, 1, kRuleFieldSideCap},
    };
    for (const GoodRule& c : cases)
    {
        const CRuleText parsed = ParseRule(c.text);
        ASSERT_TRUE(parsed.IsValid()) << c.text << ": " << parsed.strError;
        EXPECT_EQ(RuleText(parsed.rule), c.canonical) << c.text;
        EXPECT_EQ(parsed.topology, c.topology) << c.text;
        EXPECT_EQ(parsed.nFieldWidth, c.width) << c.text;
        EXPECT_EQ(parsed.nFieldHeight, c.height) << c.text;
    }
}

TEST(RuleParser, RefusesOthersNamingTheRule)
{
    const char* cases[] = {
        "",
        "Life",
        "HighLife",
        "B3/S23/3", // Generations
        "23/3/2",   // Generations, the other notation
        "B3/S23V",  // a neighbourhood letter
        "B2a/S12",  // non-totalistic
        "B9/S23",   // no ninth neighbour
        "B3/S239",
        "239/3",
        "S23/B3", // the letters in the other order
        "B3/",    // a slash with nothing lettered after it
        "B3 /S23",
        " B3/S23",
        "B3/S23 ",
        "B3S23",
        "3/B3",
        "B3/S23:",
        "B3/S23:P10",
        "B3/S23:P10,",
        "B3/S23:P,10",
        "B3/S23:P10,0", // a plane with one side 0
        "B3/S23:T0,0",  // a torus needs a size
        "B3/S23:T10,0",
        "B3/S23:K10,10",  // a Klein bottle
        "B3/S23:T10,10*", // twisted
        "B3/S23:T+10,10",
        "B3/S23:T10,1x",
        "B3/S23:P0,10", // an unbounded direction
        "B3/S23:P10,10:P10,10",
    };
    for (const char* text : cases)
    {
        const CRuleText parsed = ParseRule(text);
        EXPECT_FALSE(parsed.IsValid()) << text;
        EXPECT_EQ(parsed.strError.rfind("rule \"" + std::string(text) + "\" refused: ", 0), 0u)
            << parsed.strError;
    }
}

TEST(RuleParser, TextOfEveryNamedRuleParsesBackToItself)
{
    for (const CNamedRule& named : kNamedRules)
    {
        const CRuleText parsed = ParseRule(named.pszRule);
        ASSERT_TRUE(parsed.IsValid()) << named.pszName;
        EXPECT_EQ(RuleText(parsed.rule), named.pszRule) << named.pszName;
    }
    EXPECT_TRUE(ParseRule(kNamedRules[0].pszRule).rule.IsConway());
    EXPECT_FALSE(ParseRule("B36/S23").rule.IsConway());
}

TEST(EffectiveRule, RulesWithoutBirthOnZeroAreThemselves)
{
    const CRule highLife = ParseRule("B36/S23").rule;
    EXPECT_EQ(EffectiveRule(highLife, 0), highLife);
    EXPECT_EQ(EffectiveRule(highLife, 7), highLife);
}

struct B0Case
{
    const char* rule;
    std::int64_t generation;
    const char* effective;
};

TEST(EffectiveRule, BirthOnZeroKeepsTheBackgroundDead)
{
    const B0Case cases[] = {
        // With S8: the complement rule, every generation.
        {"B0123478/S01234678", 0, "B3/S23"},
        {"B0123478/S01234678", 1, "B3/S23"},
        {"B0/S8", 0, "B12345678/S01234567"},
        // Without S8: even generations invert the result, odd ones the input.
        {"B0/S", 0, "B12345678/S012345678"},
        {"B0/S", 1, "B/S8"},
        {"B0356/S23", 2, "B12478/S0145678"},
        {"B0356/S23", 3, "B56/S2358"},
    };
    for (const B0Case& c : cases)
    {
        const CRule effective = EffectiveRule(ParseRule(c.rule).rule, c.generation);
        EXPECT_EQ(RuleText(effective), c.effective) << c.rule << " generation " << c.generation;
        EXPECT_FALSE(effective.Births(0)) << c.rule;
    }
}

} // namespace
