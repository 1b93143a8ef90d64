#pragma once

// Texts for the tests of the outside XML reader and of the readers that use it.

#include <string>

namespace zelk::test
{
inline std::string repeated (const std::string& piece, int times)
{
    std::string out;
    out.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A text nested `levels` deep behind a construct that holds as many closing tags first: a scan
// that counts every "</" as a closing tag sees it as flat.
inline std::string deepBehind (const std::string& open, const std::string& close, int levels)
{
    return "<ZELK_TORNAVEL>" + open + repeated ("</z>", levels) + close + repeated ("<z>", levels)
           + repeated ("</z>", levels) + "</ZELK_TORNAVEL>";
}
} // namespace zelk::test
