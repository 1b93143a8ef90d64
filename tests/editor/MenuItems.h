#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A menu's top-level items as plain data, so a test can compare them with what the user sees.
struct ShownItem
{
    int id = 0;
    juce::String text;
    bool enabled = true, ticked = false, header = false, separator = false;
    const juce::PopupMenu* subMenu = nullptr;
};

inline std::vector<ShownItem> shownItems (const juce::PopupMenu& menu)
{
    std::vector<ShownItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader,
                           item.isSeparator, item.subMenu.get() });
    }
    return items;
}

inline const ShownItem* findItem (const std::vector<ShownItem>& items, int id)
{
    for (const auto& item : items)
        if (item.id == id && ! item.header && ! item.separator)
            return &item;
    return nullptr;
}
