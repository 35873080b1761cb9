/*
 * lookUpType returns a name's number in a table, or 0 for an unknown name, and matching is
 * case-sensitive: "Loop" and "bassline" give 0. Each key is looked up twice and the table size is
 * compared afterwards, so looking up a missing key must not add it. The instrument list must hold
 * 19 names in a fixed order.
 */
#include "model/NameTables.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

TEST (NameTables, LookUpExactKeysAndNeverInsert)
{
    const struct
    {
        const NameTable& table;
        const char* key;
        int value;
    } rows[] = {
        { sampleTypes(), "loop", 1 },
        { sampleTypes(), "event", 2 },
        { sampleTypes(), "Loop", 0 },
        { trackTypes(), "drums", 1 },
        { trackTypes(), "bassLine", 2 },
        { trackTypes(), "chords", 3 },
        { trackTypes(), "melody", 4 },
        { trackTypes(), "bassline", 0 },
        { eventTypes(), "crash", 1 },
        { eventTypes(), "riser", 2 },
        { eventTypes(), "fill", 3 },
        { eventTypes(), "phrase", 4 },
        { eventTypes(), "sonicSignature", 5 },
        { eventTypes(), "", 0 },
    };

    for (const auto& row : rows)
    {
        const auto sizeBefore = row.table.size();
        EXPECT_EQ (lookUpType (row.table, row.key), row.value) << row.key;
        EXPECT_EQ (lookUpType (row.table, row.key), row.value) << "second lookup of " << row.key;
        EXPECT_EQ (row.table.size(), sizeBefore);
    }
}

TEST (NameTables, InstrumentsAreNumberedInOrder)
{
    const auto& names = instrumentTypes();
    // Asserting the size first stops the test before names[10] and back() if the list is shorter.
    ASSERT_EQ (names.size(), 19u);
    EXPECT_EQ (names.front(), "kick");
    EXPECT_EQ (names[10], "bass");
    EXPECT_EQ (names.back(), "ney");
}

} // namespace
} // namespace orlavo
