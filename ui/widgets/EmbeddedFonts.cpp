/*
 * Turns the font and licence bytes compiled into the binary into JUCE typefaces and strings. The
 * typeface getters share one guarded loader. The display and katakana faces sit in function
 * statics made on first use, so a failed load is remembered as null and not tried again.
 */
#include "ui/widgets/EmbeddedFonts.h"

#include "ZelkResources.h"

namespace zelk::tornavel
{
namespace
{
juce::Typeface::Ptr fromData (const char* data, int size)
{
    // Missing or empty data gives a null face, which a caller has to test for, as displayFont does
    // before it takes the default font.
    if (data == nullptr || size <= 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

juce::String textOf (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}
} // namespace

juce::Typeface::Ptr makeUiTypeface()
{
    return fromData (ZelkResources::SairaCondensedSemiBold_ttf, ZelkResources::SairaCondensedSemiBold_ttfSize);
}

juce::Typeface::Ptr displayTypeface()
{
    static const juce::Typeface::Ptr face = fromData (ZelkResources::SyncopateBold_ttf, ZelkResources::SyncopateBold_ttfSize);
    return face;
}

juce::Typeface::Ptr kanaTypeface()
{
    static const juce::Typeface::Ptr face = fromData (ZelkResources::KatakanaSubset_otf, ZelkResources::KatakanaSubset_otfSize);
    return face;
}

std::vector<FontLicence> fontLicences()
{
    return { { "Saira Condensed", textOf (ZelkResources::SairaCondensedLICENSE_txt, ZelkResources::SairaCondensedLICENSE_txtSize) },
             { "Syncopate", textOf (ZelkResources::SyncopateLICENSE_txt, ZelkResources::SyncopateLICENSE_txtSize) },
             { "M+ (katakana)", textOf (ZelkResources::KatakanaLICENSE_txt, ZelkResources::KatakanaLICENSE_txtSize) } };
}
} // namespace zelk::tornavel
