#pragma once

// Pictures of what a popup window shows, drawn without a display by the default look and feel
// as JUCE's own windows draw them: a tooltip, and a menu's own items (its submenus closed).
//
//   zelk::tornavel::LookAndFeel look;  look.installAsDefault();
//   zelk::test::writeSnapshot (zelk::test::tooltipPicture (view.getTooltip()), "view-tip");
//   zelk::test::writeSnapshot (zelk::test::menuPicture (buildSomeMenu()), "some-menu");
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace zelk::test
{
// The tooltip window's picture for the text: its size from the look's tooltip bounds on a
// screen of `screen`, painted by its drawTooltip.
inline juce::Image tooltipPicture (const juce::String& text, juce::Rectangle<int> screen = { 0, 0, 1280, 1000 })
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto bounds = look.getTooltipBounds (text, screen.getCentre(), screen);
    juce::Image image (juce::Image::ARGB, std::max (1, bounds.getWidth()), std::max (1, bounds.getHeight()), true);
    juce::Graphics g (image);
    look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
    return image;
}

// The menu window's picture, one column: the background, then each item of the menu itself at
// its ideal height across the widest item's width, section headers as JUCE sizes them (half as
// high again, a quarter wider).
inline juce::Image menuPicture (const juce::PopupMenu& menu)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    const juce::PopupMenu::Options options;
    const int border = look.getPopupMenuBorderSizeWithOptions (options);

    struct Row
    {
        juce::PopupMenu::Item item;
        int height = 0;
    };
    std::vector<Row> rows;
    int width = 0, height = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, item.isSectionHeader ? -1 : options.getStandardItemHeight(), w, h,
                                                   options);
        if (item.isSectionHeader)
        {
            h += h / 2;
            w += w / 4;
        }
        rows.push_back ({ item, h });
        width = std::max (width, w);
        height += h;
    }

    juce::Image image (juce::Image::ARGB, std::max (1, width + 2 * border), std::max (1, height + 2 * border), true);
    juce::Graphics g (image);
    look.drawPopupMenuBackgroundWithOptions (g, image.getWidth(), image.getHeight(), options);
    int y = border;
    for (const auto& row : rows)
    {
        const juce::Rectangle<int> area (border, y, width, row.height);
        if (row.item.isSectionHeader)
            look.drawPopupMenuSectionHeaderWithOptions (g, area, row.item.text, options);
        else
            look.drawPopupMenuItemWithOptions (g, area, false, row.item, options);
        y += row.height;
    }
    return image;
}
} // namespace zelk::test
