// The user options as the profile holds them ("Settings/Useroptions"): the
// values the user last confirmed, in the Options dialog or with a speed key.
// A loaded pattern changes the game's size without changing these, so new
// games and stored records keep the user's own size.
#pragma once

#include "core/rule.h"
#include "game/options.h"

class CProfile;

// Reads the stored record over `options` (COptions::LoadStoredRecord); a
// missing record leaves them as they are. Returns whether one was there.
bool ReadStoredOptions(const CProfile& profile, COptions& options);
// The stored options over the defaults.
[[nodiscard]] COptions StoredOptions(const CProfile& profile);
// Stores `options` as the record; a failed write changes nothing.
void WriteStoredOptions(const CProfile& profile, const COptions& options);

// The rule and topology of new games, stored beside the record under "Rule"
// (the rule's text, "B36/S23") and "Topology" ("Bounded" or "Wrapped"). A
// missing or unreadable key gives Conway's Life, or a bounded field.
[[nodiscard]] CRuleSetting ReadStoredRule(const CProfile& profile);
void WriteStoredRule(const CProfile& profile, const CRuleSetting& setting);
