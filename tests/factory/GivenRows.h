#pragma once

#include <set>

namespace zelk::test
{
// List rows whose every value the preset tables give: "INIT", "The Black Glass" (the GLASS
// base alone) and the rows written out in full. All other rows are composed in-house, to the
// traits of their category; only those may be retuned.
inline const std::set<int>& givenRows()
{
    static const std::set<int> rows {
        0,
        1, 2, 3, 4, 5, 18, 27, 31, 34, 39, 40, 47, 52, 55, 63, 72, 78, 79, 87, 103, 110,
        111,
        112, 116, 124, 126, 132, 137, 147, 155, 164, 172, 179, 180, 187, 194, 203,
    };
    return rows;
}

inline bool isGivenRow (int listIndex)
{
    return givenRows().count (listIndex) > 0;
}
} // namespace zelk::test
